/*
 * Checks stroke correction from raw packets to corrected pressures, against values worked out by
 * hand. Small helpers push pressures through a whole stroke or a single correction, and the tests
 * compare the summary, the curve points and the table entries; the last two cover the curve view
 * and the manager's reset, with scripted answers to its message box. The correction table is
 * shared by all tests in the process, so a test builds the table it needs, and some put the
 * identity back at the end.
 */
#include "app/tools/brushtracking.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "app/controls/curvegraph.h"
#include "app/tools/brushtrackingmng.h"
#include "platform/win/dialog/windialog.h"

namespace {

QVDPacket pressed(double p) {
  QVDPacket q{};
  q.pressure = p;
  return q;
}

void Stroke(CBrushTracking &t, std::initializer_list<double> pressures, int mode = 0) {
  // Sampling is on and both correction flags are set; the default mode 0 replaces earlier strokes,
  // 1 accumulates them.
  t.BeginStroke(mode, 1, 3);
  for (double p : pressures) t.AddPacket(pressed(p));
  t.EndStroke();
}

double Corrected(double p, int flags) {
  QVDPacket q = pressed(p);
  ApplyCorrection(q, flags);
  return q.pressure;
}

void ExpectCurve(const CURVE_POINTS &c, std::initializer_list<POINT> want) {
  ASSERT_EQ(c.count, static_cast<int>(want.size()));
  int i = 0;
  for (const POINT &p : want) {
    EXPECT_EQ(c.points[i].x, p.x) << i;
    EXPECT_EQ(c.points[i].y, p.y) << i;
    ++i;
  }
}

CURVE_POINTS Identity() {
  CURVE_POINTS c;
  SetDefaultCorrectionCurve(c);
  return c;
}

TEST(StrokeCorrection, SixPacketStrokeGivesThreeProfilePointsAndSevenCurvePoints) {
  CBrushTracking t;
  // The pressures arrive unsorted; sorted, each of the three bins holds two equal values, so the
  // bin means are exactly 0.2, 0.5 and 0.8.
  Stroke(t, {0.2, 0.8, 0.5, 0.2, 0.8, 0.5});
  const PACKET_COLLECT &s = t.GetCollector().GetSummary();
  ASSERT_EQ(s.profileCount, 3);
  const double want[3][2] = {{1.0 / 6, 0.2}, {0.5, 0.5}, {5.0 / 6, 0.8}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.profile[i].position, want[i][0], 1e-12);
    EXPECT_NEAR(s.profile[i].pressure, want[i][1], 1e-12);
  }
  // (0,0) (683,0) (2048,2048) (3413,4096) (4096,4096), the x values after the first times 0.8, then the
  // scaled end and the full end.
  ExpectCurve(t.GetCurve(), {{0, 0}, {546, 0}, {1638, 2048}, {2730, 4096}, {3277, 4096}, {3277, 4096}, {4096, 4096}});
  EXPECT_EQ(IsCorrectionTableValid(), 1);
  EXPECT_EQ(GetCorrectionTable()[0], 0);
  EXPECT_EQ(GetCorrectionTable()[4095], 4095);
  // 0.9 reads entry 3685, which lies beyond x 3277, where the curve has already reached 4096.
  EXPECT_DOUBLE_EQ(Corrected(0.9, 3), 1.0) << "past the mean maximum the output is full";
  EXPECT_LT(Corrected(0.05, 3), 0.05);
  EXPECT_EQ(t.GetState(), CBrushTracking::kReplacing);
  EXPECT_EQ(t.GetCollector().GetStrokes().size(), 0u) << "mode 0 keeps only the summary";
}

