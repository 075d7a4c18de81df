#include "app/commands/editpaintdata.h"

#include <gtest/gtest.h>

#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"

namespace {

CCommandEditSelectPaintData PaintSample() {
  CCommandEditSelectPaintData r;
  r.colourMode = 2;
  r.paintKind = 6;
  r.monoColour = 1;
  r.grayPercent = 35;
  r.colour = 0x80112233u;
  r.colourTransparent = 1;
  r.useDrawingColour = 1;
  r.useFillOptions = 1;
  r.fill.m_referMultiLayer = 1;
  r.fill.m_referLayerType = 2;
  r.fill.m_notReferDraft = 1;
  r.fill.m_vectorCenter = 1;
  r.fill.m_closeGap = UCLength(1.5, 2);
  r.fill.m_expand = UCLength(0.25, 2);
  r.fill.m_colorMargin = 12.5;
  r.fill.m_notReferText = 1;
  r.fill.m_useFrame = 1;
  return r;
}

bool Same(const CCommandEditSelectPaintData &a, const CCommandEditSelectPaintData &b) {
  const CFloodParam &f = a.fill, &g = b.fill;
  return a.colourMode == b.colourMode && a.paintKind == b.paintKind && a.monoColour == b.monoColour &&
         a.grayPercent == b.grayPercent && a.colour == b.colour && a.colourTransparent == b.colourTransparent &&
         a.useDrawingColour == b.useDrawingColour && a.useFillOptions == b.useFillOptions &&
         f.m_referMultiLayer == g.m_referMultiLayer && f.m_referLayerType == g.m_referLayerType &&
         f.m_notReferDraft == g.m_notReferDraft && f.m_vectorCenter == g.m_vectorCenter && f.m_closeGap == g.m_closeGap &&
         f.m_expand == g.m_expand && f.m_colorMargin == g.m_colorMargin && f.m_notReferText == g.m_notReferText &&
         f.m_useFrame == g.m_useFrame;
}

TEST(EditPaintData, PaintRecordRoundTripsAndCopies) {
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandEditSelectPaintData written = PaintSample(), read;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_TRUE(Same(read, written)) << order;
  }
  CCommandEditSelectPaintData copy;
  copy.CopyFrom(PaintSample());
  EXPECT_TRUE(Same(copy, PaintSample()));
  EXPECT_EQ(CCommandEditSelectPaintData().fill.GetFlags(), 12u);
  EXPECT_EQ(CCommandEditSelectPaintData().fill.m_closeGapUse, 1);
}

TEST(EditPaintData, OlderPaintRecordsReadTheirFillOptions) {
  // The first form held the four leading words only; kinds 1 and 4 were fill options.
  struct Case {
    int32_t kind, readKind, fillOptions;
  } cases[] = {{1, 0, 1}, {4, 3, 1}, {5, 5, 0}};
  for (const Case &c : cases) {
    CCommandEditSelectPaintData written = PaintSample(), read;
    written.paintKind = c.kind;
    const RecordBytes full = WriteRecord(written);
    // The header and the section's length word come before the four words.
    ReadRecord(read, DropSectionEnd(full, static_cast<uint32_t>(full.size() - 10 - 16)));
    EXPECT_EQ(read.paintKind, c.readKind) << c.kind;
    EXPECT_EQ(read.useFillOptions, c.fillOptions) << c.kind;
    EXPECT_EQ(read.grayPercent, 35);
  }
  // Without the last two words, they keep their defaults.
  CCommandEditSelectPaintData read;
  CCommandEditSelectPaintData whole = PaintSample();
  ReadRecord(read, DropSectionEnd(WriteRecord(whole), 8));
  EXPECT_EQ(read.fill.m_notReferText, 0);
  EXPECT_EQ(read.fill.m_colorMargin, 12.5);
}

TEST(EditPaintData, DamagedRecordsChangeNothing) {
  CCommandEditSelectPaintData paint = PaintSample();
  CCommandEditRegistToneData tone;
  tone.name = "dots";
  tone.folder = UCFilePath("/tmp/tones");
  CCommandExtraRegistToneData extra;
  extra.tone->SetName("grain");
  for (CCommandDataBase *record : std::initializer_list<CCommandDataBase *>{&paint, &tone, &extra}) {
    const RecordBytes good = WriteRecord(*record);
    for (size_t cut : {size_t{3}, good.size() / 2, good.size() - 1}) {
      CCommandEditSelectPaintData p;
      CCommandEditRegistToneData t;
      CCommandExtraRegistToneData e;
      CCommandDataBase *fresh = record == &paint ? static_cast<CCommandDataBase *>(&p)
                                : record == &tone ? static_cast<CCommandDataBase *>(&t)
                                                  : &e;
      EXPECT_EQ(ucErrorOf([&] { ReadRecord(*fresh, RecordBytes(good.begin(), good.begin() + cut)); }),
                UC_ERR_FILE_FORMAT)
          << cut;
    }
  }
  CCommandEditSelectPaintData p;
  const RecordBytes good = WriteRecord(paint);
  ucErrorOf([&] { ReadRecord(p, RecordBytes(good.begin(), good.begin() + 20)); });
  EXPECT_TRUE(Same(p, CCommandEditSelectPaintData()));
}

TEST(EditPaintData, ToneRecordsRoundTrip) {
  CCommandEditRegistToneData written, read;
  written.name = "dots";
  written.folder = UCFilePath("/tmp/tones");
  ReadRecord(read, WriteRecord(written));
  EXPECT_STREQ(read.name.GetStr(), "dots");
  EXPECT_TRUE(read.folder == written.folder);
  EXPECT_EQ(written.GetTextCount(), 2);

  CCommandExtraRegistToneData extra, back;
  extra.tone->SetName("grain");
  extra.tone->SetToneType(2);  // a gradation: its repeat size is part of the record
  extra.tone->SetLine(85.0);
  extra.tone->SetDensity(30);
  extra.tone->SetRepeatSize(2.5);
  ReadRecord(back, WriteRecord(extra));
  EXPECT_EQ(back.tone->GetName(), extra.tone->GetName());
  EXPECT_EQ(back.tone->GetRepeatSize(), 2.5);
  EXPECT_EQ(back.tone->GetLine(), 85.0);
  EXPECT_EQ(back.tone->GetDensity(), 30);
  CCommandExtraRegistToneData copy;
  copy.CopyFrom(extra);
  EXPECT_EQ(copy.tone->GetName(), extra.tone->GetName());
  EXPECT_EQ(copy.tone->GetLine(), 85.0);
}

TEST(EditPaintData, PaintDescriptionLineCounts) {
  CCommandEditSelectPaintData r;
  EXPECT_EQ(r.GetTextCount(), 3);
  r.useFillOptions = 1;
  EXPECT_EQ(r.GetTextCount(), 8);
  r.fill.m_referMultiLayer = 1;
  EXPECT_EQ(r.GetTextCount(), 12);
}

}  // namespace
