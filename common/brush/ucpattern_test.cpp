/*
 * Checks tip patterns by drawing single dabs into small images and measuring the result: inked
 * pixels along a row or column, single pixel values, a hash of the whole image and the reported
 * rectangle. Vector tips go through Dab and the fast mixer, while image tips get a node mixer or
 * none where nothing should be drawn. Outlines are drawn on a GDI memory bitmap whose bits the
 * test reads directly.
 */
#include "common/brush/ucpattern.h"

#include <gtest/gtest.h>

#include "common/brush/testsupport/brushtestenv.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"
#include "common/window/ucgdi.h"

namespace {

// Draws one dab of the pattern into a fresh 8-bit image with opaque replacing ink.
UCVOffscreen *Dab(UCPattern &pattern, double cx, double cy, float size, tagRECT *out = nullptr, int w = 100,
                  int h = 100) {
  // The caller owns the image and wraps it in BrushImagePtr. Opaque black is stored as 255 in an
  // 8-bit image, so a non-zero pixel means ink.
  UCVOffscreen *image = NewBrushImage(8, w, h);
  UCVOffscreenAutoLock lock(image, 1);
  UCFastPixelMixer fast;
  fast.SetDstOffscreen(image);
  fast.SetColor(0xFF000000u);
  fast.SetDrawCompositioin(0);
  EXPECT_EQ(pattern.Draw(out, image, nullptr, &fast, nullptr, UCPointD(cx, cy), size), 1);
  return image;
}

// Counts inked pixels over the whole row, gaps included, so it equals the width only for a solid
// shape.
int RowRun(UCVOffscreen *image, int y) {
  int n = 0;
  for (int x = 0; x < image->GetWidth(); ++x) n += Pixel8(image, x, y) ? 1 : 0;
  return n;
}

int ColumnRun(UCVOffscreen *image, int x) {
  int n = 0;
  for (int y = 0; y < image->GetHeight(); ++y) n += Pixel8(image, x, y) ? 1 : 0;
  return n;
}

TEST(UCCirclePattern, EqualScalesDrawADiscOfDiameterSize) {
  UCCirclePattern circle;
  tagRECT r{};
  BrushImagePtr one(Dab(circle, 50, 50, 20, &r));
  EXPECT_EQ(RowRun(one.get(), 50), 20);
  // Centre 50 and radius 10 give 40 to 60, and the report adds one pixel on each side.
  EXPECT_EQ(r.left, 39);
  EXPECT_EQ(r.top, 39);
  EXPECT_EQ(r.right, 61);
  EXPECT_EQ(r.bottom, 61);
  circle.SetParameter(2, 2, 0);
  BrushImagePtr two(Dab(circle, 50, 50, 20));
  EXPECT_EQ(HashPixels(one.get()), HashPixels(two.get())) << "a common scale is not applied";
  circle.SetParameter(2, 1, 0);
  BrushImagePtr wide(Dab(circle, 50, 50, 20));
  // Scales 2 and 1 turn size 20 into 40 x 20; the quarter turn below swaps the two runs. One pixel
  // of tolerance allows for rounding at the ends.
  EXPECT_NEAR(RowRun(wide.get(), 50), 40, 1);
  EXPECT_NEAR(ColumnRun(wide.get(), 50), 20, 1);
  circle.SetParameter(2, 1, 3.14159265358979323846 / 2);
  BrushImagePtr tall(Dab(circle, 50, 50, 20));
  EXPECT_NEAR(RowRun(tall.get(), 50), 20, 1);
  EXPECT_NEAR(ColumnRun(tall.get(), 50), 40, 1);
}

TEST(UCCirclePattern, OverSamplingSoftensTheRim) {
  UCCirclePattern circle;
  circle.OverSampling(1);
  // A centre off the pixel grid makes the rim cut through pixels, so that partial values must
  // appear.
  BrushImagePtr image(Dab(circle, 50.3, 50.3, 21));
  EXPECT_EQ(Pixel8(image.get(), 50, 50), 255);
  int partial = 0;
  for (int x = 30; x < 70; ++x) {
    const int v = Pixel8(image.get(), x, 50);
    if (v > 0 && v < 255) ++partial;
  }
  EXPECT_GT(partial, 0);
}

TEST(UCPolygonPattern, PresetCounts) {
  UCPolygonPattern p;
  EXPECT_EQ(p.GetPolygon().GetSize(), 3);
  EXPECT_EQ(p.PresetPolygon(2, -1, 1, -1, 1), 0);
  EXPECT_EQ(p.PresetPolygon(17, -1, 1, -1, 1), 0);
  EXPECT_EQ(p.GetPolygon().GetSize(), 3) << "a refused count keeps the old points";
  // Still the first corner of the default triangle, (0, -1).
  EXPECT_EQ(p.GetPolygon()[0].y, -1);
  ASSERT_EQ(p.PresetPolygon(4, -1, 1, -0.5, 0.5), 1);
  ASSERT_EQ(p.GetPolygon().GetSize(), 4);
  // Index 2 is the corner (b, d), so this also pins the order of the points round the rectangle.
  EXPECT_EQ(p.GetPolygon()[2].x, 1);
  EXPECT_EQ(p.GetPolygon()[2].y, 0.5);
  ASSERT_EQ(p.PresetPolygon(6, -1, 1, 0, 0), 1);
  ASSERT_EQ(p.GetPolygon().GetSize(), 6);
  EXPECT_NEAR(p.GetPolygon()[0].x, 0, 1e-12);
  EXPECT_NEAR(p.GetPolygon()[0].y, -1, 1e-12) << "the first corner points up";
  ASSERT_EQ(p.PresetPolygon(16, -2, 2, 0, 0), 1);
  EXPECT_EQ(p.GetPolygon().GetSize(), 16);
}

TEST(UCPolygonPattern, DrawsTheScaledUnitShape) {
  UCPolygonPattern square;
  square.PresetPolygon(4, -1, 1, -1, 1);
  BrushImagePtr image(Dab(square, 50.5, 50.5, 20));
  // Half size 10 about 50.5 spans 40.5 to 60.5, which inks pixels 41 to 61: 21 in all.
  EXPECT_EQ(RowRun(image.get(), 50), 21);  // spans include both ends
  EXPECT_EQ(Pixel8(image.get(), 40, 40), 0);
  EXPECT_EQ(Pixel8(image.get(), 41, 41), 255);
}

TEST(UCImagePattern, DabOutsideTheImageTouchesNothing) {
  BrushImagePtr tip(NewBrushImage(8, 8, 8)), dst(NewBrushImage(8, 50, 50));
  UCImagePattern pattern;
  EXPECT_EQ(pattern.GetPatternSample(1000), nullptr);
  ASSERT_EQ(pattern.SetPattern(tip.get()), 1);
  // The pattern holds its own copy, so the pointers must differ.
  EXPECT_NE(pattern.GetPatternSample(1000), tip.get());
  EXPECT_EQ(pattern.GetPatternSample(300), nullptr);
  int w = 0, h = 0;
  pattern.GetPatternOffscreenSize(&w, &h);
  EXPECT_EQ(w, 8);
  UCImagePattern::PLOTPATTERN dab;
  dab.image = pattern.GetPatternOffscreen();
  // An 8 x 8 tip at (-40, 20) covers (-44, 16, -36, 24), wholly left of the image.
  dab.x = -40;
  dab.y = 20;
  tagRECT r{};
  UCVOffscreenAutoLock lock(dst.get(), 1);
  // The null mixer is never used, because PlotPattern returns before any mapping starts.
  EXPECT_EQ(UCImagePattern::PlotPattern(&r, dst.get(), nullptr, nullptr, 8, dab, UCRect()), 0);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.bottom, -1);
  UCVOffPixelMixer mixer;
  // Draw answers 1 even for a dab that misses; only PlotPattern tells the two apart.
  EXPECT_EQ(pattern.Draw(&r, dst.get(), &mixer, nullptr, nullptr, UCPointD(-40, 20), 8), 1);
}

