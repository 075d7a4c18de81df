/*
 * Checks that the selection records survive writing and reading, that the short colour form is
 * converted, and that damaged bytes raise a format error without changing the target. Intact
 * records come from WriteRecord, while LegacyColourRecord assembles the old layout by hand. Both
 * end in ReadRecord, and the damaged cases alter or shorten the written bytes in between.
 */
#include "app/commands/selectdata.h"

#include <gtest/gtest.h>

#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"

namespace {

// A colour record as writers before the colour list left it: the five legacy words alone.
RecordBytes LegacyColourRecord(int32_t byOpacity, int32_t createType, int32_t kind, int32_t opacity, int32_t margin) {
  // The base class writes the common header and FinishSerialize closes the record; just the
  // section between them is written by hand. Ending it after the fifth word is what makes the
  // reader take the legacy path.
  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  CCommandSelectColorData header;
  header.CCommandDataBase::Serialize(ar);
  ar.BeginSection();
  ar << byOpacity << createType << kind << opacity << margin;
  ar.EndSection();
  header.FinishSerialize(ar);
  return RecordBytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

TEST(SelectColorData, RoundTripsTheColourList) {
  CCommandSelectColorData d;
  d.createType = 2;
  d.colourMargin = 12.75;
  d.allLayers = 1;
  d.colours.Add(0xFF000000u);
  d.colours.Add(0x80112233u);
  // Both byte orders must give the same values, so the order is passed to the writer and the
  // reader alike.
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandSelectColorData read;
    read.colours.Add(1);  // reading empties the list first
    ReadRecord(read, WriteRecord(d, order), order);
    EXPECT_EQ(2, read.createType);
    EXPECT_EQ(12.75, read.colourMargin);
    EXPECT_EQ(1, read.allLayers);
    ASSERT_EQ(2, read.colours.GetSize());
    EXPECT_EQ(0x80112233u, read.colours[1]);
  }
  CCommandSelectColorData copy;
  copy.CopyFrom(d);
  EXPECT_EQ(2, copy.colours.GetSize());
  // Three fixed lines plus two colours make five.
  EXPECT_EQ(5, d.GetTextCount());
  EXPECT_EQ(0, d.IsEmpty());
}

TEST(SelectColorData, LegacyRecordsReadAsOneColour) {
  struct Case {
    int32_t byOpacity, type, kind, opacity, margin;
    uint32_t colour;
    int32_t typeRead;
  } cases[] = {
      {1, 0, 0, 50, 12, 0x7F000000u, 0},  // by opacity: 50 % of 255, truncated
      {0, 1, 0, 100, 3, 0xFF000000u, 1},  {0, 3, 1, 100, 3, 0xFFFFFFFFu, 3},
      {0, 2, 2, 100, 3, 0u, 2},           {0, 7, 0, 100, 3, 0xFF000000u, 0},  // a type beyond 3 reads 0
      {0, -1, 0, 100, 3, 0xFF000000u, 0},
  };
  for (const Case &c : cases) {
    CCommandSelectColorData read;
    // Set beforehand to show that a legacy read clears the flag instead of leaving it.
    read.allLayers = 1;
    ReadRecord(read, LegacyColourRecord(c.byOpacity, c.type, c.kind, c.opacity, c.margin));
    EXPECT_EQ(double(c.margin), read.colourMargin);
    EXPECT_EQ(0, read.allLayers);
    EXPECT_EQ(c.typeRead, read.createType) << c.type;
    ASSERT_EQ(1, read.colours.GetSize());
    EXPECT_EQ(c.colour, read.colours[0]) << c.kind << " " << c.opacity;
  }
}

TEST(SelectColorData, DamagedCountRaisesAndKeepsTheRecord) {
  CCommandSelectColorData d;
  d.colours.Add(0xFF000000u);
  RecordBytes bytes = WriteRecord(d);
  // The colour count sits before the last colour word.
  bytes[bytes.size() - 5] = 9;
  // The count now claims more colours than the single word behind it can supply. The margin of 33
  // differs from the default 10 and from the written value, so a partial read would show.
  CCommandSelectColorData read;
  read.colourMargin = 33;
  EXPECT_EQ(UC_ERR_FILE_FORMAT, ucErrorOf([&] { ReadRecord(read, bytes); }));
  EXPECT_EQ(33.0, read.colourMargin);
  // Dropping three bytes also breaks the last colour word in two.
  RecordBytes cut(bytes.begin(), bytes.end() - 3);
  EXPECT_EQ(UC_ERR_FILE_FORMAT, ucErrorOf([&] { ReadRecord(read, cut); }));
}

TEST(SelectExpandData, RoundTripsWidthShapeAndDirection) {
  CCommandSelectExpandData defaults;
  EXPECT_EQ(UCLength(0.1, 2, 600.0), defaults.width);
  CCommandSelectExpandData d(1);
  d.width = UCLength(12, 0, 350);
  d.shape = 2;
  CCommandSelectExpandData read;
  ReadRecord(read, WriteRecord(d, UCARCHIVE_LITTLEENDIAN), UCARCHIVE_LITTLEENDIAN);
  EXPECT_EQ(d.width, read.width);
  EXPECT_EQ(2, read.shape);
  EXPECT_EQ(1, read.reduce);
  EXPECT_EQ(0, read.IsEmpty());
  EXPECT_EQ(2, read.GetTextCount());
  // The direction is the last word written, so cutting four bytes removes exactly that. The failed
  // read must leave the default 0, although the written record has 1.
  RecordBytes cut = WriteRecord(d);
  cut.resize(cut.size() - 4);
  CCommandSelectExpandData damaged;
  EXPECT_EQ(UC_ERR_FILE_FORMAT, ucErrorOf([&] { ReadRecord(damaged, cut); }));
  EXPECT_EQ(0, damaged.reduce);
}

}  // namespace
