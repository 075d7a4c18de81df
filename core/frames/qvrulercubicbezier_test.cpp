/*
 * Exercises the cubic Bezier path object: editing anchors and controls, dragging, conversion to a
 * polyline, copying and storage. Straight() supplies simple paths on the x axis, so expected
 * coordinates can be worked out by hand. Stored() and Load() carry an object through the ruler
 * database's record functions, and the storage tests then alter the bytes at the place
 * PathSection() finds. CountlessBezier plays a writer whose base record holds no anchors.
 */
#include "core/frames/qvrulercubicbezier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/base/ucerror.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/frames/qvruler.h"

namespace qvrulercubicbezier_test {

using V = QVRulerCubicBezier::CUBIC_VERTEX;

// A straight path along x: anchors every 100 units, controls a third of the way.
std::unique_ptr<QVRulerCubicBezier> Straight(int n, int closed = 0) {
  auto p = std::make_unique<QVRulerCubicBezier>();
  // For n = 3 the anchors lie at x = 0, 300 and 600 with controls 100 to either side. The
  // outermost controls reach -100 and 700, on which the bounding box checks rely.
  for (int i = 0; i < n; ++i) p->AddVertex(UCPointD(i * 300, 0), UCPointD(i * 300 - 100, 0), UCPointD(i * 300 + 100, 0), 0);
  p->SetClosed(closed);
  return p;
}

TEST(CubicBezier, ReversingAClosedPathOfThree) {
  QVRulerCubicBezier p;
  p.AddVertex(UCPointD(0, 0), UCPointD(-1, 0), UCPointD(1, 0), 1);
  p.AddVertex(UCPointD(10, 0), UCPointD(9, 0), UCPointD(11, 0), 0);
  p.AddVertex(UCPointD(20, 0), UCPointD(19, 0), UCPointD(21, 0), 2);
  p.SetClosed(1);
  // Reversing turns incoming into outgoing, so bits 1 and 2 must change places: 1|2 on vertex 0
  // becomes 1|4 at index 2, and 4 on vertex 1 becomes 2.
  p.SetSelectFlag(0, 1u | 2u, 1);
  p.SetSelectFlag(1, 4u, 1);
  p.Reverse();
  EXPECT_EQ(p.GetPoint(0), UCPointD(20, 0));
  EXPECT_EQ(p.GetVertex(0).ctrlPrev, UCPointD(21, 0));
  EXPECT_EQ(p.GetVertex(0).ctrlNext, UCPointD(19, 0));
  EXPECT_EQ(p.GetPoint(1), UCPointD(10, 0));
  EXPECT_EQ(p.GetVertex(1).ctrlPrev, UCPointD(11, 0));
  EXPECT_EQ(p.GetVertex(1).flags, 2u) << "the middle vertex exchanges its control bits";
  EXPECT_EQ(p.GetPoint(2), UCPointD(0, 0));
  EXPECT_EQ(p.GetVertex(2).flags, 1u | 4u);
  EXPECT_EQ(p.GetVertex(0).corner, 1) << "corner values stay with the position";
  EXPECT_EQ(p.GetVertex(2).corner, 2);
}

TEST(CubicBezier, InsertingInventsControls) {
  auto p = Straight(2);
  p->GetVertex(0).ctrlNext = UCPointD(150, 0);
  p->GetVertex(1).ctrlPrev = UCPointD(150, 0);
  p->InsertVertex(UCPointD(150, 50), 1);
  ASSERT_EQ(p->GetVertexCount(), 3);
  EXPECT_EQ(p->GetVertex(1).ctrlPrev, UCPointD(150 - 960, 50));
  EXPECT_EQ(p->GetVertex(1).ctrlNext, UCPointD(150 + 960, 50));
  // At the ends the old end becomes smooth and mirrors its control.
  p->GetVertex(0).corner = 1;
  // The old first anchor (0, 0) has its outgoing control at (150, 0). Mirrored through the anchor
  // this gives (-150, 0), which serves both as the old end's incoming and the new end's outgoing
  // control.
  p->InsertVertex(UCPointD(-500, 0), 0);
  EXPECT_EQ(p->GetVertex(1).corner, 0);
  EXPECT_EQ(p->GetVertex(1).ctrlPrev, UCPointD(-150, 0));
  EXPECT_EQ(p->GetVertex(0).ctrlNext, UCPointD(-150, 0));
  // Likewise at the other end: 150 mirrored through 300 is 450. Nothing follows the new end, so
  // its outgoing control rests on the anchor.
  p->InsertVertex(UCPointD(900, 0), -1);
  EXPECT_EQ(p->GetVertex(4).ctrlPrev, UCPointD(450, 0));
  EXPECT_EQ(p->GetVertex(4).ctrlNext, UCPointD(900, 0));
}

TEST(CubicBezier, ConversionToAPolylineStepsByLength) {
  struct Case {
    double length;
    int samples;
  } cases[] = {{6400, 32}, {640, 10}, {0, 1}};
  // 6400 units give 32 steps of 200, while 640 gives ten steps of 64. Length 0 still gives one
  // step, hence two coinciding vertices and not a line of a single point.
  for (const Case &c : cases) {
    QVRulerCubicBezier p;
    p.AddVertex(UCPointD(0, 0), UCPointD(0, 0), UCPointD(c.length / 3, 0), 0);
    p.AddVertex(UCPointD(c.length, 0), UCPointD(c.length * 2 / 3, 0), UCPointD(c.length, 0), 0);
    std::unique_ptr<QVRulerObject> line(p.RulerFreeToLine());
    ASSERT_EQ(line->GetType(), 0);
    EXPECT_EQ(line->GetVertexCount(), 1 + c.samples) << c.length;
    EXPECT_EQ(line->GetPoint(line->GetVertexCount() - 1), UCPointD(c.length, 0));
  }
  auto closed = Straight(3, 1);
  std::unique_ptr<QVRulerObject> ring(closed->RulerFreeToLine());
  EXPECT_TRUE(ring->IsClosed());
  // The closing segment is sampled too, so the polyline ends on a repeat of its first point
  // although it is also flagged closed.
  EXPECT_EQ(ring->GetPoint(ring->GetVertexCount() - 1), UCPointD(0, 0));
}

TEST(CubicBezier, LevellingTakesOnlyTheLastOfSelectedSegments) {
  auto p = Straight(3);
  p->GetVertex(1).point.y = 40;
  p->GetVertex(2).point.y = 80;
  p->SetLineSelectID(0, 1);
  p->SetLineSelectID(1, 1);
  // The anchors stand at y = 0, 40 and 80. Levelling segment 1 takes the mean of its ends, (40 +
  // 80) / 2 = 60.
  EXPECT_EQ(p->HorzRulerLine(nullptr), 1);
  EXPECT_EQ(p->GetPoint(0).y, 0) << "segment 0 is followed by a selected segment";
  EXPECT_EQ(p->GetPoint(1).y, 60);
  EXPECT_EQ(p->GetPoint(2).y, 60);
  EXPECT_EQ(p->GetVertex(1).ctrlPrev.y, 60) << "a smooth anchor levels its other control too";
  // Both ends are level by now, so the result 1 does not mean that a point moved.
  EXPECT_EQ(p->HorzRulerLine(nullptr), 1);
  p->ClearSelectAll();
  EXPECT_EQ(p->VertRulerLine(nullptr), 0);
}

TEST(CubicBezier, MovingAControlOfASmoothAnchorTurnsTheOther) {
  auto p = Straight(3);
  p->SetSelectFlag(1, 4u, 1);
  // The control goes from (400, 0) to (400, 100), 45 degrees off the axis. Its opposite keeps its
  // length of 100 and turns to about (229.3, -70.7), in line through the anchor.
  p->OffsetVertex(1, UCPointD(0, 100), 1);
  EXPECT_EQ(p->GetVertex(1).ctrlNext, UCPointD(400, 100));
  EXPECT_NEAR(p->GetVertex(1).ctrlPrev.x, 300 - 100 / std::sqrt(2.0) * 1, 1e-9);
  EXPECT_NEAR(p->GetVertex(1).ctrlPrev.y, -100 / std::sqrt(2.0), 1e-9);
  p->SetSelectFlag(0, 2u, 1);
  p->OffsetVertex(0, UCPointD(5, 5), 1);
  EXPECT_EQ(p->GetVertex(0).ctrlPrev, UCPointD(-100, 0)) << "an open start has no incoming segment";
  p->OffsetVertex(2, UCPointD(1, 1), 0);
  EXPECT_EQ(p->GetPoint(2), UCPointD(601, 1));
  // A turn by 90 about the origin takes (x, y) to (y, -x).
  p->OffsetRotate(90, UCPointD(0, 0), 1);
  EXPECT_EQ(p->GetPoint(2), UCPointD(1, -601));
  EXPECT_EQ(p->GetHandleAngle(), 90);
}

// The object tool drags a curve through the base's drag: a whole curve, a selected curve (every anchor
// selected), or one control point with its anchor left alone.
TEST(CubicBezier, DraggingMovesAnchorsWithTheirControlsAndAControlAlone) {
  auto shape = [](const QVRulerCubicBezier &p) {
    std::vector<UCPointD> out;
    for (int i = 0; i < p.GetVertexCount(); ++i)
      out.insert(out.end(), {p.GetVertex(i).point, p.GetVertex(i).ctrlPrev, p.GetVertex(i).ctrlNext});
    return out;
  };
  auto moved = [](std::vector<UCPointD> v, const UCPointD &d) {
    for (UCPointD &p : v) p = UCPointD(p.x + d.x, p.y + d.y);
    return v;
  };
  const UCPointD d(40, -25);
  for (int whole : {1, 0}) {
    SCOPED_TRACE(whole);
    QVRulerDataBase data;
    auto owned = Straight(3);
    QVRulerCubicBezier *p = owned.get();
    data.AddObject(owned.release());
    p->SetSelectID(1);
    // Just the anchor bits are set, yet the controls must travel along, or the curve would change
    // its shape.
    for (int i = 0; i < 3; ++i) p->SetSelectFlag(i, 1u, 1);
    const std::vector<UCPointD> before = shape(*p);
    p->SelectOffset(nullptr, d, whole, nullptr, 0);
    EXPECT_EQ(shape(*p), moved(before, d));
  }
  auto p = Straight(3);
  p->SetSelectFlag(1, 4u, 1);
  p->SelectOffset(nullptr, UCPointD(0, 100), 0, nullptr, 0);
  EXPECT_EQ(p->GetPoint(1), UCPointD(300, 0));
  EXPECT_EQ(p->GetVertex(1).ctrlNext, UCPointD(400, 100));
  EXPECT_EQ(p->GetVertex(2).ctrlPrev, UCPointD(500, 0));
}

QVBytes Stored(const QVRulerObject &r, uint32_t order) {
  auto ar = qvStoringArchive(order);
  QVRulerDataBase::WriteRulerObject(*ar, r);
  return qvStoredBytes(*ar);
}

std::unique_ptr<QVRulerObject> Load(const QVBytes &b, uint32_t order) {
  auto ar = qvLoadingArchive(b, order);
  return std::unique_ptr<QVRulerObject>(QVRulerDataBase::ReadRulerObject(*ar));
}

// Where the path's own section starts: its length word, count, records of 64 bytes and flag end the record.
size_t PathSection(const QVRulerCubicBezier &r, uint32_t order) {
  // The 12 bytes are three words of four, and a record's 64 are six doubles and four 32-bit
  // fields. With two vertices the section starts 140 bytes before the end; counting from the back
  // needs no knowledge of the base record's size.
  return Stored(r, order).size() - 12 - 64 * size_t(r.GetVertexCount());
}

// As written before the base record carried the anchors.
class CountlessBezier : public QVRulerCubicBezier {
 public:
  // The base record is written without anchors through this override, while the path's own section
  // still carries the full table. Vertex() checks against the same count, so this class's
  // selection getters answer 0 too.
  int GetVertexCount() const override { return 0; }
};

TEST(CubicBezier, TheBaseRecordCarriesTheAnchors) {
  auto p = Straight(3);
  p->SetSelectFlag(1, 1u, 1);
  p->SetLineSelectID(2, 7);
  p->GetVertex(0).vertexSelectID = 3;
  auto ar = qvStoringArchive(4);
  p->Write(*ar);
  // A reader that knows only the base record sees the anchors.
  QVRulerObject plain;
  plain.Read(*qvLoadingArchive(qvStoredBytes(*ar), 4));
  ASSERT_EQ(plain.GetVertexCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plain.GetPoint(i), p->GetPoint(i)) << i;
  EXPECT_EQ(plain.IsVertexSelected(1), 1);
  EXPECT_EQ(plain.GetLineSelectID(2), 7);
  EXPECT_EQ(plain.GetVertexSelectID(0), 3);

  auto back = Load(Stored(*p, 4), 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetVertexCount(), 3);
  // The qualified call skips the override and looks at the base's own table. Anchors read with the
  // base record must not remain there, or they would exist twice.
  EXPECT_EQ(back->QVRulerObject::GetVertexCount(), 0) << "the base list stays empty";

  CountlessBezier older;
  for (int i = 0; i < 3; ++i) older.AddVertex(p->GetVertex(i));
  auto olderBack = Load(Stored(older, 4), 4);
  ASSERT_NE(olderBack, nullptr);
  ASSERT_EQ(olderBack->GetVertexCount(), 3);
  EXPECT_EQ(olderBack->GetPoint(2), p->GetPoint(2));
  EXPECT_EQ(olderBack->QVRulerObject::GetVertexCount(), 0);
}

TEST(CubicBezier, RoundTripsInBothByteOrders) {
  for (uint32_t order : {4u, 8u}) {
    auto p = Straight(3, 1);
    p->GetVertex(1).corner = 1;
    p->GetVertex(2).vertexSelectID = 6;
    p->SetLineSelectID(1, 4);
    p->SetSelectFlag(0, 5u, 1);
    p->SetSharpCorner(1);
    p->SetLineWidth(UCLength(2, 2, 600));
    const QVBytes bytes = Stored(*p, order);
    auto back = Load(bytes, order);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetType(), 10);
    auto &b = static_cast<QVRulerCubicBezier &>(*back);
    ASSERT_EQ(b.GetVertexCount(), 3);
    for (int i = 0; i < 3; ++i) {
      // Comparing raw bytes covers all fields at once, which works because the 64 bytes leave no
      // padding.
      EXPECT_EQ(std::memcmp(&b.GetVertex(i), &p->GetVertex(i), sizeof(V)), 0) << i;
    }
    EXPECT_EQ(b.IsSharpCorner(), 1);
    EXPECT_TRUE(b.IsClosed());
    // The last control lies at 700, beyond the anchor at 600, and the right edge is one past it.
    EXPECT_EQ(b.GetBoundingBox().right, 701);
    EXPECT_EQ(Stored(b, order), bytes);
  }
}

