/*
 * Checks how a polygon or rectangle pick changes the selection of vertices, control points, lines
 * and whole rulers. Each test builds its own ruler layer at 600 dpi, adds rulers to it, runs one
 * or more picks and then reads the selection back from the rulers and the layer. In these tests
 * mode 1 adds to the selection and mode 2 takes away from it. Polygon picks use ruler coordinates,
 * while rectangle picks and existence checks use page pixels, 16 ruler units each.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerfunction.h"

namespace qvrulerpick_test {

struct Mixin : QVRulerFunction {
  Mixin() { CreateRulerObject(600); }
  QVRulerObject *Add(std::vector<UCPointD> points, int closed = 1) {
    auto *o = new QVRulerObject(0);
    for (const UCPointD &p : points) o->AddVertex(p);
    o->SetClosed(closed);
    return AddRulerObject2(o);
  }
};

// The fifth point repeats the first, so SelectPoly receives an outline that is already closed.
std::vector<UCPoint> Box(int l, int t, int r, int b) {
  return {UCPoint(l, t), UCPoint(l, b), UCPoint(r, b), UCPoint(r, t), UCPoint(l, t)};
}

int Pick(Mixin &m, std::vector<UCPoint> poly, int mode, int whole, int single) {
  return m.SelectPoly(poly.data(), static_cast<int>(poly.size()), mode, whole, single);
}

const std::vector<UCPointD> kSquare = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};

TEST(RulerPick, AClickTakesTheNearestVertexAndTiesGoToTheFirstObject) {
  struct Case {
    const char *name;
    UCPointD second;  // vertex 0 of the second ruler; the first ruler's vertex 0 is at (100, 100)
    // Distances from the centre (107, 100): the first vertex is 7 away, the second 1, 17 and 7. At
    // 90 the second vertex is also outside the box, whose left edge is 97.
    int wantFirst;
  } cases[] = {{"second nearer", {108, 100}, 0}, {"first nearer", {90, 100}, 1}, {"equal", {114, 100}, 1}};
  for (const Case &c : cases) {
    Mixin m;
    QVRulerObject *a = m.Add({{100, 100}, {5000, 5000}}, 0);
    QVRulerObject *b = m.Add({c.second, {6000, 6000}}, 0);
    EXPECT_EQ(Pick(m, Box(97, 90, 117, 110), 1, 0, 1), 1) << c.name;  // centre (107, 100)
    EXPECT_EQ(a->IsVertexSelected(0), c.wantFirst) << c.name;
    EXPECT_EQ(b->IsVertexSelected(0), 1 - c.wantFirst) << c.name;
    EXPECT_EQ(m.GetSelectedVertexCount(0, 0), 1) << c.name;
  }
}

TEST(RulerPick, TheIncomingControlOfAnOpenPathsFirstAnchorIsNeverHit) {
  for (int closed : {0, 1}) {
    Mixin m;
    auto *c = new QVRulerCubicBezier();
    c->AddVertex(UCPointD(1000, 1000), UCPointD(500, 500), UCPointD(1500, 1000), 0);
    c->AddVertex(UCPointD(3000, 1000), UCPointD(2500, 1000), UCPointD(3500, 1000), 0);
    c->SetClosed(closed);
    m.AddRulerObject2(c);
    // The box holds only the control point at (500, 500). It leads into vertex 0, so it belongs to
    // a drawn segment only when the path is closed.
    Pick(m, Box(450, 450, 550, 550), 1, 0, 1);
    EXPECT_EQ(c->IsCtrlPrevSelected(0), closed) << closed;
  }
}

TEST(RulerPick, WholeObjectAddFromOneVertexSelectsEveryVertexAndLine) {
  Mixin m;
  QVRulerObject *f = m.Add(kSquare);
  EXPECT_EQ(Pick(m, Box(-10, -10, 10, 10), 1, 1, 0), 1);
  EXPECT_EQ(f->IsSelected(), 1);
  EXPECT_EQ(f->GetSelectedVertexCount(), 4);
  EXPECT_EQ(f->GetSelectedLineCount(), 4) << "the closing line too";
  EXPECT_EQ(m.GetSelectedRulerCount(), 1);
}

TEST(RulerPick, ALineIsTakenOnlyWhenNoVertexLiesInside) {
  Mixin m;
  QVRulerObject *f = m.Add(kSquare);
  // Crosses the left side between its two vertices.
  EXPECT_EQ(Pick(m, Box(-10, 400, 10, 600), 1, 0, 0), 1);
  // A picked line brings both of its end vertices into the selection, but the ruler does not count
  // as selected as a whole.
  EXPECT_EQ(f->IsLineSelected(0), 1);
  EXPECT_EQ(f->IsVertexSelected(0), 1);
  EXPECT_EQ(f->IsVertexSelected(1), 1);
  EXPECT_EQ(f->GetSelectedLineCount(), 1);
  EXPECT_EQ(f->IsSelected(), 0);

  // A vertex of another ruler inside: the crossed side stays as it was.
  Mixin n;
  QVRulerObject *g = n.Add(kSquare);
  QVRulerObject *dot = n.Add({{0, 500}, {-3000, 500}}, 0);
  Pick(n, Box(-10, 400, 10, 600), 1, 0, 0);
  EXPECT_EQ(dot->IsVertexSelected(0), 1);
  EXPECT_EQ(g->GetSelectedLineCount(), 0);
  EXPECT_EQ(g->GetSelectedVertexCount(), 0);
}

TEST(RulerPick, DeletingOverALineWithTheWholeObjectFlagDeselectsNothing) {
  Mixin m;
  QVRulerObject *f = m.Add(kSquare);
  m.SetSelectAll(1);
  // Only side 0 is crossed and no vertex lies inside, so the result is 0 and all four sides stay
  // selected.
  EXPECT_EQ(Pick(m, Box(-10, 400, 10, 600), 2, 1, 0), 0);
  EXPECT_EQ(f->GetSelectedLineCount(), 4);
  // Without the flag the side goes, and the object; its vertices stay with the selected sides beside it.
  EXPECT_EQ(Pick(m, Box(-10, 400, 10, 600), 2, 0, 0), 1);
  EXPECT_EQ(f->IsLineSelected(0), 0);
  EXPECT_EQ(f->IsVertexSelected(0), 1);
  EXPECT_EQ(f->IsVertexSelected(1), 1);
  EXPECT_EQ(f->IsLineSelected(2), 1);
  EXPECT_EQ(f->IsSelected(), 0);
  // A vertex inside with the flag drops the whole object.
  EXPECT_EQ(Pick(m, Box(990, 990, 1010, 1010), 2, 1, 0), 1);
  EXPECT_EQ(f->GetSelectedVertexCount(), 0);
  EXPECT_EQ(f->GetSelectedLineCount(), 0);
}

TEST(RulerPick, ExistenceCheckAndTheSelectedOnlyFlag) {
  Mixin m;  // 600 dpi: one page pixel is 16 ruler units
  QVRulerObject *f = m.Add({{1600, 1600}, {1600, 16000}, {16000, 16000}, {16000, 1600}});
  // In ruler units onVertex spans 1520 to 1680 and so holds vertex 0 at 1600; empty starts at x =
  // 32000, beyond the ruler's right side at 16000.
  const UCRect onVertex(95, 95, 105, 105), empty(2000, 300, 2010, 310), nothing(0, 0, 0, 0);
  // A result of 1 means that nothing was found. With the second argument set, only selected parts
  // count, and an all-zero rectangle asks about the whole layer.
  EXPECT_EQ(m.ExistenceCheck(empty, 0), 1);
  EXPECT_EQ(m.ExistenceCheck(onVertex, 0), 0);
  EXPECT_EQ(m.ExistenceCheck(onVertex, 1), 1);
  EXPECT_EQ(m.ExistenceCheck(nothing, 1), 1);
  EXPECT_EQ(m.ExistenceCheck(nothing, 0), 0);
  f->SelectVertex(0, 1);
  EXPECT_EQ(m.ExistenceCheck(onVertex, 1), 0);
  EXPECT_EQ(m.ExistenceCheck(nothing, 1), 0);
}

TEST(RulerPick, AnEmptyRectangleClearsTheSelection) {
  Mixin m;
  QVRulerObject *f = m.Add(kSquare);
  EXPECT_EQ(m.SelectRect(UCRect(0, 0, 0, 0), 0, 0, 0), 0) << "nothing was selected";
  m.SetSelectAll(1);
  ASSERT_EQ(f->IsSelected(), 1);
  EXPECT_EQ(m.SelectRect(UCRect(0, 0, 0, 0), 0, 0, 0), 1);
  EXPECT_EQ(f->IsSelected(), 0);
  EXPECT_EQ(m.GetSelectedVertexCount(0, 0) + m.GetSelectedLineCount(), 0);
  EXPECT_EQ(m.SelectRect(UCRect(0, 0, 0, 0), 3, 0, 0), 0) << "an unknown mode";
  // A page rectangle over a vertex (600 dpi) picks it.
  EXPECT_EQ(m.SelectRect(UCRect(60, 60, 70, 70), 1, 0, 0), 1);
  EXPECT_EQ(f->IsVertexSelected(2), 1);
  UCTArray<QVRulerObject *> objects;
  UCTArray<int> lines;
  m.GetSelectedLineIndex(objects, lines);
  EXPECT_EQ(lines.GetSize(), 0);
}

}  // namespace qvrulerpick_test
