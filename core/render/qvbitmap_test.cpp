// The display bitmap: header and memory, the pixel rule, the primitives and text.
#include "core/render/qvbitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/render/testsupport/goldenpng.h"
#include "platform/win/testsupport/fixturefont.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of an 8-bit bitmap that are no longer 0.
Pixels Drawn(QVBitmap &b) {
  Pixels out;
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x)
      if (*qvPixelAt(b, x, y)) out.insert({x, y});
  return out;
}

TEST(QVBitmap, HeaderDescribesTheRows) {
  QVBitmap b;
  EXPECT_EQ(b.IsValid(), 0);
  EXPECT_EQ(b.GetThreshold(), 127);
  // Rows are padded to a multiple of four bytes: 13 pixels of 1 bit need 2 bytes and take 4, and 3
  // pixels of 24 bits need 9 and take 12.
  b.Create(13, 5, 1);
  EXPECT_EQ(b.GetRowBytes(), 4);
  const BITMAPINFOHEADER *h = b.GetBitmapInfoHeader();
  // A negative height in a Windows bitmap header means top-down rows, so row 0 comes first in
  // memory.
  EXPECT_EQ(h->biHeight, -5);
  EXPECT_EQ(h->biBitCount, 1);
  EXPECT_EQ(h->biClrUsed, 2u);
  b.Create(3, 2, 24);
  EXPECT_EQ(b.GetRowBytes(), 12);
  EXPECT_EQ(b.GetPalettes()[5].rgbRed, 0);
  b.Create(3, 2, 8);
  b.SetMonochromePalettes();
  EXPECT_EQ(b.GetPalettes()[200].rgbGreen, 200);
  EXPECT_EQ(b.GetPalettes()[200].rgbReserved, 0);

  // A copy of a reference owns its rows.
  unsigned char outside[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  QVBitmap ref;
  ref.SetReference(outside, 2, 1, 32);
  // IsValid answers 0 for a bitmap over outside memory although its pixels can be read and copied,
  // so it cannot be used to ask whether there are pixels.
  EXPECT_EQ(ref.IsValid(), 0);
  QVBitmap copy(ref);
  EXPECT_EQ(copy.IsValid(), 1);
  EXPECT_NE(copy.GetBaseAddress(), outside);
  EXPECT_EQ(std::memcmp(copy.GetBaseAddress(), outside, 8), 0);
  ref.Destroy();
  EXPECT_EQ(ref.GetWidth(), 0);
  EXPECT_EQ(outside[0], 1);
}

TEST(QVBitmap, SegmentStampsItsPoints) {
  QVBitmap b = qvFilledBitmap(8, 4, 8, 0);
  // The line falls one row for two columns. At x = 1 and x = 3 the exact heights are 0.5 and 1.5,
  // and the expected rows 1 and 2 show that halves go up.
  b.DrawSegment(0, 0, 4, 2, 1, 0xFFFFFFFF, 0);
  EXPECT_EQ(Drawn(b), (Pixels{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  QVBitmap none = qvFilledBitmap(8, 4, 8, 0);
  none.DrawSegment(0, 0, 4, 2, 0, 0xFFFFFFFF, 0);
  EXPECT_TRUE(Drawn(none).empty());
  // A thick stamp is the square below and right of each point, cut at the edge.
  QVBitmap thick = qvFilledBitmap(4, 4, 8, 0);
  thick.DrawSegment(2, 2, 2, 2, 3, 0xFFFFFFFF, 0);
  EXPECT_EQ(Drawn(thick), (Pixels{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
  // Coinciding ends stamp twice: a blend is applied twice.
  QVBitmap twice = qvFilledBitmap(1, 1, 32, 255);
  // The last argument turns blending on, with the colour's top byte as its strength, here 128.
  twice.DrawSegment(0, 0, 0, 0, 1, 0x80000000, 1);
  // First onto fourth byte 255: nothing; black at 128 onto a pixel of fourth byte 0 then blends once more.
  EXPECT_EQ(qvPixelAt(twice, 0, 0)[0], 255);
  QVBitmap clear = qvFilledBitmap(1, 1, 32, 255);
  qvPixelAt(clear, 0, 0)[3] = 0;
  clear.DrawSegment(0, 0, 0, 0, 1, 0x80000000, 1);
  // 0 -> black at 128; then k = 127 x 128 / 255 = 63 darkens black no further, alpha 255 - 127 x 127 / 255.
  EXPECT_EQ(qvPixelAt(clear, 0, 0)[0], 0);
  EXPECT_EQ(qvPixelAt(clear, 0, 0)[3], 255 - 127 * 127 / 255);
}

TEST(QVBitmap, PixelRuleByDepth) {
  struct Case {
    uint32_t colour;
    int expect;
  } gray[] = {{0xFF0000FF, 36}, {0xFF00FF00, 145}, {0xFFFF0000, 72}};
  // A gray level is the colour's low byte once, its second byte four times and its third byte
  // twice, divided by 7 and cut to an integer: 255 / 7 = 36, 1020 / 7 = 145, 510 / 7 = 72.
  for (const Case &c : gray) {
    QVBitmap b = qvFilledBitmap(1, 1, 8, 0);
    // With a first argument of 0 the run lies in a row: row, first column, pixel count. With 1 it
    // lies in a column: column, first row, count.
    b.DrawSimpleSegment(0, 0, 0, 1, c.colour, 0);
    EXPECT_EQ(*qvPixelAt(b, 0, 0), c.expect) << std::hex << c.colour;
  }
  QVBitmap bits = qvFilledBitmap(8, 1, 1, 0xFF);
  // In a 1-bit bitmap white clears the bit and black sets it. Column 2 is bit 0x20 of the first
  // byte, so white turns 0xFF into 0xDF and black turns it back.
  bits.DrawSimpleSegment(1, 2, 0, 1, 0x00FFFFFF, 0);
  EXPECT_EQ(bits.GetBaseAddress()[0], 0xDF);
  bits.DrawSimpleSegment(1, 2, 0, 1, 0xFF000000, 0);
  EXPECT_EQ(bits.GetBaseAddress()[0], 0xFF);

  // Black at alpha 128 blended onto white whose fourth byte is 255, 0 and 100.
  struct Blend {
    unsigned char fourth, colour, alpha;
  } blends[] = {{255, 255, 255}, {0, 0, 128}, {100, 178, 178}};
  // For a fourth byte of 100 the share of black is 155 x 128 / 255 = 77, which leaves 255 - 77 =
  // 178, and the new fourth byte is 255 - 155 x 127 / 255 = 178. A fourth byte of 0 does not mix:
  // the pixel takes the black together with its alpha of 128.
  for (const Blend &c : blends) {
    QVBitmap b = qvFilledBitmap(1, 1, 32, 255);
    qvPixelAt(b, 0, 0)[3] = c.fourth;
    b.DrawSimpleSegment(0, 0, 0, 1, 0x80000000, 1);
    const unsigned char *p = qvPixelAt(b, 0, 0);
    EXPECT_EQ(p[0], c.colour);
    EXPECT_EQ(p[2], c.colour);
    EXPECT_EQ(p[3], c.alpha) << int(c.fourth);
  }
  QVBitmap plain = qvFilledBitmap(1, 1, 32, 0);
  plain.DrawSimpleSegment(0, 0, 0, 1, 0x40302010, 0);
  EXPECT_EQ(std::vector<int>(qvPixelAt(plain, 0, 0), qvPixelAt(plain, 0, 0) + 4),
            (std::vector<int>{0x30, 0x20, 0x10, 0x40}));
}

TEST(QVBitmap, SixteenBitDrawingChangesNothing) {
  QVBitmap b = qvFilledBitmap(16, 16, 16, 0x5A);
  const QVBitmap before(b);
  const UCPoint square[4] = {UCPoint(0, 0), UCPoint(10, 0), UCPoint(10, 10), UCPoint(0, 10)};
  b.DrawSegment(0, 0, 15, 15, 3, 0xFF000000, 0);
  b.DrawCircle(8, 8, 5, 6, 1, 0xFF000000, 0);
  b.FillPolygon(square, 4, 0xFF000000, 0);
  b.FillPolygonConvex(square, 4, 0xFF000000, 0);
  b.RectFill(UCRect(0, 0, 16, 16), 0xFF000000, 0);
  b.DrawSimpleSegment(0, 3, 0, 16, 0xFF000000, 0);
  EXPECT_EQ(std::memcmp(b.GetBaseAddress(), before.GetBaseAddress(), size_t(b.GetRowBytes()) * 16), 0);
}

TEST(QVBitmap, CircleChords) {
  QVBitmap b = qvFilledBitmap(41, 41, 8, 0);
  b.DrawCircle(20, 20, 10, 4, 1, 0xFFFFFFFF, 0);
  for (auto [x, y] : {std::pair{30, 20}, {20, 10}, {10, 20}, {20, 30}, {25, 15}})
    EXPECT_TRUE(*qvPixelAt(b, x, y)) << x << "," << y;
  EXPECT_FALSE(*qvPixelAt(b, 20, 20));
  // Seven chords turn by whole degrees: 51 degrees, not 51.43, gives x = 20 + 63 at radius 100.
  QVBitmap big = qvFilledBitmap(241, 241, 8, 0);
  big.DrawCircle(120, 120, 100, 7, 1, 0xFFFFFFFF, 0);
  // The sine gives the row: 100 x sin 51 = 77.7, rounded to 78, and 120 - 78 = 42 because angles
  // turn upwards on the screen. At 51.43 degrees the column would be 182.
  EXPECT_TRUE(*qvPixelAt(big, 183, 42));
  EXPECT_TRUE(*qvPixelAt(big, 220, 120));
  QVBitmap none = qvFilledBitmap(9, 9, 8, 0);
  none.DrawCircle(4, 4, 3, 0, 1, 0xFFFFFFFF, 0);
  EXPECT_TRUE(Drawn(none).empty());
  // The arc form goes from the start angle to the end angle.
  QVBitmap arc = qvFilledBitmap(41, 41, 8, 0);
  arc.DrawCircle(20, 20, 10, 2, 0.0, 90.0, 1, 0xFFFFFFFF, 0);
  EXPECT_TRUE(*qvPixelAt(arc, 30, 20));
  EXPECT_TRUE(*qvPixelAt(arc, 20, 10));
  EXPECT_FALSE(*qvPixelAt(arc, 10, 20));
}

TEST(QVBitmap, PolygonFills) {
  const UCPoint square[4] = {UCPoint(0, 0), UCPoint(10, 0), UCPoint(10, 10), UCPoint(0, 10)};
  Pixels want;
  // Rows 0 to 10 are filled but only columns 0 to 9: the bottom edge belongs to the area and the
  // right edge does not. Both fills must agree on these 110 pixels.
  for (int y = 0; y <= 10; ++y)
    for (int x = 0; x < 10; ++x) want.insert({x, y});
  for (bool convex : {false, true}) {
    QVBitmap b = qvFilledBitmap(16, 16, 8, 0);
    if (convex)
      b.FillPolygonConvex(square, 4, 0xFFFFFFFF, 0);
    else
      b.FillPolygon(square, 4, 0xFFFFFFFF, 0);
    EXPECT_EQ(Drawn(b), want) << convex;
  }
  // Covering the whole bitmap fills its last column and row.
  QVBitmap whole = qvFilledBitmap(7, 5, 8, 0);
  const UCPoint cover[4] = {UCPoint(-3, -2), UCPoint(9, -2), UCPoint(9, 8), UCPoint(-3, 8)};
  whole.FillPolygon(cover, 4, 0xFFFFFFFF, 0);
  EXPECT_EQ(Drawn(whole).size(), 35u);
  // A concave outline leaves its notch.
  QVBitmap notch = qvFilledBitmap(12, 12, 8, 0);
  const UCPoint vee[5] = {UCPoint(0, 0), UCPoint(5, 6), UCPoint(10, 0), UCPoint(10, 10), UCPoint(0, 10)};
  notch.FillPolygon(vee, 5, 0xFFFFFFFF, 0);
  // In row 2 the notch runs from about x = 1.7 to x = 8.3, so column 5 is outside and column 1
  // inside. Its tip is at row 6, so column 5 is filled again at row 8.
  EXPECT_FALSE(*qvPixelAt(notch, 5, 2));
  EXPECT_TRUE(*qvPixelAt(notch, 1, 2));
  EXPECT_TRUE(*qvPixelAt(notch, 5, 8));
  // The convex fill of a triangle: each row runs between its two edges.
  QVBitmap tri = qvFilledBitmap(12, 12, 8, 0);
  const UCPoint t[3] = {UCPoint(0, 0), UCPoint(8, 8), UCPoint(0, 8)};
  tri.FillPolygonConvex(t, 3, 0xFFFFFFFF, 0);
  EXPECT_TRUE(*qvPixelAt(tri, 3, 4));
  EXPECT_FALSE(*qvPixelAt(tri, 5, 4));
  // 1-bit bitmaps take no convex fill, rectangle fill or text.
  QVBitmap bits = qvFilledBitmap(16, 16, 1, 0);
  // Black sets bits in a 1-bit bitmap, so a call that did draw would leave a byte other than 0.
  bits.FillPolygonConvex(square, 4, 0xFF000000, 0);
  bits.RectFill(UCRect(0, 0, 16, 16), 0xFF000000, 0);
  HFONT font = qvTestFixtureFont(-12);
  bits.DrawString("Ab", 0, 0, 0xFF000000, 0, 0, 0, &font);
  DeleteObject(font);
  for (int i = 0; i < bits.GetRowBytes() * 16; ++i) ASSERT_EQ(bits.GetBaseAddress()[i], 0) << i;
}

TEST(QVBitmap, RectanglesClearAndFill) {
  QVBitmap b = qvFilledBitmap(6, 4, 8, 0);
  // Right and bottom are exclusive: the rectangle covers columns -2 to 2 and rows 2 to 8, and the
  // bitmap cuts that to columns 0 to 2 and rows 2 and 3.
  b.RectFill(UCRect(-2, 2, 3, 9), 0xFFFFFFFF, 0);
  EXPECT_EQ(Drawn(b), (Pixels{{0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}}));
  struct Case {
    int bits;
    std::vector<int> pixel;
  } cases[] = {{8, {0}}, {24, {255, 255, 255}}, {32, {255, 255, 255, 0}}};
  // Clearing gives 0 in an 8-bit bitmap but white in 24 and 32 bits, with a fourth byte of 0.
  // Column 3, just past the rectangle, must keep its 0x42.
  for (const Case &c : cases) {
    QVBitmap r = qvFilledBitmap(4, 2, c.bits, 0x42);
    r.ClearRect(UCRect(1, 0, 3, 2), 0);
    const int n = c.bits / 8;
    EXPECT_EQ(std::vector<int>(qvPixelAt(r, 1, 1), qvPixelAt(r, 1, 1) + n), c.pixel) << c.bits;
    EXPECT_EQ(*qvPixelAt(r, 3, 1), 0x42) << c.bits;
  }
  QVBitmap bits = qvFilledBitmap(16, 1, 1, 0xFF);
  bits.ClearRect(UCRect(3, 0, 13, 1), 0);
  EXPECT_EQ(bits.GetBaseAddress()[0], 0xE0);
  EXPECT_EQ(bits.GetBaseAddress()[1], 0x07);
  QVBitmap bytes = qvFilledBitmap(16, 1, 1, 0xFF);
  // With a last argument of 1 whole bytes are cleared: columns 3 to 8 touch both bytes, and both
  // become 0, including the pixels outside the rectangle.
  bytes.ClearRect(UCRect(3, 0, 9, 1), 1);
  EXPECT_EQ(bytes.GetBaseAddress()[0], 0);
  EXPECT_EQ(bytes.GetBaseAddress()[1], 0);
  QVBitmap pairs = qvFilledBitmap(8, 1, 2, 0xFF);
  pairs.ClearRect(UCRect(1, 0, 3, 1), 0);
  EXPECT_EQ(pairs.GetBaseAddress()[0], 0xC3);
  // A 1-bit run changes exactly its pixels, whole bytes at once between its ends.
  QVBitmap run = qvFilledBitmap(24, 1, 1, 0);
  run.DrawSimpleSegment(0, 0, 3, 3, 0xFF000000, 0);
  EXPECT_EQ(run.GetBaseAddress()[0], 0x1C);
  run.DrawSimpleSegment(0, 0, 6, 15, 0xFF000000, 0);
  EXPECT_EQ(std::vector<int>(run.GetBaseAddress(), run.GetBaseAddress() + 3), (std::vector<int>{0x1F, 0xFF, 0xF8}));
}

TEST(QVBitmap, SelectionOutline) {
  // A 5 x 5 area with a filled 3 x 3 square at (1, 1), in a mask with a one-pixel margin.
  QVBitmap mask = qvFilledBitmap(7, 7, 1, 0);
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) mask.GetBaseAddress()[y * mask.GetRowBytes()] |= uint8_t(0x80 >> x);
  // The margin moves area pixel (1, 1) to mask pixel (2, 2). Only the centre of the square has set
  // pixels all round it; it is cleared and the ring of 8 stays.
  mask.DigSelectArea(UCRect(0, 0, 5, 5));
  int left = 0;
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) left += qvBitAt(mask, x, y);
  EXPECT_EQ(left, 8);
  EXPECT_FALSE(qvBitAt(mask, 3, 3));

  QVBitmap area = qvFilledBitmap(8, 8, 1, 0);
  area.GetBaseAddress()[area.GetRowBytes()] = 0x70;  // mask (1..3, 1): area pixels (0..2, 0)
  QVBitmap target = qvFilledBitmap(8, 8, 32, 0x11);
  // Set mask pixels come out as opaque black or white depending on their place; the unset one
  // leaves the target as it was.
  area.DrawSelectArea(target, UCRect(0, 0, 8, 8), 0);
  EXPECT_EQ(std::vector<int>(qvPixelAt(target, 0, 0), qvPixelAt(target, 0, 0) + 4), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(std::vector<int>(qvPixelAt(target, 2, 0), qvPixelAt(target, 2, 0) + 4),
            (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(*qvPixelAt(target, 3, 0), 0x11);
}

TEST(QVBitmap, WindowBitmapCopy) {
  UCBitmap w24;
  w24.Create(nullptr, 3, 2, 24, 1);
  w24.Lock();
  // Image row 0 is the last memory row of the bottom-up bitmap.
  unsigned char *row0 = w24.GetBaseAddress() + (w24.IsTopDown() ? 0 : w24.GetRowBytes());
  const unsigned char magenta[3] = {255, 0, 255}, teal[3] = {128, 128, 0};
  std::memcpy(row0, magenta, 3);
  std::memcpy(row0 + 3, teal, 3);
  w24.Unlock();
  QVBitmap b = qvFilledBitmap(4, 4, 32, 7);
  // The image's second column, teal, lands in column 0. The strength of 300 counts as 255.
  b.Copy(w24, -1, 0, 300);  // the first column is dropped
  EXPECT_EQ(std::vector<int>(qvPixelAt(b, 0, 0), qvPixelAt(b, 0, 0) + 4), (std::vector<int>{128, 128, 0, 255}));
  QVBitmap e = qvFilledBitmap(4, 4, 32, 7);
  // This form adds a source corner and a size. Magenta in a 24-bit image is transparent, so the
  // target keeps its 7 there.
  e.Copy(w24, 1, 1, 0, 0, 3, 2, 300);
  EXPECT_EQ(*qvPixelAt(e, 1, 1), 7);  // under magenta
  EXPECT_EQ(qvPixelAt(e, 2, 1)[3], 255);

  UCBitmap w32;
  w32.Create(nullptr, 1, 1, 32, 1);
  w32.Lock();
  const unsigned char px[4] = {10, 20, 30, 128};
  std::memcpy(w32.GetBaseAddress(), px, 4);
  w32.Unlock();
  QVBitmap c = qvFilledBitmap(1, 1, 32, 0);
  // The pixel's own fourth byte is scaled by the strength, 128 x 100 / 255 = 50, while the colours
  // are stored unscaled.
  c.Copy(w32, 0, 0, 100);
  EXPECT_EQ(std::vector<int>(qvPixelAt(c, 0, 0), qvPixelAt(c, 0, 0) + 4), (std::vector<int>{10, 20, 30, 50}));
  QVBitmap d = qvFilledBitmap(1, 1, 24, 0);
  d.Copy(w32, 0, 0, 100);
  EXPECT_EQ(*qvPixelAt(d, 0, 0), 0);
}

TEST(QVBitmap, TextInEachDepthMatchesItsPicture) {
  HFONT font = qvTestFixtureFont(-14);
  ASSERT_NE(font, nullptr);
  const char *names[] = {"qvbitmap_text8.png", "qvbitmap_text24.png", "qvbitmap_text32.png"};
  Pixels painted[3];
  int i = 0;
  for (int bits : {8, 24, 32}) {
    QVBitmap b = qvFilledBitmap(48, 20, bits, 0xFF);
    b.DrawString("Qv 12", 24, 10, 0xFF2040C0, 1, 0, 0, &font);
    qvExpectGoldenImage(qvPictureOf(b), names[i]);
    // Only fully black text pixels are painted: every pixel is the colour or untouched.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 48; ++x) {
        const unsigned char *p = qvPixelAt(b, x, y);
        // White can stand for untouched because the text never paints white: its value is 512 / 7
        // = 73 in 8 bits, and its first byte is 0x20 in the other depths.
        const bool untouched = bits == 8 ? p[0] == 255 : p[0] == 255 && p[1] == 255 && p[2] == 255;
        if (untouched) continue;
        if (bits == 8)
          EXPECT_EQ(p[0], (0xC0 + 4 * 0x40 + 2 * 0x20) / 7);
        else
          EXPECT_TRUE(p[0] == 0x20 && p[1] == 0x40 && p[2] == 0xC0);
        painted[i].insert({x, y});
      }
    ++i;
  }
  // Without a font the screen's own draws.
  QVBitmap plain = qvFilledBitmap(64, 32, 24, 0xFF);
  // That font can differ between machines, so the test asks only for some black pixel and not for
  // a shape.
  plain.DrawString("Qv", 0, 0, 0xFF000000, 0, 0, 0, nullptr);
  int inked = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) inked += *qvPixelAt(plain, x, y) == 0;
  EXPECT_GT(inked, 0);
  // Without this check three empty sets would pass the two comparisons below.
  EXPECT_FALSE(painted[0].empty());
  EXPECT_EQ(painted[0], painted[1]);
  EXPECT_EQ(painted[1], painted[2]);
  DeleteObject(font);
}

}  // namespace
