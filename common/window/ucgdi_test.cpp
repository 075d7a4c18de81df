/*
 * Draws onto white 32-bit memory pictures and compares their pixels with what each call promises.
 * A Surface supplies the context and the pixel memory, a UCGdi wraps that context for the calls
 * under test, and whole rows are compared as strings, '#' for black and '.' for the rest. Some
 * tests draw from or onto real bitmaps, offscreen images or a window instead, to check stretching
 * and how a surface is lent and given back. The outline's dash patterns are class-wide, so tests
 * that need them put their drawing between InitGDI and ExitGDI.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/base/ucbasestrings.h"
#include "common/bitmap/ucbitmap.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwindow.h"
#include "platform/res/qvres.h"

namespace {

// The object owns its context and bitmap, and the bitmap stays selected until the destructor. Pass
// it by reference: a copy would free the same handles again.
struct Surface {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
  uint32_t *bits = nullptr;
  int w, h;
  Surface(int width, int height) : w(width), h(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height stores the rows from the top down, and 32-bit rows need no padding, so
    // pixel (x, y) is simply bits[y * w + x]. On a surface 14 wide, (3, 2) is element 31.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *p;
    bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t *>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Surface() {
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  bool black(int x, int y) const { return (bits[y * w + x] & 0xFFFFFF) == 0; }
  // The bytes run the other way round from a COLORREF: RGB(255, 0, 0) is 0x0000FF as a value but
  // reads as 0xFF0000 here.
  uint32_t at(int x, int y) const { return bits[y * w + x] & 0xFFFFFF; }  // 0x00RRGGBB
  std::string row(int y) const {
    std::string s;
    for (int x = 0; x < w; ++x) s += black(x, y) ? '#' : '.';
    return s;
  }
};

TEST(Gdi, LinesDrawTheirEndPixel) {
  Surface s(14, 13);
  UCGdi g(s.dc);
  // Eleven pixels, 0 to 10: GDI leaves out a line's last point, so the end has to move to 11.
  // DrawLine2 below does not move it and stops at 9.
  g.DrawLine(0, 0, 10, 0, 1, RGB(0, 0, 0));
  EXPECT_EQ(s.row(0), "###########...");
  g.DrawLine2(0, 1, 10, 1, 1, RGB(0, 0, 0));
  EXPECT_EQ(s.row(1), "##########....");
  // The line advances on neither axis, so its end is not moved and a line of no length leaves no
  // pixel.
  g.DrawLine(5, 5, 5, 5, 1, RGB(0, 0, 0));
  EXPECT_FALSE(s.black(5, 5));
  POINT zig[] = {{0, 2}, {10, 2}, {10, 11}};
  // The moved corner carries over to the next segment, which therefore runs down column 11 and
  // leaves column 10 white below the corner. Row 11 is the last one drawn.
  g.DrawLine(zig, 3, 1, RGB(0, 0, 0));
  EXPECT_EQ(s.row(2), "############..");  // to (11, 2), where the second segment starts
  EXPECT_TRUE(s.black(11, 3));
  EXPECT_TRUE(s.black(11, 11));
  EXPECT_FALSE(s.black(11, 12));
  EXPECT_FALSE(s.black(10, 5));
}

TEST(Gdi, RestoreStacks) {
  Surface s(4, 4);
  UCGdi g(s.dc);
  HRGN a = CreateRectRgn(0, 0, 2, 2), b = CreateRectRgn(1, 1, 3, 3);
  RECT box;
  g.PushRgn(a);
  g.PushRgn(b);
  g.PopRgn();
  GetClipBox(s.dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 2, 2}));
  g.PopRgn();
  GetClipBox(s.dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 4, 4}));  // no clipping
  // One pop more than there were pushes: an empty stack has to put up with it.
  g.PopRgn();
  // The regions still belong to the test, which deletes them once neither is on the stack.
  DeleteObject(a);
  DeleteObject(b);

  HGDIOBJ before = GetCurrentObject(s.dc, OBJ_FONT);
  HFONT f = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "x");
  g.PushFont(f);
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), f);
  g.PopFont();
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), before);
  DeleteObject(f);

  g.PushROP(6);
  EXPECT_EQ(GetROP2(s.dc), R2_XORPEN);
  // 16 lies outside the library's codes 0 to 7, so it must reach the context unchanged, while 6
  // and 7 are translated.
  g.PushROP(16);
  EXPECT_EQ(GetROP2(s.dc), 16);
  g.PushROP(7);
  EXPECT_EQ(GetROP2(s.dc), R2_NOTXORPEN);
  g.PopROP();
  EXPECT_EQ(GetROP2(s.dc), 16);
  g.PopROP();
  // The first of these two pops returns to the xor mix of code 6, the second empties the stack and
  // brings back plain copying.
  g.PopROP();
  EXPECT_EQ(GetROP2(s.dc), R2_COPYPEN);
}

TEST(Gdi, BlitModesFillsAndText) {
  Surface src(2, 1), dst(2, 2);
  ::SetPixel(src.dc, 0, 0, RGB(0, 0, 0));
  UCGdi from(src.dc), to(dst.dc);
  to.DrawGDI(0, 0, 2, 1, &from, 0, 0, static_cast<int>(NOTSRCCOPY));
  EXPECT_EQ(dst.row(0), ".#");  // inverted
  to.StretchDrawGDI(0, 1, 2, 1, &from, 0, 0, 2, 1, static_cast<int>(NOTSRCCOPY));
  EXPECT_EQ(dst.row(1), "#.");  // other modes copy

  Surface f(6, 4);
  UCGdi g(f.dc);
  // Right and bottom are exclusive: the fill covers columns 1 to 3 of rows 1 and 2, so row 3 stays
  // white.
  g.RectFill(1, 1, 4, 3, RGB(255, 0, 0));
  EXPECT_EQ(GetBkColor(f.dc), RGB(255, 0, 0));
  EXPECT_EQ(f.bits[1 * 6 + 1] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(f.bits[3 * 6 + 1] & 0xFFFFFF, 0xFFFFFFu);
  g.FrameRect(0, 0, 6, 4, 1, RGB(0, 0, 0));
  EXPECT_EQ(f.row(0), "######");
  EXPECT_TRUE(f.black(5, 2));
  EXPECT_FALSE(f.black(4, 2));

  // The transparent colour lets the destination show through.
  Surface key(2, 1), onto(2, 1);
  ::SetPixel(key.dc, 0, 0, RGB(255, 0, 255));
  ::SetPixel(key.dc, 1, 0, RGB(0, 0, 0));
  ::SetPixel(onto.dc, 0, 0, RGB(0, 0, 0));
  ::SetPixel(onto.dc, 1, 0, RGB(255, 255, 255));
  UCGdi kg(key.dc), og(onto.dc);
  // Both pixels end up black for different reasons: the first keeps the destination's black under
  // the transparent colour, the second takes the source's black over white.
  og.TransparentDrawGDIColor(0, 0, 2, 1, &kg, 0, 0, RGB(255, 0, 255));
  EXPECT_EQ(onto.row(0), "##");

  UCGdi empty;
  SIZE none = empty.GetTextSize("abc");
  EXPECT_EQ(none.cx, 0);
  empty.DrawLine(0, 0, 5, 5, 1, 0);  // nothing to draw on
  SIZE some = g.GetTextSize("abc");
  EXPECT_GT(some.cx, 0);
  EXPECT_EQ(g.LockCount(), 0);
}

TEST(Gdi, EllipsisModesOfDrawStringEx) {
  Surface wide(200, 20), cut(200, 20), ell(200, 20);
  const char *text = "a fairly long line of text that cannot fit";
  UCGdi w(wide.dc), c(cut.dc), e(ell.dc);
  // The uncut text shows that the line really is wider than 60 pixels; without that, the two
  // limits below would prove nothing.
  w.DrawStringEx(0, 0, 200, text, RGB(0, 0, 0), 0, 0, 1);
  c.DrawStringEx(0, 0, 60, text, RGB(0, 0, 0), 0, 0, 1);
  e.DrawStringEx(0, 0, 60, text, RGB(0, 0, 0), 0, 0, 0);
  // The rightmost column holding a pure black pixel, or -1 when there is none.
  auto inkRight = [](const Surface &s) {
    int r = -1;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        if (s.black(x, y)) r = std::max(r, x);
    return r;
  };
  EXPECT_GT(inkRight(wide), 60);
  EXPECT_LT(inkRight(cut), 60);
  EXPECT_LT(inkRight(ell), 60);
  // The ellipsis ends the line: its last dots differ from the cut text's last letters.
  bool same = true;
  for (int y = 0; y < 20; ++y) same = same && cut.row(y) == ell.row(y);
  EXPECT_FALSE(same);
}

TEST(Gdi, AutoGdiGivesTheWindowSurfaceBack) {
  UCWindow none;
  {
    UCAutoGDI g(&none);
    EXPECT_EQ(static_cast<UCGdi *>(g), nullptr);
  }
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "QvGdiTest";
  RegisterClassExA(&wc);
  HWND h = CreateWindowExA(0, "QvGdiTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  UCWindow w(h);
  {
    UCAutoGDI g(&w);
    ASSERT_NE(static_cast<UCGdi *>(g), nullptr);
    EXPECT_EQ(g->LockCount(), 1);
    g->SetPixel(3, 3, RGB(0, 0, 255));
    // Dereferencing the holder gives the UCGdi, which then converts to its HDC for the system
    // call.
    EXPECT_EQ(GetPixel(*g, 3, 3), RGB(0, 0, 255));
  }
  // The inner scope has ended by now, so the surface went back while its window still existed.
  DestroyWindow(h);
  UnregisterClassA("QvGdiTest", nullptr);
}

TEST(Gdi, MarchingAntsMoveWithThePhase) {
  UCGdi::InitGDI();
  POINT box[] = {{1, 1}, {17, 1}, {17, 9}, {1, 9}};
  std::vector<std::string> first, second;
  for (int phase : {0, 1}) {
    Surface s(20, 12);
    UCGdi g(s.dc);
    g.PolygonFrameSelect(box, 4, phase);
    std::vector<std::string> &rows = phase == 0 ? first : second;
    for (int y = 0; y < 12; ++y) rows.push_back(s.row(y));
    // Only the outline is touched, in dashes.
    EXPECT_EQ(rows[5].substr(2, 14), std::string(14, '.'));
    EXPECT_NE(rows[1].find('#'), std::string::npos);
    EXPECT_NE(rows[1].find('.', 1), std::string::npos);
  }
  EXPECT_NE(first, second);
  UCGdi::ExitGDI();
  Surface s(20, 12);
  UCGdi g(s.dc);
  g.PolygonFrameSelect(box, 4, 0);  // without the patterns nothing is drawn
  EXPECT_EQ(s.row(1), std::string(20, '.'));
}

TEST(Gdi, MarchingAntsUseTheLibrarysDashPatterns) {
  UCGdi::InitGDI();
  const HMODULE m = ucGetLibraryInstance();
  // Resource numbers by phase; they do not run in order, so phase 0 is 104 and phase 3 is 101.
  const int phases[4] = {104, 102, 103, 101};
  for (int phase = 0; phase < 4; ++phase) {
    HRSRC r = qvResFind(m, qvResIntResource(static_cast<WORD>(phases[phase])), qvResIntResource(QVRES_TYPE_BITMAP));
    ASSERT_NE(r, nullptr);
    const auto *dib = static_cast<const BYTE *>(qvResLock(qvResLoad(m, r)));
    Surface s(20, 12);
    UCGdi g(s.dc);
    POINT box[] = {{1, 1}, {17, 1}, {17, 9}, {1, 9}};
    g.PolygonFrameSelect(box, 4, phase);
    // The top edge shows the pattern's row 1 (rows are stored from the bottom), tiled from the origin.
    for (int x = 2; x < 17; ++x) {
      // The pixels follow the 40-byte header as rows of eight 3-byte pixels, 24 bytes each. Row 1
      // from the top is stored row 6, at 40 + 144 = 184; x = 9 wraps to column 1, at 187.
      const BYTE *px = dib + 40 + (8 - 1 - 1) * 24 + (x % 8) * 3;
      EXPECT_EQ(s.at(x, 1), static_cast<uint32_t>((px[2] << 16) | (px[1] << 8) | px[0])) << phase << " " << x;
    }
  }
  UCGdi::ExitGDI();
}

TEST(Gdi, PicturesDrawFromTheirCornerUnstretched) {
  const uint32_t px[12] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x111111, 0x222222,
                           0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888};
  HBITMAP picture = CreateBitmap(4, 3, 1, 32, px);
  Surface s(8, 6);
  UCGdi g(s.dc);
  // Three columns and two rows land on x 2 to 4 and y 1 to 2, so (2, 2) shows the picture's fifth
  // value, the start of its second row.
  g.DrawPicture(2, 1, 3, 2, picture);
  EXPECT_EQ(s.at(2, 1), 0xFF0000u);
  EXPECT_EQ(s.at(4, 1), 0x0000FFu);
  EXPECT_EQ(s.at(2, 2), 0x111111u);
  EXPECT_EQ(s.at(4, 2), 0x333333u);
  EXPECT_EQ(s.at(5, 1), 0xFFFFFFu);  // the fourth column is not drawn
  EXPECT_EQ(s.at(2, 3), 0xFFFFFFu);
  UCGdi empty;
  empty.DrawPicture(0, 0, 3, 2, picture);  // nothing to draw on: no effect
  DeleteObject(picture);
}

// Each depth's rows reach the context the right way round: (1, 1) and (2, 2) are marked, the source
// rectangle (1, 1, 2, 2) is drawn twice as large.
TEST(Gdi, ContiguousImagesOfEveryDepthDrawStretched) {
  struct Case {
    int bits;
    uint32_t mark;  // as the surface shows it, 0x00RRGGBB
  } cases[] = {{1, 0x000000}, {8, 0x000000}, {24, 0xFF0000}, {32, 0x0000FF}};
  for (const Case &c : cases) {
    UCOffscreen image;
    image.Create(5, 4, c.bits, 0x00FFFFFF, 1);
    image.Lock();
    for (int p : {1, 2}) {
      if (c.bits == 1) image.Set1BitPixel(1, p, p);
      if (c.bits == 8) image.Set8BitPixel(255, p, p);
      if (c.bits == 24) image.Set24BitPixel(RGB(255, 0, 0), p, p);
      if (c.bits == 32) image.Set32BitPixel(0xFF000000u | RGB(0, 0, 255), p, p);
    }
    // The two diagonal marks look the same when both axes are reversed; a green pixel off the
    // diagonal exposes that.
    if (c.bits == 24) image.Set24BitPixel(RGB(0, 255, 0), 2, 1);
    image.Unlock();
    Surface s(6, 6);
    UCGdi g(s.dc);
    g.DrawOffscreen(1, 1, 4, 4, &image, 1, 1, 2, 2, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
        // Each source pixel covers a 2 by 2 block: surface columns 1 and 2 halve to 0, columns 3
        // and 4 to 1.
        const bool diagonal = inside && (x - 1) / 2 == (y - 1) / 2;
        uint32_t want = diagonal ? c.mark : 0xFFFFFF;
        if (c.bits == 24 && inside && (x - 1) / 2 == 1 && (y - 1) / 2 == 0) want = 0x00FF00;
        EXPECT_EQ(s.at(x, y), want) << c.bits << " bits at " << x << "," << y;
      }
    // The xor mode drawn twice leaves the surface as it was.
    g.DrawOffscreen(1, 1, 4, 4, &image, 1, 1, 2, 2, 3);
    g.DrawOffscreen(1, 1, 4, 4, &image, 1, 1, 2, 2, 3);
    EXPECT_EQ(s.at(1, 1), c.mark) << c.bits;
    EXPECT_EQ(s.at(3, 1), c.bits == 24 ? 0x00FF00u : 0xFFFFFFu) << c.bits;
  }
}

TEST(Gdi, AutoGdiLendsABitmapsSurfaceOnceAtATime) {
  UCBitmap bitmap;
  bitmap.Create(nullptr, 4, 4, 32, 1);
  {
    UCAutoGDI g(nullptr, bitmap);
    ASSERT_NE(static_cast<UCGdi *>(g), nullptr);
    EXPECT_EQ(g->LockCount(), 1);
    g->RectFill(0, 0, 2, 2, RGB(255, 0, 0));
    UCAutoGDI second(nullptr, bitmap);
    EXPECT_EQ(static_cast<UCGdi *>(second), nullptr);  // the bitmap sits in the first surface
  }
  UCAutoGDI again(nullptr, bitmap);
  ASSERT_NE(static_cast<UCGdi *>(again), nullptr);  // given back at the end of the scope
  // The fill made through the first surface is still in the bitmap; (2, 2) lies just outside it.
  EXPECT_EQ(GetPixel(*again, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(*again, 2, 2), RGB(0, 0, 0));
}

}  // namespace

TEST(Gdi, BufferedItemPaintsFromItsOwnOriginAndCopiesOnce) {
  Surface s(20, 10);
  DRAWITEMSTRUCT item{};
  item.hDC = s.dc;
  item.rcItem = RECT{5, 2, 15, 8};
  RECT seen{-1, -1, -1, -1};
  // The box is the item's size moved to the origin: 15 - 5 = 10 wide and 8 - 2 = 6 high.
  UCPaintItemBuffered(item, [&](HDC memory, const RECT &box) {
    seen = box;
    HBRUSH black = CreateSolidBrush(0);
    RECT corner{0, 0, 1, 1};
    FillRect(memory, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(memory, &corner, black);
    DeleteObject(black);
  });
  EXPECT_EQ(seen.left, 0);
  EXPECT_EQ(seen.top, 0);
  EXPECT_EQ(seen.right, 10);
  EXPECT_EQ(seen.bottom, 6);
  EXPECT_TRUE(s.black(5, 2));   // the picture's corner lands on the item's
  EXPECT_FALSE(s.black(4, 2));  // nothing outside the item
  EXPECT_FALSE(s.black(6, 2));

  int calls = 0;
  // Left equals right, so the width is 0 and the callback must not run at all.
  item.rcItem = RECT{5, 2, 5, 8};  // an empty item paints nothing
  UCPaintItemBuffered(item, [&](HDC, const RECT &) { ++calls; });
  EXPECT_EQ(calls, 0);
}
