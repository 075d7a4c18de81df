#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/vector/qvvec4operation.h"

namespace qvvec4width_test {

namespace {

using namespace QVVEC4OPERATION;

QVVPenHead Tip(int kind, float ratio, float angle) {
  QVVPenHead h;
  h.Init();
  h.kind = kind;
  h.ratio = ratio;
  h.angle = angle;
  return h;
}

struct Store {
  QVVec4DataBase db{nullptr};
  Store() { db.InitList(); }
  QVVStroke *Line(uint32_t type, float radius, std::vector<UCPoint> pts, uint32_t kind = 0) {
    PEN_HEAD_STRUCT p{1.0f, 0, kind, 0, {}};
    QVVStroke *s = db.AddStroke(type, db.GetSamePenHead(&p), radius, 0, nullptr);
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      s->AddCurve(pts[i], UCPoint((pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2));
    s->SetTailPoint(pts.back());
    return s;
  }
};

std::vector<std::pair<float, float>> Samples(QVVCurve *c) {
  std::vector<std::pair<float, float>> v;
  for (QVVLineScale *w = c->GetLineScale().GetHead(); w; w = w->next) v.push_back({w->scale, w->t});
  return v;
}

TEST(QVVPenHead, FarestPoints) {
  struct Case {
    int kind;
    float ratio, angle, extra;
    int relative;
    UCPointF dir;
    UCPointF first;
  };
  const float r = 8;
  const Case cases[] = {
      {0, 1, 0, 0, 0, {1, 0}, {0, -8}},      // a circle, whatever the angles
      {0, 1, 37, 12, 1, {1, 0}, {0, -8}},
      {0, 2, 0, 0, 0, {0, 1}, {16, 0}},      // ellipse, u = 0: k = r / 2
      {0, 2, 0, 0, 1, {0, 1}, {16, 0}},      // turns with the path: g r along the normal
      {0, 2, 90, 0, 0, {1, 0}, {0, -16}},    // u = 90: the long axis stands upright
      {0, 2, 45, 0, 0, {1, 0}, {-7.5894664f, -12.649111f}},  // the general case
      {1, 2, 0, 0, 0, {1, 0}, {16, -8}},     // rectangle, u = 0
      {1, 2, 90, 0, 0, {1, 0}, {8, -16}},
      {1, 2, 0, 0, 1, {0, 1}, {16, 8}},
  };
  for (const Case &c : cases) {
    const QVVPenHead h = Tip(c.kind, c.ratio, c.angle);
    UCPointF a(99, 99), b(99, 99);
    h.CalcFarestPoint(r, c.dir, c.extra, 1.0f, c.relative, a, b);
    EXPECT_NEAR(a.x, c.first.x, 1e-4) << c.kind << " " << c.angle;
    EXPECT_NEAR(a.y, c.first.y, 1e-4) << c.kind << " " << c.angle;
    EXPECT_NEAR(b.x, -c.first.x, 1e-4);
    EXPECT_NEAR(b.y, -c.first.y, 1e-4);
  }
}

TEST(QVVPenHead, PolygonAndOtherKinds) {
  QVVPenHead h = Tip(2, 1, 0);
  UCPointF a(5, 5), b(5, 5);
  h.CalcFarestPoint(8, UCPointF(1, 0), 0, 1, 0, a, b);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(b.x, 0);
  EXPECT_EQ(b.y, 0);

  // A square of 30 units: moving along +x the outer points lie at the top and the bottom.
  h.pointCount = 4;
  h.points[0] = UCPoint(30, 30);
  h.points[1] = UCPoint(-30, 30);
  h.points[2] = UCPoint(-30, -30);
  h.points[3] = UCPoint(30, -30);
  h.CalcFarestPoint(15, UCPointF(1, 0), 0, 1, 0, a, b);
  EXPECT_NEAR(a.y, -15, 1e-4);  // first on the side of (0, -1); the earliest of a tie wins
  EXPECT_NEAR(a.x, -15, 1e-4);
  EXPECT_NEAR(b.y, 15, 1e-4);
  EXPECT_NEAR(b.x, 15, 1e-4);

  QVVPenHead other = Tip(3, 1, 0);
  UCPointF c(7, 7), d(7, 7);
  other.CalcFarestPoint(8, UCPointF(1, 0), 0, 1, 0, c, d);
  EXPECT_EQ(c.x, 7);
  EXPECT_EQ(d.y, 7);
}

TEST(QVVec4Width, ConstantWidth) {
  Store s;
  QVVStroke *k = s.Line(QVV_NO_LINESCALE, 4, {{0, 0}, {100, 0}, {200, 0}});
  ScalePressureForWholeLine(k, 0.5f);
  EXPECT_EQ(k->GetType(), QVV_SCALE_RADIUS);
  using V = std::vector<std::pair<float, float>>;
  EXPECT_EQ(Samples(k->GetCurve().GetHead()), (V{{0.5f, 0}, {0.5f, 1}}));
  ScalePressureForWholeLine(k, 0.5f);
  EXPECT_EQ(Samples(k->GetCurve().GetTail()), (V{{0.25f, 0}, {0.25f, 1}}));
  ClearPressure(k);
  EXPECT_EQ(Samples(k->GetCurve().GetTail()), (V{{1, 0}, {1, 1}}));
}

TEST(QVVec4Width, InOutPressure) {
  Store s;
  using V = std::vector<std::pair<float, float>>;
  QVVStroke *k = s.Line(QVV_STRAIGHT, 4, {{0, 0}, {100, 0}, {300, 0}});
  MakeInOutPressure(k, 0, 0);
  EXPECT_EQ(Samples(k->GetCurve().GetHead()), (V{{1, 0}, {1, 1}}));
  EXPECT_EQ(Samples(k->GetCurve().GetTail()), (V{{1, 0}, {1, 1}}));

  // 100 long, both tapers 100: scaled to 50 each, meeting at t 0.5.
  QVVStroke *one = s.Line(QVV_STRAIGHT, 4, {{0, 0}, {100, 0}});
  MakeInOutPressure(one, 100, 100);
  const V got = Samples(one->GetCurve().GetHead());
  const float h = std::sin(1.5707964f / 2);
  const V want{{0, 0}, {h, 0.25f}, {1, 0.5f}, {h, 0.75f}, {std::sin(0.0f), 1}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << i;
  }

  // An entry ending 2 units into the second curve is dropped there; one ending 2 units before a
  // curve's end is carried to it.
  QVVStroke *drop = s.Line(QVV_STRAIGHT, 4, {{0, 0}, {100, 0}, {300, 0}});
  MakeInOutPressure(drop, 102, 0);
  EXPECT_EQ(drop->GetCurve().GetHead()->GetLineScale().GetTail()->t, 1.0f);
  EXPECT_NEAR(drop->GetCurve().GetHead()->GetLineScale().GetTail()->scale, std::sin(100.0f / 102 * 1.5707964f), 1e-6);
  EXPECT_EQ(Samples(drop->GetCurve().GetTail()), (V{{1, 0}, {1, 1}}));

  QVVStroke *carry = s.Line(QVV_STRAIGHT, 4, {{0, 0}, {100, 0}, {300, 0}});
  MakeInOutPressure(carry, 98, 0);
  EXPECT_EQ(Samples(carry->GetCurve().GetHead()).back(), (std::pair<float, float>{1, 1}));

  // The exit taper ends at width 0 on the last curve.
  QVVStroke *exit = s.Line(QVV_STRAIGHT, 4, {{0, 0}, {100, 0}, {300, 0}});
  MakeInOutPressure(exit, 0, 150);
  EXPECT_EQ(Samples(exit->GetCurve().GetHead()).front(), (std::pair<float, float>{1, 0}));
  EXPECT_NEAR(exit->GetCurve().GetTail()->GetLineScale().GetTail()->scale, 0, 1e-6);
  for (QVVCurve *c = exit->GetCurve().GetHead(); c; c = c->next)
    for (QVVLineScale *w = c->GetLineScale().GetHead(); w && w->next; w = w->next) EXPECT_LT(w->t, w->next->t);
}

TEST(QVVec4Width, Corners) {
  Store s;
  const uint32_t type = QVV_CORNER_BOUND | QVV_SCALE_RADIUS;
  // The first curve has no corner.
  QVVStroke *k = s.Line(type, 8.0625f, {{0, 0}, {100, 0}, {100, 100}});
  MakeDefaultPressure(k);
  k->GetCurve().GetHead()->AddCorner();
  EXPECT_EQ(MakeCorner(k->GetCurve().GetHead()), nullptr);
  EXPECT_EQ(k->GetCurve().GetHead()->GetCorner(), nullptr);

  // A right angle with a circular pen of 8: both sides 8 long, the mitre tip 8 sqrt 2 out.
  QVVCorner *c = MakeCorner(k->GetCurve().GetTail());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, 1);
  EXPECT_NEAR(c->firstLength, 8, 1e-4);
  EXPECT_NEAR(c->secondLength, 8, 1e-4);
  EXPECT_NEAR(c->tipLength, 8 * std::sqrt(2.0f), 1e-4);
  EXPECT_NEAR(c->tip.x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(c->tip.y, -std::sqrt(0.5f), 1e-5);

  // Under 30 degrees of turn: kind 0. A hairpin: kind 2 with tip 2 (r1 + r2).
  QVVStroke *gentle = s.Line(type, 8.0625f, {{0, 0}, {100, 0}, {200, 20}});
  MakeDefaultPressure(gentle);
  EXPECT_EQ(MakeCorner(gentle->GetCurve().GetTail())->kind, 0);
  QVVStroke *pin = s.Line(type, 8.0625f, {{0, 0}, {100, 0}, {0, 10}});
  MakeDefaultPressure(pin);
  QVVCorner *p = MakeCorner(pin->GetCurve().GetTail());
  EXPECT_EQ(p->kind, 2);
  EXPECT_NEAR(p->tipLength, 32, 1e-4);
  EXPECT_GT(p->tip.x, 0.99f);

  // The sampler's marker is reshaped like any corner; without 0x40 the corner stays kind 0.
  p->kind = 3;
  EXPECT_EQ(MakeCorner(pin->GetCurve().GetTail())->kind, 2);
  pin->SetTypeFlag(QVV_CORNER_BOUND, 0);
  EXPECT_EQ(MakeCorner(pin->GetCurve().GetTail())->kind, 0);
}

TEST(QVVec4Width, CutEdgesAndSeam) {
  Store s;
  // A flat head along +x with a pen of 8: the cut points move to 8 either side of the axis.
  QVVStroke *k = s.Line(QVV_HEAD_CUT, 8, {{0, 0}, {100, 0}});
  k->SetHeadCutPoint(UCPoint(0, 2), UCPoint(0, -3));
  RemakeStrokeEdge(k, 1);
  UCPoint a, b;
  ASSERT_TRUE(k->GetHeadCutPoint(a, b));
  EXPECT_EQ(a, UCPoint(0, 8));
  EXPECT_EQ(b, UCPoint(0, -8));

  // An end whose control point is the end point changes nothing.
  QVVStroke *same = s.Line(QVV_TAIL_CUT, 8, {{0, 0}, {100, 0}});
  same->GetCurve().GetTail()->SetControlPoint(UCPoint(100, 0));
  same->SetTailCutPoint(UCPoint(100, -1), UCPoint(100, 1));
  RemakeStrokeEdge(same, 0);
  same->GetTailCutPoint(a, b);
  EXPECT_EQ(a, UCPoint(100, -1));

  // A nearly straight seam keeps its flags; a square's seam becomes a mitre on both ends.
  QVVStroke *straight = s.Line(0, 8, {{0, 0}, {100, 0}, {50, 100}, {-100, 0}, {0, 0}});
  SharpenClosedStrokeEdge(straight);
  EXPECT_EQ(straight->GetType(), 0u);

  QVVStroke *box = s.Line(0, 8.0625f, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  SharpenClosedStrokeEdge(box);
  EXPECT_TRUE(box->GetTypeFlag(QVV_HEAD_CUT) && box->GetTypeFlag(QVV_TAIL_CUT));
  UCPoint h1, h2, t1, t2;
  box->GetHeadCutPoint(h1, h2);
  box->GetTailCutPoint(t1, t2);
  // Both ends share the outer corner of the square at (0, 0); their other points lie inside.
  EXPECT_EQ(h1, UCPoint(0, 8));
  EXPECT_EQ(h2, UCPoint(-8, -8));
  EXPECT_EQ(t1, UCPoint(-8, -8));
  EXPECT_EQ(t2, UCPoint(8, 0));
}

}  // namespace

}  // namespace qvvec4width_test
