/*
 * Converts single curves and checks the pieces in row 1, the samples they carry and the packet
 * that RegDB makes of them. One group of curves has nothing to split, one curve turns in both
 * directions, and one is split without samples. The database tests also show that RegDB empties
 * its target first.
 */
#include "core/legacy/qvvectorsimplecurve.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/legacy/testsupport/qvvectortestdata.h"

namespace qvvectorsimplecurve_test {
namespace {

// Measures the length with the same second argument as SetDivideCurve, so whole curves and halves
// have comparable lengths.
_VCURVE Curve(tagPOINT a, tagPOINT b, tagPOINT c, int firstPres = 0, int presCount = 0) {
  const tagPOINT p[3] = {a, b, c};
  return {a, b, c, static_cast<float>(QVVectorMath::BezierLength2D(p, 64)), firstPres, presCount, 0};
}

bool Same(tagPOINT a, tagPOINT b) { return a.x == b.x && a.y == b.y; }

// Non-zero when v runs one way from a through b to c.
bool Monotone(int a, int b, int c) { return (a <= b && b <= c) || (a >= b && b >= c); }

TEST(QVVectorSimpleCurve, CurvesWithoutATurnInsideAreCopied) {
  // In the second case y is 0, 0, 60, so d = 120 and t = 0; in the third it is 0, 60, 60, so d =
  // -120 and t = 1. In the last, d = -4 and t = 1/2 lies inside, so it is the length check that
  // refuses the split.
  const _VCURVE cases[] = {
      Curve({0, 0}, {50, 50}, {100, 100}, 7, 0),  // straight
      Curve({0, 0}, {0, 0}, {100, 60}),           // both turns at t = 0
      Curve({0, 0}, {100, 60}, {100, 60}),        // and at t = 1
      Curve({0, 0}, {0, 1}, {0, 0}),              // a turn whose first half would have no length
  };
  for (const _VCURVE &c : cases) {
    SCOPED_TRACE(c.control.y);
    QVVectorSimpleCurve s;
    s.Init();
    ASSERT_EQ(s.ConvertSimpleCurve(&c, 1, nullptr), 1);
    const _VCURVE &out = s.GetCurve(1, 0);
    EXPECT_TRUE(Same(out.start, c.start));
    EXPECT_TRUE(Same(out.control, c.control));
    EXPECT_TRUE(Same(out.end, c.end));
    EXPECT_EQ(out.firstPres, c.firstPres) << "without samples the index stays";
  }
  // Without Init the conversion returns 0 before it reads the curve.
  QVVectorSimpleCurve idle;
  EXPECT_EQ(idle.ConvertSimpleCurve(cases, 1, nullptr), 0);
}

TEST(QVVectorSimpleCurve, ACurveTurningInXAndYBecomesMonotonePiecesCarryingItsSamples) {
  // y turns at t = 2/3, x at t = 1/2.
  const std::vector<_VVPRESSURE> pres = {{1, 0, 0, 0}, {2, 0, 0, 100}, {3, 0, 0, 300}};
  // The first pass cuts at t = 2/3, giving two curves in row 0. The turn in x at t = 1/2 falls
  // into the first of them, which is cut again, while the second runs one way already: three
  // pieces in row 1.
  const _VCURVE whole = Curve({0, 0}, {300, 600}, {0, 300}, 0, 3);
  QVVectorSimpleCurve s;
  s.Init();
  ASSERT_EQ(s.ConvertSimpleCurve(&whole, 1, pres.data()), 3);
  EXPECT_EQ(s.GetCurveCount(0), 2);
  tagPOINT at = whole.start;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const _VCURVE &c = s.GetCurve(1, i);
    EXPECT_TRUE(Same(c.start, at)) << "the pieces join end to end";
    at = c.end;
    EXPECT_TRUE(Monotone(c.start.x, c.control.x, c.end.x));
    EXPECT_TRUE(Monotone(c.start.y, c.control.y, c.end.y));
    ASSERT_GT(c.presCount, 0);
    ASSERT_LE(c.firstPres + c.presCount, s.GetPresCount(1));
    // Each piece's samples run from its start to its length.
    const _VVPRESSURE *p = s.LockPres(1) + c.firstPres;
    EXPECT_EQ(p[0].distance, 0);
    EXPECT_FLOAT_EQ(p[c.presCount - 1].distance, c.length);
  }
  EXPECT_TRUE(Same(at, whole.end));
  EXPECT_EQ(s.LockPres(1)[0].scale, 1);
  EXPECT_EQ(s.LockPres(1)[s.GetPresCount(1) - 1].scale, 3);
  const tagRECT extent = s.GetCurveExtent(1);
  EXPECT_EQ(extent.left, 0);
  EXPECT_EQ(extent.top, 0);

  QVVectorDataBase db;
  db.Init();
  db.InitSearch({-10000, -10000, 10000, 10000});
  // The stroke is there to be removed. Had RegDB merely added its packet, the count below would be
  // 2.
  qvAddTestStroke(db, 5000, 5000, 0);
  ASSERT_NE(s.RegDB(&db, _VREGISTINFO{}), 0);
  ASSERT_EQ(db.GetPacketCount(), 1) << "the database is emptied first";
  const QVVectorPacket &t = db.GetPacketTable();
  const int p = t.GetPacketHead();
  int records = 0;
  // Record index 0 ends the chain; one record is expected for each of the three pieces.
  for (int r = t.GetPacketRec(p); r; r = t.GetNextRec(r)) ++records;
  EXPECT_EQ(records, 3);
  EXPECT_TRUE(Same(t.GetPacketPoint(p), whole.start));
}

TEST(QVVectorSimpleCurve, HalvesOfASplitWithoutSamplesCarryNone) {
  // The curve claims samples 5 and 6, but none are passed. Its x runs evenly, so d is 0 there, and
  // y turns at t = 1/2: one split, with halves that start from zero index and count.
  const _VCURVE c = Curve({0, 0}, {100, 200}, {200, 0}, 5, 2);
  QVVectorSimpleCurve s;
  s.Init();
  ASSERT_EQ(s.ConvertSimpleCurve(&c, 1, nullptr), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s.GetCurve(1, i).firstPres, 0);
    EXPECT_EQ(s.GetCurve(1, i).presCount, 0);
  }
  QVVectorDataBase db;
  db.Init();
  db.InitSearch({-10000, -10000, 10000, 10000});
  EXPECT_NE(s.RegDB(&db, _VREGISTINFO{}), 0);
  QVVectorSimpleCurve empty;
  empty.Init();
  EXPECT_EQ(empty.RegDB(&db, _VREGISTINFO{}), 0);
  // RegDB empties the database before it looks at row 1, so even the call that returns 0 removes
  // the packet registered above.
  EXPECT_EQ(db.GetPacketCount(), 0);
}

}  // namespace
}  // namespace qvvectorsimplecurve_test
