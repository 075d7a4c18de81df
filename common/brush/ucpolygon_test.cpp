/*
 * Pins what UCPolygon's fills do to single pixels: fill rules, span ends, reported boxes, refused
 * calls, antialiased coverage and dithering. The tests draw small shapes, then read pixels back
 * with Pixel8 or count them with CountInked. Apart from the static calls and the object made from
 * a colour, drawing goes through the fast mixer of a Canvas, which ties an image, its lock and
 * that mixer together.
 */
#include "common/brush/ucpolygon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/brush/testsupport/brushtestenv.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// An 8-bit image with a fast mixer that writes each pixel's coverage (replace, opaque ink).
struct Canvas {
  // Members are built in declaration order, so the image exists before the lock takes it, and the
  // lock is released before the image goes.
  explicit Canvas(int w = 100, int h = 100) : image(NewBrushImage(8, w, h)), lock(image.get(), 1) {
    fast.SetDstOffscreen(image.get());
    fast.SetColor(0xFF000000u);
    fast.SetDrawCompositioin(0);
  }
  BrushImagePtr image;
  UCVOffscreenAutoLock lock;
  UCFastPixelMixer fast;
};

// Steps of 144 degrees join every second point of a pentagon, so the outline winds twice round the
// centre: an even count for even-odd, a non-zero one for the other rule. The first point is the
// top one, (50, 10) for a centre of (50, 50) and radius 40.
UCPolyVertex Star(double cx, double cy, double r) {
  UCPolyVertex v;
  for (int k = 0; k < 5; ++k) {
    const double a = (-90 + 144 * k) * kPi / 180;
    v.Add(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return v;
}

UCPolyVertex Square(double l, double t, double r, double b) {
  UCPolyVertex v;
  v.Add(l, t);
  v.Add(r, t);
  v.Add(r, b);
  v.Add(l, b);
  return v;
}

class CoverageProbe : public UCPolygon {
 public:
  using UCPolygon::OverSamplingXLineBuffer;
};

TEST(UCPolygon, StarCentreByFillRule) {
  const UCPolyVertex star = Star(50, 50, 40);
  Canvas even, nonzero;
  UCPolygon(&even.fast).DrawPolygon(nullptr, even.image.get(), &star);
  UCPolygon(&nonzero.fast).DrawPolygonNonZero(nullptr, nonzero.image.get(), &star);
  EXPECT_EQ(Pixel8(even.image.get(), 50, 50), 0) << "even-odd leaves the centre pentagon empty";
  EXPECT_EQ(Pixel8(nonzero.image.get(), 50, 50), 255) << "non-zero fills it";
  // A point of the star is filled under both rules.
  EXPECT_EQ(Pixel8(even.image.get(), 50, 15), 255);
  EXPECT_EQ(Pixel8(nonzero.image.get(), 50, 15), 255);
  EXPECT_EQ(Pixel8(even.image.get(), 5, 5), 0);
}

TEST(UCPolygon, SpansIncludeBothEndsAndReportTheBox) {
  Canvas c;
  const UCPolyVertex sq = Square(10.5, 10, 20.5, 20);
  tagRECT r{};
  ASSERT_EQ(UCPolygon(&c.fast).DrawPolygon(&r, c.image.get(), &sq), 1);
  // The ink ends at column 20 and row 19; the right and bottom reported lie beyond that, so the
  // box covers the ink without hugging it.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 22);
  EXPECT_EQ(r.bottom, 21);
  EXPECT_EQ(Pixel8(c.image.get(), 10, 10), 255);
  EXPECT_EQ(Pixel8(c.image.get(), 20, 19), 255);
  EXPECT_EQ(Pixel8(c.image.get(), 21, 15), 0);
  EXPECT_EQ(Pixel8(c.image.get(), 15, 20), 0);  // the sample of row 20 lies below the bottom edge
  EXPECT_EQ(CountInked(c.image.get()), 11 * 10);
}

TEST(UCPolygon, NothingToDraw) {
  Canvas c;
  // Four different values show whether a call that draws nothing has written to the rectangle.
  tagRECT r{1, 2, 3, 4};
  UCPolyVertex two;
  two.Add(1, 1);
  two.Add(5, 5);
  EXPECT_EQ(UCPolygon(&c.fast).DrawPolygon(&r, c.image.get(), &two), 0);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 4);
  const UCPolyVertex outside = Square(200, 200, 220, 220);
  EXPECT_EQ(UCPolygon(&c.fast).DrawPolygon(&r, c.image.get(), &outside), 0);
  EXPECT_EQ(r.right, 3);
  // An object made from a colour has no mixer: it draws nothing.
  const UCPolyVertex sq = Square(10, 10, 20, 20);
  UCPolygon colourOnly(0xFF000000u, nullptr);
  EXPECT_EQ(colourOnly.DrawPolygon(&r, c.image.get(), &sq), 0);
  EXPECT_EQ(colourOnly.DrawPolygonAA(&r, c.image.get(), &sq), 0);
  EXPECT_EQ(colourOnly.DrawEllipse(&r, c.image.get(), 50, 50, 10, 0), 0);
  EXPECT_EQ(CountInked(c.image.get()), 0);
}

TEST(UCPolygon, TooManyCrossingsStopTheCall) {
  // A saw of 255 teeth edges plus the closing edge: rows through the teeth meet 256 edges.
  auto saw = [](int edges) {
    UCPolyVertex v;
    // An odd edge count ends the saw at y = 20, so the right side starts below the teeth and adds
    // no crossing to their rows.
    for (int i = 0; i <= edges; ++i) v.Add(i * 2 + 0.5, (i & 1) ? 20.0 : 0.0);
    v.Add(edges * 2 + 0.5, 30);
    v.Add(0.5, 30);
    return v;
  };
  Canvas c(600, 40);
  tagRECT r{7, 7, 7, 7};
  const UCPolyVertex many = saw(255);
  EXPECT_EQ(UCPolygon(&c.fast).DrawPolygon(&r, c.image.get(), &many), 0);
  EXPECT_EQ(r.left, 7);
  Canvas d(600, 40);
  // 253 teeth edges and the closing edge make 254 crossings, which still draws.
  const UCPolyVertex fewer = saw(253);
  EXPECT_EQ(UCPolygon(&d.fast).DrawPolygon(&r, d.image.get(), &fewer), 1);
}

TEST(UCPolygon, AntialiasedCoverage) {
  unsigned char row[8] = {};
  // One of four sub-lines is worth 64 for a whole pixel, so 0.25 of a pixel gives 16.
  EXPECT_EQ(CoverageProbe::OverSamplingXLineBuffer(row, 0, 8, 4, 2.25, 2.5), 1);
  EXPECT_EQ(row[2], 16);  // a quarter-pixel span on one sub-line
  unsigned char edge[8] = {};
  // From 1.5 to 4.25: half of pixel 1, all of 2 and 3, a quarter of 4.
  CoverageProbe::OverSamplingXLineBuffer(edge, 0, 8, 4, 1.5, 4.25);
  EXPECT_EQ(edge[1], 32);
  EXPECT_EQ(edge[2], 64);
  EXPECT_EQ(edge[3], 64);
  EXPECT_EQ(edge[4], 16);
  EXPECT_EQ(CoverageProbe::OverSamplingXLineBuffer(edge, 2, 8, 4, 1.5, 4.25), 0);

  Canvas c;
  const UCPolyVertex sq = Square(10.5, 10, 20.5, 20);
  ASSERT_EQ(UCPolygon(&c.fast).DrawPolygonAA(nullptr, c.image.get(), &sq), 1);
  EXPECT_EQ(Pixel8(c.image.get(), 15, 15), 255) << "four full sub-lines saturate at 255";
  // Each of the four sub-lines adds half of 64 here: 4 * 32 = 128.
  EXPECT_EQ(Pixel8(c.image.get(), 10, 15), 128);
  EXPECT_EQ(Pixel8(c.image.get(), 20, 15), 128);
  EXPECT_EQ(Pixel8(c.image.get(), 21, 15), 0);
}

TEST(UCPolygon, TriangleReportsItsUnclippedBox) {
  Canvas c(50, 50);
  TTrianglePos t{{{-10.5, 5}, {30, 5}, {10, 60.2}}};
  tagRECT r{};
  ASSERT_EQ(UCPolygon(&c.fast).DrawTriangle(&r, c.image.get(), &t), 1);
  // -10.5 goes down to -11 and 60.2 up to 61, both outside the 50 by 50 image, so the box is
  // rounded outwards and not clipped.
  EXPECT_EQ(r.left, -11);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 61);
  EXPECT_EQ(Pixel8(c.image.get(), 0, 6), 255);
  EXPECT_EQ(Pixel8(c.image.get(), 10, 40), 255);
  TTrianglePos away{{{60, 5}, {80, 5}, {70, 20}}};
  EXPECT_EQ(UCPolygon(&c.fast).DrawTriangle(&r, c.image.get(), &away), 0);
}

