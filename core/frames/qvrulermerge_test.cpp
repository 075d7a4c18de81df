/*
 * Checks the ruler operations on small hand-made layers: merging panels, joining and opening
 * rulers, turning curves into polylines and clearing one side of a spread. Tests fill a Mixin,
 * call the operation and read the resulting list back. Merging, connecting and unlinking take
 * their input from the selection, so it has to be set before the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/frames/qvrulerfunction.h"

namespace qvrulermerge_test {

// Panel sizes are written in mm but stored at 9600 units to the inch, so 5 mm is about 1890 units.
constexpr double kMm = 9600 / 25.4;

struct Mixin : QVRulerFunction {
  explicit Mixin(int nonClose = 0) {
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

// Clockwise on screen from the top-left corner, the top side turned by the slope.
std::vector<UCPointD> Rect(double l, double t, double r, double b, double topSlope = 0) {
  // The top right corner alone moves, so the left side, which faces the gutter, stays upright.
  const double rise = std::tan(topSlope * M_PI / 180) * (r - l);
  return {{l, t}, {r, t - rise}, {r, b}, {l, b}};
}

std::vector<UCPointD> Turned(std::vector<UCPointD> points, double degrees) {
  const double a = degrees * M_PI / 180;
  const UCPointD c = points[0];
  for (UCPointD &p : points)
    p = UCPointD(c.x + (p.x - c.x) * std::cos(a) - (p.y - c.y) * std::sin(a),
                 c.y + (p.x - c.x) * std::sin(a) + (p.y - c.y) * std::cos(a));
  return points;
}

// Each refusal trips another limit: 25 mm exceeds the gutter, 5 degrees the 3 allowed between
// facing edges, 10 degrees the 8 allowed between adjoining sides. The panel 3 mm lower merges, as
// its corners are about 5.8 mm away and its directions are unchanged.
TEST(RulerMerge, PanelsFacingAcrossANarrowGutterMerge) {
  const double w = 50 * kMm, h = 80 * kMm;
  struct Case {
    const char *name;
    std::vector<UCPointD> second;
    int want;
  } cases[] = {
      {"5 mm", Rect(w + 5 * kMm, 0, 2 * w + 5 * kMm, h), 1},
      {"25 mm", Rect(w + 25 * kMm, 0, 2 * w + 25 * kMm, h), 0},
      {"turned 5 degrees", Turned(Rect(w + 5 * kMm, 0, 2 * w + 5 * kMm, h), 5), 0},
      {"top sloping 10 degrees", Rect(w + 5 * kMm, 0, 2 * w + 5 * kMm, h, 10), 0},
      {"slightly lower", Rect(w + 5 * kMm, 3 * kMm, 2 * w + 5 * kMm, h + 3 * kMm), 1},
  };
  for (const Case &c : cases) {
    Mixin m;
    QVRulerObject *a = m.Add(Rect(0, 0, w, h));
    QVRulerObject *b = m.Add(c.second);
    a->SetSelectID(1);
    b->SetSelectID(2);
    EXPECT_EQ(m.FrameLineMerge(), c.want) << c.name;
    ASSERT_EQ(m.GetRulerCount(), c.want ? 1 : 2) << c.name;
    if (!c.want) continue;
    // The merge has deleted a and b, so the frame is fetched from the list.
    const QVRulerObject *f = m.GetRulerObject(0);
    EXPECT_EQ(f->GetVertexCount(), 4) << c.name;
    EXPECT_EQ(f->IsClosed(), 1) << c.name;
    double left = 1e9, right = -1e9;
    for (int i = 0; i < f->GetVertexCount(); ++i) {
      left = std::min(left, f->GetPoint(i).x);
      right = std::max(right, f->GetPoint(i).x);
    }
    EXPECT_NEAR(left, 0, 1e-6) << c.name;
    EXPECT_NEAR(right, 2 * w + 5 * kMm, 1e-6) << c.name;
  }
}

// Small panels bring edges of any direction within the gutter: only edges that truly face each other count.
TEST(RulerMerge, ASmallPanelTurnedBesideAnotherStaysApart) {
  Mixin m;
  QVRulerObject *a = m.Add(Rect(0, 0, 10 * kMm, 10 * kMm));
  // At 30 degrees no edge comes within 3 degrees of facing an edge of the other square, however
  // close the corners are.
  QVRulerObject *b = m.Add(Turned(Rect(-20 * kMm, 0, -10 * kMm, 10 * kMm), 30));
  a->SetSelectID(1);
  b->SetSelectID(2);
  EXPECT_EQ(m.FrameLineMerge(), 0);
  EXPECT_EQ(m.GetRulerCount(), 2);
}

TEST(RulerMerge, OnlyExactlyTwoSelectedClosedFramesMerge) {
  const double w = 50 * kMm, h = 80 * kMm, g = 5 * kMm;
  Mixin m;
  // Neighbours are 5 mm apart and would merge as a pair, so the third selected frame is what
  // causes the refusal.
  for (int i = 0; i < 3; ++i) m.Add(Rect(i * (w + g), 0, i * (w + g) + w, h))->SetSelectID(i + 1);
  EXPECT_EQ(m.FrameLineMerge(), 0);
  EXPECT_EQ(m.GetRulerCount(), 3);
  // Now two are selected, which leaves the open frame as the reason for the 0.
  m.GetRulerObject(2)->SetSelectID(0);
  m.GetRulerObject(1)->SetClosed(0);
  EXPECT_EQ(m.FrameLineMerge(), 0) << "an open frame";
}

std::vector<double> Xs(const QVRulerObject *r) {
  std::vector<double> out;
  for (int i = 0; i < r->GetVertexCount(); ++i) out.push_back(r->GetPoint(i).x);
  return out;
}

TEST(RulerMerge, ConnectingJoinsTwoEndsOrClosesOneRuler) {
  Mixin m(1);
  QVRulerObject *r = m.Add({{0, 0}, {100, 0}, {100, 100}}, 0);
  r->SelectVertex(0, 1);
  r->SelectVertex(2, 1);
  EXPECT_EQ(m.ConnectRuler(), 1);
  EXPECT_EQ(r->IsClosed(), 1);

  Mixin n(1);
  QVRulerObject *a = n.Add({{0, 0}, {10, 0}}, 0);
  // b is stored from far to near and selected at its last vertex, so joining has to read it
  // backwards to get 20, 30.
  QVRulerObject *b = n.Add({{30, 0}, {20, 0}}, 0);
  a->SelectVertex(1, 1);
  b->SelectVertex(1, 1);
  EXPECT_EQ(n.ConnectRuler(), 1);
  ASSERT_EQ(n.GetRulerCount(), 1);
  EXPECT_EQ(Xs(n.GetRulerObject(0)), (std::vector<double>{0, 10, 20, 30}));
  n.GetRulerObject(0)->SelectVertex(0, 1);
  EXPECT_EQ(n.ConnectRuler(), 0) << "three selected ends";
}

// Opened at 2, the ruler becomes two that both start at that vertex. Opened at 0, the half behind
// it has one point and is dropped, so one ruler remains.
TEST(RulerMerge, UnlinkingOpensARulerAtItsSelectedVertex) {
  struct Case {
    int at;
    std::vector<std::vector<double>> want;
  } cases[] = {{2, {{2, 1, 0}, {2, 3, 4}}}, {0, {{0, 1, 2, 3, 4}}}};
  for (const Case &c : cases) {
    Mixin m(1);
    QVRulerObject *r = m.Add({{0, 0}, {1, 5}, {2, 0}, {3, 5}, {4, 0}}, 0);
    r->SelectVertex(c.at, 1);
    EXPECT_EQ(m.UnlinkRuler(), 1) << c.at;
    ASSERT_EQ(m.GetRulerCount(), static_cast<int>(c.want.size())) << c.at;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(Xs(m.GetRulerObject(static_cast<int>(i))), c.want[i]) << c.at;
  }
  Mixin frames(0);
  frames.Add({{0, 0}, {1, 5}, {2, 0}}, 0)->SelectVertex(1, 1);
  EXPECT_EQ(frames.UnlinkRuler(), 0) << "frame-line layers keep their frames closed";
}

TEST(RulerMerge, CurvesBecomePolylinesInTheirOrder) {
  Mixin m(1);
  auto *curve = new QVRulerObject(1);
  for (UCPointD p : {UCPointD(0, 0), UCPointD(1000, 2000), UCPointD(2000, 0), UCPointD(3000, 2000)}) curve->AddVertex(p);
  m.AddRulerObject2(curve);
  // Added after the curve, so finding it at index 0 later shows that the polyline went to the end.
  QVRulerObject *line = m.Add({{5000, 0}, {6000, 0}}, 0);
  EXPECT_EQ(m.RulerFreeToLine(line), nullptr) << "a straight ruler has no polyline form";
  m.RulerFreeToLine();
  ASSERT_EQ(m.GetRulerCount(), 2);
  EXPECT_EQ(m.GetRulerObject(0), line) << "the polylines come after what stays";
  const QVRulerObject *made = m.GetRulerObject(1);
  EXPECT_EQ(made->GetType(), 0);
  EXPECT_GT(made->GetVertexCount(), 4);
}

TEST(RulerMerge, ASplitSpreadLosesTheFramesOfTheOtherPage) {
  Mixin m;  // 600 dpi, a 2000-pixel spread split at 1000
  // At 600 dpi one pixel is 9600 / 600 = 16 ruler units.
  const double px = 16;
  m.Add(Rect(100 * px, 100 * px, 900 * px, 900 * px));
  m.Add(Rect(800 * px, 100 * px, 1500 * px, 900 * px));  // starts left of the middle
  m.Add(Rect(1100 * px, 100 * px, 1900 * px, 900 * px));
  // The third frame starts at 1100 and goes; the second starts at 800 and stays, although it
  // reaches 1500.
  EXPECT_EQ(m.DeleteFlew(4, 1000), 0);
  EXPECT_EQ(m.GetRulerCount(), 2);
  EXPECT_EQ(m.DeleteFlew(2, 1000), 0) << "another code deletes nothing";
  // The remaining frames end at 900 and 1500, both before 2000, so the list empties.
  EXPECT_EQ(m.DeleteFlew(8, 2000), 1);
}

}  // namespace qvrulermerge_test
