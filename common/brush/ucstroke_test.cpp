#include "common/brush/ucstroke.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ucstroke_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

UCStrokePoint Pt(double x, double y, float pressure = 1.0f) {
  UCStrokePoint p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  return p;
}

double Deg(double d) { return d * kPi / 180.0; }

TEST(UCBezierStroke, FirstStoreAloneYieldsThePoint) {
  UCBezierStroke s;
  UCStrokePoint p = Pt(3, 4, 0.5f);
  p.tilt = 0.25f;
  s.FirstStore(p);
  UCStrokePointArray v;
  double len = -1;
  s.CreateVertex(v, &len, 1);
  ASSERT_EQ(v.GetSize(), 1);
  EXPECT_EQ(v[0].x, 3);
  EXPECT_EQ(v[0].y, 4);
  EXPECT_EQ(v[0].pressure, 0.5f);
  EXPECT_EQ(v[0].tilt, 0.25f);
  EXPECT_EQ(len, 0);
}

TEST(UCBezierStroke, ThreeStoresCompleteOneSegment) {
  UCBezierStroke s;
  s.FirstStore(Pt(0, 0));
  UCStrokePointArray v;
  s.CreateVertex(v, nullptr, 1);
  // Control points on the x axis with dyadic samples, so the flattened length is exactly 20.
  s.Store(Pt(10, 0, 0.5f));
  s.Store(Pt(10, 0, 0.5f));
  UCStrokePointArray none;
  s.CreateVertex(none, nullptr, 0);
  EXPECT_EQ(none.GetSize(), 1);  // only the carried point: nothing new is drawable
  s.Store(Pt(20, 0, 0.0f));
  UCStrokePointArray seg;
  double len = 0;
  s.CreateVertex(seg, &len, 1);
  EXPECT_EQ(len, 20);
  ASSERT_EQ(seg.GetSize(), 5);  // the carried start, then t = 0, 0.25, 0.5, 0.75
  EXPECT_EQ(seg[0].x, 0);
  const double ts[] = {0, 0.25, 0.5, 0.75};
  for (int i = 0; i < 4; ++i) {
    const double t = ts[i], u = 1 - t;
    EXPECT_DOUBLE_EQ(seg[i + 1].x, 3 * u * u * t * 10 + 3 * u * t * t * 10 + t * t * t * 20) << i;
    EXPECT_NEAR(seg[i + 1].pressure, 1 * u * u * u + 3 * u * u * t * 0.5 + 3 * u * t * t * 0.5, 1e-6) << i;
  }
  // The next drain starts from the last vertex handed out.
  s.Store(Pt(20, 2));
  s.Store(Pt(20, 2));
  s.Store(Pt(20, 4));
  UCStrokePointArray next;
  s.CreateVertex(next, &len, 1);
  ASSERT_GE(next.GetSize(), 2);
  EXPECT_EQ(next[0].x, seg[4].x);
  EXPECT_EQ(next[1].x, 20);  // the new segment starts where the old one ended
  EXPECT_EQ(next[1].y, 0);
  EXPECT_EQ(next.GetSize(), 2);  // 4 pixels long: only its start
}

TEST(UCBezierStroke, PreviewIsTwoSegmentsInsideTheRectangle) {
  UCBezierStroke s;
  s.CreatePreview(UCRect(0, 0, 160, 80));
  UCStrokePointArray v;
  double len = 0;
  s.CreateVertex(v, &len, 1);
  ASSERT_GT(v.GetSize(), 3);
  EXPECT_GT(len, 0);
  EXPECT_EQ(v[0].x, 10);
  EXPECT_EQ(v[0].y, 50);
  EXPECT_NEAR(v[0].pressure, 0.01f, 1e-6);
  for (int i = 0; i < v.GetSize(); ++i) {
    EXPECT_GE(v[i].x, 10);
    EXPECT_LE(v[i].x, 150);
  }
}

TEST(UCLinerStroke, DrainsCarryTheLastVertex) {
  UCLinerStroke s;
  s.FirstStore(Pt(0, 0));
  s.Store(Pt(3, 4));
  UCStrokePointArray v;
  double len = 0;
  s.CreateVertex(v, &len, 1);
  ASSERT_EQ(v.GetSize(), 2);
  EXPECT_EQ(len, 5);
  s.Store(Pt(3, 10));
  UCStrokePointArray w;
  s.CreateVertex(w, &len, 1);
  ASSERT_EQ(w.GetSize(), 2);
  EXPECT_EQ(w[0].y, 4);
  EXPECT_EQ(w[1].y, 10);
  EXPECT_EQ(len, 0);  // the carried point takes no part in the length
  s.Clear();
  UCStrokePointArray e;
  s.CreateVertex(e, &len, 1);
  EXPECT_EQ(e.GetSize(), 0);
}

TEST(UCStroke, InterpolationAndVelocity) {
  UCStrokePoint a = Pt(0, 0, 0.0f), b = Pt(10, 20, 1.0f);
  a.azimuth = 350;
  b.azimuth = 10;
  UCStrokePoint m;
  UCStroke::GetInterlatePoint(m, 0.5, a, b);
  EXPECT_EQ(m.x, 5);
  EXPECT_EQ(m.y, 10);
  EXPECT_EQ(m.pressure, 0.5f);
  EXPECT_EQ(m.azimuth, 180.0f);  // no wrapping of angles
  EXPECT_DOUBLE_EQ(UCStroke::GetStrokeVelocity(30, 100), 0.3);
  EXPECT_EQ(UCStroke::GetStrokeVelocity(300, 100), 1);
  EXPECT_EQ(UCStroke::GetStrokeVelocity(30, 0), 0);
}

TEST(UCStroke, DirectionSmoothing) {
  const UCStrokePoint o = Pt(0, 0);
  // The direction of a step along +x, to measure changes against.
  const double base = UCStroke::GetStrokeDirection(o, Pt(10, 0), 0, 1);
  EXPECT_EQ(UCStroke::GetStrokeDirection(o, o, 1.25, 0), 1.25);
  auto stepAt = [&](double degrees, double distance) {
    // A step turned by degrees from +x (either sense: compare magnitudes only).
    return Pt(distance * std::cos(Deg(degrees)), distance * std::sin(Deg(degrees)));
  };
  struct Case {
    double turn, distance, expectedTurn;  // expected change of the direction in degrees; -1 takes the new one
  } cases[] = {
      {3, 10, 0},      // small wobble ignored
      {30, 10, 10},    // one degree per pixel
      {30.5, 100, 30}, // whole degrees of the turn when the step is long enough
      {30, 0.5, 1},    // at least one degree
      {120, 10, -1},   // sharp turn at once
  };
  for (const Case &c : cases) {
    const UCStrokePoint b = stepAt(c.turn, c.distance);
    const double fresh = UCStroke::GetStrokeDirection(o, b, 0, 1);
    const double got = UCStroke::GetStrokeDirection(o, b, base, 0);
    if (c.expectedTurn < 0) {
      EXPECT_DOUBLE_EQ(got, fresh) << c.turn;
      continue;
    }
    double change = std::remainder(got - base, 2 * kPi);
    double wanted = std::remainder(fresh - base, 2 * kPi);
    EXPECT_NEAR(std::fabs(change), Deg(c.expectedTurn), 1e-9) << c.turn << " " << c.distance;
    if (c.expectedTurn > 0) {
      EXPECT_GT(change * wanted, 0) << "turns toward the new direction";
    }
  }
}

}  // namespace

}  // namespace ucstroke_test
