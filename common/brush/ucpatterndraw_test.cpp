/*
 * Drives whole strokes through UCPatternDraw and checks dab positions, returned rectangles and
 * finished pixels. The spacing, unit, direction and abort tests use Rig, whose recording tip makes
 * the dab centres readable as plain numbers. The later tests draw with real round or image tips,
 * straight into the image or through a stroke cache, and probe single pixels. Each stroke follows
 * the same order: attach the images, BeginDraw, store path points, DrawStroke, and in most cases
 * EndDraw.
 */
#include "common/brush/ucpatterndraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/brush/testsupport/brushtestenv.h"
#include "common/brush/ucbrushdebug.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndrawmethod.h"
#include "common/image/ucvoffscreenlock.h"
#include "platform/ulw/ulrand.h"

namespace {

// A tip that records where it was stamped and touches the pixel there.
class RecordingPattern : public UCPattern {
 public:
  // Writes no pixels; the one-pixel rectangle it reports stands for the touch. A centre at x = 9
  // therefore gives a right edge of 10.
  int Draw(tagRECT *out, UCVOffscreen *, UCVOffPixelMixer *, UCFastPixelMixer *, UCVOffPixelMask *,
           const UCPointD &centre, float) override {
    centres.push_back(centre);
    const int x = static_cast<int>(centre.x), y = static_cast<int>(centre.y);
    if (out) *out = tagRECT{x, y, x + 1, y + 1};
    return 1;
  }
  std::vector<UCPointD> centres;
};

// Hands the images to the drawing: through a stroke cache over composite, or straight without one.
void Attach(UCPatternDraw &draw, UCVOffscreen *dst, UCVOffscreen *composite, int dither = 0, double scale = 1.0) {
  UCPatternDraw::PDOFFSCREENINFO info;
  info.pDst = dst;
  info.pComposite = composite;
  info.bUseComposite = composite ? 1 : 0;
  info.dScale = scale;
  draw.SetOffscreen(info, dither);
}

// The drawing is declared after the image and so destroyed before it, which keeps its image
// pointer valid to the end.
struct Rig {
  explicit Rig(int bits = 8, int w = 64, int h = 64, double scale = 1.0) : image(NewBrushImage(bits, w, h)) {
    Attach(draw, image.get(), nullptr, 0, scale);
  }
  // Fixed interval in pixels, drawn by the recording tip.
  UCPatternDrawParam Interval(int pixels) {
    UCPatternDrawParam p;
    UCPatternDrawParam::PDPARAM_INTERVAL interval;
    interval.nMode = 1;
    interval.nFull = pixels;
    p.SetIntervalParam(interval);
    // The parameters hold the address of this rig's tip, so they must not be used after the rig is
    // gone.
    p.SetDesignatedPattern(&tip);
    return p;
  }
  BrushImagePtr image;
  UCPatternDraw draw;
  RecordingPattern tip;
};

std::vector<double> Xs(const RecordingPattern &p) {
  std::vector<double> xs;
  for (const UCPointD &c : p.centres) xs.push_back(c.x);
  return xs;
}

// With an interval of 3 the first 10 units get dabs at 0, 3, 6 and 9, which leaves 1 unit covered
// at the vertex. The next dab is due 2 units on, at 12. The list shows no repeats, so the second
// DrawStroke drew only the newly stored part.
TEST(UCPatternDraw, SpacingCarriesOverBetweenSegments) {
  Rig rig;
  const UCPatternDrawParam param = rig.Interval(3);
  ASSERT_EQ(rig.draw.BeginDraw(&param), 1);
  UCLinerStroke path;
  path.FirstStore(StrokeAt(0, 5));
  UCRect out;
  EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 0) << "one vertex draws nothing";
  path.Store(StrokeAt(10, 5));
  EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 1);
  EXPECT_EQ(Xs(rig.tip), (std::vector<double>{0, 3, 6, 9}));
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 10);
  path.Store(StrokeAt(20, 5));
  rig.draw.DrawStroke(&out, &path, 1);
  EXPECT_EQ(Xs(rig.tip), (std::vector<double>{0, 3, 6, 9, 12, 15, 18})) << "the next dab 2 units into the segment";
  UCRect touched;
  rig.draw.EndDraw(&touched);
  EXPECT_EQ(touched.left, 0);
  EXPECT_EQ(touched.right, 19);
}

