/*
 * Checks how ruler objects are stored, read back, copied and edited. Filled builds a ruler with
 * distinct values, Framed and Bare turn it into bytes with or without the database's framing, and
 * ReadFramed or ReadCut rebuilds an object for comparison. The damage tests patch or shorten those
 * bytes first, then look at the error and at what the target still holds. The offsets in GroupEnd
 * and kCountAt mirror the record layout, so a change to that layout must be repeated there. The
 * last tests leave storage aside and cover copying, tails and vertex edits.
 */
#include "core/frames/qvrulerobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/base/ucerror.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/frames/qvrulerguidebase.h"
#include "core/frames/qvruler.h"

namespace qvrulerobject_test {

std::unique_ptr<QVRulerObject> Make(int kind) { return std::unique_ptr<QVRulerObject>(QVRuler::CreateRulerObject(kind)); }

// A ruler with every stored field away from its default.
std::unique_ptr<QVRulerObject> Filled(int kind) {
  auto r = Make(kind);
  // Some kinds are constructed with points of their own, so the list is emptied first to leave
  // exactly the four vertices added below.
  r->ClearAllVertices();
  RULERVERTEX v;
  for (int i = 0; i < 4; ++i) {
    v.point = UCPointD(100.5 * i, -20.25 * i);
    // The three per-vertex numbers differ from each other and from vertex to vertex, so swapped
    // fields or shifted records show up as a mismatch.
    v.vertexSelected = i % 2;
    v.lineSelectID = 10 + i;
    v.vertexSelectID = 20 + i;
    r->AddVertex(v);
  }
  r->SetSelectID(7);
  r->SetClosed(1);
  r->SetLineWidth(UCLength(2.5, 2, 600));
  r->SetLineDitch(1, UCLength(0.75, 1, 600));
  r->SetWRevision(0);
  r->SetEllipseAxis(5);
  r->SetTailWidth(UCLength(3, 2, 600));
  r->SetIn(0);
  r->SetOut(0);
  r->SetDrawMode(6);
  r->SetDrawDivision(0);
  r->SetInitHandle(1);
  r->SetHandlePos(UCPointD(-3.5, 9.25));
  r->SetHandleAngle(33.5);
  r->SetInLength(UCLength(4, 2, 600));
  r->SetOutLength(UCLength(6, 2, 600));
  const UCPointD handles[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  r->CreateBoundHandle(handles);
  // Handle 2 alone is selected, which proves that selection is stored for each handle and not once
  // for the set.
  r->GetBoundHandle()[2].vertexSelected = 1;
  r->SetGroupID(12);
  return r;
}

QVBytes Framed(const QVRulerObject &r, uint32_t order) {
  auto ar = qvStoringArchive(order);
  QVRulerDataBase::WriteRulerObject(*ar, r);
  return qvStoredBytes(*ar);
}

QVBytes Bare(const QVRulerObject &r) {
  auto ar = qvStoringArchive(4);
  r.Write(*ar);
  return qvStoredBytes(*ar);
}

std::unique_ptr<QVRulerObject> ReadFramed(const QVBytes &bytes, uint32_t order) {
  auto ar = qvLoadingArchive(bytes, order);
  return std::unique_ptr<QVRulerObject>(QVRulerDataBase::ReadRulerObject(*ar));
}

// Patches in host byte order, so it is used only on records written with order 4.
void PutInt(QVBytes &b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST(RulerRecord, EveryKindRoundTripsInBothByteOrders) {
  for (int kind = 0; kind <= 3; ++kind)
    for (uint32_t order : {4u, 8u}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " order " << order);
      auto r = Filled(kind);
      const QVBytes bytes = Framed(*r, order);
      auto back = ReadFramed(bytes, order);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->GetType(), kind);
      EXPECT_EQ(back->GetGroupID(), 12);
      ASSERT_EQ(back->GetVertexCount(), 4);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back->GetPoint(i), r->GetPoint(i));
        EXPECT_EQ(back->IsVertexSelected(i), i % 2);
        EXPECT_EQ(back->GetLineSelectID(i), 10 + i);
        EXPECT_EQ(back->GetVertexSelectID(i), 20 + i);
      }
      EXPECT_EQ(back->GetSelectID(), 7);
      EXPECT_EQ(back->GetLineDitch(), UCLength(0.75, 1, 600));
      EXPECT_EQ(back->GetEllipseAxis(), 5);
      EXPECT_EQ(back->GetHandlePos(), UCPointD(-3.5, 9.25));
      ASSERT_TRUE(back->IsBoundHandle());
      EXPECT_EQ(back->GetBoundHandle()[3].point, UCPointD(7, 8));
      EXPECT_EQ(back->GetBoundHandle()[2].vertexSelected, 1);
      // Whatever was read writes the same bytes again.
      EXPECT_EQ(Framed(*back, order), bytes);
    }
}

