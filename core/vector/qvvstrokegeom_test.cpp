/*
 * Checks the geometry of strokes built from chained quadratic curves: bounds, points, directions,
 * lengths, reversal, moving and copying. Each test makes its own store, adds strokes and curves to
 * it and compares results with values worked out by hand. A curve holds its start vertex and
 * control point; its end is the next curve's vertex or, for the last one, the stroke's tail point,
 * so a test sets the tail before it measures. Bounds are stored rather than computed on demand, so
 * they change only through the recalculating, moving and copying calls made here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/vector/qvvec4database.h"

namespace qvvstrokegeom_test {

namespace {

// A store of its own for each test, with its lists set up before the first stroke or tip is added.
// The tips and strokes it hands out are raw pointers into db, so they must not be used after the
// Store goes out of scope.
struct Store {
  QVVec4DataBase db{nullptr};
  Store() { db.InitList(); }
  // Only the kind varies between tips, so differences in half width between tests come from the
  // kind and the stroke's radius.
  QVVPenHead *Tip(uint32_t kind) {
    PEN_HEAD_STRUCT p{1.0f, 0, kind, 0, {}};
    return db.GetSamePenHead(&p);
  }
};

TEST(QVVStrokeGeometry, RecalcRect) {
  Store s;
  QVVStroke *k = s.db.AddStroke(0, s.Tip(0), 4, 0, nullptr);
  k->RecalcRect();
  EXPECT_TRUE(k->GetBound().IsRectEmpty());  // no curves
  k->AddCurve(UCPoint(0, 0), UCPoint(8, 8));
  k->SetTailPoint(UCPoint(16, 0));
  k->RecalcRect();
  // Right and bottom lie one past the last covered pixel: 16 + 4 + 1 = 21 and 8 + 4 + 1 = 13. The
  // 8 is the control point's y, which the curve itself never reaches.
  EXPECT_EQ(k->GetBound(), UCRect(-4, -4, 21, 13));
  EXPECT_EQ(k->GetMaxHalfLineWidth(), 4);

  QVVStroke *r = s.db.AddStroke(0, s.Tip(1), 4, 0, nullptr);
  r->AddCurve(UCPoint(0, 0), UCPoint(8, 8));
  r->SetTailPoint(UCPoint(16, 0));
  r->RecalcRect();
  // A tip of kind 1 reaches further than its radius: 4 becomes 6 here, and 2 becomes 3 in
  // TailRect.
  EXPECT_EQ(r->GetMaxHalfLineWidth(), 6);
  EXPECT_EQ(r->GetBound(), UCRect(-6, -6, 23, 15));

  // The largest width sample scales the half width; straight strokes ignore their control points.
  k->SetType(QVV_SCALE_RADIUS | QVV_STRAIGHT);
  k->GetCurve().GetHead()->AddLineScale(0.5f, 0.1f);
  k->GetCurve().GetHead()->AddLineScale(2.5f, 0.6f);
  k->RecalcRect();
  // 4 x 2.5 = 10, the smaller sample having no effect. The bottom is 0 + 10 + 1 = 11; with the
  // control point at y = 8 it would be 19.
  EXPECT_EQ(k->GetMaxHalfLineWidth(), 10);
  EXPECT_EQ(k->GetBound(), UCRect(-10, -10, 27, 11));

  // Cut points and corner tips (with 0x40) count.
  k->SetType(QVV_TAIL_CUT | QVV_CORNER_BOUND);
  k->SetTailCutPoint(UCPoint(16, -30), UCPoint(16, 30));
  QVVCorner *c = k->GetCurve().GetHead()->AddCorner();
  c->kind = 2;
  c->tip = UCPointF(-1, 0);
  c->tipLength = 40.7f;
  k->RecalcRect();
  // Cut points are not widened by the half width: -30 stays the top and 30 + 1 the bottom. The
  // corner tip lies at -1 x 40.7 and its fraction is dropped, so the left edge is -40.
  EXPECT_EQ(k->GetBound(), UCRect(-40, -30, 21, 31));
  EXPECT_EQ(c->CalcCornerPoint(UCPoint(0, 0)), UCPoint(-40, 0));

  // The curve's own rectangle: its two points, one more each way, the half width, corner and cut.
  const QVVCurve *only = k->GetCurve().GetHead();
  EXPECT_EQ(only->CalcRect(), UCRect(-40, -30, 21, 31));
}

TEST(QVVStrokeGeometry, TailRect) {
  Store s;
  QVVStroke *k = s.db.AddStroke(0, s.Tip(1), 2, 0, nullptr);
  k->AddCurve(UCPoint(0, 0), UCPoint(5, 5));
  k->AddCurve(UCPoint(10, 0), UCPoint(15, -5));
  k->SetTailPoint(UCPoint(20, 0));
  // Only the last curve is measured: left is 10 - 3 = 7 and top is -5 - 3 = -8. The first curve
  // would have pulled the left edge to -3. No RecalcRect came before, so the stroke's bound ends
  // up equal to the returned rectangle.
  const UCRect r = k->RecalcTailRect();
  EXPECT_EQ(k->GetMaxHalfLineWidth(), 3);
  EXPECT_EQ(r, UCRect(7, -8, 23, 4));
  EXPECT_EQ(k->GetBound(), r);
}

TEST(QVVStrokeGeometry, PointsLengthAndDirection) {
  Store s;
  QVVStroke *k = s.db.AddStroke(0, nullptr, 0, 0, nullptr);
  QVVCurve *c = k->AddCurve(UCPoint(0, 0), UCPoint(100, 100));
  k->SetTailPoint(UCPoint(200, 0));
  // The integer version clamps t to 0..1, so -1 and 2 give the two ends.
  EXPECT_EQ(c->GetPointFromT(-1), UCPoint(0, 0));
  EXPECT_EQ(c->GetPointFromT(2), UCPoint(200, 0));
  EXPECT_EQ(c->GetPointFromT(0.5f), UCPoint(100, 50));
  // The formula simply runs on past the end: y = 2 x 1.5 x (1 - 1.5) x 100 = -150.
  EXPECT_EQ(c->GetPointDFromT(1.5f).y, -150.0);  // not clamped
  // Degrees in 0..360, from the tangent: (100, 100) at the start gives 45, and (100, -100) at the
  // end gives 315 rather than -45.
  EXPECT_EQ(c->CalcDirection(0), 45.0f);
  EXPECT_EQ(c->CalcDirection(1), 315.0f);
  EXPECT_NEAR(c->CalcDirection(0.5f), 0.0f, 1e-4);
  // The length must lie between the chord, 200, and the way round by the control point, about 283.
  EXPECT_GT(c->CalcLength(), 200);
  EXPECT_LT(c->CalcLength(), 300);
  // The flag is set on the stroke, yet the curve's own results change: length, direction and
  // points now follow the chord.
  k->SetType(QVV_STRAIGHT);
  EXPECT_EQ(c->CalcLength(), 200);
  EXPECT_EQ(c->CalcDirection(0.3f), 0.0f);
  EXPECT_EQ(c->GetPointFromT(0.5f), UCPoint(100, 0));
}

TEST(QVVStrokeGeometry, RoughLength) {
  Store s;
  QVVStroke *k = s.db.AddStroke(0, nullptr, 0, 0, nullptr);
  k->AddCurve(UCPoint(0, 0), UCPoint(0, 0));
  k->AddCurve(UCPoint(30, 40), UCPoint(99, 99));
  k->SetTailPoint(UCPoint(30, 50));
  // Sums the straight steps between vertices, 50 + 10, and ignores control points such as (99,
  // 99).
  EXPECT_EQ(k->CalcRoughLength(nullptr), 60);
  double limit = 0;
  EXPECT_EQ(k->CalcRoughLength(&limit), 10);  // the last step only
  // The walk starts at the tail and stops once the sum exceeds the limit. A sum of 10 does not
  // exceed 10, so the 50 is added too.
  limit = 10;
  EXPECT_EQ(k->CalcRoughLength(&limit), 60);
}

// Three curves with something different on each, so that a sample, corner or cut that ends up in
// the wrong place shows: two samples on the first, corners of different kinds on the second and
// third, and a cut at the head only.
void Fill(QVVStroke *k) {
  QVVCurve *a = k->AddCurve(UCPoint(0, 0), UCPoint(10, 20));
  QVVCurve *b = k->AddCurve(UCPoint(30, 0), UCPoint(40, -20));
  QVVCurve *c = k->AddCurve(UCPoint(60, 0), UCPoint(70, 20));
  k->SetTailPoint(UCPoint(90, 0));
  a->AddLineScale(0.5f, 0.2f, 1, 1);
  a->AddLineScale(0.7f, 0.9f, 2, 1);
  QVVCorner *kb = b->AddCorner();
  kb->kind = 1;
  kb->tip = UCPointF(0, 1);
  kb->tipLength = 5;
  c->AddCorner()->kind = 3;
  k->SetHeadCutPoint(UCPoint(-1, -5), UCPoint(1, 5));
}

TEST(QVVStrokeGeometry, ReverseTwiceRestores) {
  Store s;
  QVVStroke *k = s.db.AddStroke(0, s.Tip(0), 3, 0, nullptr);
  Fill(k);
  k->Reverse();
  // Now from the old tail: corners moved to the curve that now ends at their point.
  const QVVCurve *first = k->GetCurve().GetHead();
  EXPECT_EQ(first->GetVertexPoint(), UCPoint(90, 0));
  EXPECT_EQ(first->GetControlPoint(), UCPoint(70, 20));
  EXPECT_EQ(first->GetCorner(), nullptr);
  // A corner stays with its vertex: kind 3 was on the curve starting at (60, 0), and the second
  // curve now starts there. The first curve starts at the old tail, which had no corner.
  EXPECT_EQ(first->Next()->GetCorner()->kind, 3);
  EXPECT_EQ(first->Next()->Next()->GetCorner()->tipLength, 5);
  EXPECT_EQ(k->GetTailPoint(), UCPoint(0, 0));
  EXPECT_EQ(k->GetType(), QVV_TAIL_CUT);
  // Each t becomes 1 - t and the samples change order, so the one at 0.9 now comes first at about
  // 0.1 and t still rises along the list.
  EXPECT_EQ(k->GetCurve().GetTail()->GetLineScale().GetHead()->t, 1.0f - 0.9f);

  k->Reverse();
  const UCPoint vertices[3] = {{0, 0}, {30, 0}, {60, 0}}, controls[3] = {{10, 20}, {40, -20}, {70, 20}};
  int i = 0;
  for (const QVVCurve *c = k->GetCurve().GetHead(); c; c = c->Next(), ++i) {
    EXPECT_EQ(c->GetVertexPoint(), vertices[i]);
    EXPECT_EQ(c->GetControlPoint(), controls[i]);
  }
  EXPECT_EQ(i, 3);
  EXPECT_EQ(k->GetCurve().GetHead()->GetCorner(), nullptr);
  EXPECT_EQ(k->GetCurve().GetHead()->Next()->GetCorner()->kind, 1);
  EXPECT_EQ(k->GetCurve().GetTail()->GetCorner()->kind, 3);
  EXPECT_EQ(k->GetType(), QVV_HEAD_CUT);
  UCPoint p, q;
  k->GetHeadCutPoint(p, q);
  EXPECT_EQ(q, UCPoint(1, 5));
  const QVVLineScale *l = k->GetCurve().GetHead()->GetLineScale().GetHead();
  // Taking 1 - t twice in float may not give back the exact value, hence the tolerance; the scale
  // is untouched and compares exactly.
  EXPECT_NEAR(l->t, 0.2f, 1e-6);
  EXPECT_EQ(l->scale, 0.5f);
  EXPECT_NEAR(l->Next()->t, 0.9f, 1e-6);
  // Walking back from the tail checks the Prev links, which the forward loop above does not use.
  EXPECT_EQ(k->GetCurve().GetTail()->Prev()->Prev(), k->GetCurve().GetHead());
}

TEST(QVVStrokeGeometry, OffsetMatrixAndCopy) {
  Store s;
  QVVStroke *k = s.db.AddStroke(QVV_SCALE_RADIUS | QVV_SELECTED, s.Tip(0), 3, 0xFF00FF00, nullptr);
  Fill(k);
  k->RecalcRect();
  const UCRect before = k->GetBound();

  k->Offset(UCPoint(5, -5), 0);
  // With 0 as second argument the points and cuts move but the stored bound stays behind. The
  // store's Offset below moves both, so the points return to the start while the bound ends 5 left
  // and 5 down of where it was.
  EXPECT_EQ(k->GetBound(), before);
  EXPECT_EQ(k->GetHeadPoint(), UCPoint(5, -5));
  EXPECT_EQ(k->headCutPoints[1], UCPoint(6, 0));
  s.db.Offset(UCPoint(-5, 5));
  EXPECT_EQ(k->GetHeadPoint(), UCPoint(0, 0));
  EXPECT_EQ(k->GetBound(), UCRect(before.left - 5, before.top + 5, before.right - 5, before.bottom + 5));

  // Another store, no pen heads yet: a copy finds or makes its own equal tip.
  QVVec4DataBase other(nullptr);
  other.InitList();
  QVVStroke *plain = other.AddStroke(nullptr);
  plain->Copy(k, nullptr, 0);
  EXPECT_EQ(plain->GetType(), QVV_SCALE_RADIUS | QVV_HEAD_CUT);  // high flags dropped
  // The bound is taken over as stored: recalculating it from the points would have given the value
  // in before.
  EXPECT_EQ(plain->GetBound(), k->GetBound());
  EXPECT_NE(plain->GetPenHead(), k->GetPenHead());
  EXPECT_EQ(plain->GetPenHead()->IsEqual(k->GetPenHead()), 1);
  EXPECT_EQ(plain->GetCurve().GetCount(), 3);
  EXPECT_EQ(plain->GetCurve().GetHead()->GetLineScale().GetCount(), 2);
  EXPECT_EQ(plain->GetCurve().GetTail()->GetCorner()->kind, 3);

  UCMatrix2D twice;
  twice.Scale(2, 2);
  // Passing a stroke inserts the new one ahead of it; nullptr appends.
  QVVStroke *big = other.AddStroke(plain);
  big->Copy(k, &twice, 1);
  EXPECT_EQ(other.GetStroke().GetHead(), big);
  EXPECT_EQ(big->GetType(), k->GetType());
  EXPECT_EQ(big->GetPenRadius(), 6.0f);
  EXPECT_EQ(big->GetTailPoint(), UCPoint(180, 0));
  EXPECT_EQ(big->GetCurve().GetHead()->Next()->GetCorner()->tipLength, 10.0f);
  // The matrix scales the corner's length, 5 to 10, but its direction stays a unit vector.
  EXPECT_EQ(big->GetCurve().GetHead()->Next()->GetCorner()->tip, UCPointF(0, 1));
  EXPECT_EQ(big->GetPenHead(), plain->GetPenHead());
  // 6 x 0.7 = 4.2 is rounded up to 5, so the half width never falls short of the line.
  EXPECT_EQ(big->GetBound().right, 180 + 1 + 5);  // 6 x the largest sample, 0.7

  // Without width samples by type, none are copied.
  k->SetType(QVV_NO_LINESCALE);
  QVVStroke *bare = other.AddStroke(nullptr);
  bare->Copy(k, nullptr, 1);
  EXPECT_EQ(bare->GetCurve().GetHead()->GetLineScale().GetCount(), 0);

  other.MultiplyMatrix(twice);
  EXPECT_EQ(big->GetTailPoint(), UCPoint(360, 0));
  UCRect all = other.CalcExtentRect();
  EXPECT_TRUE(all.IsRectEmpty() == false);
  // After the second doubling big ends at x = 360 and the other two strokes at 180, so big alone
  // sets the right edge.
  EXPECT_EQ(all.right, big->GetBound().right);
}

}  // namespace

}  // namespace qvvstrokegeom_test
