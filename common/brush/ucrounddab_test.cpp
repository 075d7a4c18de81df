#include "common/brush/ucrounddab.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/brush/testsupport/brushtestenv.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndraw.h"
#include "common/brush/ucpatterndrawmethod.h"
#include "common/image/ucvoffscreenlock.h"

namespace {

// Width and height past one block, odd, so that dabs cross block edges and the images' right and
// bottom edges.
constexpr int kDabImageWidth = 301, kDabImageHeight = 283;

enum DabContent { DAB_BLANK, DAB_FLAT, DAB_RANDOM, DAB_OPAQUE_RANDOM };

// Fills every pixel; DAB_BLANK leaves the image without blocks.
void FillDabImage(UCVOffscreen *image, DabContent content, unsigned seed) {
  if (content == DAB_BLANK) return;
  std::mt19937 rng(seed);
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      uint32_t v = content == DAB_FLAT ? 0x80336699u : uint32_t(rng());
      // Alphas of 0 and 255 often, partial ones too.
      if (content == DAB_RANDOM && (v & 3) == 0) v &= 0x00FFFFFFu;
      if (content == DAB_RANDOM && (v & 3) == 1) v |= 0xFF000000u;
      if (content == DAB_OPAQUE_RANDOM) v |= 0xFF000000u;
      if (image->GetBitCount() == 8)
        image->Set8BitColor(static_cast<unsigned char>(v >> 24));
      else
        image->Set32BitColor(v);
    }
}

std::vector<uint32_t> DabPixels(UCVOffscreen *image) {
  std::vector<uint32_t> out;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      out.push_back(image->GetBitCount() == 8 ? image->Get8BitColor() : image->Get32BitColor());
    }
  return out;
}

// The first differing pixel, or an empty string.
std::string FirstDabDifference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      return "pixel (" + std::to_string(int(i) % width) + ", " + std::to_string(int(i) / width) + "): " +
             std::to_string(a[i]) + " against " + std::to_string(b[i]);
  return a.size() == b.size() ? "" : "sizes differ";
}

struct DabCase {
  double x, y;
  float size;
  uint32_t colour;
  int opacity;
  float opacityScale;
  int keepAlpha;
};

struct DabResult {
  std::vector<uint32_t> dst, cache;
  std::vector<tagRECT> rects;
};

// A destination and a composite of the dab tests' size, filled so, with a drawer on them.
struct DabCanvas {
  DabCanvas(int bits, DabContent dstContent, DabContent baseContent)
      : dst(NewBrushImage(bits, kDabImageWidth, kDabImageHeight)),
        composite(NewBrushImage(bits, kDabImageWidth, kDabImageHeight)) {
    FillDabImage(dst.get(), dstContent, 7);
    FillDabImage(composite.get(), baseContent, 11);
    UCPatternDraw::PDOFFSCREENINFO info;
    info.pDst = dst.get();
    info.pComposite = composite.get();
    draw.SetOffscreen(info, 0);
  }
  BrushImagePtr dst, composite;
  UCPatternDraw draw;
};

// Draws the dabs through a stroke cache over composite, the direct path on or off.
DabResult RunDabs(int bits, DabContent dstContent, DabContent baseContent, const std::vector<DabCase> &dabs, bool fast) {
  ucSetRoundDabFastPathForTest(fast ? 1 : 0);
  DabCanvas canvas(bits, dstContent, baseContent);
  UCVOffscreen *dst = canvas.dst.get();
  UCPatternDraw &draw = canvas.draw;
  UCCirclePattern circle;
  circle.OverSampling(1);
  DabResult result;
  // Two strokes: the second starts over the cache the first left.
  for (int stroke = 0; stroke < 2; ++stroke) {
    draw.BeginDraw(nullptr);
    for (const DabCase &d : dabs) {
      UCPatternDrawParam::PLOTPATTERNPARAM p;
      p.pPattern = &circle;
      p.crColor = d.colour;
      p.ptCenter = UCPointD(d.x + stroke * 0.37, d.y + stroke * 1.5);
      p.fSize = d.size;
      p.nOpacity = d.opacity;
      p.nHardness = 255;
      p.fSizeScale = 1;
      p.fOpacityScale = d.opacityScale;
      p.fHardnessScale = 1;
      p.bNotChangeAlpha = d.keepAlpha;
      tagRECT r{};
      draw.PlotPattern(&r, p);
      result.rects.push_back(r);
    }
    draw.EndDraw(nullptr);
  }
  result.dst = DabPixels(dst);
  result.cache = DabPixels(draw.GetDrawMethod()->GetOpacityOffscreen());
  draw.ReleaseOffscreen();
  ucSetRoundDabFastPathForTest(1);
  return result;
}

