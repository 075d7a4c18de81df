#include "core/vector/qvvec4connect.h"

#include <gtest/gtest.h>

#include <string>

#include "common/base/ucexception.h"
#include "core/vector/qvvec4operation.h"
#include "core/vector/testsupport/vectorfixture.h"
#include "platform/ulw/ulmem.h"

namespace {

struct Layer {
  QVVecTestLayer layer{512, 512};
  QVVPenHead *round, *square;
  Layer() {
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 1;
    round = layer.GetDataBase()->AddPenHead(&ph);
    ph.kind = 1;
    square = layer.GetDataBase()->AddPenHead(&ph);
  }
  // A straight-looking curve per 500 units.
  QVVStroke *Line(UCPoint a, UCPoint b, uint32_t colour = 0xFF000000, QVVPenHead *head = nullptr) {
    QVVStroke *s = layer.GetDataBase()->AddStroke(QVV_NO_LINESCALE, head ? head : round, 16, colour, nullptr);
    const int n = std::max(1, (std::abs(b.x - a.x) + std::abs(b.y - a.y)) / 500);
    for (int i = 0; i < n; ++i) {
      const UCPoint v = a + (b - a) * i / n, w = a + (b - a) * (i + 1) / n;
      s->AddCurve(v, (v + w) / 2);
    }
    s->SetTailPoint(b);
    s->RecalcRect();
    layer.GetSearch()->AddStrokeDirect(s);
    return s;
  }
  int Count() { return layer.GetDataBase()->GetStroke().GetCount(); }
  int Join(QVVStroke *a, UCTArray<QVVStroke *> *deleted = nullptr) {
    QVVec4Connect connect;
    UCRect area = a->GetBound();
    area.InflateRect(64, 64);
    connect.SetIntersectAreaByVecRect(area);
    UCRect changed(0, 0, 0, 0);
    return connect.ConnectStroke(layer.GetSearch(), a, 32, changed, deleted);
  }
};

TEST(QVVec4Connect, OnlySameColourAndPenHeadJoin) {
  Layer l;
  l.Line(UCPoint(1000, 1008), UCPoint(3000, 1008), 0xFF0000FF);
  l.Line(UCPoint(1000, 1016), UCPoint(3000, 1016), 0xFF000000, l.square);
  QVVStroke *a = l.Line(UCPoint(0, 1000), UCPoint(4000, 1000));
  EXPECT_EQ(l.Join(a), 0);
  EXPECT_EQ(l.Count(), 3);
}

TEST(QVVec4Connect, StrokeBesideTheMiddleIsAbsorbed) {
  Layer l;
  QVVStroke *b = l.Line(UCPoint(1000, 1008), UCPoint(3000, 1008));
  QVVStroke *a = l.Line(UCPoint(0, 1000), UCPoint(4000, 1000));
  UCTArray<QVVStroke *> deleted;
  ASSERT_EQ(l.Join(a, &deleted), 1);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(l.layer.GetDataBase()->GetStroke().GetHead(), a);
  EXPECT_EQ(a->GetHeadPoint(), UCPoint(0, 1000));  // A keeps its ends
  EXPECT_EQ(a->GetTailPoint(), UCPoint(4000, 1000));
  ASSERT_EQ(deleted.GetSize(), 1);
  EXPECT_EQ(deleted[0], b);
}

TEST(QVVec4Connect, EndToEndJoinsAsOnePair) {
  Layer l;
  l.Line(UCPoint(0, 1000), UCPoint(1000, 1000));
  QVVStroke *a = l.Line(UCPoint(1000, 1000), UCPoint(2000, 1000));
  ASSERT_EQ(l.Join(a), 1);
  ASSERT_EQ(l.Count(), 1);
  QVVStroke *s = l.layer.GetDataBase()->GetStroke().GetHead();
  EXPECT_EQ(s, a);
  EXPECT_EQ(a->GetHeadPoint(), UCPoint(0, 1000));
  EXPECT_EQ(a->GetTailPoint(), UCPoint(2000, 1000));
  // Equal radii without samples: nothing merged into the widths.
  EXPECT_TRUE(a->GetTypeFlag(QVV_NO_LINESCALE));
}

// The radius the joined stroke is drawn with halfway along a curve.
float DrawnRadius(QVVStroke *s, QVVCurve *c) {
  if (s->GetTypeFlag(QVV_NO_LINESCALE) || !s->GetTypeFlag(QVV_SCALE_RADIUS)) return s->GetPenRadius();
  float scale = 1, angle = 0, ratio = 1;
  QVVEC4OPERATION::CalcLineScaleFromT(c, 0.5f, 0, 0, scale, angle, ratio);
  return s->GetPenRadius() * scale;
}

// Joined end to end, each part keeps the width it was drawn with away from the joint, whichever stroke
// is the wider, also when a stroke had no width samples or kept samples its width did not follow.
TEST(QVVec4Connect, EachPartKeepsItsWidthWhenStrokesOfTwoWidthsJoin) {
  struct Case {
    const char *name;
    float oldRadius, newRadius;
    int newSamples;  // the new stroke keeps samples of 0.3 that its width does not follow
  } cases[] = {{"narrower new stroke", 32, 16, 0}, {"wider new stroke", 16, 32, 0}, {"unused samples", 32, 16, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Layer l;
    l.Line(UCPoint(0, 1000), UCPoint(1000, 1000))->SetPenRadius(c.oldRadius);
    QVVStroke *a = l.Line(UCPoint(1000, 1000), UCPoint(2000, 1000));
    a->SetPenRadius(c.newRadius);
    if (c.newSamples) {
      a->SetTypeFlag(QVV_NO_LINESCALE, 0);
      for (QVVCurve *k = a->GetCurve().GetHead(); k; k = k->Next()) {
        k->AddLineScale(0.3f, 0);
        k->AddLineScale(0.3f, 1);
      }
    }
    ASSERT_EQ(l.Join(a), 1);
    ASSERT_EQ(l.Count(), 1);
    // Where the two met, the joined stroke takes the wider width; away from there each part its own.
    for (QVVCurve *k = a->GetCurve().GetHead(); k; k = k->Next()) {
      if (k->GetVertexPoint().x >= 1500) {
        EXPECT_NEAR(DrawnRadius(a, k), c.newRadius, 0.01) << k->GetVertexPoint().x;
      } else if (k->GetNextPoint().x <= 500) {
        EXPECT_NEAR(DrawnRadius(a, k), c.oldRadius, 0.01) << k->GetVertexPoint().x;
      }
    }
  }
}

// Every stroke of the layer with its geometry and widths, to compare a layer before and after.
std::string Describe(QVVecTestLayer &layer) {
  std::string out;
  for (QVVStroke *s = layer.GetDataBase()->GetStroke().GetHead(); s; s = s->Next()) {
    out += "stroke " + std::to_string(s->GetPenRadius()) + " " + std::to_string(s->GetTypeFlag(0xFFFFFFFFu)) + ":";
    for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->Next()) {
      out += " " + std::to_string(c->GetVertexPoint().x) + "," + std::to_string(c->GetVertexPoint().y);
      for (QVVLineScale *w = c->GetLineScale().GetHead(); w; w = w->Next())
        out += " (" + std::to_string(w->scale) + "@" + std::to_string(w->t) + ")";
    }
    out += " -> " + std::to_string(s->GetTailPoint().x) + "," + std::to_string(s->GetTailPoint().y) + "\n";
  }
  return out;
}

TEST(QVVec4Connect, AllocationFailureKeepsBothStrokes) {
  // B overlaps A's tail and runs on past it with another width: its far part is divided off and
  // attached, and both width profiles are rebuilt.
  // Filler makes a pool (blocks of 4096 records) run out of room part way: the curves while the
  // strokes are being copied, or the index's nodes while the join is applied.
  struct Case {
    int curves, strokes, filler;
  } cases[] = {{0, 0, 0}, {1, 0, 4096 - 8 - 6 - 3}, {0, 1, 4096 - 3 - 2}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.filler);
    const int filler = k.filler;
    int failures = 0;
    for (int countdown = 0;; ++countdown) {
      Layer l;
      if (k.curves) {
        QVVStroke *f = l.Line(UCPoint(0, 7000), UCPoint(500, 7000));
        for (int i = 1; i < filler; ++i) f->AddCurve(UCPoint(0, 7000), UCPoint(250, 7000));
      }
      for (int i = 0; k.strokes && i < filler; ++i) l.Line(UCPoint(7000, 7000), UCPoint(7100, 7000));
      QVVStroke *b = l.Line(UCPoint(3000, 1008), UCPoint(6000, 1008));
      b->SetPenRadius(24);
      QVVStroke *a = l.Line(UCPoint(0, 1000), UCPoint(4000, 1000));
      const std::string before = Describe(l.layer);
      ulSetAllocFailureCountdownForTest(countdown);
      int joined = -1;
      try {
        joined = l.Join(a);
      } catch (const UCException &e) {
        EXPECT_EQ(e.GetErrorCode(), 8);
        joined = -2;
      }
      ulSetAllocFailureCountdownForTest(-1);
      if (joined != -2) {
        // No allocation left to fail: the join went through.
        ASSERT_EQ(joined, 1);
        EXPECT_EQ(l.Count(), 1 + k.curves + k.strokes * filler);
        EXPECT_EQ(a->GetTailPoint(), UCPoint(6000, 1008));
        break;
      }
      ++failures;
      SCOPED_TRACE(countdown);
      EXPECT_EQ(Describe(l.layer), before);
      EXPECT_EQ(l.layer.GetSearch()->GetStrokeToDelete().GetSize(), 0);
      EXPECT_EQ(l.layer.GetSearch()->GetStrokeToAdd().GetSize(), 0);
      // A later, unrelated apply deletes nothing.
      UCRect changed(0, 0, 0, 0);
      l.layer.GetSearch()->ApplyEditStroke(changed, 1, 1);
      EXPECT_EQ(Describe(l.layer), before);
      ASSERT_LT(countdown, 500);
    }
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
