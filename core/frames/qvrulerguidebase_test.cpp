/*
 * Checks the special rulers' snap switch, line lookups, polygon hits and centre, and the
 * vertex-backed points of the older rulers. A minimal subclass fills the protected line list
 * directly, so each test controls the kinds and keys the lookups see.
 */
#include "core/frames/qvrulerguidebase.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/documents/testsupport/qvarchivetest.h"
#include "core/frames/qvruler.h"

namespace qvrulerguidebase_test {

// The least special kind: its draw lines are whatever a test puts there.
class Lines : public QVRulerSpecialObject {
 public:
  Lines() : QVRulerSpecialObject(4) {}
  void DrawThisObject(QVPageView *, QVRuler *, QVBitmap *, const _RULERRENDERINFO &) override {}
  void Add(int kind, int key1, int key2, UCPointD a, UCPointD b) { m_drawLines.push_back({kind, key1, key2, a, b}); }
};

TEST(SpecialRuler, OnlySpecialRulersSwitchTheirSnapping) {
  Lines special;
  EXPECT_EQ(special.GetSnapThis(), 0);
  special.SetSnapThis(1);
  EXPECT_EQ(special.GetSnapThis(), 1);
  // A plain ruler object still reports snapping on after being told to switch it off.
  QVRulerObject plain(0);
  plain.SetSnapThis(0);
  EXPECT_EQ(plain.GetSnapThis(), 1);
}

TEST(SpecialRuler, DrawLinesAreFoundByTheirKeysAndKinds) {
  Lines r;
  r.Add(0, 3, 0, {1, 1}, {2, 2});
  r.Add(0, 7, 3, {3, 3}, {4, 4});
  r.Add(1, 0, 0, {5, 5}, {6, 6});
  UCPointD a(-1, -1), b(-1, -1);
  // Only key2 is compared here, so the line keyed (7, 3) matches; the one keyed (3, 0) has its 3
  // in key1.
  ASSERT_EQ(r.GetDrawLine(3, a, b), 1);
  EXPECT_EQ(a, UCPointD(3, 3));
  EXPECT_EQ(r.GetDrawLine(3, 0, a, b), 1);
  EXPECT_EQ(a, UCPointD(1, 1));
  EXPECT_EQ(r.GetDrawLine(1, 1, a, b), 0);
  EXPECT_EQ(r.GetDrawLineVert(a, b), 1);
  EXPECT_EQ(b, UCPointD(6, 6));
  // Marker values show that a failed lookup leaves both outputs untouched.
  a = b = UCPointD(-1, -1);
  EXPECT_EQ(r.GetDrawLineHorz(a, b), 0);
  EXPECT_EQ(a, UCPointD(-1, -1));
  // Three slots for the three lines added, the kind 1 line included.
  UCPointD starts[3], ends[3];
  r.GetDrawLine(starts, ends);
  EXPECT_EQ(ends[2], UCPointD(6, 6));
}

TEST(SpecialRuler, HitsAreCrossingsOfThePolygonEdges) {
  Lines r;
  // Keyed by its index, as the hit test looks them up.
  r.Add(0, 0, 0, {0, 50}, {200, 50});
  // The line at y = 50 runs through this square's sides at x = 100 and x = 50.
  const UCPoint crossed[4] = {{50, 0}, {100, 0}, {100, 100}, {50, 100}};
  EXPECT_EQ(r.CheckHitDrawLine(4, crossed), 1);
  // This polygon encloses the whole line without any edge touching it, and that does not count as
  // a hit.
  const UCPoint around[4] = {{-10, 40}, {210, 40}, {210, 60}, {-10, 60}};
  EXPECT_EQ(r.CheckHitDrawLine(4, around), 0);
  // A count of zero returns before any point is read.
  EXPECT_EQ(r.CheckHitDrawLine(0, crossed), 0);
  EXPECT_EQ(Lines().CheckHitDrawLine(4, crossed), 0);
}

TEST(SpecialRuler, TheCentreTravelsWithCopiesAndRecords) {
  Lines r;
  r.AddVertex(UCPointD(10, 20));
  QVRulerSpecialObject::_THROUGHPOINTINFO centre;
  centre.point = UCPointD(40, 50);
  centre.selected = 1;
  centre.aux = 9;
  r.SetCenterPos(centre);
  r.SetCenterAux(6);

  // A member copy carries the centre's aux, while the archive round trip below loses it.
  Lines copy;
  copy.CopyMembers(r);
  QVRulerSpecialObject::_THROUGHPOINTINFO got;
  copy.GetCenterPos(got);
  EXPECT_EQ(got.point, UCPointD(40, 50));
  EXPECT_EQ(got.aux, 9);
  EXPECT_EQ(copy.GetCenterAux(), 6);

  auto ar = qvStoringArchive(8);
  r.Write(*ar);
  Lines back;
  auto in = qvLoadingArchive(qvStoredBytes(*ar), 8);
  back.Read(*in);
  back.GetCenterPos(got);
  EXPECT_EQ(got.point, UCPointD(40, 50));
  EXPECT_EQ(got.selected, 1);
  EXPECT_EQ(got.aux, 0);  // not stored
  EXPECT_EQ(back.GetCenterAux(), 6);
  EXPECT_EQ(back.GetPoint(0), UCPointD(10, 20));
}

TEST(OlderRulers, FocusAndParallelPointsAreTheirFirstVertices) {
  QVRulerConcentrate focus;
  focus.SetConcentratePoint(UCPointD(7, 8));
  std::unique_ptr<QVRulerObject> copy(focus.Clone());
  ASSERT_TRUE(copy);
  // The constructor already adds one vertex, so a count of 1 shows the clone has no extra one
  // beside the copied point.
  ASSERT_EQ(copy->GetVertexCount(), 1);
  EXPECT_EQ(copy->GetPoint(0), UCPointD(7, 8));

  QVRulerParallel parallel;
  UCPointD a, b;
  parallel.GetParallelPoint(a, b);
  EXPECT_EQ(b, UCPointD(1, 0));
  // With no vertices left, setting the points must do nothing rather than add them.
  parallel.ClearAllVertices();
  parallel.SetParallelPoint(UCPointD(1, 1), UCPointD(2, 2));
  EXPECT_EQ(parallel.GetVertexCount(), 0);
}

}  // namespace qvrulerguidebase_test