TEST(RulerRecord, OlderKindsKeepTheirStoredPointsAndNotTheirConstructorOnes) {
  QVRulerConcentrate focus;
  focus.SetConcentratePoint(UCPointD(50, 70));
  QVRulerParallel parallel;
  parallel.SetParallelPoint(UCPointD(-5, 5), UCPointD(95, 25));
  for (QVRulerObject *r : {static_cast<QVRulerObject *>(&focus), static_cast<QVRulerObject *>(&parallel)}) {
    auto back = ReadFramed(Framed(*r, 4), 4);
    ASSERT_TRUE(back);
    // An equal count shows that reading replaces the points the constructor put in; appending to
    // them would give more.
    ASSERT_EQ(back->GetVertexCount(), r->GetVertexCount());
    for (int i = 0; i < r->GetVertexCount(); ++i) EXPECT_EQ(back->GetPoint(i), r->GetPoint(i)) << r->GetType();
  }
}

// Where a group ends in a bare record of n vertices, counted after its length word.
size_t GroupEnd(int group, int n) {
  // Entry 1 is 56 fixed bytes plus 28 for each vertex: a point of two doubles and three 32-bit
  // numbers. With four vertices group 1 ends at 168, group 2 at 172, group 3 at 176 and group 4 at
  // 200. Entry 0 is a filler so that groups count from 1.
  const size_t ends[] = {0, 56 + size_t(n) * 28, 4, 4, 24, 16, 28, 40, 4, 4, 4, 4};
  size_t at = 0;
  for (int g = 1; g <= group; ++g) at += ends[g];
  return at;
}

std::unique_ptr<QVRulerObject> ReadCut(const QVRulerObject &r, int lastGroup, int into) {
  QVBytes bytes = Bare(r);
  const size_t length = GroupEnd(lastGroup, r.GetVertexCount());
  bytes.resize(4 + length);
  // The length word must shrink with the data. Otherwise the record would claim bytes that are
  // gone, and the test would exercise damage instead of a shorter record.
  PutInt(bytes, 0, static_cast<uint32_t>(length));
  // The target kind may differ from the kind written, which lets a test see the stored value
  // itself rather than what the writer's kind answers.
  auto back = Make(into);
  auto ar = qvLoadingArchive(bytes, 4);
  back->Read(*ar);
  return back;
}

TEST(RulerRecord, ARecordCutAfterAGroupReadsTheDefaultsOfTheGroupsAfterIt) {
  auto r = Filled(0);
  const auto defaults = Make(0);
  const QVRulerObject &d = *defaults;
  for (int last = 1; last <= 10; ++last) {
    SCOPED_TRACE(testing::Message() << "cut after group " << last);
    auto back = ReadCut(*r, last, 0);
    const QVRulerObject &want = *r;
    // Chooses the expected source for a field: with a cut after group 3, the ellipse axis of group
    // 3 comes from the filled ruler, while the draw mode of group 5 comes from a fresh one.
    auto pick = [&](int group) -> const QVRulerObject & { return last >= group ? want : d; };
    EXPECT_EQ(back->GetVertexCount(), 4);
    EXPECT_EQ(back->IsWRevision(), pick(2).IsWRevision());
    EXPECT_EQ(back->GetEllipseAxis(), pick(3).GetEllipseAxis());
    // Filled leaves the tail off, so source and default agree here wherever the cut falls.
    EXPECT_EQ(back->IsTail(), 0);
    EXPECT_EQ(back->IsIn(), pick(5).IsIn());
    EXPECT_EQ(back->IsOut(), pick(5).IsOut());
    EXPECT_EQ(back->GetDrawMode(), pick(5).GetDrawMode());
    EXPECT_EQ(back->IsDrawDivision(), pick(5).IsDrawDivision());
    EXPECT_EQ(back->IsInitHandle(), pick(6).IsInitHandle());
    EXPECT_EQ(back->GetHandlePos(), pick(6).GetHandlePos());
    EXPECT_EQ(back->GetHandleAngle(), pick(6).GetHandleAngle());
    EXPECT_EQ(back->GetInLength(), pick(7).GetInLength());
    EXPECT_EQ(back->GetOutLength(), pick(7).GetOutLength());
    EXPECT_EQ(back->IsBoundHandle(), 0);
  }
  // Pins two defaults to literal values, since comparing against a fresh object would not notice a
  // changed default.
  EXPECT_EQ(d.GetInLength(), UCLength(10, 2, 600));
  EXPECT_EQ(d.GetEllipseAxis(), -1);
}