// Dabs along lines at whole and fractional places and sizes, small discs, discs over block edges
// (x and y 256) and the images' edges, centres outside the image, partial colour alpha and opacity.
std::vector<DabCase> DabCases(unsigned seed) {
  std::vector<DabCase> dabs;
  for (int i = 0; i < 40; ++i) dabs.push_back({10.0 + 3 * i, 40, 30, 0xFF202020u, 255, 1, 0});
  for (int i = 0; i < 30; ++i) dabs.push_back({240.0 + 1.37 * i, 250.0 + 0.71 * i, 31, 0xC0804020u, 200, 1, 0});
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> px(-20, kDabImageWidth + 20), py(-20, kDabImageHeight + 20);
  const float sizes[] = {0.5f, 1, 2.5f, 5, 6, 6.5f, 7, 13, 30, 61};
  const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0x80FF8040u, 0x01FFFFFFu};
  const int opacities[] = {255, 128, 1};
  const float scales[] = {1, 0.5f, 0.05f};
  for (int i = 0; i < 120; ++i)
    dabs.push_back({px(rng), py(rng), sizes[rng() % 10], colours[rng() % 4], opacities[rng() % 3], scales[rng() % 3],
                    int(rng() % 4 == 0)});
  dabs.push_back({0, 0, 20, 0xFF102030u, 255, 1, 0});
  dabs.push_back({kDabImageWidth, kDabImageHeight, 20, 0xFF102030u, 255, 1, 0});
  dabs.push_back({256, 256, 40, 0xFF102030u, 255, 1, 0});
  dabs.push_back({-15, 100, 20, 0xFF102030u, 255, 1, 0});
  return dabs;
}

// Every byte of the destination and the cache, and every reported rectangle, as the disc fill through
// the fast mixer gives them.
TEST(UCRoundDab, SamePixelsAsTheMixerOnEveryContent) {
  const struct {
    DabContent dst, base;
  } contents[] = {{DAB_BLANK, DAB_BLANK}, {DAB_FLAT, DAB_FLAT}, {DAB_RANDOM, DAB_RANDOM}, {DAB_OPAQUE_RANDOM, DAB_RANDOM}, {DAB_RANDOM, DAB_BLANK}};
  for (int bits : {8, 32})
    for (const auto &c : contents) {
      const std::vector<DabCase> dabs = DabCases(unsigned(bits * 10 + c.dst));
      const DabResult plain = RunDabs(bits, c.dst, c.base, dabs, false), fast = RunDabs(bits, c.dst, c.base, dabs, true);
      SCOPED_TRACE("bits " + std::to_string(bits) + ", contents " + std::to_string(c.dst) + "/" + std::to_string(c.base));
      EXPECT_EQ(FirstDabDifference(plain.dst, fast.dst, kDabImageWidth), "") << "destination";
      EXPECT_EQ(FirstDabDifference(plain.cache, fast.cache, kDabImageWidth), "") << "cache";
      ASSERT_EQ(plain.rects.size(), fast.rects.size());
      for (size_t i = 0; i < plain.rects.size(); ++i) {
        EXPECT_EQ(plain.rects[i].left, fast.rects[i].left) << "dab " << i;
        EXPECT_EQ(plain.rects[i].top, fast.rects[i].top) << "dab " << i;
        EXPECT_EQ(plain.rects[i].right, fast.rects[i].right) << "dab " << i;
        EXPECT_EQ(plain.rects[i].bottom, fast.rects[i].bottom) << "dab " << i;
      }
    }
}

// A whole stroke through the brush parameters, as a brush tool draws it, twice over the same images.
TEST(UCRoundDab, SamePixelsAlongAStroke) {
  for (int bits : {8, 32}) {
    std::vector<uint32_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      ucSetRoundDabFastPathForTest(fast);
      DabCanvas canvas(bits, DAB_BLANK, DAB_RANDOM);
      UCPatternDraw &draw = canvas.draw;
      UCPatternDrawParam param;
      UCPatternDrawParam::PDPARAM_SIZE size;
      size.nSize = 30;
      size.nControl = UCPatternDrawParam::CONTROL_PRESSURE;
      param.SetSizeParam(size);
      UCPatternDrawParam::PDPARAM_INTERVAL interval;
      interval.nFull = 10;
      param.SetIntervalParam(interval);
      param.SetDrawColor(0xFF202020u);
      for (int stroke = 0; stroke < 2; ++stroke) {
        draw.BeginDraw(&param);
        UCLinerStroke path;
        path.FirstStore(StrokeAt(5, 250, 0.3f));
        path.Store(StrokeAt(150.5, 262.25, 1.0f));
        path.Store(StrokeAt(290, 140 + 30 * stroke, 0.6f));
        draw.DrawStroke(nullptr, &path, 1);
        draw.EndDraw(nullptr);
      }
      results[fast] = DabPixels(canvas.dst.get());
      draw.ReleaseOffscreen();
    }
    ucSetRoundDabFastPathForTest(1);
    EXPECT_EQ(FirstDabDifference(results[0], results[1], kDabImageWidth), "") << bits << " bits";
  }
}

}  // namespace
