#include "core/vector/qvvec4connect.h"

#include <gtest/gtest.h>

#include "core/vector/testsupport/vectorfixture.h"

namespace {

struct Layer {
  QVVectorV4Layer layer{512, 512};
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

}  // namespace
