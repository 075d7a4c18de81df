// Row primitives per depth, rectangle, polygon and ellipse fills, the polygon searches and the row
// classifier.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/image/testsupport/pixelset.h"

namespace {

// Both pixel values are in 32-bit form whatever the depth. For 8-bit cases the ink sits in the
// alpha byte, as in 100u << 24.
struct ModeCase {
  int bits;
  uint32_t colour;
  int mode;
  uint32_t before;    // Set32BitColor
  uint32_t expected;  // Get32BitColor
};

TEST(FillLineRowForPolygon, ModesPerDepth) {
  const ModeCase cases[] = {
      {8, 0x80000000, 1, 100u << 24, 128u << 24},
      {8, 0x80000000, 1, 200u << 24, 200u << 24},
      {8, 0xFF000000, 3, 200u << 24, 0},
      {8, 0x80000000, 2, 100u << 24, 114u << 24},
      {8, 0x80000000, 0, 100u << 24, 128u << 24},
      {16, 0x80FFFFFF, 0, 0, 0xFF808080},         // alpha 255, grey 255 * 129 >> 8
      {16, 0x80FFFFFF, 3, 0x40101010, 0x40101010},  // mode 3 leaves 16-bit pixels
      {32, 0xFF0000FF, 0, 0, 0xFF0000FF},
      {32, 0x40000000, 3, 0xFF123456, 0xBF123456},  // alpha min(255, 255 - 64)
      {32, 0x20000000, 1, 0x40123456, 0x40123456},   // alpha 64 is not below d = 33
      {1, 0x7F7F7F7F, 0, 0xFF000000, 0},            // no bit 7: clears
      {1, 0x7F7F7F7F, 1, 0xFF000000, 0xFF000000},   // mode 1 leaves
      {1, 0x80000000, 1, 0, 0xFF000000},
  };
  for (const ModeCase &c : cases) {
    // A new image for each case keeps one mode's result from leaking into the next.
    ImagePtr img(NewImage(c.bits, 16, 2));
    UCVOffscreenAutoLock lock(img.get(), 1);
    img->MoveCursor(3, 1);
    img->Set32BitColor(c.before);
    // The span comes from the arguments and the row from the cursor, so the cursor has to be back
    // on row 1. Pixel 3, which is checked, lies in the middle of the span 2 to 4.
    img->MoveCursor(0, 1);
    img->FillLineRowForPolygon(2, 4, c.colour, c.mode, nullptr, 0, nullptr, 0);
    img->MoveCursor(3, 1);
    EXPECT_EQ(img->Get32BitColor(), c.expected) << c.bits << " bits, mode " << c.mode << std::hex << " colour " << c.colour;
  }
}

TEST(FillLineRowForPolygon, DitherMaskAndClipBlack) {
  ImagePtr img(NewImage(8, 32, 16));
  UCVOffscreenAutoLock lock(img.get(), 1);
  img->MoveCursor(0, 0);
  // Sixteen pixels are offered to the first table row. At level 0 just the one with threshold 0
  // passes.
  img->FillLineRowForPolygon(0, 15, 0xFF000000, 0, nullptr, 0, UCVOffscreen::cbDitherTable256, 0);
  EXPECT_EQ(Drawn(img.get()), (Pixels{{0, 0}})) << "level 0 writes only the threshold-0 pixel";

  ImagePtr mask(NewImage(1, 32, 16));
  UCVOffscreenAutoLock ml(mask.get(), 1);
  mask->MoveCursor(7, 3);
  mask->Set1BitColor(1);
  // Image and mask each take their row from their own cursor, so both are put on row 3 before the
  // call.
  mask->MoveCursor(0, 3);
  img->MoveCursor(0, 3);
  // The mask offset of 2 is added to x: pixel 5 reads mask pixel 7, which is set, and pixel 6
  // reads mask pixel 8, which is clear and blocks the write.
  img->FillLineRowForPolygon(0, 20, 0xFF000000, 0, mask.get(), 2, nullptr, 0);
  img->MoveCursor(5, 3);
  EXPECT_EQ(img->Get8BitColor(), 255) << "pixel 5 reads the mask at 5 + 2";
  img->MoveCursor(6, 3);
  EXPECT_EQ(img->Get8BitColor(), 0);

  ImagePtr two(NewImage(2, 8, 1));
  UCVOffscreenAutoLock tl(two.get(), 1);
  two->MoveCursor(0, 0);
  two->Set2BitColor(3);
  two->MoveCursor(2, 0);
  two->Set2BitColor(2);
  two->MoveCursor(0, 0);
  // White is drawn over a black pixel (3), an untouched one (0) and a white one (2). The black
  // pixel must survive and the other two end as 2.
  two->FillLineRowForPolygonClipBlack(0, 2, 0xFFFFFFFF, 0, nullptr, 0, nullptr, 0);
  const int expected[] = {3, 2, 2};
  for (int x = 0; x < 3; ++x) {
    two->MoveCursor(x, 0);
    EXPECT_EQ(two->Get2BitColor(), expected[x]) << x;
  }
}

TEST(FillLineRowForPolygon, TwoBitRunAndPixelPathsTakeDifferentRules) {
  ImagePtr img(NewImage(2, 16, 2));
  UCVOffscreenAutoLock lock(img.get(), 1);
  // Red is the low byte, here 200. That is dark as a grey but bright as a red channel, so the two
  // paths give different answers for one colour.
  const uint32_t red = 0xFF0000C8;
  img->MoveCursor(0, 0);
  img->FillLineRowForPolygon(0, 3, red, 0, nullptr, 0, nullptr, 0);
  img->MoveCursor(0, 1);
  // Level 255 lets the checked pixel through the table, so passing a table switches the path
  // without thinning the result there.
  img->FillLineRowForPolygon(0, 3, red, 0, nullptr, 0, UCVOffscreen::cbDitherTable256, 255);
  img->MoveCursor(1, 0);
  EXPECT_EQ(img->Get2BitColor(), 3) << "run path: grey 28 is black";
  img->MoveCursor(1, 1);
  EXPECT_EQ(img->Get2BitColor(), 2) << "per-pixel path: red of 128 or more is white";
}

TEST(RowPrimitives, SearchFillLineRowAndSimpleLines) {
  ImagePtr g(NewImage(16, 8, 1));
  {
    UCVOffscreenAutoLock lock(g.get(), 1);
    // The largest alpha is in the middle, so an answer taken from the first or the last pixel
    // would fail.
    const uint32_t alphas[] = {0, 40u << 24, 7u << 24};
    for (int x = 0; x < 3; ++x) {
      g->MoveCursor(x, 0);
      g->Set32BitColor(alphas[x]);
    }
    g->MoveCursor(0, 0);
    EXPECT_EQ(g->SearchLineRowForPolygon(0, 2), 40);
    // A range whose end lies before its start holds no pixels and answers 0.
    EXPECT_EQ(g->SearchLineRowForPolygon(2, 1), 0);
  }
  ImagePtr img(NewImage(8, 300, 300));
  // The clip admits row 5 alone, being half-open from 5 to 6, so the fill on row 4 must leave no
  // trace.
  const tagRECT clip = {0, 5, 300, 6};
  img->FillLineRow(0, 10, 4, 0xFF000000, &clip);
  EXPECT_TRUE(Drawn(img.get()).empty()) << "a row outside the clip";
  // The ends are cut to 0 and 299. At a width of 300 the row also crosses the block edge at x =
  // 256, as do the segments drawn below.
  img->FillLineRow(-10, 310, 5, 0xFF000000, nullptr);
  EXPECT_EQ(Drawn(img.get()), Box(0, 5, 299, 5));

  ImagePtr one(NewImage(1, 300, 4));
  one->DrawSimpleLine(0, 2, 0xFF000000);
  EXPECT_EQ(Drawn(one.get()), Box(0, 2, 299, 2));
  ImagePtr seg(NewImage(8, 300, 4));
  seg->DrawSimpleSegment(0, 1, 250, 10, 0xFF000000);
  EXPECT_EQ(Drawn(seg.get()), Box(250, 1, 259, 1));
  ImagePtr two(NewImage(2, 16, 2));
  {
    UCVOffscreenAutoLock lock(two.get(), 1);
    two->MoveCursor(0, 1);
    static_cast<UCVOffscreen2Bit *>(two.get())->DrawLineHorizon(1, 10, 0xFF000000);
  }
  EXPECT_EQ(Drawn(two.get()), Box(1, 1, 10, 1));
  ImagePtr col(NewImage(8, 4, 300));
  // A first argument of 1 turns the segment vertical: column 2, from row 250 for 10 pixels. The
  // earlier call with 0 ran along a row.
  col->DrawSimpleSegment(1, 2, 250, 10, 0xFF000000);
  EXPECT_EQ(Drawn(col.get()), Box(2, 250, 2, 259));
}

TEST(RectFill, ValuesPerDepthAndClipping) {
  // The cases sit on the edges of the conversions: alpha 0x80 sets a 1-bit pixel and 0x7F does
  // not, and 8-bit ink is 255 - 0x40 = 191. In the last case clear is set, so the red passed in
  // must not appear.
  struct Case {
    int bits;
    uint32_t colour;
    int clear;
    uint32_t expected32;
  } cases[] = {
      {2, 0xFF000000, 0, 0xFF000000}, {2, 0xFFFFFFFF, 0, 0xFFFFFFFF}, {2, 0x7FFFFFFF, 0, 0},
      {1, 0x80000000, 0, 0xFF000000}, {1, 0x7F000000, 0, 0},          {8, 0xFF000040, 0, 191u << 24},
      {32, 0x80112233, 0, 0x80112233}, {16, 0xFF0000FF, 1, 0},
  };
  for (const Case &c : cases) {
    ImagePtr img(NewImage(c.bits, 300, 20));
    img->RectFill(UCRect(-5, -5, 250, 10), c.clear, c.colour);
    UCVOffscreenAutoLock lock(img.get(), 0);
    // Pixel (249, 9) is the last one inside the half-open rectangle. Reading the far corner shows
    // that the clipped negative origin did not shift the fill.
    img->MoveCursor(249, 9);
    EXPECT_EQ(img->Get32BitColor(), c.expected32) << c.bits << std::hex << " " << c.colour;
    // The image is 300 wide, so x = 260 lies in a second block that the fill does not reach. A
    // null address there proves that filling allocates no more than it needs.
    img->MoveCursor(260, 9);
    EXPECT_EQ(img->GetCurrentAddress(), nullptr) << "the second block stays unallocated";
  }
  ImagePtr sixteen(NewImage(16, 4, 4));
  // A clear colour with partial alpha tells the clear path apart from one that just writes zeros;
  // the colour argument of 0 must be ignored.
  sixteen->SetClearColor(uint32_t(0x80FFFFFF));
  sixteen->RectFill(UCRect(0, 0, 4, 4), 1, 0);
  UCVOffscreenAutoLock lock(sixteen.get(), 0);
  sixteen->MoveCursor(1, 1);
  EXPECT_EQ(sixteen->Get16BitColor(), 0x80FFFFFFu) << "the clear colour's alpha and grey";
}

TEST(RectFill, Behind) {
  ImagePtr img(NewImage(32, 4, 1));
  {
    UCVOffscreenAutoLock lock(img.get(), 1);
    img->MoveCursor(0, 0);
    img->Set32BitColor(0x80000000);
    img->MoveCursor(1, 0);
    img->Set32BitColor(0xFF123456);
    img->MoveCursor(2, 0);
    img->Set32BitColor(0);
  }
  // White goes behind black at alpha 128. Over white that pixel is 127, a white fill takes nothing
  // off, and the alpha rises to 255, giving 0xFF7F7F7F. The opaque pixel beside it must not
  // change.
  img->RectFill(UCRect(0, 0, 2, 1), 0, 0xFFFFFFFF, 1);
  // Half-opaque red goes behind an empty pixel. Blue and green fall from 255 by 128 to 127, red
  // stays 255, and the alpha becomes 255 - 127 = 128.
  img->RectFill(UCRect(2, 0, 3, 1), 0, 0x800000FF, 1);
  UCVOffscreenAutoLock lock(img.get(), 0);
  img->MoveCursor(0, 0);
  EXPECT_EQ(img->Get32BitColor(), 0xFF7F7F7Fu);
  img->MoveCursor(1, 0);
  EXPECT_EQ(img->Get32BitColor(), 0xFF123456u);
  img->MoveCursor(2, 0);
  EXPECT_EQ(img->Get32BitColor(), 0x807F7FFFu);
}

TEST(RectFill, ThroughTheMixer) {
  ImagePtr img(NewImage(8, 16, 16));
  // The lock spans all the mixer calls because that overload of RectFill takes none itself.
  UCVOffscreenAutoLock lock(img.get(), 1);
  UCFastPixelMixer mixer;
  mixer.SetDstOffscreen(img.get());
  mixer.SetColor(0xFF000000);
  img->RectFill(UCRect(3, 4, 3, 4), &mixer, nullptr);
  // Zero width with a height of 5 is an empty rectangle, not a point, so the drawn set still holds
  // one pixel afterwards.
  img->RectFill(UCRect(8, 4, 8, 9), &mixer, nullptr);
  EXPECT_EQ(Drawn(img.get()), (Pixels{{3, 4}}));
  // The rectangle is cut at the 16-pixel image edge to 10 to 15 both ways, which is 6 * 6 = 36 new
  // pixels.
  img->RectFill(UCRect(10, 10, 20, 20), &mixer, nullptr);
  EXPECT_EQ(Drawn(img.get()).size(), 1u + 36u);
}

TEST(FillPolygon, SquareWithInclusiveEdges) {
  const UCPoint square[] = {UCPoint(0, 0), UCPoint(10, 0), UCPoint(10, 10), UCPoint(0, 10)};
  ImagePtr img(NewImage(8, 20, 20));
  // Rows 0 to 9 come from the two vertical edges and row 10 from the bottom horizontal edge, so
  // the square is 11 pixels wide and high.
  img->FillPolygon(square, 4, nullptr, 0xFF000000, 0, 255);
  EXPECT_EQ(Drawn(img.get()), Box(0, 0, 10, 10));
  ImagePtr end(NewImage(8, 20, 20));
  // The end flag shortens each span by its last pixel but drops no row: column 10 goes and row 10
  // stays.
  end->FillPolygon(square, 4, nullptr, 0xFF000000, 1, 255);
  EXPECT_EQ(Drawn(end.get()), Box(0, 0, 9, 10));
  ImagePtr point(NewImage(8, 20, 20));
  const UCPoint one[] = {UCPoint(4, 5)};
  // A single point closes on itself as a horizontal edge of one pixel, and the two-point outline
  // below is drawn as a line although it runs from right to left.
  point->FillPolygon(one, 1, nullptr, 0xFF000000, 0, 255);
  const UCPoint two[] = {UCPoint(7, 8), UCPoint(2, 8)};
  point->FillPolygon(two, 2, nullptr, 0xFF000000, 0, 255);
  Pixels expected = Box(2, 8, 7, 8);
  expected.insert({4, 5});
  EXPECT_EQ(Drawn(point.get()), expected);
  // Outside the image nothing is written, partly outside is clipped.
  const UCPoint big[] = {UCPoint(-50, -50), UCPoint(50, -50), UCPoint(50, 50), UCPoint(-50, 50)};
  ImagePtr clipped(NewImage(8, 20, 20));
  clipped->FillPolygon(big, 4, nullptr, 0xFF000000, 0, 255);
  EXPECT_EQ(Drawn(clipped.get()), Box(0, 0, 19, 19));
}

TEST(FillPolygon, DitherLevels) {
  const UCPoint tile[] = {UCPoint(0, 0), UCPoint(16, 0), UCPoint(16, 16), UCPoint(0, 16)};
  // The 16 by 16 image holds each threshold of the table once, so the pixel count shows how many
  // pass: 1 at level 0 and 255 at level 254. Level 255 bypasses the table and fills all 256.
  for (int level : {0, 254, 255}) {
    ImagePtr img(NewImage(8, 16, 16));
    img->FillPolygon(tile, 4, nullptr, 0xFF000000, 0, level);
    EXPECT_EQ(Drawn(img.get()).size(), level == 0 ? 1u : (level == 254 ? 255u : 256u)) << level;
  }
}

TEST(ArcFill, DiscsInsideTheirRectangles) {
  ImagePtr img(NewImage(8, 20, 20));
  img->ArcFill(0, 0, 10, 10, 0xFF000000, nullptr);
  const Pixels disc = Drawn(img.get());
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  // The extremes are gathered over the whole disc, so they catch a pixel outside the rectangle as
  // well as a side that is not reached.
  for (auto [x, y] : disc) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(maxX, 10);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxY, 10);
  EXPECT_TRUE(disc.count({5, 5}) && disc.count({0, 5}) && disc.count({10, 5}) && disc.count({5, 10}));
  EXPECT_FALSE(disc.count({0, 0}) || disc.count({10, 10}));
  ImagePtr none(NewImage(8, 20, 20));
  // Both radii round down to 0, so nothing is drawn. In the next call the horizontal radius is 1
  // and the vertical one 0, which collapses the ellipse to a single row of three pixels.
  none->ArcFill(0, 0, 1, 1, 0xFF000000, nullptr);
  EXPECT_TRUE(Drawn(none.get()).empty());
  none->ArcFill(0, 0, 2, 0, 0xFF000000, nullptr);
  EXPECT_EQ(Drawn(none.get()), Box(0, 0, 2, 0));
}

