/*
 * Checks that the import commands' records survive being written to bytes and read back, that
 * shorter forms of the image file record still load, and that a cut record leaves its target
 * alone. The tests fill a record, turn it into bytes with WriteRecord and feed those bytes, whole,
 * trimmed by DropTail or simply cut, to ReadRecord. SampleImage supplies the record that the image
 * and Photoshop cases start from.
 */
#include "app/commands/importdata.h"

#include <gtest/gtest.h>

#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucexception.h"

namespace {

uint32_t WordAt(const RecordBytes &b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
void SetWordAt(RecordBytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
// Big-endian bytes with the last count bytes of the last section gone; tailSize is that section's
// body as written.
RecordBytes DropTail(RecordBytes b, uint32_t tailSize, uint32_t count) {
  // The last section is a four-byte length followed by its body, so the length sits tailSize + 4
  // bytes from the end. That length and the outer one at offset 2 must both shrink by count, or
  // they would reach past the shortened data.
  const size_t sectionWord = b.size() - tailSize - 4;
  SetWordAt(b, sectionWord, WordAt(b, sectionWord) - count);
  SetWordAt(b, 2, WordAt(b, 2) - count);
  b.erase(b.end() - count, b.end());
  return b;
}

CCommandFileImportImageFileData SampleImage() {
  CCommandFileImportImageFileData r;
  r.settings.layerKind = 258;
  r.settings.resolution = 350.5;
  r.settings.bitCount = 8;
  r.settings.threshold = 90;
  r.pageResolution = 900.25;
  r.filterEnabled[3] = 1;
  r.filters[3].brightness = 12;
  return r;
}

TEST(ImportRecords, ImageFileRoundTripsInBothOrders) {
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandFileImportImageFileData written = SampleImage();
    CCommandFileImportImageFileData read;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_EQ(WriteRecord(read, order), WriteRecord(written, order));
    // Equal bytes would not reveal a field that writing and reading both leave out, so some values
    // are compared directly too.
    EXPECT_EQ(read.settings.resolution, 350.5);
    EXPECT_EQ(read.pageResolution, 900.25);
    EXPECT_EQ(read.filterEnabled[3], 1);
    EXPECT_EQ(read.filters[3].brightness, 12);
  }
}

TEST(ImportRecords, OlderImageFileFormsTakeTheIntegerResolutions) {
  CCommandFileImportImageFileData sample = SampleImage();
  const RecordBytes full = WriteRecord(sample);
  struct Case {
    uint32_t dropped;
    double resolution, page;
  };
  // Without the doubles: the integers (the page's truncated); without the page's integer too: 1200.
  const Case cases[] = {{16, 350, 900}, {20, 350, 1200}};
  for (const Case &c : cases) {
    CCommandFileImportImageFileData read;
    // Dropping 16 of the last section's 48 bytes takes away the two doubles; dropping 20 takes the
    // page's four-byte integer as well.
    ReadRecord(read, DropTail(full, 48, c.dropped));
    EXPECT_EQ(read.settings.resolution, c.resolution) << c.dropped;
    EXPECT_EQ(read.pageResolution, c.page) << c.dropped;
    EXPECT_EQ(read.settings.threshold, 90);
  }
}

TEST(ImportRecords, PhotoshopRecordKeepsItsFlagAndDescribesItselfOnlyWhenPlaced) {
  CCommandFileImportPSDData written;
  written.CopyFrom(SampleImage());
  written.isReadImage = 1;
  CCommandFileImportPSDData read;
  ReadRecord(read, WriteRecord(written));
  EXPECT_EQ(read.isReadImage, 1);
  EXPECT_EQ(read.settings.layerKind, 258);
  EXPECT_EQ(read.GetTextCount(), 4);
  read.isReadImage = 0;
  EXPECT_EQ(read.GetTextCount(), 0);
}

TEST(ImportRecords, LineToneRecordStoresElevenValuesOfEachList) {
  CCommandFile2DLTData written;
  written.info.DensityCount = 20;
  for (int i = 0; i < 20; ++i) written.info.Density[i] = 100 + i;
  written.info.LayersType = 3;
  written.info.Resolution = 300;
  written.info.ResolutionIndex = 2;
  written.info.PosterizedLine = 5;
  CCommandFile2DLTData read;
  // The -1 marks entries the reader does not touch: index 10 comes back as 110, index 11 keeps its
  // mark.
  for (int i = 0; i < 20; ++i) read.info.Density[i] = -1;
  ReadRecord(read, WriteRecord(written));
  EXPECT_EQ(read.info.DensityCount, 20);
  EXPECT_EQ(read.info.Density[10], 110);
  EXPECT_EQ(read.info.Density[11], -1) << "only eleven are stored";
  EXPECT_EQ(read.info.ResolutionIndex, 2);
  EXPECT_EQ(read.info.PosterizedLine, 5);
  EXPECT_EQ(read.GetTextCount(), 3);
  written.info.LayersType = 5;
  EXPECT_EQ(written.GetTextCount(), 0);
}

TEST(ImportRecords, DamagedFormsChangeNothing) {
  CCommandFileImportImageFileData sample = SampleImage();
  const RecordBytes good = WriteRecord(sample);
  // Unlike in DropTail the lengths are not corrected, so they promise more than is there. The cut
  // at 4 even falls inside the length at offset 2.
  for (size_t cut : {size_t{4}, size_t{40}, good.size() / 2, good.size() - 3}) {
    CCommandFileImportImageFileData kept;
    kept.settings.threshold = 3;
    EXPECT_THROW(ReadRecord(kept, RecordBytes(good.begin(), good.begin() + cut)), UCException) << cut;
    EXPECT_EQ(kept.settings.threshold, 3);
  }
}

}  // namespace
