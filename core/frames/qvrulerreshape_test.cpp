/*
 * Checks the edits that reshape rulers: zooming, deleting and inserting points, dragging a bound
 * handle and fitting onto a quadrilateral. A Mixin creates its ruler object in the constructor, so
 * it must exist before a ruler is added to it. Add builds a ruler on the heap, hands it to the
 * Mixin and returns the pointer that the test goes on using. The selection made through that
 * pointer is the input of most edits here: the test selects, runs the edit on the Mixin, then
 * reads the points back through the ruler.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulervanish.h"

namespace qvrulerreshape_test {

struct Mixin : QVRulerFunction {
  explicit Mixin(int nonClose = 1) {
    CreateRulerObject(600);
    SetNonCloseOK(nonClose);
  }
  QVRulerObject *Add(std::vector<UCPointD> points, int closed = 1) {
    auto *o = new QVRulerObject(0);
    for (const UCPointD &p : points) o->AddVertex(p);
    o->SetClosed(closed);
    return AddRulerObject2(o);
  }
};

constexpr double kMm = 9600 / 25.4;

TEST(RulerReshape, ZoomStopsBelowATenthOfAMillimetreAndAboveAMetre) {
  struct Case {
    const char *name;
    double side;  // mm
    int enlarge, want;
  } cases[] = {{"tiny out", 0.05, 0, 0}, {"tiny in", 0.05, 1, 1}, {"huge in", 1200, 1, 0},
               {"huge out", 1200, 0, 1}, {"ordinary out", 10, 0, 1}};
  for (const Case &c : cases) {
    Mixin m;
    const double s = c.side * kMm;
    QVRulerObject *f = m.Add({{0, 0}, {0, s}, {s, s}, {s, 0}});
    // An amount of 100 doubles the side when enlarging and halves it when shrinking: 10 mm becomes
    // 5 mm. A refused zoom has to leave the points alone as well as return 0.
    EXPECT_EQ(m.OffsetZoom(c.enlarge, 100, UCPointD(0, 0), 0), c.want) << c.name;
    const double expect = c.want ? (c.enlarge ? 2 * s : s / 2) : s;
    EXPECT_NEAR(f->GetPoint(2).x, expect, 1e-6) << c.name;
  }
}

TEST(RulerReshape, DeletingPointsKeepsEnoughVertices) {
  // Deleting is all or nothing here: taking two of a panel's four vertices would leave two, so all
  // four stay. Selecting every vertex is the exception, because then the whole ruler goes.
  struct Case {
    const char *name;
    int nonClose, vertices;
    std::vector<int> selected;
    int want, leftVertices, leftObjects;
  } cases[] = {
      {"two of a panel's four", 0, 4, {0, 1}, 0, 4, 1},
      {"one of a panel's four", 0, 4, {2}, 1, 3, 1},
      {"one of a ruler's two", 1, 2, {0}, 0, 2, 1},
      {"all of a panel's", 0, 4, {0, 1, 2, 3}, 1, 0, 0},
  };
  const std::vector<UCPointD> corners = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  for (const Case &c : cases) {
    Mixin m(c.nonClose);
    QVRulerObject *f = m.Add(std::vector<UCPointD>(corners.begin(), corners.begin() + c.vertices), c.nonClose ? 0 : 1);
    for (int i : c.selected) f->SelectVertex(i, 1);
    EXPECT_EQ(m.CanDeleteRulerPoint(), c.want) << c.name;
    EXPECT_EQ(m.DeleteRulerPoint(nullptr), c.want) << c.name;
    ASSERT_EQ(m.GetRulerCount(), c.leftObjects) << c.name;
    if (c.leftObjects) {
      EXPECT_EQ(m.GetRulerObject(0)->GetVertexCount(), c.leftVertices) << c.name;
    }
  }
}

TEST(RulerReshape, APerspectiveRulerKeepsItsFirstThreeVanishingPoints) {
  Mixin m;
  auto *v = new QVRulerVanishV3;
  m.AddRulerObject2(v);
  ASSERT_EQ(v->GetVanishCount(), 3);
  v->AddVanishPoint(UCPointD(500, 500), UCPointD(600, 600), 0, 5, 0);
  ASSERT_EQ(v->GetVanishCount(), 4);
  // Points 0 and 3 are selected together. Only 3 goes, yet the result is 0, so a return of 0 does
  // not mean that the ruler is unchanged.
  v->GetVanishPointInfoDirect(0)->selected = 1;
  v->GetVanishPointInfoDirect(3)->selected = 1;
  EXPECT_EQ(m.DeleteRulerPoint(nullptr), 0) << "vanishing point 0 stays";
  EXPECT_EQ(v->GetVanishCount(), 3) << "the fourth goes";
  ASSERT_EQ(m.GetRulerCount(), 1);
  for (int i = 0; i < 3; ++i) v->GetVanishPointInfoDirect(i)->selected = 1;
  EXPECT_EQ(m.DeleteRulerPoint(nullptr), 1);
  EXPECT_EQ(m.GetRulerCount(), 0) << "every vanishing point selected deletes the ruler";
}

TEST(RulerReshape, InsertingHalvesEverySelectedLine) {
  Mixin m;
  QVRulerObject *r = m.Add({{0, 0}, {100, 0}, {200, 0}, {300, 0}}, 0);
  r->SelectLine(0, 1);
  r->SelectLine(1, 1);
  m.InsertRulerPoint(UCPointD(5, 5));
  EXPECT_EQ(r->GetVertexCount(), 4) << "a point goes only into a single selected line";
  m.InsertRulerPoint();
  ASSERT_EQ(r->GetVertexCount(), 6);
  // Halving 0-100 and 100-200 adds 50 and 150. The first new point shifts the later vertices by
  // one, so the second one lands at index 3.
  const double xs[] = {0, 50, 100, 150, 200, 300};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r->GetPoint(i).x, xs[i]) << i;
  EXPECT_EQ(r->IsVertexSelected(1), 1);
  EXPECT_EQ(r->IsVertexSelected(3), 1);

  Mixin n;
  QVRulerObject *f = n.Add({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  f->SelectLine(3, 1);  // the closing line
  n.InsertRulerPoint(UCPointD(50, -5));
  ASSERT_EQ(f->GetVertexCount(), 5);
  EXPECT_DOUBLE_EQ(f->GetPoint(4).y, -5);
  EXPECT_EQ(f->IsVertexSelected(4), 1);
  EXPECT_EQ(f->GetSelectedVertexCount(), 1);
}

TEST(RulerReshape, ABoundHandleDraggedAcrossTheDiagonalChangesNothing) {
  Mixin m;
  QVRulerObject *r = m.Add({{100, 100}, {900, 900}}, 0);
  const UCPointD handles[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  r->CreateBoundHandle(handles);
  r->SelectBoundHandle(0, 1);
  // At 600 dpi one page pixel is 16 units: handle 0 would land at (1200, 1200), beyond the diagonal 1-3.
  m.SelectOffset(nullptr, UCPointD(75, 75), 600, 0, nullptr);
  EXPECT_DOUBLE_EQ(r->GetBoundHandle()[0].point.x, 0);
  EXPECT_DOUBLE_EQ(r->GetPoint(0).x, 100);
  // Ten pixels to the left are 160 units, and (-160, 0) stays on handle 0's own side of the
  // diagonal, so this drag goes through.
  m.SelectOffset(nullptr, UCPointD(-10, 0), 600, 0, nullptr);
  EXPECT_DOUBLE_EQ(r->GetBoundHandle()[0].point.x, -160);
}

TEST(RulerReshape, TransformOntoAQuadrilateral) {
  Mixin m;
  QVRulerObject *r = m.Add({{0, 0}, {0, 3000}, {1500, 1500}, {3000, 3000}, {3000, 0}});
  const UCRect e = m.GetRulerExtent();
  const UCPoint same[4] = {UCPoint(e.left, e.top), UCPoint(e.left, e.bottom), UCPoint(e.right, e.bottom),
                           UCPoint(e.right, e.top)};
  // The target is the ruler's own extent, so this must be the identity. The next transform relies
  // on the points still being where they started.
  m.TransformRuler(same, -1, 0);
  const double xs[] = {0, 0, 1500, 3000, 3000}, ys[] = {0, 3000, 1500, 3000, 0};
  for (int i = 0; i < r->GetVertexCount(); ++i) {
    EXPECT_NEAR(r->GetPoint(i).x, xs[i], 1e-9) << i;
    EXPECT_NEAR(r->GetPoint(i).y, ys[i], 1e-9) << i;
  }
  const UCPoint source[4] = {UCPoint(0, 0), UCPoint(0, 3000), UCPoint(3000, 3000), UCPoint(3000, 0)};
  // The right side half as high as the left, standing on the same bottom line.
  const UCPoint half[4] = {UCPoint(0, 0), UCPoint(0, 3000), UCPoint(3000, 3000), UCPoint(3000, 1500)};
  // Vertex 2 sits where the source diagonals cross, and a perspective mapping keeps crossings. The
  // target diagonals y = x and y = 3000 - x / 2 meet at x = 2000.
  m.TransformRuler(source, half, -1, 0);
  EXPECT_NEAR(r->GetPoint(2).x, 2000, 1e-6) << "the middle moves toward the shorter side";
  EXPECT_NEAR(r->GetPoint(4).y, 1500, 1e-6);
  EXPECT_NEAR(r->GetPoint(3).y, 3000, 1e-6);
  // The temporary vectors live until the end of the full expression, so their data pointers hold
  // for the whole call.
  const UCPointD p = QVRulerFunction::ConvTransformPointEx(
      std::vector<UCPointD>{{0, 0}, {0, 0}, {10, 0}, {10, 0}}.data(), std::vector<UCPointD>(4).data(),
      UCPointD(7, 7), 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(p.x, 7) << "a source without height leaves the point";
}

}  // namespace qvrulerreshape_test
