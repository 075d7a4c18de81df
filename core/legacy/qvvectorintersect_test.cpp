/*
 * Runs QVVectorIntersect on small in-memory databases and checks how strokes are sorted or cut by
 * a rectangle, a mask or a selection. One helper builds strokes from quadratic records,
 * IntersectDB fills an inside and an outside packet table, and another helper reduces those tables
 * to start, end and record count for comparison. Several tests serialise the database before and
 * after, since the intersection must leave its source alone. The curve and pressure helpers are
 * also called directly and checked against worked values or brute-force sampling.
 */
#include "core/legacy/qvvectorintersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvselectarea.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/legacy/testsupport/qvvectortestdata.h"

namespace qvvectorintersect_test {
namespace {

using Info = QVVectorIntersect::INTERSECT_INFO;

// The search area has to hold the strokes the tests add; the farthest coordinate used is 20,000.
struct Db : QVVectorDataBase {
  Db() {
    Init();
    InitSearch({-100000, -100000, 100000, 100000});
  }
};

// Serialises the database, so a before and after comparison catches a change in whatever Save
// writes.
QVBytes Saved(const QVVectorDataBase &db) {
  auto ar = qvStoringArchive(4);
  db.Save(*ar);
  return qvStoredBytes(*ar);
}

// A stroke through the points, one record per (control, end) pair; each record gets samples at the
// given fractions of its chord's length (scale = 1 + 10 * fraction).
int AddStroke(QVVectorDataBase &db, const std::vector<tagPOINT> &points, std::vector<float> fractions = {}) {
  // points[0] is the start and each later pair is a control and an end, so five points make two
  // records that share points[2]. A lone trailing point is dropped.
  std::vector<_VCURVE> curves;
  std::vector<_VVPRESSURE> pres;
  for (size_t i = 1; i + 1 < points.size(); i += 2) {
    _VCURVE c{};
    c.start = points[i - 1], c.control = points[i], c.end = points[i + 1];
    // Taken before this record's samples are appended, because the records share one pressure
    // array and each finds its run by index and count.
    c.firstPres = static_cast<int32_t>(pres.size());
    c.presCount = static_cast<int32_t>(fractions.size());
    const double len = QVVectorMath::BezierLength2D(&c.start, 64);
    // The values grow at different rates, so swapped fields would show. On a length of 1500,
    // fraction 0.25 gives scale 3.5 and distance 375.
    for (float f : fractions) pres.push_back({1 + 10 * f, 2 * f, 3 * f, static_cast<float>(len * f)});
    curves.push_back(c);
  }
  _VREGISTINFO info{};
  info.color = 0xFF000000u;
  const int16_t square[8] = {-30, -30, 30, -30, 30, 30, -30, 30};
  info.penHead.Set(1.0f, 0, 4.0f, 2, square, 4);
  return db.RegPacketFromCurve(curves.data(), static_cast<int>(curves.size()), pres.data(), info);
}

// A straight record from a to b.
std::vector<tagPOINT> Line(tagPOINT a, tagPOINT b) { return {a, {(a.x + b.x) / 2, (a.y + b.y) / 2}, b}; }

// One packet reduced to its first point, the end of its last record and its number of records.
struct Piece {
  tagPOINT start, end;
  int records;
};

std::vector<Piece> Pieces(const QVVectorPacket &t) {
  std::vector<Piece> out;
  // Packet and record handles are followed until a 0 handle. end starts on the packet's first
  // point and moves to point 1 of each record, so it finishes on the last record's end.
  for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) {
    Piece piece{t.GetPacketPoint(p), t.GetPacketPoint(p), 0};
    for (int r = t.GetPacketRec(p); r; r = t.GetNextRec(r)) piece.end = t.GetRecPoint(r, 1), ++piece.records;
    out.push_back(piece);
  }
  return out;
}

// Reads the first record only, which is enough for pieces cut from a single-record stroke.
UCTArray<_VVPRESSURE> FirstRecPres(const QVVectorPacket &t, int p) {
  UCTArray<_VVPRESSURE> out;
  t.GetRecPresArray(t.GetPacketRec(p), out);
  return out;
}

// The tolerance applies to x and y separately, and 0 demands equal points.
bool Near(tagPOINT a, tagPOINT b, int tol) { return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol; }

const tagRECT kRect{0, 0, 1000, 1000};

// SELECT_ENCLOSE wants both end points inside, SELECT_TOUCH at least one. The strokes have two,
// one and none inside, so each mode divides them at a different place.
TEST(QVVectorIntersect, TouchAndEncloseSortPacketsByTheirEndPoints) {
  Db db;
  const int inside = AddStroke(db, Line({100, 100}, {500, 500}));
  const int oneEndOut = AddStroke(db, Line({500, 500}, {2000, 500}));
  // Only the end points count: the middle of this record crosses the rectangle.
  const int passesThrough = AddStroke(db, Line({-500, 500}, {1500, 500}));
  struct Case {
    QVVectorIntersect::SELECT_TYPE type;
    std::vector<int> affected, others;
  } cases[] = {
      {QVVectorIntersect::SELECT_ENCLOSE, {inside}, {oneEndOut, passesThrough}},
      {QVVectorIntersect::SELECT_TOUCH, {inside, oneEndOut}, {passesThrough}},
  };
  const QVBytes before = Saved(db);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    QVVectorIntersect x;
    tagRECT out;
    EXPECT_EQ(x.IntersectDB(&db, kRect, out, c.type), 1);
    std::vector<int> affected, others;
    for (int i = 0; i < x.GetOrgPktCount(); ++i) affected.push_back(x.GetOrgPkt(i));
    for (int i = 0; i < x.GetExtPktCount(); ++i) others.push_back(x.GetExtPkt(i));
    EXPECT_EQ(affected, c.affected);
    EXPECT_EQ(others, c.others);
    // Both modes copy whole packets: the counts match the two lists, and IsCross stays false
    // because nothing is split.
    EXPECT_EQ(x.GetInsidePacketObject()->GetPacketCount(), static_cast<int>(c.affected.size()));
    EXPECT_EQ(x.GetOutsidePacketObject()->GetPacketCount(), static_cast<int>(c.others.size()));
    EXPECT_FALSE(x.IsCross());
  }
  EXPECT_EQ(Saved(db), before);
}

