/*
 * Checks that tool records survive being written and read, fall back correctly when trailing
 * groups are absent, and refuse damaged bytes. Whole records are written by WriteRecord; shorter
 * ones are put together field by field in Handmade, whose layout must match the reading code.
 * FillCommon and ExpectCommon cover the settings shared by the selection records, and each test
 * adds the geometry of its own class. The last test covers emptiness, line counts and combine
 * codes without any archive.
 */
#include "app/commands/toolreplaydata.h"

#include <gtest/gtest.h>

#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"

namespace {

// Each value set here differs from the member's default, so a field that is dropped on writing or
// reading shows up as a mismatch. shapeKind is left to the constructors. A new shared setting
// belongs both here and in ExpectCommon.
void FillCommon(CCommandToolSelectData &d) {
  d.mode = TOOLSELECT_SUBTRACT;
  d.shrinkType = 3;
  d.expandUse = 1;
  d.expandWidth = UCLength(0.5, 2, 600);
  d.antiAlias = 1;
  d.closeGapUse = 1;
  d.closeGapWidth = UCLength(1.25, 2, 600);
  d.referMultiLayer = 1;
  d.referLayerType = 2;
  d.notReferDraft = 0;
  d.vectorCenter = 1;
  d.notReferText = 1;
  d.useFrame = 1;
}

void ExpectCommon(const CCommandToolSelectData &a, const CCommandToolSelectData &b) {
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.shapeKind, b.shapeKind);
  EXPECT_EQ(a.shrinkType, b.shrinkType);
  EXPECT_EQ(a.expandUse, b.expandUse);
  // Lengths are compared in millimetres, since that is the form in which they are stored.
  EXPECT_DOUBLE_EQ(a.expandWidth.GetAs(2), b.expandWidth.GetAs(2));
  EXPECT_EQ(a.antiAlias, b.antiAlias);
  EXPECT_EQ(a.closeGapUse, b.closeGapUse);
  EXPECT_DOUBLE_EQ(a.closeGapWidth.GetAs(2), b.closeGapWidth.GetAs(2));
  EXPECT_EQ(a.referMultiLayer, b.referMultiLayer);
  EXPECT_EQ(a.referLayerType, b.referLayerType);
  EXPECT_EQ(a.notReferDraft, b.notReferDraft);
  EXPECT_EQ(a.vectorCenter, b.vectorCenter);
  EXPECT_EQ(a.notReferText, b.notReferText);
  EXPECT_EQ(a.useFrame, b.useFrame);
}

