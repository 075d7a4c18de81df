#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/documents/testsupport/qvmaintest.h"
#include "core/frames/qvrulerfunction.h"

namespace qvrulertail_test {

struct Mixin : QVRulerFunction {
  // The outline as read from a file keeps the order of its corners; made here, it runs clockwise.
  explicit Mixin(std::vector<UCPointD> read = {}) {
    CreateRulerObject(600);
    auto *o = new QVRulerObject(0);
    const std::vector<UCPointD> square{{0, 0}, {9600, 0}, {9600, 9600}, {0, 9600}};
    for (const UCPointD &p : read.empty() ? square : read) o->AddVertex(p);
    o->SetClosed(1);
    if (read.empty())
      AddRulerObject(o);
    else
      AddRulerObject2(o);
  }
  int Tail(std::vector<UCPointD> points, int straight = 1, int width = 960) {
    UCTArray<tagPOINTD> tail;
    for (const UCPointD &p : points) tail.Add(tagPOINTD{p.x, p.y});
    return AddTail2(&tail, straight, UCLength(width, 0, 9600), 0);
  }
  std::vector<UCPointD> Outline() const {
    std::vector<UCPointD> out;
    const QVRulerObject *o = GetRulerObject(0);
    for (int i = 0; i < o->GetVertexCount(); ++i) out.push_back(o->GetPoint(i));
    return out;
  }
};

bool Has(const std::vector<UCPointD> &points, UCPointD p, double tolerance = 1.5) {
  for (const UCPointD &q : points)
    if (std::abs(q.x - p.x) <= tolerance && std::abs(q.y - p.y) <= tolerance) return true;
  return false;
}

// The tip twice in a row, counting round the closed outline.
bool TipTwice(const std::vector<UCPointD> &points, UCPointD tip) {
  for (size_t i = 0; i < points.size(); ++i) {
    const UCPointD &a = points[i], &b = points[(i + 1) % points.size()];
    if (a.x == tip.x && a.y == tip.y && b.x == tip.x && b.y == tip.y) return true;
  }
  return false;
}

TEST(BalloonTails, ATwoPointTailHasItsSidePointsAtThirds) {
  QVTestMain main;
  Mixin m;
  ASSERT_EQ(m.Tail({{4800, 4800}, {14400, 4800}}), 1);
  ASSERT_EQ(m.GetRulerCount(), 1);
  const std::vector<UCPointD> o = m.Outline();
  EXPECT_EQ(m.GetRulerObject(0)->IsClosed(), 1);
  // The sides cross the right edge half the width (480) to either side of the tail.
  for (double y : {4320.0, 5280.0}) EXPECT_TRUE(Has(o, {9600, y})) << y;
  for (const UCPointD &p : {UCPointD(11200, 4480), UCPointD(12800, 4640), UCPointD(11200, 5120), UCPointD(12800, 4960)})
    EXPECT_TRUE(Has(o, p)) << p.x << "," << p.y;
  EXPECT_TRUE(TipTwice(o, {14400, 4800}));
  // The short arc under the tail's base is gone, the corners stay.
  for (const UCPointD &c : {UCPointD(0, 0), UCPointD(9600, 0), UCPointD(9600, 9600), UCPointD(0, 9600)})
    EXPECT_TRUE(Has(o, c, 0)) << c.x << "," << c.y;
  EXPECT_FALSE(Has(o, {9600, 4800}, 100));
}

TEST(BalloonTails, ASharpBendIsHeldByTheMitreFloor) {
  QVTestMain main;
  Mixin m;
  // Out to the right and straight back: the side points at the bend sit 1/0.3 half widths away.
  ASSERT_EQ(m.Tail({{4800, 4800}, {14400, 4800}, {12000, 4800}}), 1);
  const std::vector<UCPointD> o = m.Outline();
  double right = 0;
  for (const UCPointD &p : o) right = std::max(right, p.x);
  const double half = static_cast<int>(960 * 2400.0 / 12000) / 2;  // w1 / 2
  EXPECT_NEAR(right, 14400 + half / 0.3, 2);
}

// Out through a corner of an outline that runs the other way round, as one read from a file may: the
// band's sides cross the edges on either side of that corner, and the balloon keeps its whole outline,
// not that corner alone.
TEST(BalloonTails, ATailLeavingThroughACornerKeepsTheWholeOutline) {
  QVTestMain main;
  Mixin m({{0, 0}, {0, 9600}, {9600, 9600}, {9600, 0}});
  ASSERT_EQ(m.Tail({{4800, 4800}, {14400, -4800}}), 1);
  const std::vector<UCPointD> o = m.Outline();
  EXPECT_TRUE(TipTwice(o, {14400, -4800}));
  for (const UCPointD &c : {UCPointD(0, 0), UCPointD(0, 9600), UCPointD(9600, 9600)})
    EXPECT_TRUE(Has(o, c, 0)) << c.x << "," << c.y;
}

// Smooth sides still start and end on the outline where they cross it.
TEST(BalloonTails, ACurvedTailKeepsBothCrossings) {
  QVTestMain main;
  for (const std::vector<UCPointD> &tail : {std::vector<UCPointD>{{4800, 4800}, {12000, 4800}, {14400, 7200}},
                                            std::vector<UCPointD>{{4800, 4800}, {14400, 4800}, {14400, 4800}}}) {
    Mixin m;
    ASSERT_EQ(m.Tail(tail, 0), 1);
    const std::vector<UCPointD> o = m.Outline();
    for (double y : {4320.0, 5280.0}) EXPECT_TRUE(Has(o, {9600, y})) << y;
    EXPECT_TRUE(TipTwice(o, tail.back()));
  }
}

TEST(BalloonTails, ATailStartingOutsideStillMergesPastTheClosingEdge) {
  QVTestMain main;
  Mixin m;
  ASSERT_EQ(m.Tail({{-2400, 4800}, {4800, 4800}}), 1);
  const std::vector<UCPointD> o = m.Outline();
  EXPECT_TRUE(TipTwice(o, {4800, 4800}));
  EXPECT_TRUE(Has(o, {0, 0}, 0)) << "the arc end after the closing edge wraps to vertex 0";
}

TEST(BalloonTails, TailsThatDoNotLeaveTheOutlineChangeNothing) {
  QVTestMain main;
  struct Case {
    const char *name;
    std::vector<UCPointD> points;
  } cases[] = {
      {"all points at one place", {{4800, 4800}, {4800, 4800}, {4800, 4800}}},
      {"inside", {{3000, 3000}, {6000, 6000}}},
      {"one point", {{3000, 3000}}},
  };
  for (const Case &c : cases) {
    Mixin m;
    const QVRulerObject *before = m.GetRulerObject(0);
    EXPECT_EQ(m.Tail(c.points), 0) << c.name;
    EXPECT_EQ(m.GetRulerObject(0), before) << c.name;
    EXPECT_EQ(m.GetRulerObject(0)->GetVertexCount(), 4) << c.name;
  }
  Mixin older;
  EXPECT_EQ(older.AddTail({4800, 4800}, {4800, 4800}, {4800, 4800}, UCLength(960, 0, 9600), 0), 0);
  EXPECT_EQ(older.GetRulerObject(0)->GetVertexCount(), 4);
}

TEST(BalloonTails, TheOlderThreePointFormMerges) {
  QVTestMain main;
  Mixin m;
  ASSERT_EQ(m.AddTail({4800, 4800}, {12000, 4800}, {14400, 7200}, UCLength(960, 0, 9600), 0), 1);
  const std::vector<UCPointD> o = m.Outline();
  EXPECT_TRUE(TipTwice(o, {14400, 7200}) || Has(o, {14400, 7200}, 2));
  EXPECT_GT(o.size(), 6u);
}

}  // namespace qvrulertail_test
