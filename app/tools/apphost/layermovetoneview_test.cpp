// The layer move tool beside the property palette: while the material view previews a tone on the page,
// the preview is what a drag moves (its pattern), whichever layer is current or selected, and the
// preview's moves are not steps of the page's history.
#include <gtest/gtest.h>

#include "app/palettes/propertytoneviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/tools/layermovetool.h"
#include "app/tools/toolevent.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"

namespace layermovetoneview_test {

TOOL_EVENT At(CPageView *view, int x, int y) {
  TOOL_EVENT e;
  e.view = view;
  e.page = UCPoint(x, y);
  view->PageToWindowPoint(e.window, x, y);
  e.packet.pressure = 1.0;
  return e;
}

void Drag(CLayerMoveTool &tool, CPageView *view, int dx, int dy) {
  tool.OnLButtonDown(At(view, 15, 15));
  tool.OnLButtonDrag(At(view, 15 + dx / 2, 15 + dy / 2));
  tool.OnLButtonDrag(At(view, 15 + dx, 15 + dy));
  tool.OnLButtonUp(At(view, 15 + dx, 15 + dy));
}

bool InkAt(QVLayer *l, int x, int y) {
  const UCPoint p = l->PageToLayer(UCPoint(x, y));
  UCVOffscreen *image = l->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(p.x, p.y);
  return image->GetCurrentAddress() && image->Get8BitColor() != 0;
}

TEST_F(PropertyTest, ADragMovesThePreviewedToneNotTheCurrentLayerAndRecordsNoStep) {
  Run([](PropertyPage &p) {
    QVLayer *ink = p.Add(QVKIND_RASTER_V3);
    {
      UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
      ink->GetOffscreenImage()->RectFill(UCRect(10, 10, 20, 20), 0, 0xFF000000u);
    }
    p.MakeCurrent(ink);
    CPropertyMaterialView &v = *p.palette->GetMaterialView();
    ASSERT_TRUE(p.Click(PROPERTY_MATERIAL));
    ASSERT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_MATERIAL);
    if (!v.SetPreview(1)) GTEST_SKIP() << "the default tone has no image to show";
    // A preview left on would keep the program from quitting.
    struct EndPreview {
      CPropertyMaterialView &v;
      ~EndPreview() { v.SetPreview(0); }
    } endPreview{v};
    auto *tone = dynamic_cast<QVToneLayer *>(v.GetPreviewLayer());
    ASSERT_NE(tone, nullptr);
    // The raster layer current and selected, the preview not.
    p.page->GetLayerArray()->SetCurrentLayer(ink, 0, 1);
    ASSERT_EQ(tone->IsSelected(), 0);

    CPageView *view = p.window->GetPageView();
    CLayerMoveTool tool;
    CLayerMoveToolParam param;  // "ToneMoveMode" 1: a drag on a tone moves its pattern
    tool.SetParam(&param);
    EXPECT_EQ(CLayerMoveTool::GetMoveTargetLayer(p.page), tone);
    tone->Select(1);
    ASSERT_TRUE(InkAt(ink, 12, 12));
    const UCPointD offset = tone->GetToneOffset();
    const int steps = p.History();
    ASSERT_EQ(tool.CanStart(view), 1);
    Drag(tool, view, 10, 8);
    EXPECT_TRUE(InkAt(ink, 12, 12)) << "the current layer moved";
    EXPECT_NE(tone->GetToneOffset().x, offset.x) << "the previewed tone's pattern did not move";
    EXPECT_EQ(p.History(), steps) << "a move of the preview became a step of the page";

    // The preview ended, the same drag moves the current layer as one step.
    v.SetPreview(0);
    ASSERT_EQ(p.app.GetModalDepth(), 0);
    p.page->GetLayerArray()->SetCurrentLayer(ink, 0, 1);
    EXPECT_EQ(CLayerMoveTool::GetMoveTargetLayer(p.page), ink);
    Drag(tool, view, 10, 8);
    EXPECT_FALSE(InkAt(ink, 12, 12));
    EXPECT_TRUE(InkAt(ink, 22, 20)) << "the drag did not move the layer's ink by its distance";
    EXPECT_FALSE(InkAt(ink, 31, 29));
    EXPECT_EQ(p.History(), steps + 1);
    tool.SetParam(nullptr);
  });
}

}  // namespace layermovetoneview_test
