#include "app/commands/layernewdata.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands/commandtext.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace layernewdata_test {

namespace {

CCommandLayerNewData Sample() {
  CCommandLayerNewData r;
  r.mode = 6;
  r.bitCount = 8;
  r.resolution = 350.5;
  r.pageResolution = 72.25;
  r.layerKind = 770;
  r.kindWord = 0x400001;
  r.name = "ink";
  r.draft = 1;
  r.threshold = 90;
  r.monoTraceType = 1;
  return r;
}

bool Same(const CCommandLayerNewData &a, const CCommandLayerNewData &b) {
  return a.mode == b.mode && a.bitCount == b.bitCount && a.resolution == b.resolution &&
         a.pageResolution == b.pageResolution && a.layerKind == b.layerKind && a.kindWord == b.kindWord &&
         a.name == b.name && a.draft == b.draft && a.threshold == b.threshold && a.monoTraceType == b.monoTraceType;
}

TEST(LayerNewData, RoundTripKeepsBothResolutions) {
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandLayerNewData written = Sample(), read;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_TRUE(Same(read, written)) << order;
  }
  CCommandLayerNewData copy;
  copy.CopyFrom(Sample());
  EXPECT_TRUE(Same(copy, Sample()));
  EXPECT_EQ(copy.IsEmpty(), 0);
}

TEST(LayerNewData, ResolutionsNoWordHoldsStillWrite) {
  struct Case {
    double value;
    int32_t whole;
  } cases[] = {{350.9, 350}, {-2.5, -2}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {0.0 / 0.0, 0}};
  for (const Case &c : cases) EXPECT_EQ(TruncatedResolution(c.value), c.whole) << c.value;
  CCommandLayerNewData huge, read;
  huge.resolution = 1e12;
  ReadRecord(read, WriteRecord(huge));
  EXPECT_EQ(read.resolution, 1e12);
}

TEST(LayerNewData, AnOlderRecordGetsTheWholeResolutions) {
  CCommandLayerNewData written = Sample(), read;
  ReadRecord(read, DropSectionEnd(WriteRecord(written), 16));
  EXPECT_EQ(read.resolution, 350.0);
  EXPECT_EQ(read.pageResolution, 72.0);
  EXPECT_EQ(read.monoTraceType, 1u);
  EXPECT_STREQ(read.name.GetStr(), "ink");
}

TEST(LayerNewData, DamagedRecordsChangeNothing) {
  CCommandLayerNewData sample = Sample();
  const RecordBytes good = WriteRecord(sample);
  struct Case {
    const char *what;
    RecordBytes bytes;
  } cases[] = {
      {"cut inside the name", RecordBytes(good.begin(), good.begin() + 32)},
      {"size beyond the data", [&] {
         RecordBytes b = good;
         b[5] = 0xFF;
         return b;
       }()},
      {"section ends inside a field", DropSectionEnd(good, 18)},
  };
  for (const Case &c : cases) {
    CCommandLayerNewData r;
    EXPECT_EQ(ucErrorOf([&] { ReadRecord(r, c.bytes); }), UC_ERR_FILE_FORMAT) << c.what;
    EXPECT_TRUE(Same(r, CCommandLayerNewData())) << c.what;
  }
}

TEST(LayerNewData, DescriptionLinesByKind) {
  QVTestMain main;
  AddProgramTexts();
  struct Case {
    uint32_t kind;
    int32_t bits;
    uint32_t trace;
    int32_t lines;
  } cases[] = {{267, 8, 0, 2}, {272, 8, 0, 2}, {274, 2, 0, 2}, {513, 1, 0, 2},    {769, 2, 0, 2},
               {770, 2, 0, 2}, {1025, 2, 0, 2}, {1537, 2, 0, 2}, {268, 8, 0, 3},  {269, 2, 0, 6},
               {269, 32, 1, 6}, {269, 8, 0, 7}, {269, 8, 3, 7},  {269, 8, 1, 8},  {259, 8, 0, 1}};
  for (const Case &c : cases) {
    CCommandLayerNewData r;
    r.layerKind = c.kind;
    r.bitCount = c.bits;
    r.monoTraceType = c.trace;
    EXPECT_EQ(r.GetTextCount(), c.lines) << c.kind << " " << c.bits;
    for (int32_t i = 0; i < c.lines; ++i) {
      UCString line;
      r.GetText(line, i);
      EXPECT_FALSE(line.IsEmpty()) << c.kind << " line " << i;
    }
  }
  CCommandLayerNewData r = Sample();
  r.layerKind = 269;
  UCString line, want;
  r.GetText(line, 7);
  FormatIntText(want, 7012, 90);
  EXPECT_STREQ(line.GetStr(), want.GetStr());
}

TEST(LayerNewData, SharedLines) {
  QVTestMain main;
  AddProgramTexts();
  auto text = [](unsigned id) {
    UCString t;
    t.LoadStringA(id);
    return std::string(t.GetStr());
  };
  auto filled = [&](unsigned format, unsigned word) {
    UCString t;
    FormatTextIdText(t, static_cast<int32_t>(format), static_cast<int32_t>(word));
    return std::string(t.GetStr());
  };
  UCString line;
  struct Case {
    int32_t value;
    unsigned bitWord, traceWord, folderWord;
  } cases[] = {{0, 7013, 7023, 7016}, {1, 7013, 7019, 7013}, {2, 7014, 7020, 7014}, {3, 7013, 7021, 7016},
               {8, 7015, 7019, 7015}, {32, 7016, 7019, 7016}};
  for (const Case &c : cases) {
    FormatBitCountText(line, c.value);
    EXPECT_EQ(line.GetStr(), filled(7005, c.bitWord)) << c.value;
    FormatMonoTraceText(line, static_cast<uint32_t>(c.value));
    EXPECT_EQ(line.GetStr(), filled(7011, c.traceWord)) << c.value;
    FormatFolderBitCountText(line, c.value);
    EXPECT_EQ(line.GetStr(), filled(7008, c.folderWord)) << c.value;
  }
  FormatDraftText(line, 1);
  EXPECT_EQ(line.GetStr(), filled(7010, 7017));
  FormatDraftText(line, 0);
  EXPECT_EQ(line.GetStr(), filled(7010, 7018));
  for (int32_t mode : {1, 6}) {
    FormatLayerKindText(line, 770, mode);
    EXPECT_EQ(line.GetStr(), filled(7009, 7067)) << mode;
  }
  FormatLayerKindText(line, 770, 0);
  EXPECT_NE(line.GetStr(), filled(7009, 7067));
  FormatColorText(line, 7051, 0x00030201);
  UCString want;
  want.Format(text(7051).c_str(), 1, 2, 3);
  EXPECT_STREQ(line.GetStr(), want.GetStr());
}

TEST(LayerNewData, KindWordsAndTracingDefaults) {
  EXPECT_EQ(LayerKindToKindWord(273), 0x40000001u);
  EXPECT_EQ(LayerKindToKindWord(1537), 0x100001u);
  EXPECT_EQ(LayerKindToKindWord(1283), 0u);
  QVTestMain main;
  AddProgramTexts();
  const VectorizeSettings v;
  EXPECT_EQ(v.samplingLevel, 4);
  EXPECT_EQ(v.vectorizeWhite, 0);
  EXPECT_EQ(v.checkLineEdge, 0);
  EXPECT_GT(v.maxLineWidth.GetAs(2), 0.0);
}

}  // namespace

}  // namespace layernewdata_test
