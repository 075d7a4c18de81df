/*
 * Runs the fill operations of UCOffscreen on small images and compares the result with fixed pixel
 * patterns, for lines, rows, rectangles, polygons and ellipses. Results are checked as a set of
 * painted coordinates, as a text picture with '#' for a painted pixel, or as single pixel values.
 * Colour, mode, transparency and clip mask are set on the image before the fill, because the fills
 * read them from there and not from their arguments.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "common/offscreen/testsupport/offscreentest.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/offscreen/ucoffscreencursor.h"

namespace {

// White counts as unpainted, so this works only on an image that starts white and is filled with
// another colour.
std::set<std::pair<int, int>> Painted(UCOffscreen &img) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      if (img.Get24BitPixel(x, y) != 0xFFFFFF) out.insert({x, y});
  return out;
}

TEST(UCOffscreenFill, LinePaintsItsBresenhamPixels) {
  LockedImage img(8, 4, 24);
  img->SetForeColor(0x000000);
  img->Line(0, 0, 5, 2, 1);
  const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
  EXPECT_EQ(Painted(img.image), expected);

  LockedImage pen(8, 8, 24);
  pen->SetForeColor(0x000000);
  pen->Line(0, 4, 0, 4, 3);  // the pen square reaches past the left edge
  // Width 3 around (0, 4) spans columns -1 to 1 and rows 3 to 5; column -1 is dropped and six
  // pixels remain.
  const std::set<std::pair<int, int>> square = {{0, 3}, {1, 3}, {0, 4}, {1, 4}, {0, 5}, {1, 5}};
  EXPECT_EQ(Painted(pen.image), square);
}

TEST(UCOffscreenFill, RowAndRectangleFills) {
  for (int bits : {1, 8, 24, 32}) {
    LockedImage a(70, 5, bits), b(70, 5, bits);
    a->SetForeColor(0x000000);
    b->SetForeColor(0x000000);
    a->Fill();
    const RECT all = {0, 0, 70, 5};
    b->RectFillScamp(all);
    EXPECT_EQ(Picture(a.image), Picture(b.image)) << bits;
    // 70 is no multiple of 8, so at 1 bit per pixel the row ends inside a byte; this last pixel
    // shows that the partial byte is filled too.
    EXPECT_EQ(a->Get1BitPixel(69, 4), 1) << bits;

    LockedImage row(10, 4, bits);
    row->SetForeColor(0x000000);
    // Both ends of a row fill are inclusive: -3 to 4 is cut to columns 0 to 4, five pixels.
    row->FillLineRow(-3, 4, 2);
    row->FillLineRow(0, 9, 4);  // the row past the bottom: nothing
    EXPECT_EQ(Picture(row.image)[2], "#####.....") << bits;
    EXPECT_EQ(Picture(row.image)[3], "..........") << bits;

    LockedImage part(40, 3, bits);
    part->SetForeColor(0x000000);
    // A RECT leaves out its right and bottom: 3 to 37 paints 34 pixels, in row 1 alone.
    const RECT r = {3, 1, 37, 2};
    part->RectFill(r);
    EXPECT_EQ(Picture(part.image)[1], "...##################################...") << bits;
    EXPECT_EQ(Picture(part.image)[0], std::string(40, '.')) << bits;
  }
}

TEST(UCOffscreenFill, SpanFillModes) {
  struct Case {
    int bits, mode, transparency;
    DWORD before, fore, after24;
  };
  // Mode 1 keeps the darker value of each channel, so 0x2080F0 filled with 0x802020 gives
  // 0x202020. In mode 0, transparency 51 of 255 moves white a fifth of the way to black: 255 - 51
  // = 204 = 0xCC.
  const Case cases[] = {
      {8, 1, 255, 0x373737, 0x878787, 0x373737},  // density 200 stays under 120 when darkening
      {8, 0, 0, 0x373737, 0x000000, 0x373737},
      {24, 0, 0, 0x123456, 0x000000, 0x123456},
      {24, 1, 255, 0x2080F0, 0x802020, 0x202020},
      {24, 0, 51, 0xFFFFFF, 0x000000, 0xCCCCCC},
  };
  for (const Case &c : cases) {
    LockedImage img(4, 4, c.bits, c.before);
    img->SetForeColor(c.fore);
    img->SetMode(c.mode);
    img->SetTransparency(c.transparency);
    img->TrueArcFill(0, 0, 4, 4);
    EXPECT_EQ(img->Get24BitPixel(2, 2), c.after24) << c.bits << " " << c.mode << " " << c.transparency;
  }
  LockedImage alpha(4, 1, 32, 0x00123456);
  UCOffscreenCursor c(&alpha.image, 0, 0);
  c.GetAReference() = 0;
  alpha->SetTransparency(0);
  const POINT line[2] = {{0, 0}, {3, 0}};
  alpha->SetTransparency(1);
  // With two points on one row both edges are horizontal, so all the painting comes from
  // PolygonHorizontalEdges.
  alpha->FillPolygon(line, 2);
  EXPECT_EQ(alpha->Get32BitPixel(0, 0) >> 24, 255u);  // a partial blend still sets alpha
}

TEST(UCOffscreenFill, AlphaBlendsOfThirtyTwoBitRows) {
  LockedImage img(4, 1, 32, 0x00FFFFFF);
  UCOffscreenCursor c(&img.image, 1, 0);
  c.GetAReference() = 0;
  img->SetForeColor(0x80102030);
  img->TransrateFillLineRow(1, 1, 0, 1);
  EXPECT_EQ(img->Get32BitPixel(1, 0), 0x80102030u);
  img->SetForeColor(0xFF000000);
  img->TransparentPlot(2, 0);
  EXPECT_EQ(img->Get32BitPixel(2, 0), 0xFF000000u);
}

TEST(UCOffscreenFill, PolygonFills) {
  const POINT square[4] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  for (int convex : {0, 1}) {
    LockedImage img(10, 10, 8);
    img->SetForeColor(0x000000);
    if (convex)
      img->FillPolygonConvex(square, 4);
    else
      img->FillPolygon(square, 4);
    const auto pic = Picture(img.image);
    EXPECT_EQ(pic[1], "..........") << convex;
    for (int y = 2; y <= 6; ++y) EXPECT_EQ(pic[y], "..#####...") << convex << " row " << y;
    EXPECT_EQ(pic[7], "..........") << convex;
  }
  // A five-pointed star: the even-odd rule leaves its centre empty.
  const POINT star[5] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  LockedImage evenOdd(21, 21, 8), convex(21, 21, 8);
  evenOdd->SetForeColor(0x000000);
  convex->SetForeColor(0x000000);
  evenOdd->FillPolygon(star, 5);
  convex->FillPolygonConvex(star, 5);
  // Row 11 meets the star's edges at about 5.3, 6.5, 13.5 and 14.7. Even-odd pairs paint 5 to 7
  // and 13 to 15 and skip column 10; the convex fill paints from the outermost left edge to the
  // outermost right one.
  EXPECT_EQ(evenOdd->Get1BitPixel(10, 11), 0);
  EXPECT_EQ(convex->Get1BitPixel(10, 11), 1);

  LockedImage mono(10, 10, 1);
  mono->SetForeColor(0x000000);
  // PolygonWindow turns down a 1-bit fill whose transparency is below 127, so 100 paints nothing.
  mono->SetTransparency(100);
  mono->FillPolygon(square, 4);
  mono->FillPolygonConvex(square, 4);
  EXPECT_EQ(Picture(mono.image)[4], "..........");
}

TEST(UCOffscreenFill, ClipMaskDecidesPixelByPixel) {
  LockedImage img(8, 2, 8), mask(4, 1, 1);
  mask->Set1BitPixel(1, 1, 0);
  img->SetForeColor(0x000000);
  img->SetClipMask(&mask.image, 2, 0, 1);
  const POINT band[4] = {{0, 0}, {7, 0}, {7, 1}, {0, 1}};
  img->FillPolygon(band, 4);
  // Mask pixel 1 with the mask's origin at 2 falls on image column 2 + 1 = 3.
  EXPECT_EQ(Picture(img.image)[0], "...#....");
}

TEST(UCOffscreenFill, EllipseFills) {
  LockedImage img(40, 30, 8);
  img->SetForeColor(0x000000);
  img->ArcFill(10, 10, 30, 20);
  const auto pic = Picture(img.image);
  EXPECT_EQ(pic[9], std::string(40, '.'));
  EXPECT_NE(pic[10], std::string(40, '.'));
  EXPECT_NE(pic[20], std::string(40, '.'));
  EXPECT_EQ(pic[21], std::string(40, '.'));
  // The centre is column 20 and the half-width 10, so columns 10 to 30 are painted, 21 pixels.
  EXPECT_EQ(pic[15], std::string(10, '.') + std::string(21, '#') + std::string(9, '.'));

  LockedImage disc(12, 12, 8);
  disc->SetForeColor(0x000000);
  disc->TrueArcFill(0, 0, 10, 10);
  EXPECT_NE(Picture(disc.image)[0], std::string(12, '.'));
  LockedImage past(12, 12, 8);
  past->SetForeColor(0x000000);
  // The box ends at 15 on an image 12 wide: TrueArcFill refuses it whole, while ArcFill below cuts
  // it at the edge.
  past->TrueArcFill(5, 0, 15, 10);
  EXPECT_EQ(Picture(past.image)[5], std::string(12, '.'));
  past->ArcFill(5, 0, 15, 10);
  EXPECT_NE(Picture(past.image)[5], std::string(12, '.'));
}

}  // namespace