// A stroke from x = -1000 to 500 meets the edge x = 0 two thirds of the way along, so its single
// record must become one outside and one inside piece.
TEST(QVVectorIntersect, CutSplitsAtTheBorderAndDividesThePressures) {
  Db db;
  const std::vector<float> samples = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  AddStroke(db, Line({-1000, 500}, {500, 500}), samples);
  const QVBytes before = Saved(db);
  QVVectorIntersect x;
  tagRECT out;
  ASSERT_EQ(x.IntersectDB(&db, kRect, out, QVVectorIntersect::SELECT_CUT), 1);
  EXPECT_TRUE(x.IsCross());
  const std::vector<Piece> in = Pieces(*x.GetInsidePacketObject()), outside = Pieces(*x.GetOutsidePacketObject());
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_TRUE(Near(outside[0].start, {-1000, 500}, 0));
  EXPECT_TRUE(Near(in[0].end, {500, 500}, 0));
  // The pieces meet at the border.
  EXPECT_TRUE(Near(outside[0].end, {0, 500}, 1));
  // Zero tolerance, unlike the check against the border: both pieces must store the same split
  // point or a gap would open between them.
  EXPECT_TRUE(Near(in[0].start, outside[0].end, 0));

  // The stroke is 1500 long, split 1000 + 500: the samples at 0, 375 and 750 stay with the first
  // piece, the one at 1000 is interpolated, and the second piece's samples end at its length.
  const UCTArray<_VVPRESSURE> a = FirstRecPres(*x.GetOutsidePacketObject(),
                                               x.GetOutsidePacketObject()->GetPacketHead());
  const UCTArray<_VVPRESSURE> b = FirstRecPres(*x.GetInsidePacketObject(), x.GetInsidePacketObject()->GetPacketHead());
  ASSERT_EQ(a.GetSize(), 4);
  ASSERT_EQ(b.GetSize(), 3);
  EXPECT_NEAR(a[3].distance, 1000, 2);
  // The cut at 1000 is two thirds of the way from 750 (scale 6) to 1125 (scale 8.5), so the scale
  // is 6 + 2.5 * 2/3, about 7.67.
  EXPECT_NEAR(a[3].scale, 1 + 10 * 1000.0f / 1500, 0.05);
  // Compared exactly, since the interpolated sample belongs to both pieces and only its distance
  // differs.
  EXPECT_EQ(a[3].scale, b[0].scale);
  EXPECT_EQ(a[3].flat, b[0].flat);
  EXPECT_EQ(a[3].direct, b[0].direct);
  EXPECT_EQ(b[0].distance, 0);
  // The sample once at 1125 is now measured from the cut: 1125 - 1000.
  EXPECT_NEAR(b[1].distance, 125, 2);
  const QVVectorPacket &inside = *x.GetInsidePacketObject();
  const int r = inside.GetPacketRec(inside.GetPacketHead());
  const tagPOINT piece[3] = {inside.GetPacketPoint(inside.GetPacketHead()), inside.GetRecPoint(r, 0),
                             inside.GetRecPoint(r, 1)};
  // The last distance must equal the length of the stored piece, whose points are whole numbers,
  // so it is compared with a fresh measurement over the same 64 steps.
  EXPECT_EQ(b[2].distance, static_cast<float>(QVVectorMath::BezierLength2D(piece, 64)));
  EXPECT_NEAR(b[2].distance, 500, 2);
  EXPECT_EQ(b[2].scale, 11);
  EXPECT_EQ(Saved(db), before) << "the database changed";
}

