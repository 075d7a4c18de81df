// The select-by-colour engine on a small page: what picks, margins and the ending of a picking phase do
// to the selection and the history.
#include "app/tools/selectcolor.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/history/domanager.h"
#include "app/tools/testsupport/pengesture.h"
#include "app/view/selectmaskops.h"
#include "core/layers/qvlayerkind.h"

namespace selectcolor_test {

namespace {

// A page with one 32-bit raster layer holding a red square from 10 to 30 and a blue one from x 50
// to 70. The tests probe (20, 20) for red and (60, 20) for blue.
struct Level {
  PenGesture g;
  QVLayer *ink;
  Level() {
    ink = g.AddLayer(QVKIND_RASTER_V3, 32);
    ink->GetOffscreenImage()->RectFill(UCRect(10, 10, 30, 30), 0, 0xFFFF0000u);
    ink->GetOffscreenImage()->RectFill(UCRect(50, 10, 70, 30), 0, 0xFF0000FFu);
  }
  CSelectArea *Area() { return g.page.handler->GetSelectArea(); }
  bool At(int x, int y) { return Area()->IsSelectedAt(&g.page.view, x, y); }
  CDoManager &History() { return *g.page.handler->GetDoManager(); }
  // Reads the whole mask, so that comparing two results also catches changes in partly selected
  // pixels.
  std::vector<uint8_t> Mask() {
    std::vector<uint8_t> v;
    UCVOffscreen *m = Area()->GetOffscreen(0);
    readSelectMask(m, m->GetRect(), v);
    return v;
  }
};

// Under type 0 blue replaces red and has index 0; under type 1 it follows red at index 1. The
// square selected beforehand survives type 1 alone.
TEST(SelectColor, CreateTypeZeroReplacesOtherTypesAddToTheSelectionBefore) {
  for (int type : {0, 1}) {
    Level l;
    l.g.Select(UCRect(200, 200, 220, 220));
    CSelectColor engine;
    engine.createType = type;
    ASSERT_EQ(engine.Begin(&l.g.page.view), 1);
    EXPECT_EQ(engine.AddColor(0xFFFF0000u), -1);
    EXPECT_EQ(engine.AddColor(0xFF0000FFu), -1);
    EXPECT_EQ(engine.AddColor(0xFF0000FFu), type == 0 ? 0 : 1) << "a listed colour answers its index";
    EXPECT_EQ(l.At(20, 20), type != 0) << type;
    EXPECT_TRUE(l.At(60, 20)) << type;
    EXPECT_EQ(l.At(210, 210), type != 0) << "the selection from before, type " << type;
    engine.End(1);
    // Several picks within one phase make a single undo step.
    EXPECT_EQ(l.History().GetCount(), 1);
  }
}

TEST(SelectColor, CancelPutsBackTheSoftSelectionExactlyAndRecordsNothing) {
  Level l;
  CSelectArea *area = l.Area();
  area->CreateMaskLayers(8);
  area->SelectEllipse(&l.g.page.view, UCRect(100, 100, 140, 130), SELECT_NEW, 1, 0);
  const std::vector<uint8_t> before = l.Mask();
  bool soft = false;
  // Without values strictly between 0 and 255, the test could not tell an exact restore from one
  // that rounds to on or off.
  for (uint8_t v : before) soft |= v > 0 && v < 255;
  ASSERT_TRUE(soft) << "the fixture has no shaped edge";
  CSelectColor engine;
  ASSERT_EQ(engine.Begin(&l.g.page.view), 1);
  engine.AddColor(0xFFFF0000u);
  engine.SetColorMargin(30);
  // Makes sure the picks did change the mask, or the comparison after cancelling would prove
  // nothing.
  ASSERT_NE(l.Mask(), before);
  engine.End(0);
  EXPECT_EQ(l.Mask(), before) << "the selection came back changed";
  EXPECT_EQ(l.History().GetCount(), 0);
}

// With an empty colour list the setters store their value without selecting again, so the record
// finds no change to commit.
TEST(SelectColor, NothingChangedRecordsNothingAndAMarginWithoutColoursChangesNothing) {
  Level l;
  l.g.Select(UCRect(200, 200, 220, 220));
  const std::vector<uint8_t> before = l.Mask();
  CSelectColor engine;
  ASSERT_EQ(engine.Begin(&l.g.page.view), 1);
  engine.SetColorMargin(50);
  engine.SetCreateType(2);
  EXPECT_EQ(l.Mask(), before);
  engine.End(1);
  EXPECT_EQ(l.History().GetCount(), 0) << "a commit without change left a step";
}

// The top layer is the current one and holds green alone. Red at (20, 20) can therefore be found
// on the merged page but not on the top layer.
TEST(SelectColor, AllLayersComparesAgainstTheMergedPage) {
  Level l;
  QVLayer *top = l.g.AddLayer(QVKIND_RASTER_V3, 32);
  top->GetOffscreenImage()->RectFill(UCRect(10, 50, 30, 70), 0, 0xFF00FF00u);
  CSelectColor engine;
  ASSERT_EQ(engine.Begin(&l.g.page.view), 1);
  EXPECT_EQ(engine.GetReferenceLayer(), top);
  engine.SetAllLayer(1);
  QVLayer *merged = engine.GetReferenceLayer();
  ASSERT_NE(merged, nullptr);
  EXPECT_NE(merged, top);
  EXPECT_EQ(merged->GetBitCount(), 32);
  engine.AddColor(0xFFFF0000u);
  EXPECT_TRUE(l.At(20, 20)) << "a colour of a lower layer was not found on the merged page";
  // Turning the option off selects again at once against the top layer, which has no red there, so
  // the point drops out.
  engine.SetAllLayer(0);
  EXPECT_EQ(engine.GetReferenceLayer(), top);
  EXPECT_FALSE(l.At(20, 20));
  engine.End(0);
  // After End neither the merged layer nor the page is held, so there is no current layer to fall
  // back on either.
  EXPECT_EQ(engine.GetReferenceLayer(), nullptr) << "the merged layer outlived the picking phase";
}

}  // namespace

}  // namespace selectcolor_test
