/*
 * Checks the free and mesh transform records: writing and reading back, shorter and damaged bytes,
 * the making of steps from engine states, the adding up of totals, and the text lines. Filled
 * supplies a record with most values off their defaults, and ExpectSame compares two records.
 * Several tests patch or cut the written bytes at fixed offsets, so a change to the record's
 * layout means changing those offsets too.
 */
#include "app/commands/transformdata.h"

#include <gtest/gtest.h>

#include <tuple>

#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"

namespace transformdata_test {

namespace {

using State = CCommandTransformData::ENGINE_STATE;

// A state of the given type with its values at their defaults, so a test sets just what should
// differ.
State At(int type, int subKind = 0) {
  State s;
  s.type = type;
  s.subKind = subKind;
  return s;
}

// Corner 0 comes out as zero and the vertical flip stays off. The line count of 10 expected
// further down depends on both.
CCommandTransformData Filled() {
  CCommandTransformData d;
  d.move = UCPointD(1.5, -2);
  d.scaleX = 120;
  d.scaleY = 80;
  d.rotation = 30;
  d.reference = UCPointD(3, 4);
  for (int i = 0; i < 4; ++i) d.corners[i] = UCPointD(i, -i);
  d.flippedH = 1;
  d.option1 = 2;
  d.option2 = 1;
  CCommandTransformData::HISTORY_ITEM h;
  h.kind = CCommandTransformData::ITEM_SCALE;
  h.handle = 5;
  h.scale = UCPointD(1.2, 0.8);
  h.cornerDeltas[2] = UCPointD(0.25, 0.5);
  h.extra0 = 7;
  d.history.Add(h);
  // h is not cleared in between, so the rotation step also carries the scale, handle and corner
  // difference of the first.
  h.kind = CCommandTransformData::ITEM_ROTATE;
  h.rotationDelta = 30;
  d.history.Add(h);
  return d;
}

void ExpectSame(const CCommandTransformData &a, const CCommandTransformData &b) {
  EXPECT_EQ(a.move, b.move);
  EXPECT_EQ(a.scaleX, b.scaleX);
  EXPECT_EQ(a.scaleY, b.scaleY);
  EXPECT_EQ(a.rotation, b.rotation);
  EXPECT_EQ(a.reference, b.reference);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.corners[i], b.corners[i]);
  EXPECT_EQ(a.flippedH, b.flippedH);
  EXPECT_EQ(a.flippedV, b.flippedV);
  EXPECT_EQ(a.option1, b.option1);
  EXPECT_EQ(a.option2, b.option2);
  // Stops here on unequal sizes, since the loop below indexes both histories by the size of one.
  ASSERT_EQ(a.history.GetSize(), b.history.GetSize());
  for (int i = 0; i < a.history.GetSize(); ++i) {
    const auto &x = a.history[i], &y = b.history[i];
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.handle, y.handle);
    EXPECT_EQ(x.scale, y.scale);
    EXPECT_EQ(x.rotationDelta, y.rotationDelta);
    // Corner 2 is the one Filled sets, so it stands for the rest.
    EXPECT_EQ(x.cornerDeltas[2], y.cornerDeltas[2]);
    EXPECT_EQ(x.extra0, y.extra0);
  }
}

TEST(TransformData, RoundTripsInBothOrdersAndCopies) {
  const CCommandTransformData d = Filled();
  // Reads each record in the byte order it was written in; the values must not depend on it.
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandTransformData source = Filled(), read;
    ReadRecord(read, WriteRecord(source, order), order);
    ExpectSame(d, read);
  }
  CCommandTransformData copy;
  copy.CopyFrom(d);
  ExpectSame(d, copy);
  EXPECT_EQ(0, d.IsEmpty());
  EXPECT_EQ(1, CCommandTransformData().IsEmpty());
}

