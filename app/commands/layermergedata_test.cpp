/*
 * Checks that merge and rasterize records survive storing and copying, and that their description
 * lines match their settings. Records are written to bytes, sometimes shortened or damaged, and
 * read back. A shortened section must fall back to defaults, while a cut in the middle of an item
 * must raise a format error and change nothing. The byte counts used for cutting follow the order
 * in which Serialize writes its items, so a new item there means new counts here.
 */
#include "app/commands/layermergedata.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands/commandtext.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace layermergedata_test {

namespace {

// The numbers differ from the record's defaults, so a field that Serialize or CopyFrom leaves out
// shows up in the comparison. Both resolutions have a fraction, to tell the exact values from the
// whole ones.
CCommandLayerMergeData Sample() {
  CCommandLayerMergeData r;
  r.mode = MERGEMODE_SELECT;
  r.resolution = 350.5;
  r.bitCount = 8;
  r.layerKind = 274;
  r.kindWord = 0x80001;
  r.draft = 1;
  r.keepLayers = 1;
  r.name = "inked";
  r.pageResolution = 72.75;
  r.threshold = 90;
  r.monoTraceType = 1;
  r.vectorize.maxLineWidth = UCLength(0.254, 3, 300);
  r.vectorize.samplingLevel = 7;
  r.vectorize.vectorizeWhite = 1;
  r.vectorize.checkLineEdge = 1;
  return r;
}

// Compares the stored parts, not the converted width: 0.254 in unit 3 and 6.4516 millimetres are
// equally wide but are not the same record.
bool SameLength(const UCLength &a, const UCLength &b) {
  return a.data == b.data && a.unit == b.unit && a.resolution == b.resolution;
}

// A field added to the record has to be added here too, otherwise the tests below would pass
// without checking it.
bool Same(const CCommandLayerMergeData &a, const CCommandLayerMergeData &b) {
  return a.mode == b.mode && a.resolution == b.resolution && a.bitCount == b.bitCount && a.layerKind == b.layerKind &&
         a.kindWord == b.kindWord && a.draft == b.draft && a.keepLayers == b.keepLayers && a.name == b.name &&
         a.pageResolution == b.pageResolution && a.threshold == b.threshold && a.monoTraceType == b.monoTraceType &&
         SameLength(a.vectorize.maxLineWidth, b.vectorize.maxLineWidth) &&
         a.vectorize.samplingLevel == b.vectorize.samplingLevel &&
         a.vectorize.vectorizeWhite == b.vectorize.vectorizeWhite &&
         a.vectorize.checkLineEdge == b.vectorize.checkLineEdge;
}

TEST(LayerMergeData, EveryItemRoundTripsAndCopies) {
  QVTestMain main;
  // Both byte orders are tried, because a record is read back in the order it was written in.
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandLayerMergeData written = Sample(), read;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_TRUE(Same(read, written)) << order;
    // A length stored without a resolution reads so, over one that had a resolution.
    written.vectorize.maxLineWidth.data = 0.5;
    written.vectorize.maxLineWidth.unit = 2;
    written.vectorize.maxLineWidth.resolution = 0;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_TRUE(SameLength(read.vectorize.maxLineWidth, written.vectorize.maxLineWidth)) << order;
  }
  CCommandLayerMergeData copy;
  copy.CopyFrom(Sample());
  EXPECT_TRUE(Same(copy, Sample()));
  EXPECT_EQ(copy.IsEmpty(), 0);
  EXPECT_EQ(copy.IsMergeData(), 1);
}

// Cuts whole items off the end of a good record and checks what stands in for them.
TEST(LayerMergeData, ShortFormsReadTheirDefaults) {
  QVTestMain main;
  CCommandLayerMergeData sample = Sample();
  const RecordBytes full = WriteRecord(sample);
  // Items 15 to 18 gone: whole resolutions, the width from its millimetres at no resolution.
  CCommandLayerMergeData oldest;
  // Takes off 16 bytes for the two exact resolutions, 20 for the width (8 for its value, 4 for its
  // unit, 8 for its resolution) and 4 for the line-edge check.
  ReadRecord(oldest, DropSectionEnd(full, 16 + 20 + 4));
  EXPECT_EQ(oldest.resolution, 350.0);
  EXPECT_EQ(oldest.pageResolution, 72.0);
  // The width was entered as 0.254 in unit 3 and now comes from the stored millimetres, 6.4516.
  // The tolerance allows for rounding in the conversion.
  EXPECT_NEAR(oldest.vectorize.maxLineWidth.data, 0.254 * 25.4, 1e-9);
  EXPECT_EQ(oldest.vectorize.maxLineWidth.unit, 2);
  EXPECT_EQ(oldest.vectorize.maxLineWidth.resolution, 0.0);
  EXPECT_EQ(oldest.vectorize.checkLineEdge, 0);
  EXPECT_EQ(oldest.vectorize.samplingLevel, 7);
  EXPECT_STREQ(oldest.name.GetStr(), "inked");
  // Only 17 and 18 gone: the exact resolutions stay.
  CCommandLayerMergeData older;
  // Only the last 24 bytes go, so the two exact resolutions are now the end of the section and
  // 350.5 is read back whole.
  ReadRecord(older, DropSectionEnd(full, 20 + 4));
  EXPECT_EQ(older.resolution, 350.5);
  EXPECT_EQ(older.pageResolution, 72.75);
  EXPECT_EQ(older.vectorize.maxLineWidth.resolution, 0.0);
  EXPECT_EQ(older.vectorize.checkLineEdge, 0);
}