// Neither stroke meets the border. The second starts 10 units past the edge, so it is listed as
// not affected, yet it is not copied to the outside table.
TEST(QVVectorIntersect, CutKeepsWholeStrokesOnTheirSide) {
  Db db;
  AddStroke(db, Line({100, 100}, {800, 300}));
  AddStroke(db, Line({3000, 3000}, {3500, 3000}));  // outside, but near enough for the search
  QVVectorIntersect x;
  tagRECT out;
  ASSERT_EQ(x.IntersectDB(&db, {0, 0, 2990, 2990}, out, QVVectorIntersect::SELECT_CUT), 1);
  EXPECT_EQ(x.GetOrgPktCount(), 1);
  EXPECT_EQ(x.GetExtPktCount(), 1);
  EXPECT_EQ(x.GetInsidePacketObject()->GetPacketCount(), 1);
  EXPECT_EQ(x.GetOutsidePacketObject()->GetPacketCount(), 0) << "a stroke wholly outside leaves no copy";
  EXPECT_FALSE(x.IsCross());
  tagRECT extent;
  EXPECT_EQ(x.GetInsideExtent(extent), 1);
  // The first stroke is the head packet, so its extent in the source table is the expected value
  // for the copy.
  EXPECT_EQ(extent.left, db.GetPacketTable().GetPacketExtent(db.GetPacketTable().GetPacketHead()).left);
  EXPECT_EQ(x.GetOutsideExtent(extent), 0);

  Db only;
  AddStroke(only, Line({3000, 3000}, {3500, 3000}));
  // x still holds the earlier result, so this also checks that a run which selects nothing empties
  // both tables.
  EXPECT_EQ(x.IntersectDB(&only, {0, 0, 2990, 2990}, out, QVVectorIntersect::SELECT_CUT), 0);
  EXPECT_EQ(x.GetInsidePacketObject()->GetPacketCount() + x.GetOutsidePacketObject()->GetPacketCount(), 0);
}