TEST(RulerRecord, OnlyKindZeroStoresItsWidthRevision) {
  auto curve = Make(1);
  curve->AddVertex(UCPointD(0, 0));
  curve->SetWRevision(1);
  // The curve's flag is 1, yet a kind 0 ruler reading its record gets 0: the record carries what
  // IsWRevision answers for the kind, not the raw member.
  EXPECT_EQ(ReadCut(*curve, 2, 0)->IsWRevision(), 0);
  auto straight = Make(0);
  straight->SetWRevision(0);
  // Here the cut falls before the flag, so the stored 0 is not seen and the default 1 remains.
  EXPECT_EQ(ReadCut(*straight, 1, 0)->IsWRevision(), 1);
}

TEST(RulerRecord, BoundHandlesReadReplaceTheOldOnesAndJoinTheBoxLater) {
  auto r = Make(1);
  for (UCPointD p : {UCPointD(0, 0), UCPointD(10, 0), UCPointD(10, 10), UCPointD(0, 10)}) r->AddVertex(p);
  const UCPointD far[4] = {{-100, -100}, {200, -100}, {200, 200}, {-100, 200}};
  r->CreateBoundHandle(far);
  const QVBytes bytes = Bare(*r);

  auto back = Make(1);
  const UCPointD old[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  back->CreateBoundHandle(old);
  auto ar = qvLoadingArchive(bytes, 4);
  back->Read(*ar);
  ASSERT_TRUE(back->IsBoundHandle());
  EXPECT_EQ(back->GetBoundHandle()[0].point, UCPointD(-100, -100));
  // Reading builds the box from the vertices alone, so it still starts at 0 although a handle lies
  // at -100. Code that needs the handles inside the box must call UpdateBoundingBox after reading.
  EXPECT_EQ(back->GetBoundingBox().left, 0);
  back->UpdateBoundingBox();
  EXPECT_EQ(back->GetBoundingBox().left, -100);
}

TEST(RulerRecord, ADamagedVertexCountIsRefusedBeforeAnythingGrows) {
  auto r = Make(0);
  r->AddVertex(UCPointD(1, 2));
  r->AddVertex(UCPointD(3, 4));
  // The count sits after select number, closed, width, double line and ditch.
  constexpr size_t kCountAt = 4 + 4 + 4 + 20 + 4 + 20;
  // The first two are negative as signed 32-bit numbers. The others are positive but need far more
  // than the record holds: 0x10000 vertices of 28 bytes are 1,835,008 bytes.
  for (uint32_t bad : {0xFFFFFFFFu, 0x80000000u, 0x10000u, 0x7FFFFFFFu}) {
    QVBytes bytes = Bare(*r);
    PutInt(bytes, kCountAt, bad);
    auto target = Make(0);
    target->AddVertex(UCPointD(9, 9));
    auto ar = qvLoadingArchive(bytes, 4);
    EXPECT_EQ(qvErrorOf([&] { target->Read(*ar); }), UC_ERR_FILE_FORMAT) << bad;
    // The old vertex is still there, so the count is checked before the list is cleared or
    // resized.
    EXPECT_EQ(target->GetVertexCount(), 1) << bad;
  }
  // A section that claims more than the data holds does not vouch for a count either.
  QVBytes cut = Bare(*r);
  // The two patches agree with each other: 0x08000000 vertices need 3,758,096,384 bytes, less than
  // the claimed 4,294,967,280. Only a comparison with the bytes really present can refuse this
  // count.
  PutInt(cut, 0, 0xFFFFFFF0u);
  PutInt(cut, kCountAt, 0x08000000u);
  auto target = Make(0);
  auto ar = qvLoadingArchive(cut, 4);
  EXPECT_EQ(qvErrorOf([&] { target->Read(*ar); }), UC_ERR_FILE_FORMAT);
  EXPECT_EQ(target->GetVertexCount(), 0);
}

TEST(RulerRecord, TheFramingSkipsAnUnknownKind) {
  auto r = Filled(0);
  QVBytes bytes = Framed(*r, 4);
  // Outer length, inner length, then the kind.
  PutInt(bytes, 8, 42);
  const QVBytes second = Framed(*Filled(1), 4);
  bytes.insert(bytes.end(), second.begin(), second.end());
  auto ar = qvLoadingArchive(bytes, 4);
  // Null stands for a kind without a class, not for an error. The outer length still moves the
  // archive past the record, so the next one reads normally.
  EXPECT_EQ(QVRulerDataBase::ReadRulerObject(*ar), nullptr);
  std::unique_ptr<QVRulerObject> next(QVRulerDataBase::ReadRulerObject(*ar));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->GetType(), 1);
  EXPECT_EQ(next->GetVertexCount(), 4);
}

