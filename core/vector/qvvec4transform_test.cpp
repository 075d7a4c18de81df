/*
 * Checks the mapping through the public calls and, by way of Probe, its protected steps. The cases
 * run from the identity through rotated, refused and reflex bounds to strokes with pressure,
 * mirroring and collapsed targets. Stroke supplies a two-curve stroke with cut points, and
 * ApplyTransform writes its copy into a separate layer so that both can be compared.
 */
#include "core/vector/qvvec4transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/layers/qvrulerlayer.h"
#include "core/vector/testsupport/vectorfixture.h"

namespace {

[[maybe_unused]] std::string Str(const UCPoint &p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Edge 0-1 is vertical and edge 1-2 horizontal, the order SetupBoundPoint accepts without
// rotating.
const UCPointD kBox[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

// A stroke of two curves from (1600, 1600) in stroke units, with width samples unless noSamples.
QVVStroke *Stroke(QVVecTestLayer &layer, uint32_t type, int samples) {
  QVVec4DataBase *store = layer.GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  QVVStroke *s = store->AddStroke(type, store->AddPenHead(&ph), 16, 0xFF000000, nullptr);
  QVVCurve *c = s->AddCurve(UCPoint(160, 160), UCPoint(400, 160));
  // A width of 0.5 makes a doubled, a reset and an unchanged sample distinguishable.
  if (samples) c->AddLineScale(0.5f, 0.0f), c->AddLineScale(0.5f, 1.0f);
  c = s->AddCurve(UCPoint(640, 160), UCPoint(640, 400));
  if (samples) c->AddLineScale(0.5f, 0.0f), c->AddLineScale(0.5f, 1.0f);
  s->SetTailPoint(UCPoint(640, 640));
  // The cut points lie on either side of the start (160, 160) and differ in both coordinates, so
  // an exchange is visible.
  s->SetHeadCutPoint(UCPoint(150, 150), UCPoint(170, 170));
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
  return s;
}

// The smallest ruler TransformRuler can work on: it hands out its own points, so they are changed
// in place.
class Ruler : public QVRulerObject {
 public:
  int GetVertexCount() const override { return 2; }
  UCPointD *GetPointDirect(int i) override { return &m_points[i]; }
  UCPointD m_points[2] = {{10, 20}, {30, 40}};
};

// Lifts the protected steps into public so that they can be called one at a time.
class Probe : public QVVec4Transform {
 public:
  using QVVec4Transform::CalcParam;
  using QVVec4Transform::ConvTransformPoint;
  using QVVec4Transform::SetupBoundPoint;
};

TEST(VectorTransform, SameTargetIsTheIdentity) {
  QVVec4Transform t;
  // The second point lies outside the box. The projective forms do not clamp, so it must come back
  // unchanged as well.
  UCPointD pts[2] = {{12.5, 40}, {-3, 250}};
  t.TransformPoints(pts, 2, kBox, kBox);
  EXPECT_TRUE(t.IsProjective() && t.IsDiagonal());
  EXPECT_EQ(t.GetCoef()[0], 1);
  EXPECT_EQ(t.GetCoef()[4], 1);
  EXPECT_DOUBLE_EQ(pts[0].x, 12.5);
  EXPECT_DOUBLE_EQ(pts[1].y, 250);
  EXPECT_EQ(t.IsFlip(), 0);
}

TEST(VectorTransform, BoundPointsRotateOrAreRefused) {
  // Starting with a horizontal edge: rotated by one place, the result is the same identity.
  const UCPointD across[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  Probe p;
  // Edge 0-1 has no height here, which forces the rotation; passing the same corners as the target
  // rotates both alike.
  ASSERT_EQ(p.SetupBoundPoint(across, across), 1);
  p.CalcParam();
  const UCPointD q = p.ConvTransformPoint(UCPointD(30, 70));
  EXPECT_NEAR(q.x, 30, 1e-9);
  EXPECT_NEAR(q.y, 70, 1e-9);
  // Rotated edges that are exactly degenerate: refused, nothing moves.
  const UCPointD flat[4] = {{0, 0}, {100, 0}, {200, 0}, {0, 100}};
  // Corners 0, 1 and 2 share y = 0, so the rotated edge has no height either.
  EXPECT_EQ(p.SetupBoundPoint(flat, kBox), 0);
  Ruler r;
  QVVec4Transform t;
  const UCPointD wide[4] = {{0, 0}, {0, 100}, {200, 100}, {200, 0}};
  t.TransformRuler(&r, flat, wide);
  EXPECT_EQ(r.m_points[1].x, 30);
  // The target is twice as wide and equally high, so (30, 40) becomes (60, 40).
  t.TransformRuler(&r, kBox, wide);
  EXPECT_DOUBLE_EQ(r.m_points[1].x, 60);
  EXPECT_DOUBLE_EQ(r.m_points[1].y, 40);
}

TEST(VectorTransform, ReflexTargetMovesNoPointButStrokesFollowTheBilinearMap) {
  // The corner (30, 30) lies inside the triangle of the other three, so the target is not convex
  // and no homography is set up.
  const UCPointD dart[4] = {{0, 0}, {0, 100}, {30, 30}, {100, 0}};
  QVVec4Transform t;
  UCPointD pts[1] = {{50, 50}};
  t.TransformPoints(pts, 1, kBox, dart);
  EXPECT_EQ(t.IsProjective(), 0);
  EXPECT_EQ(pts[0].x, 50);
  Ruler r;
  t.TransformRuler(&r, kBox, dart);
  EXPECT_EQ(r.m_points[0].x, 10);

  // Strokes in stroke units over a 100 x 100 box of units: positions outside clamp to its edges.
  QVVecTestLayer from(64, 64), to(64, 64);
  QVVec4DataBase *store = from.GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  QVVStroke *s = store->AddStroke(QVV_NO_LINESCALE, store->AddPenHead(&ph), 16, 0xFF000000, nullptr);
  s->AddCurve(UCPoint(0, 0), UCPoint(50, 0));
  // With the curve's end at x = 500, five times the box width, the result depends on clamping.
  s->SetTailPoint(UCPoint(500, 0));
  s->RecalcRect();
  from.GetSearch()->AddStrokeDirect(s);
  UCRect changed;
  t.ApplyTransform(&from, &to, kBox, dart, 0, changed);
  ASSERT_EQ(to.GetDataBase()->GetStroke().GetCount(), 1);
  const QVVStroke *n = to.GetDataBase()->GetStroke().GetHead();
  EXPECT_EQ(n->GetTailPoint(), UCPoint(100, 0));  // (500, 0) clamps to the box corner D3
}

TEST(VectorTransform, PressureOnAConstantWidthStrokeResetsItsSamples) {
  QVVecTestLayer from(256, 256), to(256, 256);
  // Type 0 lacks QVV_SCALE_RADIUS, so asking for pressure sets the flag on the source stroke and
  // resets its samples from 0.5 to 1.
  QVVStroke *s = Stroke(from, 0, 1);
  const UCPointD box[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  QVVec4Transform t;
  UCRect changed;
  t.ApplyTransform(&from, &to, box, box, 1, changed);
  EXPECT_TRUE(s->GetTypeFlag(QVV_SCALE_RADIUS));
  EXPECT_EQ(s->GetCurve().GetHead()->GetLineScale().GetHead()->scale, 1.0f);
  const QVVStroke *n = to.GetDataBase()->GetStroke().GetHead();
  ASSERT_NE(n, nullptr);
  // Box and target are equal, so the factor is 1 and the copy carries the reset width.
  EXPECT_EQ(n->GetCurve().GetHead()->GetLineScale().GetHead()->scale, 1.0f);
  EXPECT_FALSE(changed.IsRectEmpty());
}

TEST(VectorTransform, MirrorSwapsCutPointsAndWideTargetDoublesWidths) {
  QVVecTestLayer from(256, 256), same(256, 256), mirrored(256, 256), wide(256, 256);
  // The flag is already set, so ApplyTransform leaves the source samples at 0.5 and the three runs
  // below start from the same stroke.
  Stroke(from, QVV_SCALE_RADIUS, 1);
  const UCPointD box[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  const UCPointD mirror[4] = {{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
  const UCPointD twice[4] = {{0, 0}, {0, 1000}, {2000, 1000}, {2000, 0}};
  QVVec4Transform t;
  UCRect changed;
  UCPoint a, b, ma, mb;
  t.ApplyTransform(&from, &same, box, box, 1, changed);
  EXPECT_EQ(t.IsFlip(), 0);
  ASSERT_TRUE(same.GetDataBase()->GetStroke().GetHead()->GetHeadCutPoint(a, b));
  t.ApplyTransform(&from, &mirrored, box, mirror, 1, changed);
  EXPECT_EQ(t.IsFlip(), 1);
  // The cut points (150, 150) and (170, 170) mirror to (850, 150) and (830, 170), so ma is
  // expected to be the image of b.
  ASSERT_TRUE(mirrored.GetDataBase()->GetStroke().GetHead()->GetHeadCutPoint(ma, mb));
  // The mirror images, exchanged.
  EXPECT_EQ(Str(ma), std::to_string(1000 - b.x) + "," + std::to_string(b.y));
  EXPECT_EQ(Str(mb), std::to_string(1000 - a.x) + "," + std::to_string(a.y));
  t.ApplyTransform(&from, &wide, box, twice, 1, changed);
  const QVVStroke *n = wide.GetDataBase()->GetStroke().GetHead();
  EXPECT_EQ(same.GetDataBase()->GetStroke().GetHead()->GetCurve().GetHead()->GetLineScale().GetHead()->scale, 0.5f);
  EXPECT_EQ(n->GetCurve().GetHead()->GetLineScale().GetHead()->scale, 1.0f);  // doubled
  // Only x is stretched: 640 becomes 1280 and y stays 640.
  EXPECT_EQ(n->GetTailPoint(), UCPoint(1280, 640));
}

TEST(VectorTransform, DegenerateTargetsGiveFinitePoints) {
  // All corners in one point, a target without width, and one with its first two corners together:
  // lengths of 0 reach the ratios and warps.
  const UCPointD targets[][4] = {
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
      {{0, 0}, {0, 100}, {0, 100}, {0, 0}},
      {{0, 0}, {0, 0}, {100, 100}, {100, 0}},
  };
  for (const auto &dst : targets) {
    QVVecTestLayer from(256, 256), to(256, 256);
    Stroke(from, QVV_SCALE_RADIUS, 1);
    QVVec4Transform t;
    UCRect changed;
    t.ApplyTransform(&from, &to, kBox, dst, 1, changed);
    // A collapsed stroke may have been dropped as too short, so an empty store is accepted. Any
    // vertex that remains must lie within the targets' range of 0 to 100.
    for (const QVVStroke *n = to.GetDataBase()->GetStroke().GetHead(); n; n = n->Next())
      for (const QVVCurve *c = n->GetCurve().GetHead(); c; c = c->Next()) {
        EXPECT_LE(std::abs(c->GetVertexPoint().x), 100);
        for (const QVVLineScale *l = c->lineScales.GetHead(); l; l = l->Next()) EXPECT_TRUE(std::isfinite(l->scale));
      }
  }
}

}  // namespace