TEST(UCImagePattern, StampsItsImageThroughTheMixer) {
  BrushImagePtr tip(SolidImage8(10, 10, 255)), dst(NewBrushImage(8, 60, 60));
  UCImagePattern pattern;
  pattern.SetPattern(tip.get());
  // Declared after dst, so the lock is released before the image is deleted.
  UCVOffscreenAutoLock lock(dst.get(), 1);
  UCVOffPixelMixer mixer;
  mixer.SetDstOffscreen(dst.get());
  UCPixelMixerBlend blend;
  mixer.PushNode(&blend);
  mixer.SetColor(UCComplexColor(0xFF000000u));
  mixer.SetAlpha(255);
  tagRECT r{};
  ASSERT_EQ(pattern.Draw(&r, dst.get(), &mixer, nullptr, nullptr, UCPointD(30, 30), 20), 1);
  EXPECT_GT(Pixel8(dst.get(), 30, 30), 0);
  EXPECT_EQ(Pixel8(dst.get(), 5, 5), 0);
  // The tip is doubled to 20 x 20 and covers 20 to 40; the inequalities leave room for the extra
  // pixel in the report.
  EXPECT_LE(r.left, 20);
  EXPECT_GE(r.right, 40);
  BrushImagePtr thumb(pattern.CreateThumbnail());
  ASSERT_EQ(thumb->GetBitCount(), 24);
  EXPECT_EQ(thumb->GetWidth(), 64);
  EXPECT_EQ(Pixel32(thumb.get(), 32, 32) & 0xFFFFFFu, 0u) << "the tip fills the picture in black";
  // A pixel close to the left edge shows that the 10 x 10 tip was stretched over the full 64
  // pixels.
  EXPECT_EQ(Pixel32(thumb.get(), 1, 32) & 0xFFFFFFu, 0u);
}

}  // namespace

