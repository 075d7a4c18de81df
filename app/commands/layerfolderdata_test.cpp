#include "app/commands/layerfolderdata.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands/testsupport/programtexts.h"
#include "app/commands/testsupport/recordbytes.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace layerfolderdata_test {

namespace {

CCommandLayerFolderringData Sample() {
  CCommandLayerFolderringData r;
  r.resolution = 350.5;
  r.bitCount = 8;
  r.compress = 0;
  r.frameArea = 0;
  r.frame = 1;
  r.space = UCLength(12, 2, 350.5);
  r.name = "Panel";
  return r;
}

TEST(LayerFolderringData, RoundTripsInBothByteOrders) {
  QVTestMain main;
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandLayerFolderringData r = Sample(), back;
    ReadRecord(back, WriteRecord(r, order), order);
    EXPECT_EQ(back.resolution, 350.5);
    EXPECT_EQ(back.bitCount, 8);
    EXPECT_EQ(back.compress, 0);
    EXPECT_EQ(back.frameArea, 0);
    EXPECT_EQ(back.frame, 1);
    EXPECT_EQ(back.space.GetAs(2), r.space.GetAs(2));
    EXPECT_STREQ(back.name.GetStr(), "Panel");
    EXPECT_EQ(WriteRecord(back, order), WriteRecord(r, order));
  }
}

TEST(LayerFolderringData, AnOlderSectionEndingAfterTheNameFillsTheRest) {
  QVTestMain main;
  CCommandLayerFolderringData r = Sample(), back;
  r.compress = 0;
  // resolution (8), space (its archive form) and compress (4) gone.
  const RecordBytes full = WriteRecord(r);
  UCArchiveMem lengthOnly(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  lengthOnly << r.space;
  const uint32_t dropped = 8 + lengthOnly.GetDataSize() + 4;
  ReadRecord(back, DropSectionEnd(full, dropped));
  EXPECT_EQ(back.resolution, 350.0);
  EXPECT_EQ(back.space.GetResolution(), 600);
  EXPECT_EQ(back.space.GetAs(2), UCLength(static_cast<int>(r.space.GetAs(2)), 2, 600).GetAs(2));
  EXPECT_EQ(back.compress, 1);
  EXPECT_STREQ(back.name.GetStr(), "Panel");
}

TEST(LayerFolderringData, DescribesEachKindOfFolder) {
  QVTestMain main;
  AddProgramTexts();
  CCommandLayerFolderringData r = Sample();
  auto line = [&](int i) {
    UCString t;
    r.GetText(t, i);
    return std::string(t.GetStr());
  };
  EXPECT_EQ(r.GetTextCount(), 5);
  UCString whole;
  whole.LoadStringA(7042);
  EXPECT_EQ(line(4), whole.GetStr());
  r.frameArea = 1;
  EXPECT_NE(line(4), whole.GetStr());
  r.frame = 0;
  r.compress = 1;
  EXPECT_EQ(r.GetTextCount(), 4);
  r.compress = 0;
  EXPECT_EQ(r.GetTextCount(), 2);
  EXPECT_NE(line(0).find("Panel"), std::string::npos);
}

TEST(LayerFolderringData, ATruncatedRecordIsRefused) {
  QVTestMain main;
  CCommandLayerFolderringData r = Sample();
  const RecordBytes full = WriteRecord(r);
  for (size_t cut = 0; cut < full.size(); cut += 5) {
    CCommandLayerFolderringData back;
    EXPECT_ANY_THROW(ReadRecord(back, RecordBytes(full.begin(), full.begin() + cut))) << cut;
  }
}

}  // namespace

}  // namespace layerfolderdata_test
