/*
 * Checks that a brush description turns pen points into the expected dab intervals, plot counts,
 * image order, rotation and plots. The tests on an object start from a fresh one, fill a parameter
 * struct from its defaults and pass it to a setter. The setter copies the struct, so a later
 * change to it has no effect until it is set again. Plots come from BeginPlotParam followed by
 * NextPlotParam calls, and the position in the image list stays in the object between calls.
 */
#include "common/brush/ucpatterndrawparam.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/brush/testsupport/brushtestenv.h"
#include "common/brush/ucpattern.h"
#include "platform/ulw/ulrand.h"

namespace {


// With the defaults the interval is 30 percent of the dab size: size 10 gives 3, and size 1 gives
// 0.3, which is raised to 1.
TEST(UCPatternDrawParam, IntervalFollowsTheDabSize) {
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_SIZE size;
  size.nSize = 10;
  param.SetSizeParam(size);
  EXPECT_DOUBLE_EQ(param.GetNextInterval(StrokeAt(0, 0), 0), 3);
  EXPECT_DOUBLE_EQ(param.GetNextInterval(StrokeAt(0, 0), 2), 6) << "the factor turns pixels into log units";
  size.nSize = 1;
  param.SetSizeParam(size);
  EXPECT_DOUBLE_EQ(param.GetNextInterval(StrokeAt(0, 0), 0), 1) << "never below one pixel";
  UCPatternDrawParam::PDPARAM_INTERVAL interval;
  interval.nMode = 1;
  interval.nFull = 7;
  interval.nControl = UCPatternDrawParam::CONTROL_PRESSURE;
  param.SetIntervalParam(interval);
  EXPECT_DOUBLE_EQ(param.GetNextInterval(StrokeAt(0, 0, 0.5f), 0), 54);  // 100 + trunc((7 - 100) * 0.5)
  UCPatternDrawParam::PDPARAM_ETC etc;
  // A continuous brush reports 0 even with a factor, so a caller that steps by the interval must
  // handle 0 first.
  etc.bContinue = 1;
  param.SetEtcParam(etc);
  EXPECT_EQ(param.GetNextInterval(StrokeAt(0, 0), 1), 0);
}

// Without an airbrush mode a dab has one plot, whatever the counts say. With scatter on and
// pressure in control, pressure 0 gives nCountZero and pressure 1 gives nCountFull.
TEST(UCPatternDrawParam, AirbrushPlotCount) {
  UCPatternDrawParam param;
  EXPECT_EQ(param.ConvertPlotCount(StrokeAt(0, 0)), 1);
  UCPatternDrawParam::PDPARAM_AIRBRUSH air;
  air.nMode = UCPatternDrawParam::AIRBRUSH_SCATTER;
  air.nCountControl = UCPatternDrawParam::CONTROL_PRESSURE;
  param.SetAirbrushParam(air);
  EXPECT_EQ(param.ConvertPlotCount(StrokeAt(0, 0, 0.0f)), 100);
  EXPECT_EQ(param.ConvertPlotCount(StrokeAt(0, 0, 1.0f)), 4);
  // 900 exceeds kMaxPlots, so the count is held to 256, the size of the fixed plot table.
  air.nCountZero = 900;
  param.SetAirbrushParam(air);
  EXPECT_EQ(param.ConvertPlotCount(StrokeAt(0, 0, 0.0f)), 256);
}

TEST(UCPatternDrawParam, BackAndForthOrder) {
  UCPattern a, b, c;
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_PATTERN pattern;
  pattern.nKind = UCPatternDrawParam::KIND_IMAGES;
  pattern.pPatterns[0] = &a;
  pattern.pPatterns[1] = &b;
  pattern.pPatterns[2] = &c;
  pattern.nPatternCount = 3;
  pattern.nOrder = UCPatternDrawParam::ORDER_BACK_AND_FORTH;
  param.SetPatternParam(pattern);
  // The end images are not repeated when the direction turns: c is followed by b, not by a second
  // c.
  UCPattern *const expected[] = {&a, &b, &c, &b, &a, &b, &c};
  for (UCPattern *e : expected) EXPECT_EQ(param.ConvertPattern(), e);
  // SetPatternParam leaves the list position and direction alone, so they are reset here to make
  // the next order start at a.
  param.ResetPatternState();
  pattern.nOrder = UCPatternDrawParam::ORDER_TURN;
  param.SetPatternParam(pattern);
  UCPattern *const turn[] = {&a, &b, &c, &a};
  for (UCPattern *e : turn) EXPECT_EQ(param.ConvertPattern(), e);
  // The pointers are still in the array; the count alone decides that there is no image.
  pattern.nPatternCount = 0;
  param.SetPatternParam(pattern);
  EXPECT_EQ(param.ConvertPattern(), nullptr);
}

// The parameters are in radians but the pen's azimuth is in degrees. 90 degrees is about 1.57 and
// is cut to the range 0.5, while 300 counts as -60 and is cut to -0.5; fAngle is added after that.
TEST(UCPatternDrawParam, RotationControls) {
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_ROTATE rot;
  rot.fAngle = 0.25f;
  param.SetRotateParam(rot);
  // The direction of 1.0 changes nothing, because no control flag asks for it.
  EXPECT_FLOAT_EQ(float(param.ConvertRotate(StrokeAt(0, 0), 1.0, UCPointD())), 0.25f);
  rot.nControl = UCPatternDrawParam::CONTROL_AZIMUTH;
  rot.fRange = 0.5f;
  param.SetRotateParam(rot);
  UCStrokePoint p = StrokeAt(0, 0);
  p.azimuth = 90;
  EXPECT_NEAR(param.ConvertRotate(p, 0, UCPointD()), 0.75, 1e-6) << "limited to the range, plus the angle";
  p.azimuth = 300;  // beyond pi counts as negative
  EXPECT_NEAR(param.ConvertRotate(p, 0, UCPointD()), 0.25 - 0.5, 1e-6);
  p.azimuth = 10;
  // 10 degrees is about 0.175, inside the range, and drops to one step of 0.1.
  rot.fStep = 0.1f;
  param.SetRotateParam(rot);
  EXPECT_NEAR(param.ConvertRotate(p, 0, UCPointD()), 0.25 + 0.1, 1e-6) << "truncated to a whole step";
}

TEST(UCPatternDrawParam, OpaqueAndGrey) {
  UCPatternDrawParam param;
  EXPECT_EQ(param.IsOpaque(), 0) << "over-sampling is on by default";
  UCPatternDrawParam::PDPARAM_ETC etc;
  etc.bOverSampling = 0;
  param.SetEtcParam(etc);
  EXPECT_EQ(param.IsOpaque(), 1);
  UCPatternDrawParam::PDPARAM_HARDNESS soft;
  soft.nHardness = 128;
  param.SetHardnessParam(soft);
  EXPECT_EQ(param.IsOpaque(), 0);
  UCPatternDrawParam::PDPARAM_PATTERN images;
  images.nKind = UCPatternDrawParam::KIND_IMAGES;
  param.SetPatternParam(images);
  EXPECT_EQ(param.IsGrayscaleRendering(), 0);
  EXPECT_EQ(param.IsOpaque(), 0);
}

TEST(UCPatternDrawParam, PlotsOfADab) {
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_SIZE size;
  size.nSize = 12;
  param.SetSizeParam(size);
  param.SetDrawColor(0xFF112233u);
  param.BeginPlotParam(nullptr, 0, StrokeAt(5, 6));
  UCPatternDrawParam::PLOTPATTERNPARAM plot;
  ASSERT_EQ(param.NextPlotParam(plot, StrokeAt(5, 6), 0), 1);
  ASSERT_NE(plot.pPattern, nullptr);
  EXPECT_EQ(plot.pPattern->GetType(), UCPattern::TYPE_CIRCLE);
  EXPECT_EQ(plot.pPattern->IsOverSampling(), 1);
  EXPECT_EQ(plot.crColor, 0xFF112233u);
  EXPECT_EQ(plot.fSize, 12.0f);
  EXPECT_EQ(plot.ptCenter.x, 5);
  EXPECT_EQ(plot.ptCenter.y, 6);
  EXPECT_EQ(param.NextPlotParam(plot, StrokeAt(5, 6), 0), 0);
  param.EndPlotParam();
  // A copy carries the settings but not the generated pattern.
  UCPatternDrawParam copy(param);
  UCPatternDrawParam::PDPARAM_SIZE got;
  copy.GetSizeParam(got);
  EXPECT_EQ(got.nSize, 12);
}

TEST(UCPatternDrawParam, NearPreviousPlotsStartAtTheCentre) {
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_AIRBRUSH air;
  air.nMode = UCPatternDrawParam::AIRBRUSH_SCATTER | UCPatternDrawParam::AIRBRUSH_NEAR_PREVIOUS;
  air.nScatterFull = 20;
  air.nCountFull = 8;
  param.SetAirbrushParam(air);
  // A fixed seed makes the scattered positions the same on each run.
  ulSRand(7);
  param.BeginPlotParam(nullptr, 0, StrokeAt(50, 50));
  UCPatternDrawParam::PLOTPATTERNPARAM plot;
  ASSERT_EQ(param.NextPlotParam(plot, StrokeAt(50, 50), 0), 1);
  EXPECT_EQ(plot.ptCenter.x, 50);
  EXPECT_EQ(plot.ptCenter.y, 50);
  UCPointD previous = plot.ptCenter;
  int plots = 1;
  while (param.NextPlotParam(plot, StrokeAt(50, 50), 0)) {
    const double dx = plot.ptCenter.x - previous.x, dy = plot.ptCenter.y - previous.y;
    // The limit is half of nScatterFull, 10 pixels, squared. It is measured from the previous plot
    // and not from the centre, so later plots may lie further than 10 from (50, 50).
    EXPECT_LE(dx * dx + dy * dy, 100 + 1e-9);
    previous = plot.ptCenter;
    ++plots;
  }
  EXPECT_EQ(plots, 8);
}

TEST(UCPatternDrawParam, FireworkTableFillsRings) {
  // Ten dots at four per ring need three rings. The 0.5 between the inner radius and 1, split over
  // three, gives the 1/6 allowed below the inner radius.
  UCPatternDrawParam::PDPARAM_AIRBRUSH air;
  air.nCountFull = 10;
  UCPatternDrawParam::AirbrushFixedPlot_FireWork(air, 4, 0.5);
  EXPECT_TRUE(air.nMode & UCPatternDrawParam::AIRBRUSH_FIXED_TABLE);
  for (int i = 0; i < 10; ++i) {
    const double r = std::hypot(air.plots[i].x, air.plots[i].y);
    EXPECT_GE(r, 0.5 - 1.0 / 6 - 1e-9) << i;
    EXPECT_LE(r, 1.0 + 1e-9) << i;
  }
  // Entries past nCountFull keep their zero default.
  EXPECT_EQ(air.plots[10].x, 0);
}

}  // namespace
