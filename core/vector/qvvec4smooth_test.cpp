/*
 * Checks the merging passes, corner rounding and sample thinning by calling the steps directly on
 * small chains of curves, then the error and abort handling through SmoothLine. Chain builds the
 * strokes and registers them in the layer's index. The abort callback is shared by the whole
 * process, so the last test resets it after each use.
 */
#include "core/vector/qvvec4smooth.h"

#include <gtest/gtest.h>

#include "common/base/ucexception.h"
#include "common/thread/ucabort.h"
#include "core/vector/testsupport/vectorfixture.h"

namespace {

// Straight-looking curves of the given chord along y = 0, each with samples at 0 and 1.
QVVStroke *Chain(QVVecTestLayer &layer, int curves, int chord, uint32_t type = 0) {
  QVVec4DataBase *store = layer.GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  QVVStroke *s = store->AddStroke(type, store->AddPenHead(&ph), 16, 0xFF000000, nullptr);
  for (int i = 0; i < curves; ++i) {
    // The control point sits in the middle of the chord, so neighbouring curves merge without
    // deviation and only the chord length decides.
    QVVCurve *c = s->AddCurve(UCPoint(1000 + i * chord, 1000), UCPoint(1000 + i * chord + chord / 2, 1000));
    if (!(type & QVV_NO_LINESCALE)) {
      c->AddLineScale(1, 0);
      // The middle sample gives SmoothPressure something to remove; it skips curves with fewer
      // than three.
      c->AddLineScale(1, 0.5f);
      c->AddLineScale(1, 1);
    }
  }
  s->SetTailPoint(UCPoint(1000 + curves * chord, 1000));
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
  return s;
}

TEST(QVVec4Smooth, MergesOnlyShortChords) {
  struct Case {
    // The chord limit is 64 times the level. At level 2 it is 128: chords of 100 merge into chords
    // of 200, which are then too long. At level 4 it is 256, so the 200s merge once more into a
    // single curve.
    int level, chord, curvesAfter;
  } cases[] = {{1, 100, 4}, {2, 100, 2}, {4, 100, 1}, {2, 200, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.level * 1000 + c.chord);
    QVVecTestLayer layer(256, 256);
    QVVStroke *s = Chain(layer, 4, c.chord, QVV_NO_LINESCALE);
    QVVec4Smooth smooth;
    smooth.SetupParamFromSmoothLevel(c.level, 1);
    for (int i = 0; i < 4 && smooth.SmoothCenterLine(s); ++i) {
    }
    EXPECT_EQ(s->GetCurve().GetCount(), c.curvesAfter);
    EXPECT_EQ(s->GetCurve().GetHead()->GetVertexPoint(), UCPoint(1000, 1000));
  }
}

TEST(QVVec4Smooth, CornerBecomesTheControlPoint) {
  QVVecTestLayer layer(256, 256);
  QVVStroke *s = Chain(layer, 2, 400);
  QVVCurve *second = s->GetCurve().GetTail();
  // Lifts the joint off the line, so a control point at the corner differs from one on y = 1000.
  second->SetVertexPoint(UCPoint(1400, 1300));
  second->AddCorner()->kind = 1;
  QVVec4Smooth smooth;
  smooth.SetupParamFromSmoothLevel(3, 1);
  UCRect changed(0, 0, 0, 0);
  ASSERT_EQ(smooth.SmoothCorner(s), 1);
  ASSERT_EQ(s->GetCurve().GetCount(), 1);
  EXPECT_EQ(s->GetCurve().GetHead()->GetControlPoint(), UCPoint(1400, 1300));
  EXPECT_EQ(s->GetCurve().GetHead()->GetVertexPoint(), UCPoint(1000, 1000));
  // The merged curve's samples run from 0 to 1 in order.
  float last = -1;
  // The two curves mirror each other, so the joint falls at 0.5 and the samples land at 0, 0.25,
  // 0.5, 0.75 and 1. A joint sample kept from both curves would break the strict order.
  for (QVVLineScale *w = s->GetCurve().GetHead()->GetLineScale().GetHead(); w; w = w->Next()) {
    EXPECT_GT(w->t, last);
    last = w->t;
  }
  EXPECT_FLOAT_EQ(last, 1);
}

TEST(QVVec4Smooth, SamplesOfStrokesWithoutWidthsStayUntouched) {
  QVVecTestLayer layer(256, 256);
  QVVStroke *plain = Chain(layer, 1, 100, QVV_NO_LINESCALE);
  // The samples are added by hand despite the flag, to show that the flag alone makes
  // SmoothPressure return 0.
  plain->GetCurve().GetHead()->AddLineScale(1, 0);
  plain->GetCurve().GetHead()->AddLineScale(1, 0.5f);
  plain->GetCurve().GetHead()->AddLineScale(1, 1);
  QVVStroke *sampled = Chain(layer, 1, 100);
  QVVec4Smooth smooth;
  smooth.SetupParamFromSmoothLevel(2, 1);
  EXPECT_EQ(smooth.SmoothPressure(plain), 0);
  EXPECT_EQ(plain->GetCurve().GetHead()->GetLineScale().GetCount(), 3);
  // The outer samples are 100 apart, under the limit of 128, so the middle one goes.
  EXPECT_EQ(smooth.SmoothPressure(sampled), 1);
  EXPECT_EQ(sampled->GetCurve().GetHead()->GetLineScale().GetCount(), 2);
}

int g_calls = 0;
// Lets the check after the first stroke pass and throws in the one after the second, with a code
// other than the user abort's.
int FailOnSecond() {
  if (++g_calls == 2) ucThrowError(0x2001000B);
  return UCAbort::kContinue;
}
int AbortAtOnce() { return UCAbort::kStop; }

TEST(QVVec4Smooth, ErrorsReachTheCallerWithFinishedStrokesApplied) {
  QVVecTestLayer layer(256, 256);
  QVVStroke *a = Chain(layer, 4, 100, QVV_NO_LINESCALE);
  QVVStroke *b = Chain(layer, 4, 100, QVV_NO_LINESCALE);
  QVVec4Smooth smooth;
  UCRect changed(0, 0, 0, 0);
  g_calls = 0;
  UCAbort::SetCallback(FailOnSecond);
  try {
    // Level 2 also means up to two passes; the first takes each stroke from four curves to two and
    // the second finds only chords of 200.
    smooth.SmoothLine(layer.GetDataBase(), layer.GetSearch(), 2, 0, 1, 0, changed);
    ADD_FAILURE() << "no error";
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), 0x2001000B);
  }
  UCAbort::SetCallback(nullptr);
  // Both strokes were finished before the second check failed, and both were applied.
  EXPECT_EQ(a->GetCurve().GetCount(), 2);
  EXPECT_EQ(b->GetCurve().GetCount(), 2);
  EXPECT_FALSE(changed.IsRectEmpty());

  // A user abort ends quietly after the first stroke.
  QVVecTestLayer other(256, 256);
  QVVStroke *c = Chain(other, 4, 100, QVV_NO_LINESCALE);
  QVVStroke *d = Chain(other, 4, 100, QVV_NO_LINESCALE);
  UCAbort::SetCallback(AbortAtOnce);
  UCRect changed2(0, 0, 0, 0);
  EXPECT_EQ(smooth.SmoothLine(other.GetDataBase(), other.GetSearch(), 2, 0, 1, 0, changed2), 1);
  UCAbort::SetCallback(nullptr);
  EXPECT_EQ(c->GetCurve().GetCount(), 2);
  // The stop was noticed before this stroke's turn, so it keeps its four curves.
  EXPECT_EQ(d->GetCurve().GetCount(), 4);
}

}  // namespace
