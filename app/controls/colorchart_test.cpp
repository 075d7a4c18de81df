/*
 * Checks the colour chart's sizes, drawn pixels, colour limit, drops and tips, mostly on a real
 * child window of 200 by 200 pixels. The fixture opens the parent and then creates the chart in
 * it. Drawn renders one colour into a bitmap and reads a single pixel back, which lets the tests
 * compare exact colours. Colour words carry red in the low byte, so 0xFF3366CC is expected as
 * RGB(0xCC, 0x66, 0x33).
 */
#include "app/controls/colorchart.h"

#include <gtest/gtest.h>

#include <string>

#include "app/controls/testsupport/buttonparent.h"
#include "common/bitmap/ucbitmap.h"
#include "common/window/ucgdi.h"

namespace {

using ChartWindow = CWThumbnailListCtrl<CColorChartCtrl>;

class ColorChart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Open(100, 100, 400, 300));
    ASSERT_TRUE(chart.Create(parent, WS_CHILD | WS_VISIBLE, 0, 100, "", 0, 0, 200, 200));
  }
  void TearDown() override { QvButtonParent::Pump(); }
  // The cell of the colour drawn alone into a fresh image.
  COLORREF Drawn(uint32_t color, int x, int y) {
    // Empties the set so that the colour has index 0; whatever a test put in before is lost.
    chart.GetColors().Cleanup();
    chart.GetColors().AddItem(color);
    UCBitmap image;
    image.Create(chart, 40, 40, 32, 1);
    UCGdi *gdi = image.GetGDI(chart);
    EXPECT_NE(gdi, nullptr);
    if (!gdi) return 0;
    const RECT cell{0, 0, 36, 36};
    chart.DrawItemImage(gdi, cell, 0);
    // The pixel has to be read before the image's context is released. The cell covers 36 of the
    // 40 pixels, so x and y must stay below 36 to hit the chip.
    const COLORREF c = GetPixel(*gdi, x, y) & 0xFFFFFF;
    image.ReleaseGDI(gdi);
    return c;
  }
  // Declared before the chart and therefore destroyed after it.
  QvButtonParent parent;
  ChartWindow chart;
};

TEST(ColorChartSize, ChipSidesAndCheckerCellsFollowTheKind) {
  struct Case {
    // Kinds 7 and -1 are not in the switch and must fall back to the side of 12 that kind 1 has.
    int kind, side, cell;
  } cases[] = {{0, 6, 1}, {1, 12, 3}, {2, 18, 5}, {3, 24, 6}, {4, 36, 6}, {5, 18, 5}, {7, 12, 3}, {-1, 12, 3}};
  for (const Case &c : cases) {
    // A fresh chart for each kind and without a window, so size and layout must work before one is
    // created.
    ChartWindow chart;
    chart.SetChipSize(c.kind);
    EXPECT_EQ(chart.GetChipSize(), UCSize(c.side, c.side)) << c.kind;
    EXPECT_EQ(chart.GetCheckerCell(), c.cell) << c.kind;
    CThumbnailListCtrl::LAYOUTINFO layout;
    const RECT area{0, 0, 200, 200};
    chart.GetLayout(layout, &area, &area);
    EXPECT_EQ(layout.cellWidth, c.side) << c.kind;
    EXPECT_EQ(layout.cellHeight, c.side) << c.kind;
  }
}

TEST_F(ColorChart, OpaqueIsFlatAndTransparentShowsWhiteAndSilverCells) {
  EXPECT_EQ(Drawn(0xFF3366CCu, 0, 0), RGB(0xCC, 0x66, 0x33));
  EXPECT_EQ(Drawn(0xFF3366CCu, 4, 1), RGB(0xCC, 0x66, 0x33));
  // Cells of 3 at the default size, the first one dark.
  struct Case {
    // The points lie on both sides of a cell edge: kind 4 has cells of 6, so pixel 5 is the last
    // dark one and pixel 6 the first white one.
    int kind, x, y;
    COLORREF colour;
  } cases[] = {{1, 0, 0, RGB(0xC0, 0xC0, 0xC0)}, {1, 3, 0, RGB(255, 255, 255)}, {1, 0, 3, RGB(255, 255, 255)},
               {1, 3, 3, RGB(0xC0, 0xC0, 0xC0)}, {0, 0, 0, RGB(0xC0, 0xC0, 0xC0)}, {0, 1, 0, RGB(255, 255, 255)},
               {4, 5, 0, RGB(0xC0, 0xC0, 0xC0)}, {4, 6, 0, RGB(255, 255, 255)}};
  for (const Case &c : cases) {
    chart.SetChipSize(c.kind);
    // The colour bits are set but the opacity is 0, so they must not tint the cells.
    EXPECT_EQ(Drawn(0x00123456u, c.x, c.y), c.colour) << c.kind << " " << c.x << "," << c.y;
  }
}

