#include "app/commands/layertypechangedata.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands/commandtext.h"
#include "app/commands/recordsections.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/commands/testsupport/recordbytes.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace layertypechangedata_test {

namespace {

CCommandLayerTypeChangeData Sample() {
  CCommandLayerTypeChangeData r;
  r.mode = TYPECHANGEMODE_RULER;
  TypeChangeSettings &g = r.general;
  g.resolution = 350.5;
  g.pageResolution = 72.75;
  g.bitCount = 8;
  g.layerKind = 274;
  g.kindWord = 0x80001;
  g.draft = 1;
  g.toneType = 7;
  g.keepLayer = 1;
  g.name = "traced";
  g.threshold = 90;
  g.monoTraceType = 1;
  g.vectorize.maxLineWidth = UCLength(1.5, 2, 300);
  g.vectorize.samplingLevel = 6;
  g.vectorize.vectorizeWhite = 1;
  g.vectorize.checkLineEdge = 1;
  FrameLineChangeSettings &f = r.frameLine;
  f.leaveLayer = 1;
  f.outputRaster = 1;
  f.frameLength = UCLength(7.5, 2, 350);
  f.layerKind = 263;
  f.resolution = 400.5;
  f.bitCount = 2;
  f.frameBitCount = 8;
  f.frameResolution = 150.25;
  f.rasterLayerName = "lines";
  f.frameLayerName = "panel";
  f.pageResolution = 72.75;
  RulerChangeSettings &u = r.ruler;
  u.leaveLayer = 1;
  u.fromDialog = 0;
  u.layerKind = 263;
  u.resolution = 1200.5;
  u.name = "drawn rulers";
  u.lineWidth = UCLength(0.3, 2, 9600);
  u.pageResolution = 72.75;
  return r;
}

bool SameLength(const UCLength &a, const UCLength &b) {
  return a.data == b.data && a.unit == b.unit && a.resolution == b.resolution;
}

bool SameGeneral(const TypeChangeSettings &a, const TypeChangeSettings &b) {
  return a.resolution == b.resolution && a.pageResolution == b.pageResolution && a.bitCount == b.bitCount &&
         a.layerKind == b.layerKind && a.kindWord == b.kindWord && a.draft == b.draft && a.toneType == b.toneType &&
         a.keepLayer == b.keepLayer && a.name == b.name && a.threshold == b.threshold &&
         a.monoTraceType == b.monoTraceType && SameLength(a.vectorize.maxLineWidth, b.vectorize.maxLineWidth) &&
         a.vectorize.samplingLevel == b.vectorize.samplingLevel &&
         a.vectorize.vectorizeWhite == b.vectorize.vectorizeWhite &&
         a.vectorize.checkLineEdge == b.vectorize.checkLineEdge;
}

bool SameFrameLine(const FrameLineChangeSettings &a, const FrameLineChangeSettings &b) {
  return a.leaveLayer == b.leaveLayer && a.outputRaster == b.outputRaster && SameLength(a.frameLength, b.frameLength) &&
         a.layerKind == b.layerKind && a.resolution == b.resolution && a.bitCount == b.bitCount &&
         a.frameBitCount == b.frameBitCount && a.frameResolution == b.frameResolution &&
         a.rasterLayerName == b.rasterLayerName && a.frameLayerName == b.frameLayerName &&
         a.pageResolution == b.pageResolution;
}

bool SameRuler(const RulerChangeSettings &a, const RulerChangeSettings &b) {
  return a.leaveLayer == b.leaveLayer && a.fromDialog == b.fromDialog && a.layerKind == b.layerKind &&
         a.resolution == b.resolution && a.name == b.name && SameLength(a.lineWidth, b.lineWidth) &&
         a.pageResolution == b.pageResolution;
}

bool Same(const CCommandLayerTypeChangeData &a, const CCommandLayerTypeChangeData &b) {
  return a.mode == b.mode && SameGeneral(a.general, b.general) && SameFrameLine(a.frameLine, b.frameLine) &&
         SameRuler(a.ruler, b.ruler);
}

TEST(LayerTypeChangeData, FourSectionsRoundTrip) {
  QVTestMain main;
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandLayerTypeChangeData written = Sample(), read;
    read.frameLine.frameSeparate = 1;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_TRUE(Same(read, written)) << order;
    // The frame-folder options are not stored: reading leaves them as they were.
    EXPECT_EQ(read.frameLine.frameSeparate, 1);
  }
}