// The edge x = 0 lies 2 units before the joint at x = 2. Cutting at 0 would leave a 2-unit sliver
// on the inside, so the cut is expected on the joint, with one whole record on each side.
TEST(QVVectorIntersect, ACrossingNearARecordsEndIsTakenAtTheEnd) {
  Db db;
  std::vector<tagPOINT> points = Line({-1000, 500}, {2, 500});
  const std::vector<tagPOINT> rest = Line({2, 500}, {500, 500});
  // The joint ends the first line and starts the second, so one copy is skipped to keep the start,
  // control, end order.
  points.insert(points.end(), rest.begin() + 1, rest.end());
  AddStroke(db, points);
  QVVectorIntersect x;
  tagRECT out;
  ASSERT_EQ(x.IntersectDB(&db, kRect, out, QVVectorIntersect::SELECT_CUT), 1);
  const std::vector<Piece> in = Pieces(*x.GetInsidePacketObject()), outside = Pieces(*x.GetOutsidePacketObject());
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].records, 1);
  EXPECT_TRUE(Near(outside[0].end, {2, 500}, 0));
  EXPECT_TRUE(Near(in[0].start, {2, 500}, 0));
  EXPECT_EQ(in[0].records, 1);
  EXPECT_TRUE(x.IsCross());
}

TEST(QVVectorIntersect, AFullTableRaisesTheStoresErrorAndLeavesTheDatabase) {
  // Records that each bulge out across the top edge and back: every one gives two inside pieces, so
  // 132,000 of them need more inside records than a table holds.
  Db db;
  for (int p = 0; p < 132; ++p) {
    std::vector<tagPOINT> points = {{0, 10}};
    // Each record starts and ends at y = 10 with its control at -40. Its height is 10 - 100t(1 -
    // t), below 0 from about t = 0.11 to 0.89, which leaves an inside piece at both ends.
    for (int i = 0; i < 1000; ++i) points.insert(points.end(), {{20 * i + 10, -40}, {20 * i + 20, 10}});
    // The source must accept its own 132,000 records, so that the error expected below comes from
    // the intersection.
    ASSERT_NE(AddStroke(db, points), 0);
  }
  const QVBytes before = Saved(db);
  QVVectorIntersect x;
  tagRECT out;
  EXPECT_EQ(qvErrorCodeOf([&] { x.IntersectDB(&db, {0, 0, 90000, 90000}, out, QVVectorIntersect::SELECT_CUT); }),
            QVVECTOR_ERR_FULL);
  EXPECT_EQ(Saved(db), before);
}

