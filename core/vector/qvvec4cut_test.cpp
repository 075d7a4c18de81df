/*
 * Erases, deletes, copies, recolours and trims strokes against rectangular areas and checks what
 * is left. Most tests draw with Line, set the area 0 to 1000 in both directions, run one operation
 * and read back the database or the reported rectangles. Others call the end-shaping steps
 * directly, with ends and crossings built by hand, to check cut points, butt points and width
 * samples to the unit. Coordinates are stroke units, 16 to a pixel, and Line's pen radius is 16.
 */
#include "core/vector/qvvec4cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/vector/testsupport/vectorfixture.h"

namespace qvvec4cut_test {

namespace {

// Builds a straight stroke without width samples. Its one curve holds just the start and the
// control point, so b is set as the tail point before the bound is computed and the stroke is
// indexed.
QVVStroke *Line(QVVecTestLayer &layer, UCPoint a, UCPoint b, uint32_t colour = 0xFF000000) {
  QVVec4DataBase *store = layer.GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&ph), 16, colour, nullptr);
  s->AddCurve(a, (a + b) / 2);
  s->SetTailPoint(b);
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
  return s;
}

int Count(QVVecTestLayer &layer) { return layer.GetDataBase()->GetStroke().GetCount(); }

TEST(QVVec4Cut, EraseInsideCutsAlongTheBorder) {
  QVVecTestLayer layer(256, 256);
  Line(layer, UCPoint(100, 500), UCPoint(3000, 500));
  QVVec4Cut cut;
  cut.SetIntersectAreaByVecRect(UCRect(0, 0, 1000, 1000));
  UCRect changed(0, 0, 0, 0);
  // The part from x = 100 to 1000 goes, so a single stroke from 1000 to 3000 is left.
  ASSERT_EQ(cut.CutLineInOffscreen(layer.GetSearch(), 0, changed, nullptr, nullptr), 1);
  ASSERT_EQ(Count(layer), 1);
  QVVStroke *tail = layer.GetDataBase()->GetStroke().GetHead();
  EXPECT_TRUE(tail->GetTypeFlag(QVV_HEAD_CUT));
  EXPECT_NEAR(tail->GetHeadPoint().x, 1000, 4);
  EXPECT_EQ(tail->GetTailPoint(), UCPoint(3000, 500));
  UCPoint a, b;
  ASSERT_TRUE(tail->GetHeadCutPoint(a, b));
  EXPECT_NEAR(a.x, 1000, 4);  // the cut follows the vertical border
  EXPECT_NEAR(b.x, 1000, 4);
  // Both corners lie on the border but on opposite sides of the centre line; with radius 16 they
  // are about 32 apart.
  EXPECT_GT(std::abs(a.y - b.y), 16);
  EXPECT_FALSE(changed.IsRectEmpty());
}

TEST(QVVec4Cut, DeleteModes) {
  struct Case {
    unsigned mode;
    int left;
  } cases[] = {{1, 1}, {2, 2}};
  // Mode 1 takes the crossing line and the inner one, leaving 1; mode 2 takes just the inner one,
  // leaving 2. What leaves the layer must turn up in dest, hence 3 - left.
  for (const Case &c : cases) {
    QVVecTestLayer layer(256, 256);
    Line(layer, UCPoint(100, 500), UCPoint(3000, 500));   // crosses the border
    Line(layer, UCPoint(100, 600), UCPoint(800, 600));    // wholly inside
    Line(layer, UCPoint(2000, 600), UCPoint(3000, 600));  // outside
    QVVecTestLayer dest(256, 256);
    QVVec4Cut cut;
    cut.SetIntersectAreaByVecRect(UCRect(0, 0, 1000, 1000));
    UCRect changed(0, 0, 0, 0), destChanged(0, 0, 0, 0);
    EXPECT_EQ(cut.CutLineInOffscreen(layer.GetSearch(), c.mode, changed, dest.GetSearch(), &destChanged), 1);
    EXPECT_EQ(Count(layer), c.left) << c.mode;
    EXPECT_EQ(Count(dest), 3 - c.left) << c.mode;
  }
}