TEST(RulerRecord, AReadErrorInsideTheFramingPassesOn) {
  QVBytes bytes = Framed(*Filled(0), 4);
  bytes.resize(bytes.size() - 60);
  auto ar = qvLoadingArchive(bytes, 4);
  EXPECT_NE(qvErrorOf([&] { delete QVRulerDataBase::ReadRulerObject(*ar); }), 0);
}

// ---- copies and parameters

TEST(RulerObject, CloneOwnsItsHandlesAndCopyParamsLeavesTheShape) {
  auto r = Filled(1);
  std::unique_ptr<QVRulerObject> copy(r->Clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetType(), 1);
  EXPECT_EQ(copy->GetVertexCount(), 4);
  // The group is not copied: the source is in group 12, the clone has the default -1.
  EXPECT_EQ(copy->GetGroupID(), -1);
  copy->GetBoundHandle()[0].point = UCPointD(99, 99);
  EXPECT_EQ(r->GetBoundHandle()[0].point, UCPointD(1, 2));

  auto target = Make(0);
  target->AddVertex(UCPointD(5, 5));
  target->SetSelectID(3);
  const UCRectD box = target->GetBoundingBox();
  target->CopyParams(*r);
  EXPECT_EQ(target->GetType(), 0);
  EXPECT_EQ(target->GetVertexCount(), 1);
  EXPECT_EQ(target->GetSelectID(), 3);
  // The parameters bring the handles along but leave the box as it was, so it does not cover them
  // until it is rebuilt.
  EXPECT_EQ(target->GetBoundingBox(), box);
  EXPECT_EQ(target->GetLineWidth(), r->GetLineWidth());
  EXPECT_EQ(target->IsBoundHandle(), 1);
}

TEST(RulerObject, TailsAndWidthRevision) {
  auto ellipse = Make(1);
  ellipse->SetClosed(1);
  ellipse->SetEllipseAxis(2);
  ellipse->SetWRevision(0);
  ellipse->SetTail(1);
  EXPECT_EQ(ellipse->IsTail(), 1);
  // A tail excludes a closed shape and an ellipse, so setting it opens the ruler and resets the
  // axis to -1.
  EXPECT_EQ(ellipse->IsClosed(), 0);
  EXPECT_EQ(ellipse->GetEllipseAxis(), -1);
  // Only kind 0 answers its flag.
  ellipse->SetWRevision(1);
  EXPECT_EQ(ellipse->IsWRevision(), 0);

  QVRulerObject focus(4);
  focus.SetTail(1);
  // Kind 4 is not a basic ruler, and the request for a tail is ignored.
  EXPECT_EQ(focus.IsTail(), 0);
}

TEST(RulerObject, VertexEditsOutsideTheListChangeNothing) {
  auto r = Make(0);
  for (int i = 0; i < 3; ++i) r->AddVertex(UCPointD(i * 10, 0));
  r->DeleteVertex(3);
  r->DeleteVertex(-1);
  r->SetPoint(3, UCPointD(1, 1));
  EXPECT_EQ(r->GetVertexCount(), 3);
  EXPECT_EQ(r->GetPoint(2), UCPointD(20, 0));
  r->InsertVertex(UCPointD(5, 0), 1);
  EXPECT_EQ(r->GetPoint(1), UCPointD(5, 0));
  r->ShiftVertexIndex(2);
  // The list is now 0, 5, 10, 20. Shifting by 2 rotates it so that index 2 comes first: 10, 20, 0,
  // 5.
  EXPECT_EQ(r->GetPoint(0), UCPointD(10, 0));
  EXPECT_EQ(r->GetPoint(3), UCPointD(5, 0));
  // A run of edits leaves the box alone until it ends.
  r->BeginChanging();
  r->AddVertex(UCPointD(500, 500));
  EXPECT_LT(r->GetBoundingBox().right, 500);
  r->EndChanging();
  // The right edge lies beyond the outermost vertex, not on it, so the comparison is strict.
  EXPECT_GT(r->GetBoundingBox().right, 500);
}

}  // namespace qvrulerobject_test
