/*
 * Draws small pictures through GDI and compares what lands on the canvas with rows of letters or
 * exact pixel values. Most cases build a source (a Canvas, a DIB section or raw bytes described by
 * a Dib header), run one blit or transfer into a white canvas, then read the result back. In the
 * expected pictures '.' is white, '#' black, and r, g and b the primaries. Bitmaps, brushes and
 * clips are deselected before they are deleted, and state set on a DC is undone where a later step
 * reads through it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/win/gdi/testsupport/canvas.h"
#include "platform/win/wincopyrows.h"
#include "platform/win/windows.h"

namespace {

using Picture = std::vector<std::string>;

// COLORREF keeps red in the low byte, canvas pixels keep it in bits 16 to 23, so red and blue swap
// ends: RGB(0x0F, 0xF0, 0x33) is 0x33F00F and becomes 0x0FF033.
uint32_t toPixelForTest(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// A header followed directly by room for the largest palette, 256 entries, which is the memory
// layout of a BITMAPINFO with its colour table. The cast in info() relies on this, so h has to
// stay first and nothing may come between the two fields. A negative height describes a top-down
// image.
struct Dib {
  BITMAPINFOHEADER h{};
  RGBQUAD colours[256]{};
  BITMAPINFO *info() { return reinterpret_cast<BITMAPINFO *>(this); }
  Dib(int w, int ht, int bpp) {
    h.biSize = sizeof h;
    h.biWidth = w;
    h.biHeight = ht;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bpp);
  }
};

TEST(Bitmap, DibSectionWrittenDirectlyIsBlittedInBothOrientations) {
  for (bool topDown : {true, false}) {
    Canvas src(3, 2, topDown);
    // Row 0 is the top row on screen whatever the layout in memory.
    uint32_t *top = topDown ? src.bits : src.bits + 3;
    uint32_t *bottom = topDown ? src.bits + 3 : src.bits;
    top[0] = 0xFF0000;
    top[2] = 0x0000FF;
    bottom[1] = 0x000000;
    // GDI may batch calls, so drawing and direct access to the section's memory are separated by a
    // flush.
    GdiFlush();
    Canvas dst(5, 3);
    BitBlt(dst.dc, 1, 1, 3, 2, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.picture(), (Picture{".....",  //
                                      ".r.b.",  //
                                      "..#.."}))
        << topDown;
  }
}

TEST(Bitmap, StretchIsNearestPixelAndMirrors) {
  Canvas src(2, 2);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 1, RGB(0, 0, 0));
  Canvas dst(6, 4);
  // Doubling both sides turns each source pixel into a 2 x 2 block: red at the top left, black at
  // the bottom right.
  StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  // The negative width covers the one column at x = 5. It shows source column 1, white above
  // black, so column 5 reads '.' then '#' and column 4 stays blank.
  StretchBlt(dst.dc, 5, 0, -1, 2, src.dc, 0, 0, 2, 2, SRCCOPY);  // shrunk, mirrored
  EXPECT_EQ(dst.picture(), (Picture{"rr....",  //
                                    "rr...#",  //
                                    "..##..",  //
                                    "..##.."}));
}

// The operands are chosen so that different codes give different results: source 0x0FF033,
// destination 0x55AA66, pattern a solid red brush. SRCPAINT, for instance, gives 0x5FFA77, and
// MERGECOPY, source AND pattern, gives 0x0F0000.
TEST(Bitmap, TernaryCodesMixSourcePatternAndDestination) {
  Canvas src(1, 1, true, RGB(0x0F, 0xF0, 0x33));
  struct Case {
    DWORD rop;
    uint32_t want;
  } cases[] = {{SRCCOPY, 0x0FF033},    {SRCPAINT, 0x0FF033 | 0x55AA66}, {SRCAND, 0x0FF033 & 0x55AA66},
               {SRCINVERT, 0x0FF033 ^ 0x55AA66}, {NOTSRCCOPY, ~0x0FF033u & 0xFFFFFF},
               {DSTINVERT, ~0x55AA66u & 0xFFFFFF}, {PATCOPY, 0xFF0000}, {PATINVERT, 0xFF0000 ^ 0x55AA66},
               {BLACKNESS, 0}, {WHITENESS, 0xFFFFFF}, {MERGECOPY, 0x0FF033 & 0xFF0000}};
  for (const Case &c : cases) {
    // A fresh destination per code, since several results depend on the old pixel.
    Canvas dst(1, 1, true, RGB(0x55, 0xAA, 0x66));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dst.dc, red);
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop);
    EXPECT_EQ(dst.pixel(0, 0), c.want) << std::hex << c.rop;
    // A brush cannot be deleted properly while a DC still holds it.
    SelectObject(dst.dc, old);
    DeleteObject(red);
  }
}

TEST(Bitmap, MonochromeBlitsUseTextAndBackgroundColours) {
  // Colour to mono: the source's background colour becomes white, everything else black.
  Canvas colour(3, 1);
  SetPixel(colour.dc, 0, 0, RGB(10, 20, 30));
  SetPixel(colour.dc, 1, 0, RGB(250, 250, 250));
  // Matches pixel 0 exactly, so that pixel alone turns white in the monochrome copy. Pixel 2 keeps
  // the canvas's white and still turns black.
  SetBkColor(colour.dc, RGB(10, 20, 30));
  HDC mdc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(mdc, 3, 1);  // a fresh memory DC makes monochrome bitmaps
  BITMAP info;
  GetObjectA(mono, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  HGDIOBJ old = SelectObject(mdc, mono);
  BitBlt(mdc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mdc, 1, 0), RGB(0, 0, 0));  // light grey is not the background colour
  EXPECT_EQ(GetPixel(mdc, 2, 0), RGB(0, 0, 0));
  // Mono to colour: white takes the destination's background colour, black its text colour.
  Canvas out(3, 1);
  SetTextColor(out.dc, RGB(0, 0, 255));
  SetBkColor(out.dc, RGB(255, 0, 0));
  // The mono bits are now 1, 0, 0: the 1 takes the red background colour, the zeros the blue text
  // colour, giving "rbb".
  BitBlt(out.dc, 0, 0, 3, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.picture(), (Picture{"rbb"}));
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

TEST(Bitmap, ABlitIntoPartOfAnIndexedSectionLeavesTheRestAsItWas) {
  // The section is converted only where the copy lands, here moved on by the viewport origin.
  Dib d(6, -4, 8);
  // RGBQUAD lists blue, green, red, so entry 0 is red and entry 1 black.
  d.colours[0] = RGBQUAD{0, 0, 255, 0};
  d.colours[1] = RGBQUAD{0, 0, 0, 0};
  d.h.biClrUsed = 2;
  void *bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(section);
  // Index 0 everywhere makes the section red. A row of six one-byte pixels is padded to 8 bytes,
  // and there are four rows.
  std::memset(bits, 0, 8 * 4);
  HDC sdc = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(sdc, section);
  Canvas src(2, 2, true, RGB(0, 0, 0));
  SetViewportOrgEx(sdc, 1, 0, nullptr);
  // Logical (2, 1) plus the origin (1, 0) is device (3, 1), so the black square covers columns 3
  // and 4 of rows 1 and 2.
  BitBlt(sdc, 2, 1, 2, 2, src.dc, 0, 0, SRCCOPY);
  // Back to zero, because the origin also shifts the coordinates when this DC is the source of the
  // next blit.
  SetViewportOrgEx(sdc, 0, 0, nullptr);
  Canvas out(6, 4);
  BitBlt(out.dc, 0, 0, 6, 4, sdc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.picture(), (Picture{"rrrrrr", "rrr##r", "rrr##r", "rrrrrr"}));
  // Through a clip of two rectangles, what lies between them is neither written nor lost.
  HRGN two = CreateRectRgn(0, 0, 1, 4);
  HRGN right = CreateRectRgn(5, 0, 6, 4);
  CombineRgn(two, two, right, RGN_OR);
  // The DC takes a copy of the region, so both handles can be deleted while the test goes on. The
  // clip leaves columns 0 and 5 open.
  SelectClipRgn(sdc, two);
  Canvas wide(6, 4, true, RGB(0, 0, 0));
  BitBlt(sdc, 0, 0, 6, 4, wide.dc, 0, 0, SRCCOPY);
  SelectClipRgn(sdc, nullptr);
  DeleteObject(two);
  DeleteObject(right);
  BitBlt(out.dc, 0, 0, 6, 4, sdc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.picture(), (Picture{"#rrrr#", "#rr###", "#rr###", "#rrrr#"}));
  SelectObject(sdc, o);
  DeleteObject(section);
  DeleteDC(sdc);
}

// The colours go from a canvas into a section of the given depth, from its raw bytes through
// SetDIBits into a 32-bit bitmap, and are read back with GetPixel. Their channels are just 0 or
// 255, so the five-bit channels of the 16-bit layout lose nothing.
TEST(Bitmap, DibTransfersRoundTripEveryDepth) {
  Canvas src(5, 3);
  const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(src.dc, x, y, colours[(x + y) % 4]);
  SelectObject(src.dc, src.old);  // GetDIBits reads bitmaps that no DC holds
  for (int bpp : {4, 8, 16, 24, 32}) {
    for (int sign : {1, -1}) {
      Dib d(5, 3 * sign, bpp);
      for (int i = 0; i < 4; ++i) {
        d.colours[i].rgbRed = GetRValue(colours[i]);
        d.colours[i].rgbGreen = GetGValue(colours[i]);
        d.colours[i].rgbBlue = GetBValue(colours[i]);
      }
      // Up to 8 bits the pixels are indices into the four entries filled above. Deeper layouts
      // carry no palette.
      d.h.biClrUsed = bpp <= 8 ? 4 : 0;
      // Reading an indexed layout from a colour bitmap needs a bitmap with that palette: go through a
      // DIB section of the layout.
      void *bits = nullptr;
      HBITMAP section = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_TRUE(section) << bpp;
      HDC sdc = CreateCompatibleDC(nullptr);
      HGDIOBJ o = SelectObject(sdc, section);
      SelectObject(src.dc, src.bitmap);
      BitBlt(sdc, 0, 0, 5, 3, src.dc, 0, 0, SRCCOPY);
      SelectObject(src.dc, src.old);
      SelectObject(sdc, o);
      // DIB rows are rounded up to 32 bits: at 4 bits a row of five pixels takes 4 bytes, at 24
      // bits it takes 16, times three rows.
      std::vector<uint8_t> raw(static_cast<size_t>(((5 * bpp + 31) / 32) * 4 * 3));
      std::memcpy(raw.data(), bits, raw.size());
      HBITMAP back = CreateBitmap(5, 3, 1, 32, nullptr);
      // The result is the number of rows copied, 3 even where the header's height is -3.
      EXPECT_EQ(SetDIBits(nullptr, back, 0, 3, raw.data(), d.info(), DIB_RGB_COLORS), 3) << bpp;
      HDC bdc = CreateCompatibleDC(nullptr);
      HGDIOBJ ob = SelectObject(bdc, back);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(GetPixel(bdc, x, y), colours[(x + y) % 4]) << bpp << " " << sign;
      SelectObject(bdc, ob);
      DeleteDC(bdc);
      DeleteDC(sdc);
      DeleteObject(back);
      DeleteObject(section);
    }
  }
  // GetDIBits with a 32-bit request, bottom-up, and the header query.
  Dib q(0, 0, 0);
  // With no buffer and a bit count of 0 the call copies no pixels and fills in q's header from the
  // bitmap.
  EXPECT_EQ(GetDIBits(nullptr, src.bitmap, 0, 3, nullptr, q.info(), DIB_RGB_COLORS), 3);
  EXPECT_EQ(q.h.biWidth, 5);
  EXPECT_EQ(q.h.biBitCount, 32);
  Dib r(5, 3, 32);
  uint32_t px[15];
  EXPECT_EQ(GetDIBits(nullptr, src.bitmap, 0, 3, px, r.info(), DIB_RGB_COLORS), 3);
  EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u);  // bottom-left: (0 + 2) % 4 is red
  // The loop left the old bitmap selected for the GetDIBits calls. This puts the canvas's own
  // bitmap back before the canvas is destroyed.
  SelectObject(src.dc, src.bitmap);
}

TEST(Bitmap, DamagedDibHeadersAreRefused) {
  Dib d(4, 4, 7);
  // Starts as a non-null value so the check below proves that a refused call clears the pointer.
  void *bits = reinterpret_cast<void *>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  Dib e(0, 4, 32);
  EXPECT_EQ(CreateDIBSection(nullptr, e.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  Dib f(4, 4, 8);
  // Depth and size are valid here, so the compression alone has to cause the refusal.
  f.h.biCompression = BI_RLE8;
  EXPECT_EQ(CreateDIBSection(nullptr, f.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  Canvas c(2, 2);
  uint8_t raw[16] = {};
  // The 7-bit header is refused on the drawing path as well, with 0 rows reported.
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, raw, d.info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Bitmap, StretchDibitsCountsSourceRowsFromTheBottom) {
  Dib d(2, 2, 24);
  // Bottom-up: the first row in memory is the bottom one.
  uint8_t raw[16] = {0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0};
  Canvas c(2, 2);
  // Each row is two BGR pixels plus 2 padding bytes, 8 in all. Memory row 0 holds red and black,
  // row 1 two whites, and source y = 1 counted from the bottom selects the whites.
  StretchDIBits(c.dc, 0, 0, 2, 1, 0, 1, 2, 1, raw, d.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.picture(), (Picture{"..", ".."}));  // the top source row is white
  StretchDIBits(c.dc, 0, 1, 2, 1, 0, 0, 2, 1, raw, d.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.picture(), (Picture{"..", "r#"}));
}

}  // namespace

namespace {

TEST(Bitmap, StretchDibitsCopies32BitRowsIgnoringTheTopByte) {
  // Top row red, white, blue; bottom row black, green, white; the top bytes hold junk.
  const uint32_t top[3] = {0xABFF0000, 0x12FFFFFF, 0xFF0000FF}, bottom[3] = {0x7F000000, 0x0100FF00, 0xEEFFFFFF};
  // Two pictures per case because sy changes meaning with the orientation. For sx = 1, sy = 1 a
  // top-down DIB yields green and white from its second row, a bottom-up one white and blue from
  // its top row.
  struct Case {
    int x, sx, sy, sw, sh;
    Picture want, wantBottomUp;  // a bottom-up DIB counts source rows from the bottom
  } cases[] = {
      {1, 0, 0, 3, 2, {".....", ".r.b.", ".#g.."}, {".....", ".r.b.", ".#g.."}},
      {0, 1, 1, 2, 1, {".....", "g....", "....."}, {".....", ".b...", "....."}},
      {0, 2, 0, 2, 2, {".....", "b#...", ".#..."}, {".....", "b#...", ".#..."}},  // beyond the right edge: black
  };
  for (bool topDown : {true, false}) {
    Dib d(3, topDown ? -2 : 2, 32);
    uint32_t raw[6];
    // Puts the same image in memory in either order, with the bottom row first for the bottom-up
    // header.
    std::memcpy(topDown ? raw : raw + 3, top, sizeof top);
    std::memcpy(topDown ? raw + 3 : raw, bottom, sizeof bottom);
    for (const Case &c : cases) {
      Canvas dst(5, 3);
      EXPECT_EQ(StretchDIBits(dst.dc, c.x, 1, c.sw, c.sh, c.sx, c.sy, c.sw, c.sh, raw, d.info(), DIB_RGB_COLORS,
                              SRCCOPY),
                c.sh);
      EXPECT_EQ(dst.picture(), topDown ? c.want : c.wantBottomUp) << topDown << " " << c.sx << "," << c.sy;
    }
  }
  // A DIB section's own bits onto its own DC read the source as it was before the copy.
  Canvas self(3, 1);
  self.bits[0] = 0xFF0000;
  self.bits[2] = 0x0000FF;
  Dib d(3, -1, 32);
  // Source and destination overlap by one pixel. Red, white, blue has to become red, red, white;
  // copying left to right in place would read the red just written and give "rrr".
  StretchDIBits(self.dc, 1, 0, 2, 1, 0, 0, 2, 1, self.bits, d.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(self.picture(), (Picture{"rr."}));
}

// A large copy whose rows go to other threads writes what the calling thread alone writes, through a
// clip of two rectangles, from top-down and bottom-up DIBs; small copies stay on the calling thread.
TEST(Bitmap, SharedCopyRowsWriteWhatOneThreadWrites) {
  const int w = 700, h = 450;
  std::vector<uint32_t> raw(size_t{w} * h);
  uint32_t seed = 7;
  // A fixed seed gives the same noise on each run, junk in the top bytes included.
  for (uint32_t &p : raw) p = seed = seed * 1664525u + 1013904223u;
  std::atomic<int> shared{0};
  // Deals the pieces out to three threads in turn and joins them before returning, so no piece is
  // still writing when the copy call ends. The counter records how many pieces were handed over.
  const auto share = [&](int count, const std::function<void(int)> &piece) {
    shared += count;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
      threads.emplace_back([&, t] {
        for (int i = t; i < count; i += 3) piece(i);
      });
    for (std::thread &t : threads) t.join();
  };
  for (bool topDown : {true, false})
    for (int rows : {h - 20, 3}) {
      Dib d(w, topDown ? -h : h, 32);
      std::vector<uint32_t> pictures[2];
      for (int sharing = 0; sharing < 2; ++sharing) {
        Canvas dst(w + 10, h + 10);
        // Rows 200 to 259 lie in neither rectangle, and the lower one is narrower, so the pieces
        // must respect gaps both between rows and at the sides.
        HRGN clip = CreateRectRgn(0, 0, w + 10, 200);
        HRGN lower = CreateRectRgn(50, 260, 600, h + 10);
        CombineRgn(clip, clip, lower, RGN_OR);
        SelectClipRgn(dst.dc, clip);
        if (sharing) winShareCopyRows(share);
        StretchDIBits(dst.dc, 5, 7, w - 30, rows, 20, 10, w - 30, rows, raw.data(), d.info(), DIB_RGB_COLORS, SRCCOPY);
        // An empty function takes the sharer out again. It captures the local counter by reference
        // and must not stay installed beyond this test.
        winShareCopyRows({});
        DeleteObject(clip);
        DeleteObject(lower);
        pictures[sharing].assign(dst.bits, dst.bits + size_t(w + 10) * (h + 10));
      }
      EXPECT_TRUE(pictures[0] == pictures[1]) << topDown << " " << rows;
    }
  // Without this the comparison would also pass if nothing had been shared.
  EXPECT_GT(shared.load(), 4);
  const int before = shared;
  Canvas small(40, 40);
  Dib d(w, -h, 32);
  winShareCopyRows(share);
  StretchDIBits(small.dc, 0, 0, 40, 40, 0, 0, 40, 40, raw.data(), d.info(), DIB_RGB_COLORS, SRCCOPY);
  winShareCopyRows({});
  EXPECT_EQ(shared.load(), before);
  // The DIB is top-down and copied from its origin, so canvas pixel (3, 2) is raw[2 * 700 + 3]
  // without its top byte.
  EXPECT_EQ(small.pixel(3, 2), raw[size_t(2) * w + 3] & 0xFFFFFF);
}

TEST(Icon, DrawsThroughItsMaskAndCopiesItsBitmaps) {
  // 2 x 1 icon: the left pixel is transparent (mask 1, image black), the right one is red.
  const BYTE maskBits[2] = {0x80, 0};
  // Bits run from the high end, so 0x80 sets the left pixel, and a monochrome row here is padded
  // to 16 bits, hence two bytes.
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
  HBITMAP colour = CreateBitmap(2, 1, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, colour);
  SetPixel(dc, 1, 0, RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&ii);
  // The icon holds copies, so the originals may go before it is drawn.
  DeleteObject(mask);
  DeleteObject(colour);
  ASSERT_TRUE(icon);
  Canvas c(3, 1, true, RGB(0, 0, 255));
  // Zero sizes without DI_DEFAULTSIZE mean the icon's own 2 x 1, which leaves the third canvas
  // pixel blue.
  EXPECT_TRUE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.picture(), (std::vector<std::string>{"brb"}));
  ICONINFO got{};
  // Hands out new bitmaps that belong to the caller: they outlive the icon and are deleted
  // separately.
  ASSERT_TRUE(GetIconInfo(icon, &got));
  EXPECT_TRUE(DestroyIcon(icon));
  BITMAP bm;
  EXPECT_EQ(GetObjectA(got.hbmColor, sizeof bm, &bm), static_cast<int>(sizeof bm));  // still the caller's
  EXPECT_EQ(bm.bmWidth, 2);
  DeleteObject(got.hbmColor);
  DeleteObject(got.hbmMask);
  EXPECT_FALSE(DestroyIcon(icon));
}

}  // namespace

namespace {

TEST(Blend, TransparentAlphaGradientAndEdges) {
  Canvas src(2, 1);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 255));  // the key
  SetPixel(src.dc, 1, 0, RGB(0, 0, 0));
  Canvas dst(4, 1, true, RGB(0, 0, 255));
  // Stretched to double width, the key pixel leaves two blue pixels alone and the black one covers
  // two.
  EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dst.picture(), (std::vector<std::string>{"bb##"}));

  // Constant alpha 128: halfway, floor division by 255.
  Canvas white(1, 1), black(1, 1, true, RGB(0, 0, 0));
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  // Per channel 255 * 128 / 255 = 128 from the white, plus nothing from the black, is 0x80.
  EXPECT_TRUE(AlphaBlend(black.dc, 0, 0, 1, 1, white.dc, 0, 0, 1, 1, half));
  EXPECT_EQ(black.pixel(0, 0), 0x808080u);
  // Per-pixel alpha: a premultiplied half-transparent red over blue.
  Canvas red(1, 1, true, RGB(0, 0, 0));
  red.bits[0] = 0x80800000;
  Canvas blue(1, 1, true, RGB(0, 0, 255));
  BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Red is already multiplied by its alpha and stays 0x80; blue keeps 255 * (255 - 128) / 255 =
  // 127, or 0x7F.
  AlphaBlend(blue.dc, 0, 0, 1, 1, red.dc, 0, 0, 1, 1, perPixel);
  EXPECT_EQ(blue.pixel(0, 0), 0x80007Fu);

  Canvas g(1, 3);
  // Channels are 16 bits wide. Over three rows red is 0, 0xFF00 / 3 = 0x5500 and 0xAA00, of which
  // the high bytes show. The end colour belongs to y = 3, just outside.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {1, 3, 0xFF00, 0, 0, 0}};
  GRADIENT_RECT gr{0, 1};
  EXPECT_TRUE(GradientFill(g.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(g.pixel(0, 0), 0x000000u);
  EXPECT_EQ(g.pixel(0, 1), 0x550000u);
  EXPECT_EQ(g.pixel(0, 2), 0xAA0000u);

  Canvas e(4, 4);
  RECT r{0, 0, 4, 4};
  // A sunken edge has two rings, each taking one pixel off every side, so the 4 x 4 rectangle
  // shrinks to an empty one at (2, 2).
  EXPECT_TRUE(DrawEdge(e.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
  EXPECT_EQ(r, (RECT{2, 2, 2, 2}));
  EXPECT_EQ(e.pixel(0, 0), toPixelForTest(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(e.pixel(3, 3), toPixelForTest(GetSysColor(COLOR_BTNHIGHLIGHT)));
}

}  // namespace