TEST(QVVec4Cut, CopiesAndSelections) {
  QVVecTestLayer layer(256, 256);
  QVVStroke *s = Line(layer, UCPoint(100, 500), UCPoint(3000, 500));
  QVVecTestLayer dest(256, 256);
  QVVec4Cut cut;
  cut.SetIntersectAreaByVecRect(UCRect(0, 0, 1000, 1000));
  UCRect changed(0, 0, 0, 0), destChanged(0, 0, 0, 0);
  ASSERT_EQ(cut.CopyLineInOffscreen(layer.GetSearch(), 0, changed, dest.GetSearch(), destChanged), 1);
  EXPECT_EQ(Count(layer), 1);  // the source is left whole
  ASSERT_EQ(Count(dest), 1);   // only the part inside is copied
  EXPECT_LT(dest.GetDataBase()->GetStroke().GetHead()->GetTailPoint().x, 1010);

  // With no stroke selected the call reports 0 and leaves the layer alone, although cut is set.
  EXPECT_EQ(QVVec4Cut::CutOrCopySelectedLine(layer.GetSearch(), 1, changed, nullptr, nullptr), 0);
  s->SetTypeFlag(QVV_SELECTED, 1);
  ASSERT_EQ(QVVec4Cut::CutOrCopySelectedLine(layer.GetSearch(), 1, changed, dest.GetSearch(), &destChanged), 1);
  EXPECT_EQ(Count(layer), 0);
  // The part copied above and the whole selected stroke.
  ASSERT_EQ(Count(dest), 2);
  // The copy is appended at the tail and does not carry over the selection.
  EXPECT_FALSE(dest.GetDataBase()->GetStroke().GetTail()->GetTypeFlag(QVV_SELECTED));
}

TEST(QVVec4Cut, ObliqueCutsAreClamped) {
  // Edges at 10 and at 30 degrees from the stroke's end direction give the same cut.
  auto cutAt = [](double degrees) {
    QVVecTestLayer layer(256, 256);
    QVVStroke *s = Line(layer, UCPoint(1000, 1000), UCPoint(3000, 1000));
    const double r = degrees * 3.14159265358979 / 180;
    QVVec4Cut cut;
    // The head's outward direction is -x.
    const UCPoint A(1000 - int(std::lround(1000 * std::cos(r))), 1000 - int(std::lround(1000 * std::sin(r))));
    // An EXPECT, since gtest's ASSERT macros cannot be used in a lambda that returns a value.
    EXPECT_EQ(cut.MakeEraserEdge(s, 1, A, UCPoint(1000, 1000)), 1);
    UCPoint a, b;
    s->GetHeadCutPoint(a, b);
    return std::make_pair(a, b);
  };
  // 10 is raised to 30 and 170 lowered to 150, so the corner points agree exactly. The check of 30
  // against 60 below shows that angles within the range still make a difference.
  EXPECT_EQ(cutAt(10), cutAt(30));
  EXPECT_EQ(cutAt(170), cutAt(150));
  EXPECT_NE(cutAt(30), cutAt(60));
}

TEST(QVVec4Cut, RecolourOfTwoBitLayers) {
  QVVecTestLayer layer(256, 256);
  Line(layer, UCPoint(100, 500), UCPoint(3000, 500), 0xFFFFFFFF);
  QVVec4Cut cut;
  cut.SetIntersectAreaByVecRect(UCRect(0, 0, 1000, 1000));
  UCRect changed(0, 0, 0, 0);
  // 0xFF336699 is not white, so at depth 8 the part inside turns black. Two strokes result, since
  // the part outside keeps its colour as a stroke of its own.
  ASSERT_EQ(cut.ChangeColorInOffscreen(layer.GetSearch(), 8, 0xFF336699, changed), 1);
  ASSERT_EQ(Count(layer), 2);
  int black = 0;
  for (QVVStroke *s = layer.GetDataBase()->GetStroke().GetHead(); s; s = s->Next())
    if (s->Get32BitColor() == 0xFF000000 && s->GetTypeFlag(QVV_BLACK_2BIT) && !s->GetTypeFlag(QVV_WHITE_2BIT)) {
      ++black;
      EXPECT_LT(s->GetHeadPoint().x, 1000);
    }
  EXPECT_EQ(black, 1);
}

