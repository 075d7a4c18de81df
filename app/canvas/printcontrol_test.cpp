/*
 * Tests the print preview by laying out sheets over a test page and driving the control with
 * points taken from the sheets' own rectangles. Results are checked in two forms that have to
 * agree: rectangles in the page groups, in pixels at 600 dpi, and entries in the print settings,
 * in millimetres, where 600 pixels become 25.4. Gestures run as press, drag, release, and the
 * settings are read after the release. The compositing test needs no page and compares
 * CompositeShade byte for byte with a plain per-pixel calculation.
 */
#include "app/canvas/printcontrol.h"

#include <gtest/gtest.h>

#include <random>

#include "app/controls/resourceid.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/documents/qvprintsettings.h"
#include "core/render/qvbitmap.h"

namespace printcontrol_test {

// Members are built in declaration order, so t has to stand before control, which is initialised
// from t.page. The control goes on using this object's settings after the constructor, so a
// Fixture has to stay where it was built and not be copied.
struct Fixture {
  TestPage t;
  CPrintControl control{t.page};
  QVPrintSettings settings;

  // The whole page of w x h pixels at 600 dpi is printed, on paper of the given size at 600 dpi.
  Fixture(int w, int h, int outputSize, int sheets = 0, int paperW = 800, int paperH = 600) : t(w, h, 1, 1) {
    t.view.SetScaleAt(1.0, nullptr, 1);
    t.view.SetViewFlag(1, 1, 0);
    // The paper has to be set before LayoutSheets: a new control has a 0 x 0 paper, and the sheets
    // take their size from it.
    control.SetPaper(paperW, paperH, 600);
    settings.m_srcKind = 2;
    settings.m_details.m_area = 2;
    settings.m_outputPage = 0;
    settings.m_outputSize = static_cast<uint32_t>(outputSize);
    settings.m_rotate = 0;
    settings.m_separate = sheets ? 1 : 0;
    settings.m_separateCount = sheets;
    control.LayoutSheets(&settings, &t.view);
  }
  CPageView *view() { return &t.view; }
  const CPrintControl::PageGroup &Left() const { return control.GetGroup(0); }
  UCRect Sheet(int i) const { return Left().sheets[static_cast<size_t>(i)].GetRect(); }
};

TEST(CPrintControl, TheSheetsCountFromOneToFourAndStackOnATallArea) {
  struct Case {
    int count;
    size_t sheets;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 4}, {7, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    Fixture f(600, 2000, 0, c.count);
    // The fixture turns separate sheets off for a count of 0. Turning them on again lets that 0
    // reach DistributeSheets as a count, where it gives one sheet, just as 7 gives four.
    f.settings.m_separate = 1;
    f.control.DistributeSheets(f.view(), 1);
    EXPECT_EQ(f.Left().sheets.size(), c.sheets);
  }
  // 800 x 600 sheets over a 600 x 2000 area: one at the top, one at the bottom, centred across.
  Fixture f(600, 2000, 0, 2);
  f.control.DistributeSheets(f.view(), 1);
  ASSERT_EQ(f.Left().area.GetRect(), UCRect(0, 0, 600, 2000));
  // Across, (600 - 800) / 2 = -100, so the sheet overhangs the area equally on both sides. Down,
  // the second sheet starts at 2000 - 600 = 1400.
  EXPECT_EQ(f.Sheet(0), UCRect(-100, 0, 700, 600));
  EXPECT_EQ(f.Sheet(1), UCRect(-100, 1400, 700, 2000));
  // Entries in the settings count from 1, so entry 2 belongs to Sheet(1). Its centre is (1400 +
  // 2000) / 2 = 1700 pixels, about 71.97 mm.
  EXPECT_EQ(f.settings.GetLeftData(2).enable, 1);
  EXPECT_NEAR(f.settings.GetLeftData(2).centerY, 1700 * 25.4 / 600, 1e-9);
}

TEST(CPrintControl, FittingToThePaperDrawsButGrabsNothing) {
  Fixture f(600, 800, 1);
  ASSERT_EQ(f.Left().sheets.size(), 1u);
  const UCRect sheet = f.Sheet(0);
  EXPECT_EQ(sheet.Height(), 800);  // the area fits the paper's height
  UCPoint onEdge(sheet.left, (sheet.top + sheet.bottom) / 2);
  CResourceID cursor;
  EXPECT_EQ(f.control.OnPress(onEdge, f.view()), 0);
  EXPECT_EQ(f.control.OnHover(onEdge, 0, &cursor, f.view()), 0);
  QVBitmap overlay;
  overlay.Create(400, 300, 32);
  overlay.ClearRect(UCRect(0, 0, 400, 300), 1);
  // Read before rendering, as the top-left pixel must differ afterwards: the preview is drawn even
  // in a mode that refuses press and hover.
  const uint32_t clear = *reinterpret_cast<const uint32_t *>(overlay.GetBaseAddress());
  f.control.BitmapRender(&overlay, f.view(), UCRect(0, 0, 400, 300));
  EXPECT_NE(*reinterpret_cast<const uint32_t *>(overlay.GetBaseAddress()), clear);
}

TEST(CPrintControl, AMovedSheetIsStoredAtTheReleaseAndAReleaseAloneStoresToo) {
  Fixture f(600, 800, 3);
  const UCRect before = f.Sheet(0);
  const UCPoint edge(before.left, (before.top + before.bottom) / 2);
  CResourceID cursor;
  EXPECT_EQ(f.control.OnHover(edge, 0, &cursor, f.view()), 1);
  EXPECT_EQ(cursor.GetID(), QVCURSOR_HANDLE);
  // Cleared by hand so that the 1 found after the release can only have been written by the
  // release.
  f.settings.GetLeftData(1).enable = 0;
  ASSERT_EQ(f.control.OnPress(edge, f.view()), 1);
  EXPECT_EQ(f.control.OnRelease(edge, f.view()), 1);  // released without a drag: stored all the same
  EXPECT_EQ(f.settings.GetLeftData(1).enable, 1);
  EXPECT_EQ(f.settings.m_paperWidth, 800);

  ASSERT_EQ(f.control.OnPress(edge, f.view()), 1);
  EXPECT_EQ(f.control.OnDrag(UCPoint(edge.x + 30, edge.y + 40), f.view()), 1);
  EXPECT_EQ(f.control.OnRelease(UCPoint(edge.x + 30, edge.y + 40), f.view()), 1);
  EXPECT_EQ(f.Sheet(0), UCRect(before.left + 30, before.top + 40, before.right + 30, before.bottom + 40));
  EXPECT_NEAR(f.settings.GetLeftData(1).centerX, ((before.left + before.right) / 2.0 + 30) * 25.4 / 600, 1e-9);

  // The stored layout comes back for the same paper and is ignored for another.
  CPrintControl again(f.t.page);
  // This control never had LayoutSheets called, so ApplyStoredLayout must also build the group and
  // its sheet.
  again.SetPaper(800, 600, 600);
  again.ApplyStoredLayout(&f.settings, f.view());
  EXPECT_EQ(again.GetGroup(0).sheets[0].GetRect(), f.Sheet(0));
  CPrintControl other(f.t.page);
  other.SetPaper(600, 800, 600);
  other.ApplyStoredLayout(&f.settings, f.view());
  // The 30 pixel shift is not applied here; a 600 wide sheet centred on the 600 wide page starts
  // at 0.
  EXPECT_EQ(other.GetGroup(0).sheets[0].GetRect().left, (600 - 600) / 2);
}

TEST(CPrintControl, FreeCornersStopAt100PixelsAndResizeEverySheetOfBothPages) {
  Fixture f(1200, 1600, 6, 2);
  // A second page with one sheet, as a spread printed on separate sheets has.
  CPrintControl::PageGroup &right = f.control.GetGroup(1);
  right = f.control.GetGroup(0);
  right.sheets.resize(1);
  // Copied by value, because the drag changes the rectangles these are compared with.
  const UCRect s0 = f.Sheet(0), s1 = f.Sheet(1), r0 = right.sheets[0].GetRect();
  const UCPoint corner(s0.right, s0.bottom);  // corner 2 of sheet 0
  ASSERT_EQ(f.control.OnPress(corner, f.view()), 1);
  CResourceID cursor;
  EXPECT_EQ(f.control.OnHover(corner, 1, &cursor, f.view()), 1);
  EXPECT_EQ(cursor.GetID(), QVCURSOR_SIZE_NWSE);
  // The pointer asks for a 20 x 20 sheet. The width stops at 100, and the 800 x 600 paper makes
  // the height 100 * 600 / 800 = 75, so the limit does not hold for the height.
  EXPECT_EQ(f.control.OnDrag(UCPoint(s0.left + 20, s0.top + 20), f.view()), 1);
  // 100 wide at the paper's proportions, against the top-left corner.
  EXPECT_EQ(f.Sheet(0), UCRect(s0.left, s0.top, s0.left + 100, s0.top + 75));
  // Several sheets: sheet 1 keeps its bottom-right corner; one sheet keeps the corner opposite the drag.
  EXPECT_EQ(f.Sheet(1), UCRect(s1.right - 100, s1.bottom - 75, s1.right, s1.bottom));
  EXPECT_EQ(right.sheets[0].GetRect(), UCRect(r0.left, r0.top, r0.left + 100, r0.top + 75));
}

// The shade behind the overlay, one pixel at a time as written out.
void Reference(unsigned char *o, const unsigned char *s) {
  const int ao = o[3], as = s[3];
  int c[3] = {o[0], o[1], o[2]};
  if (ao == 0) c[0] = c[1] = c[2] = 255;
  // The shade counts only as far as the overlay lets it through: an opaque overlay gives 0 and
  // keeps its colour, a clear one gives the shade's full alpha.
  const int v = (255 - ao) * as / 255;
  for (int k = 0; k < 3; ++k) {
    // With a clear overlay, shade alpha 128 and shade colour 0, this is 255 + 128 * -255 / 255 =
    // 127. The multiplication comes before the truncating division, and the exact comparison
    // depends on that order.
    const int value = c[k] + v * (s[k] - 255) / 255;
    // Only the lower end needs a clamp, since the added term is never positive.
    o[k] = static_cast<unsigned char>(value < 0 ? 0 : value);
  }
  o[3] = static_cast<unsigned char>(255 - (255 - as) * (255 - ao) / 255);
}

TEST(CPrintControl, TheShadeGoesBehindA32BitOverlayAndReplacesShallowerOnes) {
  for (int bits : {32, 24, 8}) {
    SCOPED_TRACE(bits);
    const int w = 37, h = 5;
    QVBitmap overlay, shade, expected;
    overlay.Create(w, h, bits);
    shade.Create(w, h, bits);
    // A fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < overlay.GetRowBytes(); ++x) {
        overlay.GetBaseAddress()[y * overlay.GetRowBytes() + x] = static_cast<unsigned char>(random());
        shade.GetBaseAddress()[y * shade.GetRowBytes() + x] = static_cast<unsigned char>(random());
      }
    if (bits == 32) {
      // The edges of both alphas.
      const unsigned char alphas[][2] = {{0, 0}, {0, 255}, {255, 0}, {255, 255}, {0, 128}};
      // Random bytes seldom hit 0 or 255, so the first five pixels of the top row get these
      // alphas, overlay first and shade second.
      for (int i = 0; i < 5; ++i) {
        overlay.GetBaseAddress()[i * 4 + 3] = alphas[i][0];
        shade.GetBaseAddress()[i * 4 + 3] = alphas[i][1];
      }
    }
    // Taken before CompositeShade, which writes its result into the overlay itself.
    expected.Copy(overlay);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int n = bits / 8;
        unsigned char *o = expected.GetBaseAddress() + y * expected.GetRowBytes() + x * n;
        const unsigned char *s = shade.GetBaseAddress() + y * shade.GetRowBytes() + x * n;
        if (bits == 32) Reference(o, s);
        else
          for (int k = 0; k < n; ++k) o[k] = s[k];
      }
    CPrintControl::CompositeShade(overlay, shade);
    // Only the w * bits / 8 pixel bytes of a row are compared; anything beyond them up to
    // GetRowBytes is left out.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * bits / 8; ++x)
        ASSERT_EQ(overlay.GetBaseAddress()[y * overlay.GetRowBytes() + x],
                  expected.GetBaseAddress()[y * expected.GetRowBytes() + x])
            << x << "," << y;
  }
}

}  // namespace printcontrol_test