TEST(LayerTypeChangeData, CopyLeavesTheRunsOwnChoices) {
  QVTestMain main;
  CCommandLayerTypeChangeData source = Sample();
  source.general.useSHD = 1;
  source.general.shdThreshold = 40;
  source.frameLine.frameRasterize = 1;
  source.frameLine.nonOptimize = 1;
  CCommandLayerTypeChangeData copy;
  copy.CopyFrom(source);
  EXPECT_TRUE(Same(copy, source));
  EXPECT_EQ(copy.general.useSHD, 0);
  EXPECT_EQ(copy.general.shdThreshold, 0);
  EXPECT_EQ(copy.frameLine.frameRasterize, 0);
  EXPECT_EQ(copy.frameLine.nonOptimize, 0);
  EXPECT_EQ(copy.IsEmpty(), 0);
}

// A record of an older writer: sections 2 and 3 end after their item 14.
RecordBytes OlderRecord() {
  CCommandLayerTypeChangeData header;
  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  SerializeSections(header, ar,
                    {[](UCArchive &a) { a << int32_t{TYPECHANGEMODE_FRAMELINE}; },
                     [](UCArchive &a) {
                       a << int32_t{350} << int32_t{72} << int32_t{8} << uint32_t{274} << uint32_t{0x80001}
                         << int32_t{1} << uint32_t{7} << int32_t{1} << UCString("traced") << int32_t{90}
                         << uint32_t{1} << 1.5 << int32_t{6} << int32_t{1};
                     },
                     [](UCArchive &a) {
                       a << int32_t{1} << int32_t{0} << int32_t{0} << int32_t{1} << int32_t{7} << int32_t{0}
                         << int32_t{400} << int32_t{2} << int32_t{8} << int32_t{150} << UCString("lines")
                         << UCString() << UCString("panel") << int32_t{72};
                     },
                     [](UCArchive &a) {
                       a << int32_t{1} << int32_t{1} << int32_t{1200} << UCString("drawn") << UCLength(0.3, 2, 9600)
                         << int32_t{72};
                     }});
  return RecordBytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

TEST(LayerTypeChangeData, OlderSectionsTakeTheirFallbacks) {
  QVTestMain main;
  CCommandLayerTypeChangeData r;
  const int32_t frameKind = r.frameLine.layerKind, rulerKind = r.ruler.layerKind;
  ReadRecord(r, OlderRecord());
  EXPECT_EQ(r.mode, TYPECHANGEMODE_FRAMELINE);
  EXPECT_EQ(r.general.resolution, 350.0);
  EXPECT_EQ(r.general.pageResolution, 72.0);
  EXPECT_EQ(r.general.vectorize.maxLineWidth.data, 1.5);
  EXPECT_EQ(r.general.vectorize.maxLineWidth.unit, 2);
  EXPECT_EQ(r.general.vectorize.maxLineWidth.resolution, 0.0);
  EXPECT_EQ(r.general.vectorize.checkLineEdge, 0);
  EXPECT_STREQ(r.general.name.GetStr(), "traced");
  EXPECT_EQ(r.frameLine.layerKind, frameKind);
  EXPECT_EQ(r.frameLine.resolution, 400.0);
  EXPECT_EQ(r.frameLine.frameResolution, 150.0);
  EXPECT_EQ(r.frameLine.pageResolution, 72.0);
  EXPECT_TRUE(SameLength(r.frameLine.frameLength, UCLength(7, 2, 600)));
  EXPECT_STREQ(r.frameLine.frameLayerName.GetStr(), "panel");
  EXPECT_EQ(r.ruler.layerKind, rulerKind);
  EXPECT_EQ(r.ruler.resolution, 1200.0);
  EXPECT_EQ(r.ruler.pageResolution, 72.0);
  EXPECT_TRUE(SameLength(r.ruler.lineWidth, UCLength(0.3, 2, 9600)));
}

TEST(LayerTypeChangeData, DamagedRecordsChangeNothing) {
  QVTestMain main;
  CCommandLayerTypeChangeData sample = Sample();
  const RecordBytes good = WriteRecord(sample);
  struct Case {
    const char *what;
    RecordBytes bytes;
  } cases[] = {
      {"cut inside the general section", RecordBytes(good.begin(), good.begin() + 40)},
      {"cut inside the ruler section", RecordBytes(good.begin(), good.end() - 10)},
      {"size beyond the data", [&] {
         RecordBytes b = good;
         b[5] = 0xFF;
         return b;
       }()},
  };
  for (const Case &c : cases) {
    CCommandLayerTypeChangeData r;
    EXPECT_EQ(ucErrorOf([&] { ReadRecord(r, c.bytes); }), UC_ERR_FILE_FORMAT) << c.what;
    EXPECT_TRUE(Same(r, CCommandLayerTypeChangeData())) << c.what;
  }
}

TEST(LayerTypeChangeData, DescriptionLines) {
  QVTestMain main;
  AddProgramTexts();
  struct Case {
    const char *what;
    int32_t mode, layerKind, bits;
    uint32_t trace;
    int32_t keep, fromDialog, lines, lastText;  // lastText 0: a formatted line
  } cases[] = {
      {"raster with threshold", 0, 269, 8, 1, 0, 1, 8, 0},
      {"raster with threshold, kept", 0, 269, 8, 1, 1, 1, 9, 7030},
      {"2-bit raster", 0, 269, 2, 1, 0, 1, 6, 0},
      {"vector", 0, 274, 2, 3, 0, 1, 6, 0},
      {"vector, kept", 0, 274, 2, 3, 1, 1, 7, 7030},
      {"tone", 0, 259, 2, 3, 1, 1, 3, 7030},
      {"frame lines into panels", 1, 269, 2, 3, 1, 1, 1, 0},
      {"rulers from the dialog, kept", 2, 269, 2, 3, 1, 1, 7, 7030},
      {"rulers as replayed", 2, 269, 2, 3, 1, 0, 2, 0},
  };
  for (const Case &c : cases) {
    CCommandLayerTypeChangeData r;
    r.mode = c.mode;
    r.general.layerKind = c.layerKind;
    r.general.bitCount = c.bits;
    r.general.monoTraceType = c.trace;
    r.general.threshold = 90;
    r.general.keepLayer = c.keep;
    r.ruler.leaveLayer = c.keep;
    r.ruler.fromDialog = c.fromDialog;
    ASSERT_EQ(r.GetTextCount(), c.lines) << c.what;
    for (int32_t i = 0; i < c.lines; ++i) {
      UCString line;
      r.GetText(line, i);
      EXPECT_FALSE(line.IsEmpty()) << c.what << " line " << i;
    }
    UCString last;
    r.GetText(last, c.lines - 1);
    if (c.lastText) {
      EXPECT_EQ(last.GetStr(), ProgramText(c.lastText)) << c.what;
    }
  }
  CCommandLayerTypeChangeData r;
  r.general.bitCount = 8;
  r.general.monoTraceType = 1;
  r.general.threshold = 90;
  UCString line, want;
  r.GetText(line, 7);
  FormatIntText(want, 7012, 90);
  EXPECT_STREQ(line.GetStr(), want.GetStr());
  r.mode = TYPECHANGEMODE_FRAMELINE;
  r.GetText(line, 0);
  EXPECT_STREQ(line.GetStr(), "...");
  r.frameLine.outputRaster = 1;
  r.GetText(line, 0);
  EXPECT_EQ(line.GetStr(), ProgramText(7064));
}

}  // namespace

}  // namespace layertypechangedata_test