TEST(CubicBezier, OlderPathsAndDamagedCounts) {
  auto p = Straight(2);
  p->SetSharpCorner(1);
  QVBytes bytes = Stored(*p, 4);
  const size_t at = PathSection(*p, 4);
  // The path without its last word, as written before the sharp-corner flag.
  QVBytes older(bytes.begin(), bytes.end() - 4);
  auto patch = [](QVBytes &b, size_t pos, uint32_t v) { std::memcpy(&b[pos], &v, 4); };
  auto shrink = [&](QVBytes &b, size_t pos) {
    uint32_t v;
    std::memcpy(&v, &b[pos], 4);
    patch(b, pos, v - 4);
  };
  // Two lengths count the four bytes taken off, the whole record's and the path section's, so both
  // must shrink with the data.
  shrink(older, 0);
  shrink(older, at);
  auto back = Load(older, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<QVRulerCubicBezier &>(*back).IsSharpCorner(), 0);
  EXPECT_EQ(back->GetVertexCount(), 2);

  // The true count is 2. 3 asks for one record more than is stored, 0xFFFFFFFF is -1 when read as
  // signed, and 0x10000000 * 64 is 2^34, which wraps to 0 in 32 bits and would slip past a size
  // check made there.
  for (uint32_t count : {0xFFFFFFFFu, 3u, 0x10000000u}) {
    QVBytes damaged = bytes;
    patch(damaged, at + 4, count);
    EXPECT_EQ(qvErrorOf([&] { Load(damaged, 4); }), UC_ERR_FILE_FORMAT) << count;
  }
}

TEST(CubicBezier, CopiesKeepThePathAndItsOwnTable) {
  auto p = Straight(2);
  p->SetSharpCorner(1);
  std::unique_ptr<QVRulerObject> copy(p->Clone());
  auto &c = static_cast<QVRulerCubicBezier &>(*copy);
  ASSERT_EQ(c.GetVertexCount(), 2);
  EXPECT_EQ(c.GetVertex(1).ctrlPrev, UCPointD(200, 0));
  EXPECT_EQ(c.IsSharpCorner(), 1);
  EXPECT_EQ(c.GetBoundingBox().left, -100);
  p->ShiftVertexIndex(1);
  EXPECT_EQ(p->GetPoint(0), UCPointD(300, 0));
}

}  // namespace qvrulercubicbezier_test