// At scale 2 the 20 units are 10 pixels, so dabs sit at pixels 0, 3, 6 and 9, and the last right
// edge, pixel 10, comes back as 20. At scale 0, taken as 1, the same path is 20 pixels long and
// holds seven dabs, 0 to 18.
TEST(UCPatternDraw, LogUnitsAndAZeroScale) {
  for (double scale : {2.0, 0.0}) {
    Rig rig(8, 64, 64, scale);
    const UCPatternDrawParam param = rig.Interval(3);
    rig.draw.BeginDraw(&param);
    UCLinerStroke path;
    path.FirstStore(StrokeAt(0, 0));
    path.Store(StrokeAt(20, 0));
    UCRect out;
    rig.draw.DrawStroke(&out, &path, 1);
    rig.draw.EndDraw(nullptr);
    if (scale == 0) {
      EXPECT_EQ(rig.draw.GetScaleLogToOffscr(), 1.0) << "a scale of 0 acts as 1";
      EXPECT_EQ(rig.tip.centres.size(), 7u);
      continue;
    }
    // Two log units per pixel: dabs 3 pixels (6 units) apart, centres in pixels.
    EXPECT_EQ(Xs(rig.tip), (std::vector<double>{0, 3, 6, 9}));
    EXPECT_EQ(out.right, 20) << "the rectangle comes back in log units";
  }
}

// The first 10 units only start the direction and get no dab. Spacing then begins at the second
// vertex: 10, 15, while 20 falls on the end and would open a third segment.
TEST(UCPatternDraw, DirectionControlSkipsTheFirstSegment) {
  Rig rig;
  UCPatternDrawParam param = rig.Interval(5);
  UCPatternDrawParam::PDPARAM_ROTATE rot;
  rot.nControl = UCPatternDrawParam::CONTROL_DIRECTION;
  param.SetRotateParam(rot);
  rig.draw.BeginDraw(&param);
  UCLinerStroke path;
  path.FirstStore(StrokeAt(0, 0));
  path.Store(StrokeAt(10, 0));
  UCRect out;
  EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 0);
  EXPECT_TRUE(rig.tip.centres.empty());
  path.Store(StrokeAt(20, 0));
  EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 1);
  EXPECT_EQ(Xs(rig.tip), (std::vector<double>{10, 15}));
}

// Global because the debug hook is a plain function pointer and cannot carry an object.
std::string g_log;
void Capture(const char *text) { g_log += text; }

int g_abortCalls = 0;
int AbortAfterFive() { return ++g_abortCalls <= 5 ? 1 : 0; }

// The first block stops a stroke from outside while it runs; the second stops it before the first
// dab, once by ProcessAbort and once by the flag.
TEST(UCPatternDraw, StoppedStrokesKeepWhatTheyDrew) {
  ucSetBrushDebugProc(&Capture);
  g_log.clear();
  {
    Rig rig;
    const UCPatternDrawParam param = rig.Interval(2);
    rig.draw.SetAbortProc(&AbortAfterFive);
    g_abortCalls = 0;
    rig.draw.BeginDraw(&param);
    UCLinerStroke path;
    path.FirstStore(StrokeAt(0, 1));
    path.Store(StrokeAt(4, 1));
    path.Store(StrokeAt(40, 1));
    UCRect out;
    // Checks: segment 1, dabs 0 and 2, segment 2, dab 4, then the check before dab 6 stops the stroke.
    EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 1);
    EXPECT_TRUE(rig.draw.IsStopped());
    EXPECT_EQ(Xs(rig.tip), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, 5) << "the interrupted segment's dab is in the rectangle";
    path.Store(StrokeAt(60, 1));
    // A stopped stroke refuses further points: the call returns 0 with an empty rectangle, and the
    // touched area stays as it was.
    EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 0);
    EXPECT_TRUE(out.IsRectNull());
    UCRect touched;
    rig.draw.EndDraw(&touched);
    EXPECT_EQ(touched.right, 5);
    rig.draw.EndDraw(nullptr);
    EXPECT_EQ(g_log, "A stroke was stopped.\n") << "reported once";
  }
  {
    Rig rig;
    const UCPatternDrawParam param = rig.Interval(2);
    rig.draw.SetAbortProc(nullptr);
    rig.draw.BeginDraw(&param);
    rig.draw.ProcessAbort();
    UCLinerStroke path;
    path.FirstStore(StrokeAt(0, 1));
    path.Store(StrokeAt(10, 1));
    EXPECT_EQ(rig.draw.DrawStroke(nullptr, &path, 1), 0);
    EXPECT_TRUE(rig.tip.centres.empty());
    LONG flag = 1;
    // Starting again clears the stop. The refused call returned before it took any vertices, so
    // the same path still has its segment, and only the flag can stop it now.
    rig.draw.BeginDraw(&param);
    rig.draw.SetAbortFlag(&flag);
    EXPECT_EQ(rig.draw.DrawStroke(nullptr, &path, 1), 0);
    EXPECT_TRUE(rig.tip.centres.empty());
  }
  // Unhooks Capture so that later tests do not write into g_log.
  ucSetBrushDebugProc(nullptr);
}