TEST(SearchPolygon, EmptyInkAndThreshold) {
  const UCPoint square[] = {UCPoint(0, 0), UCPoint(10, 0), UCPoint(10, 10), UCPoint(0, 10)};
  ImagePtr img(NewImage(1, 300, 300));
  // Nothing has been drawn yet, so the search must answer 0 on an image with no ink.
  EXPECT_EQ(img->SearchPolygon(square, 4), 0);
  {
    UCVOffscreenAutoLock lock(img.get(), 1);
    img->MoveCursor(5, 5);
    img->Set1BitColor(1);
  }
  // A 1-bit image has no values between, so one set pixel inside the polygon already gives 255.
  // With a threshold the same pixel answers 1.
  EXPECT_EQ(img->SearchPolygon(square, 4), 255);
  EXPECT_EQ(img->SearchPolygon(square, 4, 1), 1);
  const UCPoint away[] = {UCPoint(20, 20), UCPoint(30, 20), UCPoint(30, 30)};
  // The ink at (5, 5) is in the image but outside this triangle, so it must not count.
  EXPECT_EQ(img->SearchPolygon(away, 3, 1), 0);
  ImagePtr eight(NewImage(8, 20, 20));
  {
    UCVOffscreenAutoLock lock(eight.get(), 1);
    eight->MoveCursor(3, 3);
    eight->Set8BitColor(90);
  }
  EXPECT_EQ(eight->SearchPolygon(square, 4), 90);
  // The threshold is one above the stored ink of 90. The comparison accepts equality, so 91 is the
  // smallest value that fails.
  EXPECT_EQ(eight->SearchPolygon(square, 4, 91), 0);
}

TEST(CheckLinePixel, Classes) {
  ImagePtr one(NewImage(1, 64, 2));
  // Pixels 8 to 23 of row 0 are exactly bytes 1 and 2, which suits a classifier that reads 1-bit
  // rows in whole bytes.
  one->RectFill(UCRect(8, 0, 24, 1), 0, 0xFF000000);
  int a = 8, b = 23;
  EXPECT_EQ(one->CheckLinePixel(0, a, b), 1);
  // The range now starts in a clear byte and goes past the ink, so it is mixed. Both ends are set
  // again before each call because the classifier may change them.
  a = 0, b = 40;
  EXPECT_EQ(one->CheckLinePixel(0, a, b), -1);
  EXPECT_EQ(a, 8) << "narrowed to where set pixels begin";
  a = 0, b = 63;
  EXPECT_EQ(one->CheckLinePixel(1, a, b), 0);
  ImagePtr rgb(NewImage(24, 8, 1));
  // Depths other than 1 and 8 are refused with -1 before the range is looked at, so the values
  // left in a and b do not matter.
  EXPECT_EQ(rgb->CheckLinePixel(0, a, b), -1);
}

}  // namespace