// The bytes of a record: the header, section A, then the record's own section holding body().
template <class Body>
RecordBytes Handmade(CCommandDataBase &header, int32_t mode, int32_t kind, Body body) {
  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  // The qualified call bypasses the derived class's override, so only the base header is written
  // and the sections can be built by hand. FinishSerialize has to come after the last section.
  header.CCommandDataBase::Serialize(ar);
  ar.BeginSection();
  // Four 32-bit words and a double make 24 bytes, where a full section has 28. The explicit
  // int32_t matters in this and in the body functions, because the operand's type decides how many
  // bytes are written.
  ar << mode << kind << int32_t{0} << int32_t{0} << 0.0;  // no anti-alias word
  ar.EndSection();
  ar.BeginSection();
  body(ar);
  ar.EndSection();
  header.FinishSerialize(ar);
  return RecordBytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

TEST(ToolReplayData, RecordsRoundTrip) {
  CCommandToolSelectFaceData face(TOOLSHAPE_ELLIPSE);
  FillCommon(face);
  face.start = UCPointD(1.5, 2.5);
  face.end = UCPointD(30, 40.25);
  face.angle = 12.5;
  // Starts out as a rectangle, so finding the ellipse kind afterwards proves that shapeKind was
  // read.
  CCommandToolSelectFaceData faceRead;
  // This record is written and read in little-endian order; the others use the helpers' default.
  ReadRecord(faceRead, WriteRecord(face, UCARCHIVE_LITTLEENDIAN), UCARCHIVE_LITTLEENDIAN);
  ExpectCommon(face, faceRead);
  EXPECT_EQ(face.start, faceRead.start);
  EXPECT_EQ(face.end, faceRead.end);
  EXPECT_EQ(12.5, faceRead.angle);
  // Lengths come back in millimetres at the fixed resolution.
  EXPECT_EQ(2, faceRead.expandWidth.GetUnit());
  EXPECT_EQ(600.0, faceRead.expandWidth.GetResolution());

  CCommandToolSelectFreeData free(TOOLSHAPE_POLYLINE);
  FillCommon(free);
  // The points are (i, i / 2), so the fifth is (4, 2). Checking the last one also shows that the
  // order was kept.
  for (int i = 0; i < 5; ++i) free.points.Add(UCPointD(i, i * 0.5));
  CCommandToolSelectFreeData freeRead;
  ReadRecord(freeRead, WriteRecord(free));
  ExpectCommon(free, freeRead);
  ASSERT_EQ(5, freeRead.points.GetSize());
  EXPECT_EQ(UCPointD(4, 2), freeRead.points[4]);

  CCommandToolSelectMagicWandData wand;
  FillCommon(wand);
  wand.clickX = UCLength(10.5, 2, 600);
  wand.clickY = UCLength(20.25, 2, 600);
  // A fraction is used on purpose: the margin is also stored as an integer, and only the full
  // value that follows it can bring back 7.5.
  wand.colourMargin = 7.5;
  wand.contiguous = 0;
  wand.soakIntoNarrow = 0;
  wand.expandToDark = 1;
  CCommandToolSelectMagicWandData wandRead;
  ReadRecord(wandRead, WriteRecord(wand));
  ExpectCommon(wand, wandRead);
  EXPECT_DOUBLE_EQ(10.5, wandRead.clickX.GetAs(2));
  EXPECT_DOUBLE_EQ(20.25, wandRead.clickY.GetAs(2));
  EXPECT_EQ(7.5, wandRead.colourMargin);
  EXPECT_EQ(0, wandRead.contiguous);
  EXPECT_EQ(0, wandRead.soakIntoNarrow);
  EXPECT_EQ(1, wandRead.expandToDark);

  CCommandToolLayerMoveData move;
  move.relative = 1;
  // A negative offset is valid for a move and must keep its sign.
  move.position = UCPointD(-3.5, 8);
  CCommandToolLayerMoveData moveRead;
  ReadRecord(moveRead, WriteRecord(move));
  EXPECT_EQ(1, moveRead.relative);
  EXPECT_EQ(UCPointD(-3.5, 8), moveRead.position);

  CCommandToolSelectFaceData copy;
  copy.CopyFrom(face);
  ExpectCommon(face, copy);
  EXPECT_EQ(face.end, copy.end);
}

TEST(ToolReplayData, RecordsWithoutTheirOptionalGroupsReadTheDefaults) {
  CCommandToolSelectFaceData face;
  // The record starts with values other than the defaults, to tell two behaviours apart: antiAlias
  // and angle are reset to 0 when absent, while closeGapUse and notReferDraft keep what is set
  // here.
  face.antiAlias = 1;
  face.closeGapUse = 1;
  face.notReferDraft = 0;
  face.angle = 9;
  // The same object supplies the header and then receives the data; the bytes are complete before
  // reading starts. The body holds the four coordinates and nothing else.
  ReadRecord(face, Handmade(face, 1, 0, [](UCArchive &a) { a << 1.0 << 2.0 << 3.0 << 4.0; }));
  EXPECT_EQ(1, face.mode);
  EXPECT_EQ(0, face.antiAlias);
  EXPECT_EQ(UCPointD(3, 4), face.end);
  EXPECT_EQ(0.0, face.angle);
  EXPECT_EQ(1, face.closeGapUse);  // the group is absent: the record keeps its own
  EXPECT_EQ(0, face.notReferDraft);

  CCommandToolSelectFreeData free;
  // One point takes 16 bytes, exactly what remains after the count, so this also covers the upper
  // edge of the reader's size check.
  ReadRecord(free, Handmade(free, 0, 3, [](UCArchive &a) { a << int32_t{1} << 5.0 << 6.0; }));
  EXPECT_EQ(TOOLSHAPE_LASSO, free.shapeKind);
  ASSERT_EQ(1, free.points.GetSize());
  EXPECT_EQ(UCPointD(5, 6), free.points[0]);

  // Without its optional group the wand's margin is the stored integer.
  CCommandToolSelectMagicWandData wand;
  ReadRecord(wand, Handmade(wand, 2, 4, [](UCArchive &a) {
               // In order: both click coordinates, the several-layers switch, the gap switch and
               // width, then the integer margin. The section stops before the full margin, so 12
               // is what remains, and contiguous and soakIntoNarrow keep their default of 1.
               a << 1.0 << 2.0 << int32_t{1} << int32_t{0} << 0.0 << int32_t{12};
             }));
  EXPECT_EQ(12.0, wand.colourMargin);
  EXPECT_EQ(1, wand.referMultiLayer);
  EXPECT_EQ(1, wand.contiguous);
  EXPECT_EQ(1, wand.soakIntoNarrow);

  // Section B without its two later words.
  CCommandToolSelectFaceData older;
  older.notReferText = 1;
  older.useFrame = 1;
  ReadRecord(older, Handmade(older, 0, 0, [](UCArchive &a) {
               a << 0.0 << 0.0 << 1.0 << 1.0 << int32_t{0} << 0.0 << int32_t{1};
               a.BeginSection();
               // Just the three required words: layer type 3, drafts 0, vector centres 1. Neither
               // notReferText nor useFrame is present, so both must keep the 1 set above.
               a << int32_t{3} << int32_t{0} << int32_t{1};
               a.EndSection();
             }));
  EXPECT_EQ(3, older.referLayerType);
  EXPECT_EQ(1, older.vectorCenter);
  EXPECT_EQ(1, older.notReferText);
  EXPECT_EQ(1, older.useFrame);
}

TEST(ToolReplayData, DamagedRecordsRaiseAndChangeNothing) {
  CCommandToolSelectFreeData free;
  for (int i = 0; i < 3; ++i) free.points.Add(UCPointD(i, i));
  const RecordBytes good = WriteRecord(free);
  RecordBytes count = good;
  // Section A is 4 + 28 bytes after the header; the point count follows the next size word.
  count[6 + 32 + 4 + 3] = 200;
  RecordBytes nested = good;
  // The nested area-option section claims more than its enclosing section holds.
  nested[good.size() - 24] = 0x40;
  // The middle case cuts off the last five bytes, so the record ends inside its area options, well
  // after the points.
  for (const RecordBytes &b : {count, RecordBytes(good.begin(), good.end() - 5), nested}) {
    CCommandToolSelectFreeData read;
    EXPECT_EQ(UC_ERR_FILE_FORMAT, ucErrorOf([&] { ReadRecord(read, b); }));
    // The points come before the damage in two of the three cases, so an empty list shows that a
    // failed read leaves no partial result in the record.
    EXPECT_EQ(0, read.points.GetSize());
  }
}

TEST(ToolReplayData, EmptinessLinesAndCombineCodes) {
  struct Face {
    int32_t mode;
    double sx, sy, ex, ey;
    int32_t empty;
  } faces[] = {{0, 1, 1, 5, 5, 0}, {0, 1, 1, 1, 1, 1}, {0, 5, 1, 1, 5, 1},
               {0, 1, 5, 5, 1, 1}, {4, 1, 1, 1, 1, 0}, {2, 0, 0, 0, 3, 0}};
  for (const Face &f : faces) {
    CCommandToolSelectFaceData d;
    d.mode = f.mode;
    d.start = UCPointD(f.sx, f.sy);
    d.end = UCPointD(f.ex, f.ey);
    EXPECT_EQ(f.empty, d.IsEmpty()) << f.mode << " " << f.sx << " " << f.ex;
  }
  CCommandToolSelectFreeData free;
  // A lasso without points is empty until its mode becomes deselect, which needs none.
  EXPECT_EQ(1, free.IsEmpty());
  free.mode = TOOLSELECT_DESELECT;
  EXPECT_EQ(0, free.IsEmpty());
  EXPECT_EQ(0, CCommandToolSelectMagicWandData().IsEmpty());
  EXPECT_EQ(0, CCommandToolLayerMoveData().IsEmpty());

  CCommandToolSelectFaceData face;
  CCommandToolSelectFreeData line;
  CCommandToolSelectMagicWandData wand;
  CCommandToolLayerMoveData move;
  EXPECT_EQ(15, face.GetTextCount());
  EXPECT_EQ(10, line.GetTextCount());
  EXPECT_EQ(11, wand.GetTextCount());
  EXPECT_EQ(1, move.GetTextCount());
  // A deselect step has no settings to show, so the line count of each selection record drops to
  // 0.
  face.mode = line.mode = wand.mode = TOOLSELECT_DESELECT;
  EXPECT_EQ(0, face.GetTextCount());
  EXPECT_EQ(0, line.GetTextCount());
  EXPECT_EQ(0, wand.GetTextCount());

  // Covers the four combining modes, deselect, and one unknown value on either side of the range.
  const int32_t codes[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}, {-1, -1}, {9, -1}};
  for (const auto &c : codes) EXPECT_EQ(c[1], SelectModeToCombine(c[0])) << c[0];
}

}  // namespace