TEST_F(ColorChart, TheGrayViewShowsTheInkDensity) {
  chart.SetGray(1);
  EXPECT_EQ(Drawn(0xFF000000u, 2, 2), RGB(0, 0, 0));
  // Black at opacity 0x80 has a density of 128, which leaves a level of 255 - 128 = 127.
  EXPECT_EQ(Drawn(0x80000000u, 2, 2), RGB(127, 127, 127));
  EXPECT_EQ(Drawn(0xFFFFFFFFu, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(chart.GetGridColor(), RGB(0xE0, 0xE0, 0xE0));
  chart.SetGray(0);
  EXPECT_EQ(chart.GetGridColor(), RGB(255, 255, 255));
}

TEST_F(ColorChart, SetItemColorIsRefusedFrom512Colours) {
  QVColorSet &set = chart.GetColors();
  set.Cleanup();
  // With 511 colours a replacement is still allowed. The one added further down makes 512, and
  // from then on chip 4 has to stay black.
  for (int i = 0; i < 511; ++i) set.AddItem(0xFF000000u);
  EXPECT_EQ(chart.SetItemColor(3, QVColorItem(0xFF0000FFu)), 1);
  EXPECT_EQ(set.GetItem(3)->GetColor(), 0xFF0000FFu);
  EXPECT_EQ(chart.SetItemColor(600, QVColorItem(0xFF00FF00u)), 1);  // outside the set: ignored
  EXPECT_EQ(chart.GetCount(), 511);
  set.AddItem(0xFF000000u);
  EXPECT_EQ(chart.SetItemColor(4, QVColorItem(0xFF0000FFu)), 0);
  EXPECT_EQ(set.GetItem(4)->GetColor(), 0xFF000000u);
}

TEST_F(ColorChart, ADropOfTheChartOntoItselfReplacesTheChipUnderThePoint) {
  QVColorSet &set = chart.GetColors();
  set.Cleanup();
  for (uint32_t c : {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF000000u}) set.AddItem(c);
  chart.m_behavior = CBehaviorListCtrl::kDragOut | CBehaviorListCtrl::kAcceptDrops;
  chart.UpdateScrollBar();
  void *self = static_cast<void *>(static_cast<CBehaviorListCtrl *>(&chart));
  // Nothing selected in the source, or another kind of drag: refused.
  EXPECT_EQ(chart.DropItems(4, 2, nullptr, self), 0);
  chart.SetSelected(0);
  // Kind 6 is the tone chip's drag, refused here although a chip is now selected.
  EXPECT_EQ(chart.DropItems(6, 2, nullptr, self), 0);
  // Chips of 12 in rows of the list's width: the third chip lies at x 26.
  POINT p = parent.Screen(chart, 2 * 12 + 6, 6);
  // The point at x 30 falls on index 2, which takes the colour of the selected chip 0. The check
  // of chip 1 shows that its neighbour was left alone.
  EXPECT_EQ(chart.Drop(4, UCPoint(p.x, p.y), nullptr, self), 1);
  EXPECT_EQ(set.GetItem(2)->GetColor(), 0xFF0000FFu);
  EXPECT_EQ(set.GetItem(1)->GetColor(), 0xFF00FF00u);
}

// The program's texts stay unloaded here: other tests of this binary rely on that.
TEST_F(ColorChart, OnlyAHoveredChipHasATip) {
  QVColorSet &set = chart.GetColors();
  set.Cleanup();
  set.AddItem(0x80112233u);
  chart.m_hover = 0;
  UCString text;
  ASSERT_TRUE(chart.GetToolTipText(text));
  // The line break is added by GetToolTipText itself, so it is there even when no text is loaded.
  EXPECT_NE(std::string(text).find('\n'), std::string::npos);
  // One past the only chip, so there is no item to describe.
  chart.m_hover = 1;
  EXPECT_FALSE(chart.GetToolTipText(text));
}

}  // namespace
