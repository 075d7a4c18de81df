#include <gtest/gtest.h>

#include <vector>

#include "core/vector/qvvec4operation.h"
#include "core/vector/testsupport/vectorfixture.h"

namespace qvvec4operation_test {

namespace {

using namespace QVVEC4OPERATION;

struct Layer {
  QVVecTestLayer layer{100, 100};
  QVVec4DataBase &db = *layer.GetDataBase();
  QVVec4Search &index = *layer.GetSearch();
  QVVStroke *Line(uint32_t type, std::vector<UCPoint> pts) {
    PEN_HEAD_STRUCT p{1.0f, 0, 0, 0, {}};
    QVVStroke *s = db.AddStroke(type, db.GetSamePenHead(&p), 4, 0, nullptr);
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      s->AddCurve(pts[i], UCPoint((pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2));
    s->SetTailPoint(pts.back());
    s->RecalcRect();
    index.AddStrokeDirect(s);
    return s;
  }
};

std::vector<std::pair<float, float>> Samples(QVVCurve *c) {
  std::vector<std::pair<float, float>> v;
  for (QVVLineScale *w = c->GetLineScale().GetHead(); w; w = w->next) v.push_back({w->scale, w->t});
  return v;
}

using V = std::vector<std::pair<float, float>>;

TEST(QVVec4Operation, DirectionsAndWidthValues) {
  struct Case {
    float a, b, u, want;
  };
  for (const Case &c : {Case{350, 10, 0.5f, 0}, Case{10, 350, 0.5f, 0}, Case{0, 180, 0.5f, 90},
                        Case{300, 20, 0.25f, 320}, Case{20, 300, 1, 300}})
    EXPECT_FLOAT_EQ(CalcDirectionBetweenTwo(c.a, c.b, c.u), c.want) << c.a << " " << c.b;

  Layer l;
  QVVCurve *c = l.Line(QVV_SCALE_RADIUS, {{0, 0}, {100, 0}})->GetCurve().GetHead();
  c->AddLineScale(1, 0, 350, 1);
  c->AddLineScale(0.5f, 0.8f, 10, 2);
  float scale = -1, angle = -1, ratio = -1;
  CalcLineScaleFromT(c, 0.4f, 1, 1, scale, angle, ratio);
  EXPECT_FLOAT_EQ(scale, 0.75f);
  EXPECT_FLOAT_EQ(angle, 0);
  EXPECT_FLOAT_EQ(ratio, 1.5f);
  scale = angle = ratio = -1;
  CalcLineScaleFromT(c, 0.9f, 1, 1, scale, angle, ratio);  // beyond the last sample
  EXPECT_EQ(scale, -1);
  CalcLineScaleFromT(c, 1, 0, 0, scale, angle, ratio);
  EXPECT_FLOAT_EQ(scale, 0.5f);
  EXPECT_EQ(angle, -1);
}

TEST(QVVec4Operation, NearestPointsAndDistances) {
  Layer l;
  QVVStroke *s = l.Line(0, {{0, 0}, {100, 0}, {100, 100}});
  UCPoint nearest(-7, -7);
  QVVCurve *curve = nullptr;
  float t = -1;
  int best = 1000000;
  EXPECT_EQ(FindNearestPoint(s, UCPoint(500, 500), 10, nearest, best, &curve, &t), 0);
  EXPECT_EQ(nearest, UCPoint(-7, -7));
  EXPECT_EQ(best, 1000000);
  best = 0;  // already nearer than any curve
  EXPECT_EQ(FindNearestPoint(s, UCPoint(50, 10), 20, nearest, best, &curve, &t), 0);
  best = 1000000;
  EXPECT_EQ(FindNearestPoint(s, UCPoint(50, 10), 20, nearest, best, &curve, &t), 1);
  EXPECT_EQ(curve, s->GetCurve().GetHead());
  EXPECT_EQ(best, 100);
  EXPECT_NEAR(t, 0.5f, 0.02f);
  EXPECT_EQ(FindNearestPointFast(s, UCPoint(110, 90), 20, nearest, &curve, &t), 1);
  EXPECT_EQ(curve, s->GetCurve().GetTail());

  int beyond = -1;
  EXPECT_EQ(CalcPointFromDistanceRough(s, 150, 1, curve, t, beyond), UCPoint(100, 50));
  EXPECT_EQ(curve, s->GetCurve().GetTail());
  EXPECT_EQ(beyond, 0);
  EXPECT_EQ(CalcPointFromDistanceRough(s, 25, 0, curve, t, beyond), UCPoint(100, 75));
  EXPECT_FLOAT_EQ(t, 0.75f);
  EXPECT_EQ(CalcPointFromDistanceRough(s, 999, 1, curve, t, beyond), UCPoint(100, 100));
  EXPECT_EQ(beyond, 1);
  EXPECT_EQ(CalcPointFromDistanceRough(s, 0, 1, curve, t, beyond), UCPoint(0, 0));
  EXPECT_EQ(curve, s->GetCurve().GetHead());
  EXPECT_EQ(t, 0);
}

TEST(QVVec4Operation, DivideCurveSamples) {
  struct Case {
    V samples;
    float t;
    V first, second;
  };
  const Case cases[] = {
      {{{1, 0}, {0.5f, 1}}, 0.5f, {{1, 0}, {0.75f, 1}}, {{0.75f, 0}, {0.5f, 1}}},               // (c)
      {{{1, 0}, {0.8f, 0.5f}, {0.5f, 1}}, 0.5f, {{1, 0}, {0.8f, 1}}, {{0.8f, 0}, {0.5f, 1}}},   // (b)
      {{{1, 0}, {0.8f, 0.5f}, {0.5f, 1}}, 0.5004f, {{1, 0}, {0.8f, 1}}, {{0.8f, 0}, {0.5f, 1}}},  // (a)
      {{{1, 0}, {0.6f, 0.4f}}, 0.5f, {{1, 0}, {0.6f, 0.8f}, {0.6f, 1}}, {{0.6f, 0}, {0.6f, 1}}},  // samples end early
  };
  for (const Case &c : cases) {
    Layer l;
    QVVStroke *s = l.Line(QVV_SCALE_RADIUS, {{0, 0}, {100, 0}});
    QVVCurve *curve = s->GetCurve().GetHead();
    curve->SetControlPoint(UCPoint(50, 50));
    for (auto [v, t] : c.samples) curve->AddLineScale(v, t);
    curve->AddCorner()->kind = 2;
    QVVCurve *a, *b;
    DivideCurve(curve, c.t, a, b);
    ASSERT_EQ(s->GetCurve().GetCount(), 2);
    EXPECT_EQ(s->GetCurve().GetHead(), a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(a->GetNextPoint(), b->GetVertexPoint());
    EXPECT_EQ(b->GetNextPoint(), UCPoint(100, 0));
    ASSERT_NE(a->GetCorner(), nullptr);
    EXPECT_EQ(a->GetCorner()->kind, 2);
    EXPECT_EQ(b->GetCorner(), nullptr);
    const V fa = Samples(a), fb = Samples(b);
    ASSERT_EQ(fa.size(), c.first.size()) << c.t;
    ASSERT_EQ(fb.size(), c.second.size()) << c.t;
    for (size_t i = 0; i < fa.size(); ++i) {
      EXPECT_NEAR(fa[i].first, c.first[i].first, 1e-5);
      EXPECT_NEAR(fa[i].second, c.first[i].second, 1e-3);
    }
    for (size_t i = 0; i < fb.size(); ++i) {
      EXPECT_NEAR(fb[i].first, c.second[i].first, 1e-5);
      EXPECT_NEAR(fb[i].second, c.second[i].second, 1e-3);
    }
  }
}

TEST(QVVec4Operation, DivideStroke) {
  Layer l;
  QVVStroke *s = l.Line(QVV_HEAD_CUT | QVV_TAIL_CUT, {{0, 0}, {100, 0}, {200, 0}});
  s->SetHeadCutPoint(UCPoint(0, -4), UCPoint(0, 4));
  s->SetTailCutPoint(UCPoint(200, -4), UCPoint(200, 4));
  UCPoint p(3, 0);
  QVVStroke *before = nullptr, *after = nullptr;
  int atStart = -1, atEnd = -1;
  EXPECT_EQ(DivideStroke(&l.index, p, s->GetCurve().GetHead(), 0.3f, before, after, atStart, atEnd), 0);
  EXPECT_EQ(atStart, 1);
  EXPECT_EQ(atEnd, 0);
  EXPECT_EQ(p, UCPoint(0, 0));
  EXPECT_EQ(before, nullptr);

  // At the vertex of the second curve: the first curve goes before, the second after.
  p = UCPoint(102, 1);
  EXPECT_EQ(DivideStroke(&l.index, p, s->GetCurve().GetTail(), 0.1f, before, after, atStart, atEnd), 1);
  EXPECT_EQ(p, UCPoint(100, 0));
  EXPECT_EQ(before->GetCurve().GetCount(), 1);
  EXPECT_EQ(after->GetCurve().GetCount(), 1);
  EXPECT_EQ(before->GetTailPoint(), UCPoint(100, 0));
  EXPECT_EQ(after->GetTailPoint(), UCPoint(200, 0));
  EXPECT_EQ(before->GetCurve().GetHead()->GetStroke(), before);
  EXPECT_EQ(before->GetType(), QVV_HEAD_CUT);
  EXPECT_EQ(after->GetType(), QVV_TAIL_CUT);
  EXPECT_EQ(s->GetCurve().GetCount(), 0);
  ASSERT_EQ(l.index.GetStrokeToDelete().GetSize(), 1);
  EXPECT_EQ(l.index.GetStrokeToDelete()[0], s);
  EXPECT_EQ(before->next, after);
  EXPECT_EQ(after->next, s);

  // Inside a curve the curve itself is divided.
  UCPoint q(150, 0);
  QVVStroke *b2, *a2;
  EXPECT_EQ(DivideStroke(&l.index, q, after->GetCurve().GetHead(), 0.5f, b2, a2, atStart, atEnd), 1);
  EXPECT_EQ(b2->GetTailPoint(), UCPoint(150, 0));
  EXPECT_EQ(a2->GetCurve().GetHead()->GetVertexPoint(), UCPoint(150, 0));
  UCRect changed;
  l.index.ApplyEditStroke(changed, 1, 0);
  EXPECT_EQ(l.db.GetStroke().GetCount(), 3);
}

TEST(QVVec4Operation, RepairCurves) {
  Layer l;
  QVVStroke *lng = l.Line(QVV_STRAIGHT, {{0, 0}, {2500, 0}, {3500, 0}});
  DivideLongCurve(lng, 1000);
  EXPECT_EQ(lng->GetCurve().GetCount(), 4);  // 2500 in three, 1000 left whole
  EXPECT_FALSE(lng->GetTypeFlag(QVV_STRAIGHT));
  EXPECT_EQ(lng->GetCurve().GetHead()->next->GetVertexPoint(), UCPoint(833, 0));

  QVVStroke *four = l.Line(0, {{0, 0}, {4, 0}});
  QVVStroke *five = l.Line(0, {{0, 0}, {3, 4}});
  EXPECT_EQ(DeleteTooShortCurve(five, &l.index), 0);
  EXPECT_EQ(DeleteTooShortCurve(four, &l.index), 1);
  ASSERT_EQ(l.index.GetStrokeToDelete().GetSize(), 1);
  EXPECT_EQ(l.index.GetStrokeToDelete()[0], four);
  EXPECT_EQ(four->GetCurve().GetCount(), 1);

  // A short curve inside a stroke goes; its neighbour now ends at the next vertex.
  QVVStroke *mid = l.Line(0, {{0, 0}, {100, 0}, {102, 0}, {200, 0}});
  EXPECT_EQ(DeleteTooShortCurve(mid, &l.index), 1);
  EXPECT_EQ(mid->GetCurve().GetCount(), 2);
  EXPECT_EQ(mid->GetCurve().GetHead()->GetNextPoint(), UCPoint(102, 0));

  // A straight control polygon is left alone; a hairpin whose middle lies by an end is straightened.
  QVVStroke *flat = l.Line(0, {{0, 0}, {100, 0}});
  EXPECT_EQ(DivideTooSharpCurve(flat->GetCurve().GetHead()), 0);
  QVVStroke *pin = l.Line(0, {{0, 0}, {12, 0}});
  pin->GetCurve().GetHead()->SetControlPoint(UCPoint(10, 10));
  EXPECT_EQ(DivideTooSharpCurve(pin->GetCurve().GetHead()), 1);
  EXPECT_EQ(pin->GetCurve().GetCount(), 1);
  EXPECT_EQ(pin->GetCurve().GetHead()->GetControlPoint(),
            QVLinearLine(UCPoint(0, 0), UCPoint(12, 0)).CalcNearestPoint(UCPoint(10, 10), nullptr));
  QVVStroke *sharp = l.Line(0, {{0, 0}, {200, 0}});
  sharp->GetCurve().GetHead()->SetControlPoint(UCPoint(100, 300));
  EXPECT_EQ(DivideTooSharpCurve(sharp, &l.index), 1);
  EXPECT_GT(sharp->GetCurve().GetCount(), 1);
}

TEST(QVVec4Operation, JoinAndCopy) {
  Layer l;
  QVVStroke *a = l.Line(QVV_SCALE_RADIUS, {{0, 0}, {100, 0}});
  // b runs backwards: reversed, its head cut becomes the joined stroke's tail cut.
  QVVStroke *b = l.Line(QVV_SCALE_RADIUS, {{300, 0}, {200, 0}});
  b->SetPenRadius(8);
  b->SetHeadCutPoint(UCPoint(300, -8), UCPoint(300, 8));
  MakeDefaultPressure(a);
  MakeDefaultPressure(b);
  ConnectStrokeEdge(a, b, 0, 0, &l.index);
  EXPECT_EQ(a->GetPenRadius(), 8);
  EXPECT_FLOAT_EQ(a->GetCurve().GetHead()->GetLineScale().GetHead()->scale, 0.5f);
  ASSERT_EQ(a->GetCurve().GetCount(), 2);
  EXPECT_EQ(a->GetCurve().GetTail()->GetVertexPoint(), UCPoint(150, 0));
  EXPECT_EQ(a->GetCurve().GetTail()->GetStroke(), a);
  EXPECT_EQ(a->GetTailPoint(), UCPoint(300, 0));
  EXPECT_TRUE(a->GetTypeFlag(QVV_TAIL_CUT));
  EXPECT_EQ(l.index.GetStrokeToDelete()[0], b);

  QVVecTestLayer other(100, 100);
  UCMatrix2D m;
  QVVStroke *c = CopyStroke(a, other.GetSearch(), nullptr, 1);
  EXPECT_EQ(c->GetCurve().GetCount(), 2);
  EXPECT_EQ(other.GetDataBase()->GetStroke().GetCount(), 1);
  a->Set32BitColor(0xFFFFFFFFu);
  CopyAllStroke(l.layer.GetDataBase(), l.layer.GetSearch(), &m, 0, 1);
  EXPECT_EQ(l.db.GetStroke().GetCount(), 2 + 1);  // b is still listed; a is white and skipped
  CopyAllStroke(&l.layer, &other, nullptr, 0, 0);
  EXPECT_EQ(other.GetDataBase()->GetStroke().GetCount(), 1 + 3);
}

TEST(QVVec4Operation, Crossings) {
  Layer l;
  // The third curve comes back across the first; the joints touch their neighbours only.
  QVVStroke *s = l.Line(QVV_STRAIGHT, {{0, 0}, {100, 0}, {100, 100}, {50, -50}});
  UCTArray<TWO_LINE_INTERSECT> out;
  EXPECT_EQ(FindTwoStrokeIntersect(s, s, out, UCPoint(0, 0), 1), 1);
  ASSERT_EQ(out.GetSize(), 2);
  QVVCurve *first = s->GetCurve().GetHead(), *third = s->GetCurve().GetTail();
  EXPECT_EQ(out[0].curve, first);
  EXPECT_EQ(out[0].otherCurve, third);
  EXPECT_NEAR(out[0].t, 2 / 3.0f, 0.02f);
  EXPECT_EQ(out[1].curve, third);
  EXPECT_EQ(out[1].otherCurve, first);
  EXPECT_FLOAT_EQ(out[1].t, out[0].otherT);
  EXPECT_EQ(out[0].endFlag + out[1].endFlag, 0);

  // Another stroke moved by the offset; its cut tail reaches across a with the axis probe.
  QVVStroke *a = l.Line(QVV_STRAIGHT, {{0, 0}, {0, 200}});
  QVVStroke *b = l.Line(QVV_STRAIGHT | QVV_TAIL_CUT, {{-100, 100}, {-10, 100}});
  b->SetTailCutPoint(UCPoint(-10, 96), UCPoint(-10, 104));
  out.SetSize(0);
  EXPECT_EQ(FindTwoStrokeIntersect(a, b, out, UCPoint(0, 0), 0), 0);
  EXPECT_EQ(FindTwoStrokeIntersect(a, b, out, UCPoint(0, 0), 1), 1);
  int ends = 0;
  for (int i = 0; i < out.GetSize(); ++i) {
    EXPECT_EQ(out[i].otherCurve, b->GetCurve().GetTail());
    EXPECT_EQ(out[i].otherT, 1.0f);
    ends += out[i].endFlag;
  }
  EXPECT_EQ(out.GetSize(), 3);
  EXPECT_EQ(ends, 1);
  out.SetSize(0);
  EXPECT_EQ(FindTwoStrokeIntersect(a, b, out, UCPoint(20, 0), 0), 1);
  EXPECT_EQ(out.GetSize(), 1);
}

}  // namespace

}  // namespace qvvec4operation_test
