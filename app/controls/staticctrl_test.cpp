/*
 * Checks the static control, the separator and the caption bar by reading pixels back from a real
 * window. Host makes that window and takes in the controls; Caption adds a caption bar, a test
 * clock and scripted mouse input. Calls with a redraw argument of 1 are read back directly, while
 * other changes need paint first.
 */
#include "app/controls/staticctrl.h"

#include <gtest/gtest.h>

#include "app/controls/captionctrl.h"
#include "app/controls/testsupport/testhost.h"
#include "app/palettes/palettecolors.h"
#include "platform/win/windriver.h"

namespace staticctrl_test {

namespace {

COLORREF pixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

// Paints over the window without the host knowing, so a pixel that changes afterwards shows that a
// control has drawn. The size equals the 400 x 200 that Host asks for.
void fill(HWND h, COLORREF colour) {
  HDC dc = GetDC(h);
  const RECT all{0, 0, 400, 200};
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &all, b);
  DeleteObject(b);
  ReleaseDC(h, dc);
}

// Counts dark pixels, with r and b exclusive. The channel sum decides: black gives 0 and counts,
// yellow gives 510 and does not.
int ink(HWND h, int l, int t, int r, int b) {
  int n = 0;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      const COLORREF c = pixel(h, x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++n;
    }
  return n;
}

struct Host {
  QvTestHost host;
  Host() {
    // 430 - 30 by 230 - 30 makes 400 x 200; the tests' coordinates count from the window's client
    // corner.
    const RECT r{30, 30, 430, 230};
    host.Create(nullptr, &r);
    UpdateWindow(host);
  }
  // Hands the control back with its own type, so that a test can call members the base class
  // lacks.
  template <class C>
  C *add(C *c, int id, RECT rect) {
    c->Create(&host, id, rect);
    host.AddControl(c);
    return c;
  }
  // InvalidateRect only marks the window; UpdateWindow has it painted before returning, so the
  // next pixel read sees the result.
  void paint() {
    InvalidateRect(host, nullptr, TRUE);
    UpdateWindow(host);
  }
};

TEST(StaticControl, ATextAfterAPictureShowsTheText) {
  Host h;
  CStatic *s = h.add(new CStatic(0), 1, RECT{10, 10, 110, 30});
  ASSERT_EQ(s->SetImage(CResourceID(9902, 1), nullptr, 1), 1);
  EXPECT_TRUE(s->GetText().IsEmpty());
  EXPECT_EQ(pixel(h.host, 60, 20), RGB(255, 255, 0));
  s->SetText("Layer", 1);
  EXPECT_FALSE(s->HasPicture());
  // Some dark pixels are enough, since the exact glyph shapes depend on the font.
  EXPECT_GT(ink(h.host, 10, 10, 60, 30), 5);
  // Right of the short text, so this shows that the background was filled again over the old
  // picture.
  EXPECT_EQ(pixel(h.host, 105, 25), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(s->SetImage(CResourceID(4242, 1), nullptr, 1), 0);  // nothing shows
  EXPECT_EQ(ink(h.host, 10, 10, 110, 30), 0);
}

TEST(StaticControl, ALargePictureIsCentredAndCutOnAllSides) {
  Host h;
  CStatic *s = h.add(new CStatic(0), 1, RECT{10, 10, 30, 30});
  ASSERT_EQ(s->SetImage(CResourceID(9902, 1), nullptr, 1), 1);
  // The control shows the picture's middle 20 x 20: no border, the four quadrants meeting at its centre.
  for (int i = 0; i < 20; ++i)
    for (POINT p : {POINT{10 + i, 10}, POINT{10 + i, 29}, POINT{10, 10 + i}, POINT{29, 10 + i}})
      EXPECT_NE(pixel(h.host, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
  // The control starts at 10, so window pixels 19 and 20 are its pixels 9 and 10, on either side
  // of the centre.
  EXPECT_EQ(pixel(h.host, 19, 19), RGB(255, 255, 0));
  EXPECT_EQ(pixel(h.host, 20, 19), RGB(0, 160, 0));
  EXPECT_EQ(pixel(h.host, 20, 20), RGB(255, 255, 0));
  // A picture cut from a strip, with its magenta left out.
  const RECT part{16, 0, 32, 16};
  ASSERT_EQ(s->SetImage(CResourceID(9901, 1), &part, 1), 1);
  EXPECT_EQ(pixel(h.host, 20, 20), RGB(0, 0, 200));
  EXPECT_EQ(pixel(h.host, 11, 11), GetSysColor(COLOR_BTNFACE));
}

TEST(Separator, DrawsOnlyWhenItsHostPaints) {
  Host h;
  CSeparator *sep = h.add(new CSeparator(SEPARATOR_HORIZONTAL), 1, RECT{10, 50, 110, 56});
  CSeparator *vert = h.add(new CSeparator(0), 2, RECT{150, 10, 155, 60});
  fill(h.host, RGB(255, 0, 0));
  // The separator does not draw on Update, so the red must survive until the host paints.
  sep->Update();
  EXPECT_EQ(pixel(h.host, 50, 53), RGB(255, 0, 0));
  h.paint();
  EXPECT_EQ(pixel(h.host, 50, 53), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(pixel(h.host, 50, 52), GetSysColor(COLOR_BTNFACE));
  // The vertical line sits at 150 + 5 / 2 = 152, one pixel wide, so 151 is already background.
  EXPECT_EQ(pixel(h.host, 152, 30), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(pixel(h.host, 151, 30), GetSysColor(COLOR_BTNFACE));
  (void)vert;
}

struct Caption : Host {
  CCaptionCtrl *caption;
  explicit Caption(uint32_t boxes) {
    caption = add(new CCaptionCtrl(boxes), 3, RECT{0, 0, 200, 20});
    caption->SetTitle("Layers", 1);
    winDriverUseTestClock(true);
  }
  // The polled input and the clock belong to the driver, not to this object, so they are put back
  // for the next test.
  ~Caption() {
    winDriverClearPolledInput();
    winDriverUseTestClock(false);
  }
  // Runs one whole press: the moves in order, then the release, are queued before OnLButtonDown is
  // called, because the caption polls for them while it handles the press. The answer lists the
  // codes reported; the tests expect 1 for a fold, 2 for a drag and 3 for a close.
  std::vector<int> press(POINT pt, int dbl, std::vector<POINT> moves, POINT up) {
    std::vector<std::function<void()>> during;
    for (POINT m : moves) during.push_back(qvMoveTo(host, m.x, m.y));
    during.push_back(qvRelease(host, up.x, up.y));
    return qvPressPolled(host, pt, during, [&] { caption->OnLButtonDown(pt, dbl); });
  }
};

TEST(CaptionControl, DraggingStartsAfterMoreThanFivePixels) {
  Caption c(CAPTION_FOLDBOX | CAPTION_CLOSEBOX);
  // Moves of 5 to the right, and of 5 left and 5 down, stay within the limit on each axis; the
  // next two presses pass it with 6, once sideways and once upwards.
  EXPECT_TRUE(c.press(POINT{100, 10}, 0, {POINT{105, 10}, POINT{95, 15}}, POINT{105, 15}).empty());
  EXPECT_EQ(c.press(POINT{100, 10}, 0, {POINT{106, 10}}, POINT{106, 10}), std::vector<int>{2});
  EXPECT_EQ(c.press(POINT{100, 10}, 0, {POINT{100, 4}}, POINT{100, 4}), std::vector<int>{2});
  // A double click on the bar flips the fold; without a fold box it does nothing.
  EXPECT_EQ(c.press(POINT{100, 10}, 1, {}, POINT{100, 10}), std::vector<int>{1});
  EXPECT_TRUE(c.caption->IsFolded());
  Caption bare(0);
  EXPECT_TRUE(bare.press(POINT{100, 10}, 1, {}, POINT{100, 10}).empty());
  EXPECT_FALSE(bare.caption->IsFolded());
}

TEST(CaptionControl, TheFoldBoxFlipsItsGlyphAndTheCloseBoxNeedsARelease) {
  Caption c(CAPTION_FOLDBOX | CAPTION_CLOSEBOX);
  c.paint();
  const COLORREF glyph = GetSysColor(COLOR_3DDKSHADOW), back = GetCaptionBackColor();
  // The fold box spans 2..16 x 3..17: unfolded, a downward arrow from (5, 8); folded, a right arrow from (7, 6).
  EXPECT_EQ(pixel(c.host, 11, 8), glyph);
  EXPECT_EQ(pixel(c.host, 7, 12), back);
  // Leaving the fold box during the press does no harm, as the release at (9, 9) is inside again.
  EXPECT_EQ(c.press(POINT{8, 10}, 0, {POINT{30, 10}, POINT{9, 9}}, POINT{9, 9}), std::vector<int>{1});
  EXPECT_TRUE(c.caption->IsFolded());
  EXPECT_EQ(c.caption->GetActiveBox(), 0);
  c.paint();
  EXPECT_EQ(pixel(c.host, 7, 12), glyph);
  EXPECT_EQ(pixel(c.host, 11, 8), back);
  // Pressed on the close box, released outside: nothing, and the box is back to normal.
  EXPECT_TRUE(c.press(POINT{190, 10}, 0, {POINT{150, 10}}, POINT{150, 10}).empty());
  c.paint();
  EXPECT_EQ(pixel(c.host, 184, 3), back);  // no hover frame left
  EXPECT_EQ(c.press(POINT{190, 10}, 0, {}, POINT{190, 10}), std::vector<int>{3});
  // Hovering frames a box in the highlight colour; leaving takes it away.
  c.caption->OnMouseMove(POINT{190, 10});
  c.paint();
  EXPECT_EQ(pixel(c.host, 184, 3), GetSysColor(COLOR_HIGHLIGHT));
  c.caption->OnMouseLeave();
  c.paint();
  EXPECT_EQ(pixel(c.host, 184, 3), back);
}

TEST(CaptionControl, ALongTitleEndsBeforeTheCloseBox) {
  Caption c(CAPTION_CLOSEBOX);
  c.caption->SetTitle("A title far too long for the narrow caption bar of this pane", 1);
  c.paint();
  EXPECT_GT(ink(c.host, 150, 4, 182, 16), 0);  // the text runs up to its end
  EXPECT_EQ(ink(c.host, 182, 4, 184, 16), 0);  // and stops short of the close box
  // The control case: a short title leaves this stretch empty, so the dark pixels above came from
  // the long title and not from the bar.
  Caption shortTitle(CAPTION_CLOSEBOX);
  shortTitle.paint();
  EXPECT_EQ(ink(shortTitle.host, 100, 4, 182, 16), 0);
}

}  // namespace

}  // namespace staticctrl_test