TEST(StrokeCorrection, ShortAndFlatStrokes) {
  CBrushTracking t;
  Stroke(t, {0.3, 0.6});
  EXPECT_LT(t.GetCollector().GetSummary().profileCount, 3) << "a bin without an index gives no point";
  EXPECT_GE(t.GetCollector().GetSummary().profileCount, 1);
  const CURVE_POINTS before = t.GetCurve();
  // The flat stroke adds a record but no new summary, so EndStroke computes the same curve again
  // from the first stroke's summary, which outlives its record.
  Stroke(t, {0.4, 0.4, 0.4, 0.4}, 1);
  ASSERT_EQ(t.GetCurve().count, before.count) << "equal pressures leave the curve";
  for (int i = 0; i < before.count; ++i) EXPECT_EQ(t.GetCurve().points[i].x, before.points[i].x);

  // Sampling switched off collects nothing and leaves the curve.
  CBrushTracking off;
  off.BeginStroke(0, 0, 3);
  off.AddPacket(pressed(0.1));
  off.AddPacket(pressed(0.9));
  off.EndStroke();
  ExpectCurve(off.GetCurve(), {{0, 0}, {4096, 4096}});
  EXPECT_EQ(off.GetCollector().GetSummaryStrokes(), 0);
}

TEST(StrokeCorrection, ModeZeroReplacesAndModeOneAverages) {
  // secondOnly is the control: it sees just the second stroke, and the replacing tracker must end
  // with the same curve.
  CBrushTracking replacing, accumulating, secondOnly, averaged;
  Stroke(replacing, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
  Stroke(replacing, {0.2, 0.2, 0.5, 0.5, 0.8, 0.8});
  Stroke(secondOnly, {0.2, 0.2, 0.5, 0.5, 0.8, 0.8});
  EXPECT_EQ(replacing.GetCollector().GetSummaryStrokes(), 1);
  ASSERT_EQ(replacing.GetCurve().count, secondOnly.GetCurve().count);
  for (int i = 0; i < secondOnly.GetCurve().count; ++i)
    EXPECT_EQ(replacing.GetCurve().points[i].x, secondOnly.GetCurve().points[i].x);

  Stroke(accumulating, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 1);
  Stroke(accumulating, {0.2, 0.2, 0.5, 0.5, 0.8, 0.8}, 1);
  const PACKET_COLLECT &s = accumulating.GetCollector().GetSummary();
  EXPECT_EQ(accumulating.GetCollector().GetSummaryStrokes(), 2);
  // Counts add up, 6 + 6, while the extremes are means: (0.1 + 0.2) / 2 = 0.15 and (0.6 + 0.8) / 2
  // = 0.7.
  EXPECT_EQ(s.packetCount, 12);
  EXPECT_NEAR(s.minPressure, 0.15, 1e-12);
  EXPECT_NEAR(s.maxPressure, 0.7, 1e-12);
  EXPECT_NEAR(s.profile[0].pressure, (0.15 + 0.2) / 2, 1e-12);
}

TEST(StrokeCorrection, ShorterRecordsCountOnlyInThePointsTheyHave) {
  CPacketCollector c;
  for (double p : {0.2, 0.6}) c.AddPacket(pressed(p));  // two bins out of three
  c.FinishStroke();
  for (double p : {0.1, 0.1, 0.5, 0.5, 0.9, 0.9}) c.AddPacket(pressed(p));
  c.FinishStroke();
  const PACKET_COLLECT &s = c.GetSummary();
  ASSERT_EQ(s.profileCount, 3);
  // Dividing by both strokes instead of the one that has this point would give 0.45.
  EXPECT_NEAR(s.profile[2].pressure, 0.9, 1e-12) << "only the longer record has a third point";
}

TEST(StrokeCorrection, CorrectionOfPackets) {
  BuildCorrectionTable(Identity());
  struct Case {
    double in;
    int flags;
    double want;
  } cases[] = {
      {0.0, 3, 0.0}, {0.5, 3, 2047.0 / 4095}, {1.0, 3, 1.0}, {1.2, 3, 1.0}, {1.2, 1, 1.0},
      // Flags 2 do not limit first: the index is held at the table's last entry.
      {1.2, 2, 1.0}, {7.5, 2, 1.0}, {-0.3, 2, 0.0},
      {1.2, 0, 1.2},
  };
  // 0.5 times 4095 is 2047.5 and is cut to entry 2047, which is why the expected value lies
  // slightly under a half.
  for (const Case &c : cases) EXPECT_NEAR(Corrected(c.in, c.flags), c.want, 1e-9) << c.in << " flags " << c.flags;

  // A table that maps everything to half shows that flags 2 read it even above 1.
  CURVE_POINTS half{};
  half.points[1] = POINT{4096, 2048};
  half.count = 2;
  BuildCorrectionTable(half);
  EXPECT_NEAR(Corrected(1.2, 2), GetCorrectionTable()[4095] / 4095.0, 1e-12);
  // A pressure that skipped the table would come back as 1.2, and one merely limited as 1.0; both
  // would fail this bound.
  EXPECT_LT(Corrected(1.2, 2), 0.6);

  InvalidateCorrectionTableForTests();
  EXPECT_DOUBLE_EQ(Corrected(0.3, 2), 0.3) << "no table yet: pressures pass";
  // Building the table also sets the valid flag again, so later tests don't inherit the invalid
  // state.
  BuildCorrectionTable(Identity());
}

TEST(StrokeCorrection, CurveViewGetsRangesLimitAndPoints) {
  // The graph is declared before the tracker and so is destroyed after it, as the tracker holds a
  // plain pointer to it.
  CCurveGraphCtrl graph;
  CBrushTracking t;
  t.AttachCurveView(&graph);
  Stroke(t, {0.2, 0.2, 0.5, 0.5, 0.8, 0.8});
  EXPECT_EQ(graph.m_xMax, 4095);
  EXPECT_EQ(graph.m_yMax, 4095);
  EXPECT_EQ(graph.m_maxPoints, 8);
  // Two ends and three profile points make five; the scaling for a maximum of 0.8 adds two more.
  EXPECT_EQ(graph.GetPointCount(), 7);
  BuildCorrectionTable(Identity());
}

TEST(StrokeCorrection, ManagerResetFromTheMenuAsksFirst) {
  CBrushTrackingMng m;
  m.BeginSampleStroke();
  for (double p : {0.2, 0.2, 0.5, 0.5, 0.8, 0.8}) m.AddSamplePacket(pressed(p));
  m.EndSampleStroke();
  ASSERT_EQ(m.GetTracking().GetCurve().count, 7);

  winDriverClearMessageBoxes();
  // The answer has to be set before the call, because ResetFromMenu raises the box and returns
  // only with its result.
  winDriverAnswerMessageBox("", IDNO);
  EXPECT_EQ(m.ResetFromMenu(nullptr), 0);
  EXPECT_EQ(m.GetTracking().GetCurve().count, 7);
  winDriverAnswerMessageBox("", IDYES);
  EXPECT_EQ(m.ResetFromMenu(nullptr), 1);
  ExpectCurve(m.GetTracking().GetCurve(), {{0, 0}, {4096, 4096}});
  // The reset empties the collector too; with the curve alone reset, one summarised stroke would
  // still be counted.
  EXPECT_EQ(m.GetTracking().GetCollector().GetSummaryStrokes(), 0);
  ASSERT_EQ(winDriverMessageBoxes().size(), 2u);
  // The low four bits of a message box style hold its button set, so other style bits don't
  // disturb the comparison.
  EXPECT_EQ(winDriverMessageBoxes()[0].style & 0xF, static_cast<UINT>(MB_YESNO));
  winDriverClearMessageBoxes();

  // Without preferences a revert falls back on the identity.
  m.BeginSampleStroke();
  // A new sample stroke moves the curve off the identity first, so the final check can't pass
  // merely because of the reset above.
  for (double p : {0.2, 0.2, 0.5, 0.5, 0.8, 0.8}) m.AddSamplePacket(pressed(p));
  m.EndSampleStroke();
  m.RevertCurve();
  ExpectCurve(m.GetTracking().GetCurve(), {{0, 0}, {4096, 4096}});
}

}  // namespace