// The bytes of a first section cut after the history count: the form older writers left.
RecordBytes WithoutOptionalGroups() {
  // Built by hand in the order Serialize uses: the base's header, the first section, then the
  // closing of the frame.
  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  CCommandTransformData header;
  header.CCommandDataBase::Serialize(ar);
  ar.BeginSection();
  // Five doubles and a count make 44 bytes. The explicit int32_t fixes the width of the count at
  // four.
  ar << 2.0 << 3.0 << 150.0 << 50.0 << 45.0 << int32_t{0};
  ar.EndSection();
  header.FinishSerialize(ar);
  return RecordBytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

TEST(TransformData, ReadsWithoutTheOptionalFieldsAsZero) {
  // Starts from a filled record, so the zeros below must come from the reading and not from the
  // constructor.
  CCommandTransformData read = Filled();
  ReadRecord(read, WithoutOptionalGroups());
  EXPECT_EQ(UCPointD(2, 3), read.move);
  EXPECT_EQ(150.0, read.scaleX);
  EXPECT_EQ(45.0, read.rotation);
  EXPECT_EQ(UCPointD(), read.reference);
  for (const UCPointD &c : read.corners) EXPECT_EQ(UCPointD(), c);
  EXPECT_EQ(0, read.flippedH);
  EXPECT_EQ(0, read.option1);
  EXPECT_EQ(0, read.option2);
  EXPECT_EQ(0, read.history.GetSize());
}

TEST(TransformData, DamagedBytesRaiseAndChangeNothing) {
  CCommandTransformData source = Filled();
  const RecordBytes good = WriteRecord(source);
  // In the second case 6 bytes come before the section, 4 are its size word and 140 its content:
  // 44 of required values, 88 for reference, corners and flips, 8 for the options. What is left
  // promises two steps and holds none.
  struct Case {
    const char *what;
    RecordBytes bytes;
  } cases[] = {{"cut short", RecordBytes(good.begin(), good.end() - 9)},
               {"only the first section", RecordBytes(good.begin(), good.begin() + 6 + 4 + 140)}};
  // A history count far beyond the bytes.
  RecordBytes huge = good;
  // The count follows the five doubles, 40 bytes into the content. Changing its high byte turns 2
  // into 0x7F000002.
  huge[6 + 4 + 40] = 0x7F;
  for (Case &c : cases) {
    CCommandTransformData read;
    EXPECT_EQ(UC_ERR_FILE_FORMAT, ucErrorOf([&] { ReadRecord(read, c.bytes); })) << c.what;
    EXPECT_EQ(0, read.history.GetSize()) << c.what;
    // The source has a scale of 120, so 100 shows that nothing of the damaged record stayed
    // behind.
    EXPECT_EQ(100.0, read.scaleX) << c.what;
  }
  CCommandTransformData read;
  EXPECT_EQ(UC_ERR_FILE_FORMAT, ucErrorOf([&] { ReadRecord(read, huge); }));
}

TEST(TransformData, HistoryStepsFromTheEngine) {
  // The scale handles: the engine counts them apart from the record.
  const int handles[][2] = {{2, 2}, {3, 5}, {4, 6}, {5, 3}, {6, 4}, {7, 9}, {8, 10}, {9, 7}, {10, 8}};
  for (const auto &h : handles) {
    // The mark has the default scale of 100, so 200 and 50 give the factors 2 and 0.5, and the
    // totals come back to 200 and 50.
    State s[2] = {At(10), At(2, h[0])};
    s[1].scaleX = 200;
    s[1].scaleY = 50;
    CCommandTransformData d;
    d.SetFromHistory(s, 2, 600);
    ASSERT_EQ(1, d.history.GetSize());
    EXPECT_EQ(CCommandTransformData::ITEM_SCALE, d.history[0].kind);
    EXPECT_EQ(h[1], d.history[0].handle) << h[0];
    EXPECT_EQ(UCPointD(2, 0.5), d.history[0].scale);
    EXPECT_EQ(200.0, d.scaleX);
    EXPECT_EQ(50.0, d.scaleY);
  }

  // Rotations take the short way round; corners and reference points are millimetres.
  State s[5] = {At(0), At(3), At(3), At(0, 4), At(7)};
  // No state is a reset mark, so the first is the base and five states give four steps. The angles
  // go from 0 to 170 and then by 20 to -170, which adds up to 190.
  s[1].angle = 170;
  s[2].angle = -170;
  s[3].angle = -170;
  s[3].reference = UCPointD(600, 300);
  // Copies the state before it, so that the flip step differs from it in one corner alone.
  s[4] = s[3];
  s[4].type = 7;
  s[4].corners[1] = UCPointD(600, 0);
  CCommandTransformData d;
  d.SetFromHistory(s, 5, 600);
  ASSERT_EQ(4, d.history.GetSize());
  EXPECT_EQ(CCommandTransformData::ITEM_ROTATE, d.history[1].kind);
  EXPECT_DOUBLE_EQ(20, d.history[1].rotationDelta);
  EXPECT_EQ(CCommandTransformData::ITEM_REFERENCE, d.history[2].kind);
  EXPECT_EQ(4, d.history[2].handle);
  EXPECT_DOUBLE_EQ(25.4, d.history[2].referenceDelta.x);
  EXPECT_DOUBLE_EQ(12.7, d.history[2].referenceDelta.y);
  EXPECT_EQ(CCommandTransformData::ITEM_FLIP_H, d.history[3].kind);
  EXPECT_DOUBLE_EQ(25.4, d.history[3].cornerDeltas[1].x);
  EXPECT_DOUBLE_EQ(190, d.rotation);
  EXPECT_EQ(1, d.flippedH);
}

TEST(TransformData, OnlyTheStepsAfterTheLastResetCount) {
  // The move of 5 lies before the mark and must not count. The mark itself stands at 0, so the
  // steps are 1 and 3 and their total is 4.
  State s[4] = {At(1), At(10), At(1), At(1)};
  s[0].moveX = 5;
  s[2].moveX = 1;
  s[3].moveX = 4;
  CCommandTransformData d;
  d.SetFromHistory(s, 4, 600);
  ASSERT_EQ(2, d.history.GetSize());
  EXPECT_DOUBLE_EQ(1, d.history[0].moveDelta.x);  // against the mark, not converted
  EXPECT_DOUBLE_EQ(3, d.history[1].moveDelta.x);
  EXPECT_DOUBLE_EQ(4, d.move.x);

  // A mark as the last state leaves the record as it was.
  CCommandTransformData kept = Filled();
  // The mark is the last of two states, so no step follows it and the call returns early.
  State marked[2] = {At(1), At(10)};
  kept.SetFromHistory(marked, 2, 600);
  ExpectSame(Filled(), kept);
}

TEST(TransformData, RecomputeAddsToTheTotals) {
  CCommandTransformData d;
  // Shows that the total goes on from its present value: 350 and 20 make 370, which is brought
  // back to 10.
  d.rotation = 350;
  CCommandTransformData::HISTORY_ITEM h;
  h.kind = CCommandTransformData::ITEM_ROTATE;
  h.rotationDelta = 20;
  d.history.Add(h);
  h = {};
  h.kind = CCommandTransformData::ITEM_FLIP_H;
  d.history.Add(h);
  d.history.Add(h);  // two flips still read as flipped
  h.kind = CCommandTransformData::ITEM_SCALE_MOVE;
  // This one step must change both the scale, from 100 to 200 and 300, and the move.
  h.scale = UCPointD(2, 3);
  h.moveDelta = UCPointD(1, 1);
  d.history.Add(h);
  d.Recompute();
  EXPECT_DOUBLE_EQ(10, d.rotation);
  EXPECT_EQ(1, d.flippedH);
  EXPECT_EQ(0, d.flippedV);
  EXPECT_DOUBLE_EQ(200, d.scaleX);
  EXPECT_DOUBLE_EQ(300, d.scaleY);
  EXPECT_EQ(UCPointD(1, 1), d.move);

  // The rotation stays in [0, 360) either way round.
  for (double start : {-30.0, 720.0, 360.0, -720.5}) {
    // With an empty history just the wrapping is at work: -30 becomes 330, 720 and 360 become 0,
    // and -720.5 becomes 359.5.
    CCommandTransformData r;
    r.rotation = start;
    r.Recompute();
    EXPECT_GE(r.rotation, 0) << start;
    EXPECT_LT(r.rotation, 360) << start;
  }
  h = {};
  h.kind = CCommandTransformData::ITEM_ABSOLUTE_SCALE;
  h.scale = UCPointD(0.5, 0.25);
  CCommandTransformData a;
  // A start of 300 shows that the old scale is dropped: 0.5 gives 50, not 150.
  a.scaleX = 300;
  a.history.Add(h);
  a.Recompute();
  EXPECT_DOUBLE_EQ(50, a.scaleX);
  EXPECT_DOUBLE_EQ(25, a.scaleY);
}

TEST(TransformData, LineCountsTheValuesOffTheirDefaults) {
  CCommandTransformData d;
  EXPECT_EQ(1, d.GetTextCount());
  UCString line;
  d.GetText(line, 0);
  EXPECT_STREQ("...", line.GetStr());
  d.scaleY = 50;  // one line for both scales
  d.corners[3] = UCPointD(0, 1);
  d.flippedV = 1;
  // One line for the scales, one for the fourth corner and one for the vertical flip.
  EXPECT_EQ(3, d.GetTextCount());
  EXPECT_EQ(10, Filled().GetTextCount());  // all but its first corner and the vertical flip
}

TEST(TransformMeshData, RoundTripEmptinessAndLines) {
  CCommandTransformMeshData d;
  EXPECT_EQ(4, d.columns);
  EXPECT_EQ(4, d.rows);
  EXPECT_EQ(1, d.IsEmpty());
  d.columns = 3;
  d.rows = 2;
  // Six points fill the grid of 3 by 2, and their values all differ, so a wrong order would show.
  for (int i = 0; i < 6; ++i) d.points.Add(UCPointD(i * 1.5, -i));
  d.option = 1;
  EXPECT_EQ(0, d.IsEmpty());
  EXPECT_EQ(2, d.GetTextCount());
  CCommandTransformMeshData read;
  ReadRecord(read, WriteRecord(d));
  EXPECT_EQ(3, read.columns);
  EXPECT_EQ(2, read.rows);
  ASSERT_EQ(6, read.points.GetSize());
  EXPECT_EQ(UCPointD(7.5, -5), read.points[5]);
  EXPECT_EQ(1, read.option);

  // Without the option word it reads as 0; a point count beyond the section is damage.
  RecordBytes old = DropSectionEnd(WriteRecord(d), 4);
  CCommandTransformMeshData older;
  // Preset to 5, so the 0 below proves that reading resets it.
  older.option = 5;
  ReadRecord(older, old);
  EXPECT_EQ(0, older.option);
  EXPECT_EQ(6, older.points.GetSize());
  RecordBytes bad = WriteRecord(d);
  // Past the header, the size word and the two grid sizes, this is the low byte of the point
  // count. It becomes 60, which needs 960 bytes where 100 are left.
  bad[6 + 4 + 8 + 3] = 60;
  CCommandTransformMeshData damaged;
  EXPECT_EQ(UC_ERR_FILE_FORMAT, ucErrorOf([&] { ReadRecord(damaged, bad); }));
  EXPECT_EQ(0, damaged.points.GetSize());

  // Columns, rows, points and the expected answer. The first three each break one condition, and
  // the last is the smallest grid that counts as filled.
  for (auto [c, r, n, empty] : {std::tuple{1, 4, 4, 1}, {4, 1, 4, 1}, {2, 2, 0, 1}, {2, 2, 4, 0}}) {
    CCommandTransformMeshData m;
    m.columns = c;
    m.rows = r;
    for (int i = 0; i < n; ++i) m.points.Add(UCPointD());
    EXPECT_EQ(empty, m.IsEmpty()) << c << " " << r << " " << n;
  }
}

}  // namespace

}  // namespace transformdata_test