TEST(QVVec4Cut, TrimsBackToOtherLines) {
  struct Case {
    const char *name;
    UCPoint from, to;
    int trim, otherInOwnLayer;
    // In the third case the stroke enters with no line before it, and in the fourth it ends at
    // 1500, short of the line at 2000. Both are erased up to their end, which a kept range of 0 to
    // 0 stands for.
    int left;              // strokes of the erased layer left, the other line included
    int keptFrom, keptTo;  // x range of the trimmed stroke's rest
  } cases[] = {
      {"leaving to the other line", {100, 500}, {3000, 500}, 1, 1, 2, 2000, 3000},
      {"entering after the other line", {3000, 500}, {100, 500}, 1, 1, 2, 3000, 2000},
      {"entering with no line before", {100, 1500}, {900, 500}, 1, 1, 1, 0, 0},
      {"leaving with no line after", {100, 500}, {1500, 500}, 1, 1, 1, 0, 0},
      {"the page's other layer", {100, 500}, {3000, 500}, 2, 0, 1, 2000, 3000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QVVecTestLayer layer(256, 256), other(256, 256);
    QVVStroke *s = Line(layer, c.from, c.to);
    // A vertical line at x = 2000, outside the area; trimming has to run on from the border at
    // 1000 to here.
    Line(c.otherInOwnLayer ? layer : other, UCPoint(2000, 0), UCPoint(2000, 1000));
    QVVec4Cut cut;
    cut.SetIntersectAreaByVecRect(UCRect(0, 0, 1000, 1000));
    UCTArray<QVVec4Cut::TRIM_LAYER> page;
    // Given in each case, but with trim 1 the layer's own strokes are used instead.
    page.Add(QVVec4Cut::TRIM_LAYER{other.GetSearch(), UCPoint(0, 0)});
    UCRect changed(0, 0, 0, 0);
    ASSERT_EQ(cut.CutLineInOffscreen(layer.GetSearch(), 0, changed, nullptr, nullptr, c.trim, &page), 1);
    EXPECT_EQ(Count(layer), c.left);
    if (!c.keptFrom && !c.keptTo) continue;
    QVVStroke *rest = nullptr;
    for (QVVStroke *x = layer.GetDataBase()->GetStroke().GetHead(); x; x = x->Next())
      if (x->GetHeadPoint().y == 500 || x->GetTailPoint().y == 500) rest = x;
    ASSERT_TRUE(rest);
    // A divided stroke is replaced by new ones, so the pointer taken before the call no longer
    // stands for what is left.
    EXPECT_NE(rest, s);
    // The tolerance of 40 leaves room for the width of the other line, 32 units across.
    EXPECT_NEAR(rest->GetHeadPoint().x, c.keptFrom, 40);
    EXPECT_NEAR(rest->GetTailPoint().x, c.keptTo, 40);
  }
}

TEST(QVVec4Cut, NothingRemainsInsideAfterAnErase) {
  // The fixed seed repeats the same 200 lines in each run, so a failure can be reproduced from its
  // round number.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(0, 4000);
  const UCRect area(1200, 1200, 2800, 2800);
  for (int round = 0; round < 40; ++round) {
    QVVecTestLayer layer(256, 256);
    for (int i = 0; i < 5; ++i)
      Line(layer, UCPoint(coord(random), coord(random)), UCPoint(coord(random), coord(random)));
    QVVec4Cut cut;
    cut.SetIntersectAreaByVecRect(area);
    UCRect changed(0, 0, 0, 0);
    // The result is not checked, because a round whose lines all miss the area rightly returns 0.
    cut.CutLineInOffscreen(layer.GetSearch(), 0, changed, nullptr, nullptr);
    UCRect inner = area;
    // An end may stay up to 4 units off, as the cutting does not split a curve that close to one
    // of its ends.
    inner.DeflateRect(4, 4);
    for (QVVStroke *s = layer.GetDataBase()->GetStroke().GetHead(); s; s = s->Next())
      for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->Next())
        for (int k = 0; k <= 20; ++k) {
          const UCPoint p = c->GetPointFromT(float(k) / 20);
          EXPECT_FALSE(inner.PtInRect(p)) << round << ": " << p.x << "," << p.y;
        }
  }
}