TEST(UCPolygon, RectAndEllipseShapes) {
  Canvas c;
  ASSERT_EQ(UCPolygon(&c.fast).DrawRect(nullptr, c.image.get(), 50, 50, 40, 10, kPi / 2, 0), 1);
  EXPECT_EQ(Pixel8(c.image.get(), 50, 30), 255) << "turned upright";
  // Unturned, the long side would run along x and ink this pixel.
  EXPECT_EQ(Pixel8(c.image.get(), 65, 50), 0);
  Canvas e;
  ASSERT_EQ(UCPolygon(&e.fast).DrawEllipse(nullptr, e.image.get(), 50, 50, 20, 0), 1);
  EXPECT_EQ(Pixel8(e.image.get(), 50, 50), 255);
  EXPECT_EQ(Pixel8(e.image.get(), 65, 65), 0);
  const int area = CountInked(e.image.get());
  EXPECT_NEAR(area, kPi * 400, 60);
}

TEST(UCPolygon, FillPolygonDithersBelowFullLevel) {
  BrushImagePtr full(NewBrushImage(8, 32, 32)), half(NewBrushImage(8, 32, 32));
  const UCPolyVertex sq = Square(0, 0, 16, 16);
  {
    UCVOffscreenAutoLock a(full.get(), 1), b(half.get(), 1);
    EXPECT_EQ(UCPolygon::FillPolygon(nullptr, full.get(), &sq, 0xFF000000u, 0, nullptr, 0, 255), 1);
    EXPECT_EQ(UCPolygon::FillPolygon(nullptr, half.get(), &sq, 0xFF000000u, 0, nullptr, 0, 128), 1);
  }
  EXPECT_EQ(CountInked(full.get()), 17 * 16);
  const int n = CountInked(half.get());
  // 128 of 255 should ink about half of the 272 pixels; the bounds allow 109 to 162.
  EXPECT_GT(n, 17 * 16 * 4 / 10);
  EXPECT_LT(n, 17 * 16 * 6 / 10);
}

}  // namespace
