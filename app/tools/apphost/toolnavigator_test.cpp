// In a running application the navigator palette, when shown, draws again what a raster brush stroke
// or a filter area changed. Its own program: the application changes the process's folders while it runs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/shell/testsupport/apphost.h"
#include "app/tools/filtertool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/testsupport/areagesture.h"
#include "app/tools/testsupport/pengesture.h"
#include "app/windows/palettewindow.h"
#include "core/layers/qvlayerkind.h"

namespace {

// A navigator that draws nothing for an update but keeps a copy of each rectangle sent with hint
// 0x20000000. Other hints, and that hint without a rectangle, are ignored, so the size of the list
// is the number of area redraws asked for.
class CountingNavigator : public CPaletteWindow {
 public:
  CountingNavigator() : CPaletteWindow(PALETTE_NAVIGATOR) {}
  void Update(int hint, void *param) override {
    if (hint == 0x20000000 && param) rects.push_back(*static_cast<const UCRect *>(param));
  }
  std::vector<UCRect> rects;
};

// A filter that takes every area.
class TakingFilter : public CFilterTool {
 public:
  TakingFilter() : CFilterTool(ToolFourCC("JINT"), 6023) {}
  CFilterToolParam *GetFilterParam() override { return &area; }
  // Answers 1 without touching the image, so the redraw the test expects cannot depend on changed
  // pixels.
  int ApplyFilter(CPageView *, UCVOffscreen *, int) override { return 1; }
  CFilterToolParam area;
};

// Runs the body with a counting navigator registered as the application's navigator palette. The
// window is created before it is added, and the lookup makes sure that updates sent to that
// palette will reach this one.
void RunWithNavigator(const std::function<void(CountingNavigator &)> &body) {
  ShellHome home;
  HostApp app;
  bool ran = false;
  app.body = [&](HostApp &a) {
    ran = true;
    auto *nav = new CountingNavigator;
    const RECT r{0, 0, 200, 160};
    nav->Create(nullptr, &r);
    a.AddPalette(nav);
    ASSERT_EQ(a.FindPalette(PALETTE_NAVIGATOR), nav);
    body(*nav);
  };
  RunApplication(app);
  EXPECT_TRUE(ran);
}

TEST(ToolNavigator, AFilterAreaIsDrawnAgainInTheShownNavigator) {
  RunWithNavigator([](CountingNavigator &nav) {
    AreaGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
    TakingFilter tool;
    tool.area.m_areaKind = CFilterToolParam::kRectangle;
    tool.Initialize();
    ShowWindow(nav, SW_SHOW);
    tool.OnLButtonDown(g.At(50, 60));
    tool.OnLButtonDrag(g.At(150, 120));
    tool.OnLButtonUp(g.At(150, 120));
    // Exactly one: the whole gesture asks for a single redraw, not one for each mouse event.
    ASSERT_EQ(nav.rects.size(), 1u);
    // The navigator is told in page coordinates, so the dragged area is converted first. The
    // rectangle may be larger than the area but must contain it.
    const UCRect want = layer->LayerToPage(UCRect(50, 60, 150, 120));
    EXPECT_LE(nav.rects[0].left, want.left);
    EXPECT_LE(nav.rects[0].top, want.top);
    EXPECT_GE(nav.rects[0].right, want.right);
    EXPECT_GE(nav.rects[0].bottom, want.bottom);
  });
}

TEST(ToolNavigator, ABrushStrokeIsDrawnAgainInTheShownNavigator) {
  RunWithNavigator([](CountingNavigator &navigator) {
    CountingNavigator *nav = &navigator;
    PenGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3, 8);
    g.page.handler->BackupLayer(layer, 1);
    CCustombrushTool tool;
    CCustombrushToolParam param;
    param.m_general.m_size = UCLength(20, 0, 600);
    param.Activate();
    tool.SetParam(&param);
    tool.Initialize();
    // Each stroke runs from x 40 to 200 on its own row; the first drag repeats the point of the
    // button press.
    const auto stroke = [&](int y) {
      tool.OnLButtonDown(g.At(40, y));
      for (int x = 40; x <= 200; x += 10) tool.OnLButtonDrag(g.At(x, y));
      tool.OnLButtonUp(g.At(200, y));
    };
    ShowWindow(*nav, SW_HIDE);
    stroke(100);
    EXPECT_TRUE(nav->rects.empty()) << "a hidden navigator is left alone";
    ShowWindow(*nav, SW_SHOW);
    stroke(200);
    ASSERT_EQ(nav->rects.size(), 1u);
    const UCRect got = nav->rects[0];
    // The path alone, one pixel high. The checks on top and bottom want at least 5 more on either
    // side, which only a rectangle that counts the brush's width can give.
    const UCRect want = layer->LayerToPage(UCRect(40, 200, 200, 201));
    EXPECT_LE(got.left, want.left);
    EXPECT_GE(got.right, want.right);
    EXPECT_LE(got.top, want.top - 5) << "the dabs' height, not the path's";
    EXPECT_GE(got.bottom, want.bottom + 5);
    // The path is 160 wide, so the limit leaves room for the dabs at both ends but not for a
    // redraw of everything.
    EXPECT_LT(got.Width(), 260) << "only the stroke's part of the page";
    tool.SetParam(nullptr);
  });
}

}  // namespace