// Halving a straight 100-unit curve puts the split at distance 50. In the second case that is one
// sixth of the way from 40 to 100, so 2 becomes 2 + 6/6 = 3, and the others follow as 30 and 300.
TEST(QVVectorIntersect, DividePresSplitsOnASampleOrBetweenTwo) {
  const tagPOINT curve[3] = {{0, 0}, {50, 0}, {100, 0}};
  tagPOINT first[3], second[3];
  QVVectorMath::BezierDivide2D(curve, 0.5, first, second);
  struct Case {
    const char *name;
    std::vector<_VVPRESSURE> in;
    std::vector<_VVPRESSURE> one, two;
  } cases[] = {
      {"on a sample",
       {{1, 2, 3, 0}, {2, 3, 4, 25}, {5, 6, 7, 50}, {8, 9, 10, 100}},
       {{1, 2, 3, 0}, {2, 3, 4, 25}, {5, 6, 7, 50}},
       {{5, 6, 7, 0}, {8, 9, 10, 50}}},
      {"between two, all three values alike",
       {{1, 10, 100, 0}, {2, 20, 200, 40}, {8, 80, 800, 100}},
       {{1, 10, 100, 0}, {2, 20, 200, 40}, {3, 30, 300, 50}},
       {{3, 30, 300, 0}, {8, 80, 800, 50}}},
      // The last sample is moved to the curve's length first.
      {"last sample short of the end",
       {{1, 1, 1, 0}, {3, 3, 3, 60}, {5, 5, 5, 90}},
       {{1, 1, 1, 0}, {2.6666667f, 2.6666667f, 2.6666667f, 50}},
       {{2.6666667f, 2.6666667f, 2.6666667f, 0}, {3, 3, 3, 10}, {5, 5, 5, 50}}},
  };
  // In the third case the sample at 90 moves to 100 and the cut interpolates between 0 and 60: 1 +
  // 2 * 50/60 = 2.67. The sample at 60 is then 10 past the cut.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UCTArray<_VVPRESSURE> in, one, two;
    for (const _VVPRESSURE &s : c.in) in.Add(s);
    QVVectorIntersect::DividePres({curve, &in, first, &one, second, &two});
    // ASSERT_EQ leaves only this lambda, so the second half is still compared when the first has
    // the wrong size.
    auto same = [](const UCTArray<_VVPRESSURE> &got, const std::vector<_VVPRESSURE> &want) {
      ASSERT_EQ(got.GetSize(), static_cast<int>(want.size()));
      for (int i = 0; i < got.GetSize(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].scale, want[i].scale, 1e-4);
        EXPECT_NEAR(got[i].flat, want[i].flat, 1e-4);
        EXPECT_NEAR(got[i].direct, want[i].direct, 1e-4);
        EXPECT_NEAR(got[i].distance, want[i].distance, 1e-3);
      }
    };
    same(one, c.one);
    same(two, c.two);
  }
}

// Where curve a crosses curve b, from dense polylines of both.
std::vector<tagPOINTD> SampledCrossings(const tagPOINT a[3], const tagPOINT b[3]) {
  // Tries 4,000,000 chord pairs. A crossing on a shared chord end may be reported more than once,
  // which does no harm because the caller only asks for a nearby match.
  const int n = 2000;
  std::vector<tagPOINTD> pa, pb, out;
  tagPOINTD ca[3], cb[3];
  for (int i = 0; i < 3; ++i) ca[i] = {double(a[i].x), double(a[i].y)}, cb[i] = {double(b[i].x), double(b[i].y)};
  for (int i = 0; i <= n; ++i) {
    tagPOINTD p;
    QVVectorMath::BezierPoint2D(ca, double(i) / n, p);
    pa.push_back(p);
    QVVectorMath::BezierPoint2D(cb, double(i) / n, p);
    pb.push_back(p);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      tagPOINTD s[2] = {pa[i], pa[i + 1]}, t[2] = {pb[j], pb[j + 1]}, at;
      if (QVVectorMath::CrossLinePointWithPtOnLine(s, t, at, 1e-9)) out.push_back(at);
    }
  return out;
}