namespace {

TEST(UCImagePattern, MipLevelsAndSizedCopies) {
  BrushImagePtr tipImage(SolidImage8(40, 20, 200));
  UCImagePattern tip;
  EXPECT_EQ(tip.CreateMipMapPattern(), 0);
  UCImagePattern::PATTERNINFO info;
  EXPECT_EQ(tip.GetPattern(info, 10, 10, 1), 0);
  tip.SetPattern(tipImage.get());
  ASSERT_EQ(tip.CreateMipMapPattern(), 1);
  const int widths[] = {40, 20, 10, 5}, scales[] = {1000, 500, 250, 125};
  for (int i = 0; i < 4; ++i) {
    UCVOffscreen *level = tip.GetPatternSample(scales[i]);
    ASSERT_NE(level, nullptr) << i;
    EXPECT_EQ(level->GetWidth(), widths[i]);
    // Halving rounds down, so the heights are 20, 10, 5 and 2.
    EXPECT_EQ(level->GetHeight(), widths[i] / 2);
    EXPECT_EQ(Pixel8(level, 1, 1), 200) << "a flat tip stays flat at every level";
  }
  // Even with resize set, a request for the tip's own size returns the tip itself and nothing to
  // free.
  ASSERT_EQ(tip.GetPattern(info, 40, 20, 1), 1);
  EXPECT_EQ(info.image, tip.GetPatternOffscreen());
  EXPECT_EQ(info.owned, 0);
  // Another size gives a separate image, which ReleasePattern must delete.
  ASSERT_EQ(tip.GetPattern(info, 16, 8, 1), 1);
  ASSERT_NE(info.image, tip.GetPatternOffscreen());
  EXPECT_EQ(info.owned, 1);
  EXPECT_EQ(info.image->GetWidth(), 16);
  EXPECT_EQ(Pixel8(info.image, 8, 4), 200);
  UCImagePattern::ReleasePattern(info);
  EXPECT_EQ(info.image, nullptr);
}

}  // namespace

namespace {

// Makes the protected outline builder callable, so that its points can be checked without drawing.
class OutlineProbe : public UCCirclePattern {
 public:
  using UCCirclePattern::MakeOutline;
};

// A white 32-bit memory surface.
struct Surface {
  Surface(int width, int height) : w(width), h(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height stores the top row first, so pixel (x, y) is at bits[y * w + x]; 32-bit
    // rows need no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t *>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Surface() {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The top byte is masked off, since GDI drawing does not keep a meaningful alpha there.
  bool Black(int x, int y) const { return (bits[y * w + x] & 0xFFFFFF) == 0; }
  int Run(int y) const {
    int n = 0;
    for (int x = 0; x < w; ++x) n += Black(x, y) ? 1 : 0;
    return n;
  }
  int w, h;
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
  uint32_t *bits = nullptr;
};

TEST(UCPattern, OutlinesOnADrawingSurface) {
  UCTArray<tagPOINTD> outline;
  // Sizes 14 and 15 sit on either side of the switch from 8 to 20 segments.
  OutlineProbe::MakeOutline(14, outline);
  EXPECT_EQ(outline.GetSize(), 9) << "8 segments, closed";
  OutlineProbe::MakeOutline(15, outline);
  EXPECT_EQ(outline.GetSize(), 21);
  EXPECT_NEAR(outline[5].y, -1, 1e-12) << "a quarter turn points up";

  Surface s(40, 40);
  UCGdi gdi(s.dc);
  UCCirclePattern circle;
  EXPECT_EQ(circle.DrawGDI(gdi, 1, tagPOINT{20, 20}, 20, 0xFF000000u), 1);
  EXPECT_TRUE(s.Black(20, 20));
  EXPECT_FALSE(s.Black(2, 2));
  // Radius 10 about 20 reaches from 10 to 30, 21 pixels with both ends; the tolerance covers the
  // flat sides of the polygon.
  EXPECT_NEAR(s.Run(20), 21, 2);

  Surface r(40, 40);
  UCGdi rgdi(r.dc);
  UCRectPattern rect;
  rect.SetParameter(2, 1, 0);
  rect.DrawGDI(rgdi, 1, tagPOINT{20, 20}, 10, 0xFF000000u);
  // Size 10 with scales 2 and 1 spans 10 to 30 across and 15 to 25 down, so row 16 is inked and
  // row 10 is not.
  EXPECT_NEAR(r.Run(20), 21, 1);
  EXPECT_TRUE(r.Black(20, 16));
  EXPECT_FALSE(r.Black(20, 10));

  Surface i(10, 10);
  UCGdi igdi(i.dc);
  UCImagePattern image;
  EXPECT_EQ(image.DrawGDI(igdi, 1, tagPOINT{5, 5}, 8, 0xFF000000u), 1);
  EXPECT_FALSE(i.Black(5, 5)) << "an image tip has no outline";
}

}  // namespace
