#include "common/brush/ucpatterndraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/brush/testsupport/brushtestenv.h"
#include "common/brush/ucbrushdebug.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndrawmethod.h"
#include "platform/ulw/ulrand.h"

namespace {

// A tip that records where it was stamped and touches the pixel there.
class RecordingPattern : public UCPattern {
 public:
  int Draw(tagRECT *out, UCVOffscreen *, UCVOffPixelMixer *, UCFastPixelMixer *, UCVOffPixelMask *,
           const UCPointD &centre, float) override {
    centres.push_back(centre);
    const int x = static_cast<int>(centre.x), y = static_cast<int>(centre.y);
    if (out) *out = tagRECT{x, y, x + 1, y + 1};
    return 1;
  }
  std::vector<UCPointD> centres;
};

UCStrokePoint At(double x, double y, float pressure = 1.0f) {
  UCStrokePoint p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  return p;
}

struct Rig {
  explicit Rig(int bits = 8, int w = 64, int h = 64, double scale = 1.0) : image(NewBrushImage(bits, w, h)) {
    UCPatternDraw::PDOFFSCREENINFO info;
    info.pDst = image.get();
    info.bUseComposite = 0;
    info.dScale = scale;
    draw.SetOffscreen(info, 0);
  }
  // Fixed interval in pixels, drawn by the recording tip.
  UCPatternDrawParam Interval(int pixels) {
    UCPatternDrawParam p;
    UCPatternDrawParam::PDPARAM_INTERVAL interval;
    interval.nMode = 1;
    interval.nFull = pixels;
    p.SetIntervalParam(interval);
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

TEST(UCPatternDraw, SpacingCarriesOverBetweenSegments) {
  Rig rig;
  const UCPatternDrawParam param = rig.Interval(3);
  ASSERT_EQ(rig.draw.BeginDraw(&param), 1);
  UCLinerStroke path;
  path.FirstStore(At(0, 5));
  UCRect out;
  EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 0) << "one vertex draws nothing";
  path.Store(At(10, 5));
  EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 1);
  EXPECT_EQ(Xs(rig.tip), (std::vector<double>{0, 3, 6, 9}));
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 10);
  path.Store(At(20, 5));
  rig.draw.DrawStroke(&out, &path, 1);
  EXPECT_EQ(Xs(rig.tip), (std::vector<double>{0, 3, 6, 9, 12, 15, 18})) << "the next dab 2 units into the segment";
  UCRect touched;
  rig.draw.EndDraw(&touched);
  EXPECT_EQ(touched.left, 0);
  EXPECT_EQ(touched.right, 19);
}

TEST(UCPatternDraw, LogUnitsAndAZeroScale) {
  for (double scale : {2.0, 0.0}) {
    Rig rig(8, 64, 64, scale);
    const UCPatternDrawParam param = rig.Interval(3);
    rig.draw.BeginDraw(&param);
    UCLinerStroke path;
    path.FirstStore(At(0, 0));
    path.Store(At(20, 0));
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

TEST(UCPatternDraw, DirectionControlSkipsTheFirstSegment) {
  Rig rig;
  UCPatternDrawParam param = rig.Interval(5);
  UCPatternDrawParam::PDPARAM_ROTATE rot;
  rot.nControl = UCPatternDrawParam::CONTROL_DIRECTION;
  param.SetRotateParam(rot);
  rig.draw.BeginDraw(&param);
  UCLinerStroke path;
  path.FirstStore(At(0, 0));
  path.Store(At(10, 0));
  UCRect out;
  EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 0);
  EXPECT_TRUE(rig.tip.centres.empty());
  path.Store(At(20, 0));
  EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 1);
  EXPECT_EQ(Xs(rig.tip), (std::vector<double>{10, 15}));
}

std::string g_log;
void Capture(const char *text) { g_log += text; }

int g_abortCalls = 0;
int AbortAfterFive() { return ++g_abortCalls <= 5 ? 1 : 0; }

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
    path.FirstStore(At(0, 1));
    path.Store(At(4, 1));
    path.Store(At(40, 1));
    UCRect out;
    // Checks: segment 1, dabs 0 and 2, segment 2, dab 4, then the check before dab 6 stops the stroke.
    EXPECT_EQ(rig.draw.DrawStroke(&out, &path, 1), 1);
    EXPECT_TRUE(rig.draw.IsStopped());
    EXPECT_EQ(Xs(rig.tip), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, 5) << "the interrupted segment's dab is in the rectangle";
    path.Store(At(60, 1));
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
    path.FirstStore(At(0, 1));
    path.Store(At(10, 1));
    EXPECT_EQ(rig.draw.DrawStroke(nullptr, &path, 1), 0);
    EXPECT_TRUE(rig.tip.centres.empty());
    LONG flag = 1;
    rig.draw.BeginDraw(&param);
    rig.draw.SetAbortFlag(&flag);
    EXPECT_EQ(rig.draw.DrawStroke(nullptr, &path, 1), 0);
    EXPECT_TRUE(rig.tip.centres.empty());
  }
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
  UCPatternDraw::PDOFFSCREENINFO info;
  info.pDst = image.get();
  info.bUseComposite = 0;
  draw.SetOffscreen(info, 0);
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
  ulSRand(seed);
  draw.BeginDraw(&param);
  UCBezierStroke path;
  path.FirstStore(At(10, 30, 0.3f));
  path.Store(At(30, 10, 0.6f));
  path.Store(At(50, 50, 0.9f));
  path.Store(At(70, 30, 1.0f));
  draw.DrawStroke(nullptr, &path, 1);
  draw.EndDraw(nullptr);
  return HashPixels(image.get());
}

TEST(UCPatternDraw, SeededAirbrushStrokeMatchesItsGolden) {
  const uint64_t first = AirbrushStroke(1234);
  EXPECT_EQ(first, AirbrushStroke(1234)) << "the same seed draws the same stroke";
  EXPECT_NE(first, AirbrushStroke(99));
  EXPECT_EQ(first, 0x5a470d5faabeab9bull) << std::hex << first;
}

}  // namespace