TEST(UCPatternDraw, NormalWithoutCompositeDrawsAsReplace) {
  Rig rig;
  EXPECT_EQ(rig.draw.GetDrawMethod()->GetMethod(), UCPatternDrawMethod::METHOD_REPLACE);
}

// A seeded airbrush stroke with a soft round tip into an 8-bit image.
uint64_t AirbrushStroke(uint32_t seed) {
  BrushImagePtr image(NewBrushImage(8, 80, 60));
  UCPatternDraw draw;
  Attach(draw, image.get(), nullptr);
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_SIZE size;
  size.nSize = 6;
  size.nControl = UCPatternDrawParam::CONTROL_PRESSURE;
  param.SetSizeParam(size);
  UCPatternDrawParam::PDPARAM_COLOR colour;
  colour.nOpacity = 160;
  param.SetColorParam(colour);
  UCPatternDrawParam::PDPARAM_HARDNESS hardness;
  hardness.nHardness = 100;
  param.SetHardnessParam(hardness);
  UCPatternDrawParam::PDPARAM_INTERVAL interval;
  interval.nFull = 200;
  param.SetIntervalParam(interval);
  UCPatternDrawParam::PDPARAM_AIRBRUSH air;
  air.nMode = UCPatternDrawParam::AIRBRUSH_SCATTER;
  air.nScatterFull = 24;
  air.nCountFull = 12;
  param.SetAirbrushParam(air);
  // Scattering draws on the shared random generator, so the seed is set right before the stroke to
  // make each run start from the same state.
  ulSRand(seed);
  draw.BeginDraw(&param);
  UCBezierStroke path;
  path.FirstStore(StrokeAt(10, 30, 0.3f));
  path.Store(StrokeAt(30, 10, 0.6f));
  path.Store(StrokeAt(50, 50, 0.9f));
  path.Store(StrokeAt(70, 30, 1.0f));
  draw.DrawStroke(nullptr, &path, 1);
  draw.EndDraw(nullptr);
  return HashPixels(image.get());
}

// The repeat with one seed shows that nothing carries over from one drawing object to the next.
// The stored hash covers the whole image, so a change in rounding or in the order of random
// numbers breaks it.
TEST(UCPatternDraw, SeededAirbrushStrokeMatchesItsGolden) {
  const uint64_t first = AirbrushStroke(1234);
  EXPECT_EQ(first, AirbrushStroke(1234)) << "the same seed draws the same stroke";
  EXPECT_NE(first, AirbrushStroke(99));
  EXPECT_EQ(first, 0x5a470d5faabeab9bull) << std::hex << first;
}

}  // namespace