// The curve's width samples as (scale, t) pairs, in list order.
std::vector<std::pair<float, float>> Samples(QVVCurve *c) {
  std::vector<std::pair<float, float>> out;
  for (QVVLineScale *w = c->GetLineScale().GetHead(); w; w = w->Next()) out.emplace_back(w->scale, w->t);
  return out;
}

TEST(QVVec4Cut, ExtendLinesToAPoint) {
  using S = std::vector<std::pair<float, float>>;
  // One end and type per row: type 2 narrows to 0 at the target, type 3 keeps the width. The head
  // has scale 0.5 and the tail 0.6, so a sample taken from the wrong end would show.
  struct Case {
    int atHead, type, samples;
    S added;  // of the new curve
  } cases[] = {
      {1, 2, 1, {{0, 0}, {0.5f, 1}}},  // narrowing to nothing at the target
      {1, 3, 1, {{0.5f, 0}, {0.5f, 1}}},
      {0, 2, 1, {{0.6f, 0}, {0, 1}}},
      {0, 3, 1, {{0.6f, 0}, {0.6f, 1}}},
      {1, 2, 0, {{0, 0}, {1, 1}}},  // a stroke without samples gets its default ones first
      {1, 3, 0, {}},
      {0, 2, 0, {{1, 0}, {0, 1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "head " << c.atHead << " type " << c.type << " samples " << c.samples);
    QVVecTestLayer layer(256, 256);
    QVVec4DataBase *store = layer.GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 1;
    QVVStroke *s = store->AddStroke(c.samples ? QVV_SCALE_RADIUS : QVV_NO_LINESCALE, store->AddPenHead(&ph), 16,
                                    0xFF000000, nullptr);
    QVVCurve *first = s->AddCurve(UCPoint(1000, 1000), UCPoint(1500, 1000));
    QVVCurve *last = s->AddCurve(UCPoint(2000, 1000), UCPoint(2500, 1000));
    s->SetTailPoint(UCPoint(3000, 1000));
    if (c.samples) {
      first->AddLineScale(0.5f, 0);
      first->AddLineScale(0.8f, 1);
      last->AddLineScale(0.8f, 0);
      last->AddLineScale(0.6f, 1);
    }
    // A corner other than 0 makes the reset at the joint visible; it is expected when the head is
    // extended.
    first->AddCorner()->kind = 1;
    // Both ends start out cut, so the checks below can show that the extended end loses its cut
    // and the other keeps it.
    s->SetHeadCutPoint(UCPoint(1000, 990), UCPoint(1000, 1010));
    s->SetTailCutPoint(UCPoint(3000, 1010), UCPoint(3000, 990));
    // The control point is the midpoint by arithmetic shift: (1000 - 1001) >> 1 is -1, not 0.
    const UCPoint headTarget(-1001, 1001), tailTarget(4001, 999);
    QVVec4Cut cut;
    cut.MakeEraserExtendLine(s, c.atHead, c.atHead ? headTarget : tailTarget, c.type);
    ASSERT_EQ(s->GetCurve().GetCount(), 3);
    QVVCurve *added = c.atHead ? s->GetCurve().GetHead() : s->GetCurve().GetTail();
    if (c.atHead) {
      // The old head is not moved: the new curve runs from the target to it and stands in front of
      // first.
      EXPECT_EQ(added->GetVertexPoint(), headTarget);
      EXPECT_EQ(added->GetControlPoint(), UCPoint(-1, 1000));
      EXPECT_EQ(added->Next(), first);
      ASSERT_TRUE(first->GetCorner());
      EXPECT_EQ(first->GetCorner()->kind, 0);
      EXPECT_FALSE(s->GetTypeFlag(QVV_HEAD_CUT));
      EXPECT_TRUE(s->GetTypeFlag(QVV_TAIL_CUT));
    } else {
      EXPECT_EQ(added->GetVertexPoint(), UCPoint(3000, 1000));
      // (3000 + 4001) >> 1 is 3500 and (1000 + 999) >> 1 is 999.
      EXPECT_EQ(added->GetControlPoint(), UCPoint(3500, 999));
      EXPECT_EQ(s->GetTailPoint(), tailTarget);
      ASSERT_TRUE(added->GetCorner());
      EXPECT_EQ(added->GetCorner()->kind, 0);
      EXPECT_FALSE(s->GetTypeFlag(QVV_TAIL_CUT));
      EXPECT_TRUE(s->GetTypeFlag(QVV_HEAD_CUT));
    }
    EXPECT_EQ(Samples(added), c.added);
    // Type 3 does not need samples and so adds none to a stroke without them; type 2 creates them,
    // which clears the flag.
    EXPECT_EQ(s->GetTypeFlag(QVV_NO_LINESCALE), !c.samples && c.type == 3);
  }
}

// Makes the base class's CalcButtPoint callable from the tests.
struct ButtCut : QVVec4Cut {
  using QVRasVecIntersect::CalcButtPoint;
};

// A straight stroke from start to end whose tail is cut along A-B.
QVVStroke *CutTail(QVVecTestLayer &layer, UCPoint start, UCPoint end, UCPoint A, UCPoint B) {
  // Setting the cut points also marks the tail as cut, which is why a test below clears
  // QVV_TAIL_CUT to get an uncut end.
  QVVStroke *s = Line(layer, start, end);
  s->SetTailCutPoint(A, B);
  return s;
}

TEST(QVVec4Cut, ButtPointsAtCutEnds) {
  struct Case {
    const char *name;
    UCPoint start, end;  // of the other line, whose tail is cut at end
    int same, clamped;
    UCPoint butt;
  } cases[] = {
      // The outline edge y = 516 meets the line through cut point (1983, 497) along (1, 1).
      {"ending forwards", {1500, 0}, {1990, 490}, 1, 0, {2002, 516}},
      // Backwards the other cut point (2017, 497) is taken, along (-1, 1).
      {"ending backwards", {2500, 0}, {2010, 490}, 0, 0, {1998, 516}},
      {"nearly along the stroke", {0, 400}, {1990, 490}, 1, 1, {0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QVVecTestLayer layer(256, 256);
    QVVStroke *s = Line(layer, UCPoint(0, 500), UCPoint(4000, 500));
    const UCPoint d = c.end - c.start;
    const double len = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    const double ux = d.x / len, uy = d.y / len;
    // The cut points lie 10 units to either side of the end, at right angles to the line: for the
    // first case 10 x 0.707 rounds to 7, giving (1983, 497) and (1997, 483).
    const UCPoint A(c.end.x + int(std::lround(-10 * uy)), c.end.y + int(std::lround(10 * ux)));
    const UCPoint B(c.end.x + int(std::lround(10 * uy)), c.end.y + int(std::lround(-10 * ux)));
    QVVStroke *o = CutTail(layer, c.start, c.end, A, B);
    ButtCut cut;
    QVRasVecIntersect::LINE_INTERSECT r{};
    QVVCurve *C = s->GetCurve().GetHead();
    // The crossing is given as t = 0.5 on the stroke from 0 to 4000, the point (2000, 500).
    ASSERT_EQ(cut.CalcButtPoint(s, C, 0.5f, o, o->GetCurve().GetTail(), 1, UCPoint(0, 0), r), 1);
    EXPECT_EQ(r.sameDirection, c.same);
    // Where an outline edge of the stroke (radius 16) meets the line through a cut point along the other
    // line's end, but never more than 4 radii from the crossing.
    const UCPoint P(2000, 500), X = r.buttPoint;
    const double dist = std::hypot(X.x - P.x, X.y - P.y);
    if (c.clamped) {
      // This line rises by 90 over 1990 units, so reaching the outline 16 units away would take
      // about 354; the limit of 4 x 16 = 64 applies instead.
      EXPECT_NEAR(dist, 64, 1);
      // The shortened butt point must still lie ahead of the crossing, in the direction in which
      // the other line ends.
      EXPECT_GT(X.x, P.x);
    } else {
      EXPECT_EQ(X, c.butt);
    }
    // An end without cut points has no butt point.
    o->SetTypeFlag(QVV_TAIL_CUT, 0);
    EXPECT_EQ(cut.CalcButtPoint(s, C, 0.5f, o, o->GetCurve().GetTail(), 1, UCPoint(0, 0), r), 0);
  }
}

// A level stroke drawn with a flat elliptic tip turned by 45 degrees (ratio 0.25, radius 160) reaches
// r sqrt((g^2 + 1) / 2) = 116.6 units to either side: a square eraser cut and a butt point against a cut
// end lie on that outline, not on the outline of a tip turned twice.
TEST(QVVec4Cut, AnAngledFlatTipIsCutWhereItsOutlineReaches) {
  const double reach = 160 * std::sqrt(1.0625 / 2);
  // Like Line, but with a tip of ratio 0.25 turned by 45 degrees and a radius of 160, large enough
  // for a wrong angle to exceed the tolerance.
  auto flat = [](QVVecTestLayer &layer, UCPoint a, UCPoint b) {
    QVVec4DataBase *store = layer.GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 0.25f;
    ph.angle = 45;
    QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&ph), 160, 0xFF000000, nullptr);
    s->AddCurve(a, (a + b) / 2);
    s->SetTailPoint(b);
    s->RecalcRect();
    layer.GetSearch()->AddStrokeDirect(s);
    return s;
  };
  {
    QVVecTestLayer layer(256, 256);
    QVVStroke *s = flat(layer, UCPoint(0, 1000), UCPoint(4000, 1000));
    QVVec4Cut cut;
    // The edge is vertical and the stroke level, so the cut is square; with a pen of kind 0 just
    // the corner points are set and the curve is not shortened.
    ASSERT_EQ(cut.MakeEraserEdge(s, 0, UCPoint(4000, 1100), UCPoint(4000, 900)), 1);
    UCPoint a, b;
    ASSERT_EQ(s->GetTailCutPoint(a, b), 1);
    // The corners are rounded down to whole units, so they may be almost 1 off the computed reach.
    EXPECT_NEAR(std::abs(a.y - 1000), reach, 1.5);
    EXPECT_NEAR(std::abs(b.y - 1000), reach, 1.5);
  }
  QVVecTestLayer layer(256, 256);
  QVVStroke *s = flat(layer, UCPoint(0, 500), UCPoint(4000, 500));
  // The same end and cut points as in the forward case above, so the wider outline is what changes
  // the butt point.
  QVVStroke *o = CutTail(layer, UCPoint(1500, 0), UCPoint(1990, 490), UCPoint(1983, 497), UCPoint(1997, 483));
  ButtCut cut;
  QVRasVecIntersect::LINE_INTERSECT r{};
  ASSERT_EQ(cut.CalcButtPoint(s, s->GetCurve().GetHead(), 0.5f, o, o->GetCurve().GetTail(), 1, UCPoint(0, 0), r), 1);
  EXPECT_NEAR(std::abs(r.buttPoint.y - 500), reach, 1.5);
}

TEST(QVVec4Cut, CutEndCrossingsExtendBothPieces) {
  // With the same direction the piece before the crossing runs to the butt point and the one after
  // it to the other line's end; otherwise the roles are swapped.
  for (int same : {1, 0}) {
    SCOPED_TRACE(same);
    QVVecTestLayer layer(256, 256);
    QVVStroke *s = Line(layer, UCPoint(0, 500), UCPoint(4000, 500));
    UCTArray<QVRasVecIntersect::LINE_INTERSECT> list;
    QVRasVecIntersect::LINE_INTERSECT x{};
    x.kind = 2;
    x.curve = s->GetCurve().GetHead();
    x.t = 0.5f;
    // Such a crossing extends the two new ends to points instead of cutting them along an edge.
    x.otherEndCut = 1;
    x.sameDirection = same;
    x.buttPoint = UCPoint(2036, 516);
    x.otherEnd = UCPoint(1990, 490);
    list.Add(x);
    QVVec4Cut cut;
    UCTArray<QVVStroke *> pieces;
    UCTArray<int> flags;
    cut.DivideStrokeAtIntersect(s, list, 0, layer.GetSearch(), pieces, flags);
    ASSERT_EQ(pieces.GetSize(), 2);
    QVVStroke *before = pieces[0], *after = pieces[1];
    // The side reaching the butt point narrows to nothing there; the other keeps its width to the end.
    EXPECT_EQ(before->GetTailPoint(), same ? x.buttPoint : x.otherEnd);
    EXPECT_EQ(after->GetHeadPoint(), same ? x.otherEnd : x.buttPoint);
    QVVStroke *narrowed = same ? before : after;
    QVVCurve *end = same ? narrowed->GetCurve().GetTail() : narrowed->GetCurve().GetHead();
    // The narrowing side needed a sample of scale 0 and so got default samples first; the other
    // side still has none.
    ASSERT_FALSE(narrowed->GetTypeFlag(QVV_NO_LINESCALE));
    const QVVLineScale *w = same ? end->GetLineScale().GetTail() : end->GetLineScale().GetHead();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->scale, 0);
    EXPECT_TRUE((same ? after : before)->GetTypeFlag(QVV_NO_LINESCALE));
    // The extension clears the cut marks, as the new ends are points of the stroke and not cut
    // edges.
    EXPECT_FALSE(before->GetTypeFlag(QVV_TAIL_CUT));
    EXPECT_FALSE(after->GetTypeFlag(QVV_HEAD_CUT));
    // The original stroke, and nothing else, is staged for deletion; its two pieces take its
    // place.
    ASSERT_EQ(layer.GetSearch()->GetStrokeToDelete().GetSize(), 1);
    EXPECT_EQ(layer.GetSearch()->GetStrokeToDelete()[0], s);
  }
}

TEST(QVVec4Cut, TrimmingToACutEndMeetsThatEnd) {
  // The other line ends just above the stroke, its end cut across: only the probe along its axis
  // reaches the stroke, so the trimmed rest runs on to that end.
  QVVecTestLayer layer(256, 256);
  QVVStroke *s = Line(layer, UCPoint(100, 500), UCPoint(3000, 500));
  CutTail(layer, UCPoint(1200, 440), UCPoint(1990, 499), UCPoint(1989, 509), UCPoint(1991, 489));
  QVVec4Cut cut;
  cut.SetIntersectAreaByVecRect(UCRect(0, 0, 1000, 1000));
  UCRect changed(0, 0, 0, 0);
  ASSERT_EQ(cut.CutLineInOffscreen(layer.GetSearch(), 0, changed, nullptr, nullptr, 1), 1);
  // The trimmed rest and the other line, which is not itself trimmed because it lies outside the
  // area.
  ASSERT_EQ(Count(layer), 2);
  QVVStroke *rest = nullptr;
  for (QVVStroke *x = layer.GetDataBase()->GetStroke().GetHead(); x; x = x->Next())
    if (x->GetTailPoint() == UCPoint(3000, 500)) rest = x;
  ASSERT_TRUE(rest);
  EXPECT_NE(rest, s);
  // Exactly the other line's end, without tolerance: the rest is extended to that point and not
  // cut near it.
  EXPECT_EQ(rest->GetHeadPoint(), UCPoint(1990, 499));
  EXPECT_FALSE(rest->GetTypeFlag(QVV_HEAD_CUT));
  EXPECT_TRUE(rest->GetTypeFlag(QVV_NO_LINESCALE));  // its width is kept to the end
}

}  // namespace

}  // namespace qvvec4cut_test