// The flat pair crosses once, at (500, 500). The bulging pair meets where 4000t(1 - t) = 900 -
// 3800t(1 - t), at x of about 133 and 867, so a search that stops after one hit fails.
TEST(QVVectorIntersect, CurveCrossingsMatchADenseSampling) {
  struct Case {
    const char *name;
    tagPOINT a[3], b[3];
  } cases[] = {
      {"two flat curves", {{0, 0}, {500, 500}, {1000, 1000}}, {{0, 1000}, {500, 500}, {1000, 0}}},
      {"two bulging curves", {{0, 0}, {500, 2000}, {1000, 0}}, {{0, 900}, {500, -1000}, {1000, 900}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> ts;
    QVVectorMath math;
    ASSERT_EQ(QVVectorIntersect::FindCurveAndCurveIntersect(&math, c.a, c.b, ts), 1);
    std::vector<tagPOINTD> want = SampledCrossings(c.a, c.b);
    ASSERT_FALSE(want.empty());
    // Every crossing found lies near one sampled, and every sampled one was found.
    tagPOINTD ad[3];
    for (int i = 0; i < 3; ++i) ad[i] = {double(c.a[i].x), double(c.a[i].y)};
    std::vector<int> hit(want.size(), 0);
    // The returned parameters belong to the first curve, so they are turned into points on a.
    for (float t : ts) {
      tagPOINTD p;
      QVVectorMath::BezierPoint2D(ad, t, p);
      bool near = false;
      for (size_t k = 0; k < want.size(); ++k)
        if (std::hypot(p.x - want[k].x, p.y - want[k].y) < 8) near = true, hit[k] = 1;
      EXPECT_TRUE(near) << t;
    }
    for (size_t k = 0; k < want.size(); ++k) EXPECT_TRUE(hit[k]) << want[k].x << "," << want[k].y;
  }
}

// Trimming a horizontal stroke across the rectangle (0..1000) against vertical strokes.
struct Trim {
  Db db;
  QVVectorIntersect x;
  std::vector<Piece> in, out;
  // Fills in and out, which Along reads, so it has to be called first.
  int Run(const tagRECT &rect = kRect) {
    tagRECT r;
    const int result = x.IntersectDB(&db, rect, r, QVVectorIntersect::SELECT_TRIM);
    in = Pieces(*x.GetInsidePacketObject());
    out = Pieces(*x.GetOutsidePacketObject());
    return result;
  }
  // The pieces of the trimmed stroke (the first packet) in order along it, with their tables.
  std::vector<std::pair<char, Piece>> Along(tagPOINT start) const {
    // Follows the stroke by taking the piece that starts exactly where the last one ended; pieces
    // that start elsewhere are not picked up. The guard allows as many steps as there are pieces,
    // so a closed chain still ends.
    std::vector<std::pair<char, Piece>> seq;
    tagPOINT at = start;
    for (size_t guard = 0; guard < in.size() + out.size(); ++guard) {
      // Once a piece is taken, at has moved on; found keeps the rest of this pass from matching
      // against the new position.
      bool found = false;
      for (const Piece &p : in)
        if (Near(p.start, at, 0) && !found) seq.push_back({'i', p}), at = p.end, found = true;
      for (const Piece &p : out)
        if (Near(p.start, at, 0) && !found) seq.push_back({'o', p}), at = p.end, found = true;
      if (!found) break;
    }
    return seq;
  }
};

// Trim moves a cut from the rectangle's border to where another stroke crosses. In the second case
// the border is at 0 and 1000 but the cuts fall at -200 and 1300.
TEST(QVVectorIntersect, TrimCutsAtTheNearestCrossingsAroundTheSelection) {
  struct Case {
    const char *name;
    std::vector<tagPOINT> stroke;
    std::vector<std::vector<tagPOINT>> others;
    std::string tables;  // along the stroke
    std::vector<tagPOINT> cuts;
  };
  const Case cases[] = {
      {"no crossing: the whole stroke", Line({-500, 500}, {1500, 500}), {}, "i", {}},
      {"X before, Y after",
       Line({-500, 500}, {1500, 500}),
       {Line({-200, 0}, {-200, 1000}), Line({1300, 0}, {1300, 1000})},
       "oio",
       {{-200, 500}, {1300, 500}}},
      {"starting inside, then X",
       Line({500, 500}, {1500, 500}),
       {Line({1200, 0}, {1200, 1000})},
       "io",
       {{1200, 500}}},
      // Out across X, back in further down, out again across Y: X is passed over.
      {"starting inside with a return",
       {{500, 500}, {1000, 500}, {1500, 500}, {1500, 650}, {1500, 800}, {1150, 800}, {800, 800}, {800, 1150},
        {800, 1500}},
       {Line({1200, 0}, {1200, 700}), Line({0, 1200}, {1000, 1200})},
       "io",
       {{800, 1200}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Trim t;
    AddStroke(t.db, c.stroke);
    for (const auto &o : c.others) AddStroke(t.db, o);
    const QVBytes before = Saved(t.db);
    ASSERT_EQ(t.Run(), 1);
    EXPECT_EQ(Saved(t.db), before);
    const auto seq = t.Along(c.stroke.front());
    // One letter per piece, i for the inside table and o for the outside, in order along the
    // stroke.
    std::string tables;
    for (const auto &[table, piece] : seq) tables += table;
    EXPECT_EQ(tables, c.tables);
    ASSERT_EQ(seq.size(), c.cuts.size() + 1);
    // Reaching the stroke's own end shows that no part was lost.
    EXPECT_TRUE(Near(seq.back().second.end, c.stroke.back(), 0));
    for (size_t i = 0; i < c.cuts.size(); ++i) EXPECT_TRUE(Near(seq[i].second.end, c.cuts[i], 2)) << i;
    EXPECT_EQ(t.x.IsCross(), c.cuts.empty() ? 0 : 1);
  }
}

// One record is cut at 0.05, 0.4 and 0.6. After the first cut the remainder covers 0.05 to 1, so
// 0.4 of the whole is (0.4 - 0.05) / 0.95 = 0.368 of it; using 0.4 unchanged would land about 50
// units away.
TEST(QVVectorIntersect, ARecordIsCutAtEachParameterOfTheWholeRecord) {
  // A U through a band (y 400..600): down through it, round the bottom, up through it again.
  Trim t;
  const std::vector<tagPOINT> u = {{200, 0}, {1000, 2000}, {1800, 0}};
  AddStroke(t.db, u);
  AddStroke(t.db, Line({280, 0}, {280, 350}));     // crosses at t = 0.05
  AddStroke(t.db, Line({840, 800}, {840, 1100}));  // t = 0.4
  AddStroke(t.db, Line({1160, 800}, {1160, 1100}));  // t = 0.6
  // The curve is x = 200 + 1600t, y = 4000t(1 - t), in the band near t = 0.11 to 0.18 and 0.82 to
  // 0.89. Nothing crosses it after the second visit, so the last piece runs to the end.
  ASSERT_EQ(t.Run({0, 400, 2000, 600}), 1);
  const auto seq = t.Along(u.front());
  std::string tables;
  for (const auto &[table, piece] : seq) tables += table;
  EXPECT_EQ(tables, "oioi");
  ASSERT_EQ(seq.size(), 4u);
  const tagPOINT at[] = {{280, 190}, {840, 960}, {1160, 960}};
  for (int i = 0; i < 3; ++i) {
    const tagPOINT e = seq[static_cast<size_t>(i)].second.end;
    // Crossings are taken on chords of pieces flat to within 8 units.
    EXPECT_TRUE(Near(e, at[i], 8)) << i << ": " << e.x << "," << e.y;
  }
}

TEST(QVVectorIntersect, TheMaskFormCutsLikeTheRectangleForm) {
  // Mask pixels of 10 vector units, the rectangle 0..1000 selected.
  QVTestImage mask = qvTestImage(1, 200, 200, 480);
  {
    UCVOffscreenAutoLock lock(mask.get(), 1);
    // Pixels 0 to 100 cover 0 to 1010 vector units, so the mask's border is within a pixel of the
    // rectangle's.
    mask->RectFill(UCRect(0, 0, 101, 101), 0, 0xFF000000u);
  }
  Db db;
  // Enters through the left edge near (0, 944) and leaves through the bottom at (50, 1000), giving
  // two outside pieces and one inside.
  AddStroke(db, Line({-400, 500}, {500, 1500}), {0.0f, 0.5f, 1.0f});
  AddStroke(db, Line({200, 300}, {700, 600}));
  QVVectorIntersect byRect, byMask;
  tagRECT out;
  ASSERT_EQ(byRect.IntersectDB(&db, kRect, out, QVVectorIntersect::SELECT_CUT), 1);
  ASSERT_EQ(byMask.IntersectDB(&db, mask.get(), {0, 0}, {0, 0, 101, 101}, out, QVVectorIntersect::SELECT_CUT), 1);
  // Member pointers let one loop compare both tables. The tolerance of 12 units allows for one
  // 10-unit mask pixel and some rounding.
  for (auto table : {&QVVectorIntersect::GetInsidePacketObject, &QVVectorIntersect::GetOutsidePacketObject}) {
    const std::vector<Piece> a = Pieces(*(byRect.*table)()), b = Pieces(*(byMask.*table)());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(Near(a[i].start, b[i].start, 12)) << i;
      EXPECT_TRUE(Near(a[i].end, b[i].end, 12)) << i;
    }
  }
  EXPECT_EQ(byMask.IsCross(), 1);
}

// Hands out a fixed mask, bounds and offset whatever number is passed. It does not own the mask,
// which must outlive it.
class MaskSelection : public QVSelectArea {
 public:
  MaskSelection(UCVOffscreen *mask, const UCRect &bounds, const UCPoint &offset)
      : m_mask(mask), m_bounds(bounds), m_offset(offset) {}
  QVLayer *GetLayer(int) override { return nullptr; }
  UCVOffscreen *GetOffscreen(int) override { return m_mask; }
  int GetRect(UCRect &out, int) override {
    out = m_bounds;
    return !m_bounds.IsRectEmpty();
  }
  void GetOffset(UCPoint &out) override { out = m_offset; }

 private:
  UCVOffscreen *m_mask;
  UCRect m_bounds;
  UCPoint m_offset;
};

TEST(QVVectorIntersect, ASelectionsMaskIsPlacedByItsOffsetAtTheLayersOffsetResolution) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 300, 300);
  QVLayer *layer = qvAddLayer(page, QVKIND_VECTOR, 2, "lines");
  ASSERT_NE(layer, nullptr);
  // Pixels of 10 vector units, 0 to 50 selected.
  QVTestImage mask = qvTestImage(1, 200, 200, 480);
  {
    UCVOffscreenAutoLock lock(mask.get(), 1);
    mask->RectFill(UCRect(0, 0, 51, 200), 0, 0xFF000000u);
  }
  Db db;
  AddStroke(db, Line({0, 500}, {2000, 500}));
  // The layer's own offset resolution, or the document's when it has none.
  ASSERT_NE(page.GetPageInfo()->GetOffsetResolution(), 2400.0);
  for (const double own : {0.0, 2400.0}) {
    SCOPED_TRACE(own);
    layer->SetOffsetResolution(own);
    const double lres = own ? own : page.GetPageInfo()->GetOffsetResolution();
    ASSERT_GT(lres, 0);
    // A tenth of an inch across: 480 vector units.
    MaskSelection area(mask.get(), UCRect(0, 0, 51, 200), UCPoint(static_cast<int32_t>(lres / 10), 0));
    QVVectorIntersect x;
    x.SetLayerObject(layer);
    tagRECT out;
    ASSERT_EQ(x.IntersectDB(&db, &area, out, QVVectorIntersect::SELECT_CUT), 1);
    const std::vector<Piece> in = Pieces(*x.GetInsidePacketObject());
    ASSERT_EQ(in.size(), 1u);
    // Pixels 0 to 50 span 0 to 510 units; shifted by 480 they cover 480 to 990, whichever
    // resolution the offset is given in.
    EXPECT_NEAR(in[0].start.x, 480, 10);
    EXPECT_NEAR(in[0].end.x, 990, 10);
    EXPECT_EQ(Pieces(*x.GetOutsidePacketObject()).size(), 2u);
  }
  MaskSelection none(mask.get(), UCRect(), UCPoint());
  QVVectorIntersect x;
  // Filled with non-zero values, so that the check on right shows the rectangle was reset.
  tagRECT out{1, 2, 3, 4};
  EXPECT_EQ(x.IntersectDB(&db, &none, out, QVVectorIntersect::SELECT_CUT), 0);
  EXPECT_EQ(out.right, 0);
}

}  // namespace
}  // namespace qvvectorintersect_test