namespace {

// Both images start out alike, as the composite has to hold the destination as it was before the
// stroke.
struct CompositeRig {
  CompositeRig(int bits, int w, int h) : dst(NewBrushImage(bits, w, h)), composite(NewBrushImage(bits, w, h)) {
    Attach(draw, dst.get(), composite.get());
  }
  BrushImagePtr dst, composite;
  UCPatternDraw draw;
};

// The interval is a percentage of the size here, not pixels as in Rig: size 16 at 25 gives a dab
// every 4 pixels.
UCPatternDrawParam HardRound(int size, int opacity, int intervalPercent) {
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_SIZE s;
  s.nSize = size;
  param.SetSizeParam(s);
  UCPatternDrawParam::PDPARAM_COLOR c;
  c.nOpacity = opacity;
  param.SetColorParam(c);
  UCPatternDrawParam::PDPARAM_INTERVAL interval;
  interval.nFull = intervalPercent;
  param.SetIntervalParam(interval);
  UCPatternDrawParam::PDPARAM_ETC etc;
  etc.bOverSampling = 0;
  param.SetEtcParam(etc);
  return param;
}

UCPatternDrawParam ImageTip(UCPattern *tip, int size) {
  UCPatternDrawParam param = HardRound(size, 255, 100);
  UCPatternDrawParam::PDPARAM_PATTERN pattern;
  pattern.nKind = UCPatternDrawParam::KIND_IMAGES;
  pattern.pPatterns[0] = tip;
  pattern.nPatternCount = 1;
  param.SetPatternParam(pattern);
  return param;
}

TEST(UCPatternDraw, OverlappingDabsDoNotBuildUpThroughTheCache) {
  // Across a block edge, so the dabs and the cache cross blocks too.
  CompositeRig rig(8, 300, 40);
  // Dabs of radius 8 stand at 230, 234 and so on up to 278. Pixel 224 lies within the first one
  // only (222 to 238), while 255 is under those at 250, 254, 258 and 262. Equal values at both
  // show that the cache keeps the strongest weight instead of adding them up.
  const UCPatternDrawParam param = HardRound(16, 128, 25);
  rig.draw.BeginDraw(&param);
  UCLinerStroke path;
  path.FirstStore(StrokeAt(230, 20));
  path.Store(StrokeAt(280, 20));
  UCRect out;
  ASSERT_EQ(rig.draw.DrawStroke(&out, &path, 1), 1);
  rig.draw.EndDraw(nullptr);
  const int once = Pixel8(rig.dst.get(), 224, 20);  // reached by the first dab only
  EXPECT_GT(once, 0);
  EXPECT_EQ(Pixel8(rig.dst.get(), 255, 20), once) << "four dabs overlap here";
  EXPECT_EQ(Pixel8(rig.dst.get(), 257, 20), once);
  EXPECT_EQ(Pixel8(rig.dst.get(), 255, 2), 0);
  EXPECT_LE(out.left, 222);
  EXPECT_EQ(out.right, 287);  // the last dab at 278, radius 8, grown by a pixel
}

TEST(UCPatternDraw, ColourStrokeOnA32BitImage) {
  CompositeRig rig(32, 60, 30);
  UCPatternDrawParam param = HardRound(10, 255, 25);
  param.SetDrawColor(0xFF0000FFu);
  rig.draw.BeginDraw(&param);
  UCLinerStroke path;
  path.FirstStore(StrokeAt(10, 15));
  path.Store(StrokeAt(50, 15));
  ASSERT_EQ(rig.draw.DrawStroke(nullptr, &path, 1), 1);
  rig.draw.EndDraw(nullptr);
  EXPECT_EQ(Pixel32(rig.dst.get(), 30, 15), 0xFF0000FFu);
  // Row 2 lies well outside the radius of 5 around row 15, so its alpha must still be 0.
  EXPECT_EQ(Pixel32(rig.dst.get(), 30, 2) >> 24, 0u);
}

// Runs the same stroke straight into the image and through the cache and expects the same pixels.
// An interval of 100 percent puts the 8-pixel stamps 8 pixels apart, at 10, 18, 26 and 34, so x =
// 25 is covered by the third.
TEST(UCPatternDraw, ImageTipsStampAndComposite) {
  BrushImagePtr tipImage(SolidImage8(8, 8, 255));
  UCImagePattern tip;
  tip.SetPattern(tipImage.get());
  for (int composite : {0, 1}) {
    BrushImagePtr dst(NewBrushImage(32, 60, 30)), base(NewBrushImage(32, 60, 30));
    UCPatternDraw draw;
    Attach(draw, dst.get(), composite ? base.get() : nullptr);
    UCPatternDrawParam param = ImageTip(&tip, 8);
    param.SetDrawColor(0xFF0000FFu);
    draw.BeginDraw(&param);
    UCLinerStroke path;
    path.FirstStore(StrokeAt(10, 15));
    path.Store(StrokeAt(40, 15));
    UCRect out;
    EXPECT_EQ(draw.DrawStroke(&out, &path, 1), 1) << composite;
    draw.EndDraw(nullptr);
    EXPECT_EQ(Pixel32(dst.get(), 10, 15), 0xFF0000FFu) << composite;
    EXPECT_EQ(Pixel32(dst.get(), 25, 15), 0xFF0000FFu) << composite;
    EXPECT_EQ(Pixel32(dst.get(), 25, 2) >> 24, 0u) << composite;
  }
}

// The stroke has to reach a second segment, since bending needs a direction first. That segment is
// 80 pixels long and the image at most 10 rows, so x = 80 can only be filled if the tip starts
// over several times.
TEST(UCPatternDraw, BentPatternStretchesAlongTheStroke) {
  BrushImagePtr tipImage(SolidImage8(6, 10, 255));
  UCImagePattern tip;
  tip.SetPattern(tipImage.get());
  BrushImagePtr dst(NewBrushImage(8, 100, 40));
  UCPatternDraw draw;
  Attach(draw, dst.get(), nullptr);
  UCPatternDrawParam param = ImageTip(&tip, 6);
  UCPatternDrawParam::PDPARAM_ETC etc;
  etc.bBendPattern = 1;
  param.SetEtcParam(etc);
  draw.BeginDraw(&param);
  UCLinerStroke path;
  path.FirstStore(StrokeAt(5, 20));
  path.Store(StrokeAt(10, 20));
  UCRect out;
  EXPECT_EQ(draw.DrawStroke(&out, &path, 1), 0) << "the first segment only starts the direction";
  path.Store(StrokeAt(90, 20));
  EXPECT_EQ(draw.DrawStroke(&out, &path, 1), 1);
  draw.EndDraw(nullptr);
  EXPECT_GT(Pixel8(dst.get(), 30, 20), 0);
  EXPECT_GT(Pixel8(dst.get(), 80, 20), 0) << "the image repeats when it runs out";
  EXPECT_EQ(Pixel8(dst.get(), 50, 5), 0);
  EXPECT_LE(out.left, 10);
  EXPECT_GE(out.right, 90);
}

// An interval of 300 percent is 60 pixels, far more than the one-pixel path, so exactly one dab is
// drawn. The 12 by 12 square counted below reaches about 8.5 pixels from the centre, inside the
// radius of 10, so all its 144 pixels are covered and only dithering can leave some unset.
TEST(UCPatternDraw, BilevelDestinationsDither) {
  for (int dither : {0, 1}) {
    // Partial weights reach a bilevel image through the stroke cache.
    BrushImagePtr dst(NewBrushImage(1, 64, 32)), base(NewBrushImage(1, 64, 32));
    UCPatternDraw draw;
    Attach(draw, dst.get(), base.get(), dither);
    const UCPatternDrawParam param = HardRound(20, 96, 300);
    draw.BeginDraw(&param);
    UCLinerStroke path;
    path.FirstStore(StrokeAt(32, 16));
    path.Store(StrokeAt(33, 16));
    draw.DrawStroke(nullptr, &path, 1);
    draw.EndDraw(nullptr);
    int set = 0;
    // Held over both loops, as the pixels are read through the image's own cursor.
    UCVOffscreenAutoLock lock(dst.get(), 0);
    for (int y = 10; y < 22; ++y)
      for (int x = 26; x < 38; ++x) {
        dst->MoveCursor(x, y);
        set += dst->Get1BitColor() ? 1 : 0;
      }
    if (dither) {
      EXPECT_GT(set, 0) << "a partial weight sets some pixels";
      EXPECT_LT(set, 144) << "but not all";
    } else {
      EXPECT_EQ(set, 144) << "without dithering every covered pixel is set";
    }
  }
}

}  // namespace