// The last case leaves 10 of the tail's 24 bytes: the 8 of the width's value and 2 of the 4 its
// unit needs. There are bytes left, so the tail is tried and the read fails inside it.
TEST(LayerMergeData, DamagedRecordsChangeNothing) {
  QVTestMain main;
  CCommandLayerMergeData sample = Sample();
  const RecordBytes good = WriteRecord(sample);
  struct Case {
    const char *what;
    RecordBytes bytes;
  } cases[] = {
      {"cut inside the name", RecordBytes(good.begin(), good.begin() + 36)},
      {"size beyond the data", [&] {
         RecordBytes b = good;
         b[5] = 0xFF;
         return b;
       }()},
      {"section ends inside the stored width", DropSectionEnd(good, 14)},
  };
  for (const Case &c : cases) {
    CCommandLayerMergeData r;
    EXPECT_EQ(ucErrorOf([&] { ReadRecord(r, c.bytes); }), UC_ERR_FILE_FORMAT) << c.what;
    // Compared with a fresh record, so even the items read before the error must not have reached
    // r.
    EXPECT_TRUE(Same(r, CCommandLayerMergeData())) << c.what;
  }
}

// The columns are mode, kind, bit depth, trace type, keep and the expected number of lines. The
// guide row has keep set and still expects one line.
TEST(LayerMergeData, DescriptionLinesByMode) {
  QVTestMain main;
  AddProgramTexts();
  struct Case {
    int32_t mode, layerKind, bits;
    uint32_t trace;
    int32_t keep, lines;
  } cases[] = {
      {0, 269, 2, 3, 0, 6}, {0, 269, 8, 3, 0, 7}, {0, 269, 8, 1, 0, 8}, {0, 269, 8, 1, 1, 9},
      {0, 274, 2, 3, 0, 6}, {0, 274, 2, 3, 1, 7}, {1, 513, 1, 3, 0, 3}, {1, 513, 1, 3, 1, 4},
      {2, 1025, 2, 3, 1, 1}, {3, 770, 2, 3, 0, 2}, {3, 769, 2, 3, 1, 3},
  };
  for (const Case &c : cases) {
    CCommandLayerMergeData r;
    r.mode = c.mode;
    r.layerKind = c.layerKind;
    r.bitCount = c.bits;
    r.monoTraceType = c.trace;
    r.keepLayers = c.keep;
    r.threshold = 90;
    // Stops the test on a wrong count, because the loop below relies on that number for its
    // indexes.
    ASSERT_EQ(r.GetTextCount(), c.lines) << c.mode << " " << c.layerKind;
    UCString last;
    r.GetText(last, c.lines - 1);
    for (int32_t i = 0; i < c.lines; ++i) {
      UCString line;
      r.GetText(line, i);
      EXPECT_FALSE(line.IsEmpty()) << c.mode << " " << c.layerKind << " line " << i;
    }
    // Guides are left out, as their single line names the layer kind even when the sources are
    // kept.
    if (c.keep && c.mode != MERGEMODE_GUIDE) {
      EXPECT_EQ(last.GetStr(), ProgramText(7030)) << c.mode;
    }
  }
  CCommandLayerMergeData r;
  r.bitCount = 8;
  r.monoTraceType = 1;
  r.threshold = 90;
  UCString line, want;
  // With 8 bits, trace type 1 and no keep line there are 8 lines, so index 7 is the last and shows
  // the threshold.
  r.GetText(line, 7);
  FormatIntText(want, 7012, 90);
  EXPECT_STREQ(line.GetStr(), want.GetStr());
}

// An answer of -1 means none yet: such a record is empty and has no lines. 7 and 2 share a text,
// but the stored number keeps them apart.
TEST(LayerRasterizeData, AnswerTextAndStoredForm) {
  QVTestMain main;
  AddProgramTexts();
  CCommandLayerRasterizeData none;
  EXPECT_EQ(none.IsEmpty(), 1);
  EXPECT_EQ(none.GetTextCount(), 0);
  struct Case {
    int32_t answer, textId;
  } cases[] = {{6, 7000}, {7, 7001}, {2, 7001}};
  for (const Case &c : cases) {
    CCommandLayerRasterizeData r, read;
    r.answer = c.answer;
    ReadRecord(read, WriteRecord(r, UCARCHIVE_LITTLEENDIAN), UCARCHIVE_LITTLEENDIAN);
    EXPECT_EQ(read.answer, c.answer);
    EXPECT_EQ(read.GetTextCount(), 1);
    UCString line, want;
    read.GetText(line, 0);
    want.LoadStringA(static_cast<unsigned>(c.textId));
    EXPECT_STREQ(line.GetStr(), want.GetStr()) << c.answer;
    CCommandLayerRasterizeData copy;
    copy.CopyFrom(r);
    EXPECT_EQ(copy.answer, c.answer);
  }
  CCommandLayerRasterizeData r;
  r.answer = 6;
  const RecordBytes good = WriteRecord(r);
  CCommandLayerRasterizeData cut;
  // Two bytes short, the record is refused and the target keeps its -1 instead of half an answer.
  EXPECT_EQ(ucErrorOf([&] { ReadRecord(cut, RecordBytes(good.begin(), good.end() - 2)); }), UC_ERR_FILE_FORMAT);
  EXPECT_EQ(cut.answer, -1);
}

}  // namespace

}  // namespace layermergedata_test
