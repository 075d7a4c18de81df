/*
 * Checks the tone-data reader and converter on files built in memory, written to a folder of each
 * test's own and read back through the public functions. Decoded pixels are compared with the rows
 * that went in, and converted files are reopened as tones. Image owns a decoded offscreen and
 * Folder the files, so both are cleaned up when a test ends early. Two tests change state of the
 * whole process, the code page and TMPDIR, and set it again afterwards.
 */
#include "swatchloader/engine/mttonedata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/tones/qvtone.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"
#include "swatchloader/engine/mtinstaller.h"
#include "swatchloader/engine/testsupport/mttonedatafile.h"
#include "swatchloader/shared/testsupport/mtdatahome.h"

namespace fs = std::filesystem;

namespace {

struct Image {
  UCVOffscreen *p;
  explicit Image(UCVOffscreen *image) : p(image) {}
  // A refused file leaves p null, and a test that does not own its offscreen sets it to null
  // before this runs.
  ~Image() {
    if (p) UCVOffscreen::DeleteOffscreen(p);
  }
  // Locks for each pixel, so callers need no set-up. One-bit pixels run from the highest bit: x =
  // 10 is bit 5 of its byte. The -1 equals no pixel value, so a missing address counts as wrong.
  int At(int x, int y) const {
    UCVOffscreenAutoLock lock(p, 0);
    p->MoveCursor(x, y);
    const unsigned char *a = p->GetCurrentAddress();
    if (!a) return -1;
    return p->GetBitCount() == 8 ? *a : (*a >> (7 - (x & 7))) & 1;
  }
};

struct Folder {
  // Named after the running test so that tests do not share a folder; leftovers of an earlier run
  // are removed first.
  std::string path = testing::TempDir() + "mttonedata_" + testing::UnitTest::GetInstance()->current_test_info()->name();
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  UCFilePath Write(const char *name, const MTToneDataFile &file) const {
    const std::string p = path + "/" + name;
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned. Writing the same name again replaces the contents.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(file.bytes.data()),
                                             static_cast<std::streamsize>(file.bytes.size()));
    return UCFilePath(p.c_str());
  }
};

std::vector<std::vector<unsigned char>> RandomRows(int width, int height, unsigned seed) {
  // A given seed yields the same mt19937 sequence on every platform, so a failure can be repeated.
  std::mt19937 random(seed);
  std::vector<std::vector<unsigned char>> rows(static_cast<size_t>(height), std::vector<unsigned char>(width));
  for (auto &row : rows)
    for (auto &v : row) v = static_cast<unsigned char>(random());
  return rows;
}

TEST(ToneData, EachRowFilterDecodesAndValuesAreInverted) {
  Folder folder;
  const std::vector<std::vector<unsigned char>> rows = RandomRows(300, 6, 7);
  // Each filter comes alone first, so a failure points at it; the last list mixes them, so that a
  // filter has to work on a row above that another one restored.
  for (const std::vector<unsigned char> &filters :
       std::vector<std::vector<unsigned char>>{{1}, {2}, {3}, {4}, {5}, {1, 2, 3, 4, 5, 4}}) {
    MTToneDataFile file;
    file.Image(300, 6, 0, 2, MTPack(MTFilterRows(rows, filters)));
    Image image(MTReadToneDataImage(folder.Write("t.ton", file), nullptr));
    ASSERT_NE(image.p, nullptr) << int(filters[0]);
    ASSERT_EQ(image.p->GetWidth(), 300);
    ASSERT_EQ(image.p->GetHeight(), 6);
    EXPECT_EQ(image.p->GetResolution(), 600.0);
    // Mismatches are counted over the 1800 pixels so that a broken filter gives one message.
    int wrong = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 300; ++x) wrong += image.At(x, y) != 255 - rows[y][x];
    EXPECT_EQ(wrong, 0) << "filters from " << int(filters[0]) << " over " << filters.size();
  }
}

TEST(ToneData, TheAverageRoundsUpAndZerosGiveWhite) {
  Folder folder;
  // Left 8 and above 21 average to 15 rounded up (14 truncated); a stored zero row shows white.
  const std::vector<unsigned char> raw = {1, 10, 21, 4, 0xFE, 1, 1, 0, 0};
  // Three stored rows, each a filter byte and two pixels. Filter 1 leaves row 0 as it is, so 10
  // and 21 are the bytes above when filter 4 restores row 1.
  MTToneDataFile file;
  file.Image(2, 3, 0, 2, MTPack(raw));
  Image image(MTReadToneDataImage(folder.Write("t.ton", file), nullptr));
  ASSERT_NE(image.p, nullptr);
  // Row 1: 0xFE + (0 + 10 + 1) / 2 = 3, then 1 + (3 + 21 + 1) / 2 = 13.
  EXPECT_EQ(image.At(0, 1), 255 - 3);
  EXPECT_EQ(image.At(1, 1), 255 - 13);
  EXPECT_EQ(image.At(0, 2), 255);
  EXPECT_EQ(image.At(1, 2), 255);
}

TEST(ToneData, StoredRowsAsColumns) {
  Folder folder;
  const std::vector<std::vector<unsigned char>> rows = RandomRows(270, 3, 9);
  MTToneDataFile grey;
  // Flag 1 makes the three stored rows of 270 an image 3 wide and 270 high. The filter still works
  // along the stored rows, before they become columns.
  grey.Image(270, 3, 1, 2, MTPack(MTFilterRows(rows, {5})));
  Image g(MTReadToneDataImage(folder.Write("g.ton", grey), nullptr));
  ASSERT_NE(g.p, nullptr);
  ASSERT_EQ(g.p->GetWidth(), 3);
  ASSERT_EQ(g.p->GetHeight(), 270);
  int wrong = 0;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 270; ++k) wrong += g.At(r, k) != 255 - rows[r][k];
  EXPECT_EQ(wrong, 0);

  // Ten stored rows of 12 bits as columns: an image 10 wide and 12 high, in groups of 8 and 2.
  std::vector<unsigned char> raw;
  std::vector<std::vector<int>> bits(10, std::vector<int>(12));
  std::mt19937 random(3);
  for (int r = 0; r < 10; ++r) {
    unsigned v = random() & 0xFFF;
    // The first pixel is the highest of the 12 bits. A row of 0xABC is stored as 0xAB and 0xC0,
    // the last four bits being padding, with no filter byte in front.
    for (int k = 0; k < 12; ++k) bits[r][k] = (v >> (11 - k)) & 1;
    raw.push_back(static_cast<unsigned char>(v >> 4));
    raw.push_back(static_cast<unsigned char>((v & 0xF) << 4));
  }
  MTDataHome home;
  // Records the running totals. Columns are decoded eight stored rows at a time, so ten rows must
  // report 8 and then 10.
  struct Counter : MTInstaller {
    std::vector<int64_t> steps;
    void StepProgress(int, int64_t units) override { steps.push_back(units); }
  } engine;
  MTTONEPROGRESS progress;
  progress.engine = &engine;
  MTToneDataFile mono;
  mono.Image(12, 10, 1, 3, MTPack(raw));
  Image m(MTReadToneDataImage(folder.Write("m.ton", mono), &progress));
  ASSERT_NE(m.p, nullptr);
  ASSERT_EQ(m.p->GetWidth(), 10);
  ASSERT_EQ(m.p->GetHeight(), 12);
  wrong = 0;
  for (int r = 0; r < 10; ++r)
    for (int k = 0; k < 12; ++k) wrong += m.At(r, k) != bits[r][k];
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(engine.steps, (std::vector<int64_t>{8, 10}));

  // Rows kept as rows are copied bit for bit, not inverted.
  MTToneDataFile plain;
  // The same bytes without the flag: width and height keep their order, so k is now the x
  // coordinate.
  plain.Image(12, 10, 0, 3, MTPack(raw));
  Image p(MTReadToneDataImage(folder.Write("p.ton", plain), nullptr));
  ASSERT_NE(p.p, nullptr);
  wrong = 0;
  for (int r = 0; r < 10; ++r)
    for (int k = 0; k < 12; ++k) wrong += p.At(k, r) != bits[r][k];
  EXPECT_EQ(wrong, 0);
}

TEST(ToneData, DamagedFilesAreRefused) {
  Folder folder;
  const std::vector<unsigned char> row = MTPack({1, 0, 0, 0, 0});
  auto good = [&] {
    MTToneDataFile f;
    return f.Image(4, 1, 0, 2, row);
  };
  MTToneDataFile cut = good();
  cut.bytes.resize(cut.bytes.size() - 3);
  MTToneDataFile past = good();
  // Blocks begin at offset 8 and bytes 12 to 15 of a block header are the big-endian data size, so
  // this is its lowest byte.
  past.bytes[8 + 15] += 10;  // the block claims more data than the file holds
  MTToneDataFile shortStream = good();
  // The image fields follow the 16 header bytes, and their bytes 16 to 19 hold the compressed
  // size. Three bytes go little beyond the two-byte zlib header.
  shortStream.bytes[8 + 16 + 19] = 3;  // a compressed size that ends the stream inside the first row
  // Whether the file is refused already by its fields, before its pixels are read.
  const struct {
    const char *what;
    MTToneDataFile file;
    bool byFields;
  } cases[] = {
      {"width 0", MTToneDataFile().Image(0, 1, 0, 2, row), true},
      {"height 0", MTToneDataFile().Image(4, 0, 0, 2, row), true},
      {"width 65536", MTToneDataFile().Image(65536, 1, 0, 2, row), true},
      {"kind 2", MTToneDataFile().Image(4, 1, 0, 2, row, 2), true},
      {"format 4", MTToneDataFile().Image(4, 1, 0, 4, row), true},
      {"version 2", MTToneDataFile().Image(4, 1, 0, 2, row, 1, 2), true},
      {"filter 0", MTToneDataFile().Image(4, 1, 0, 2, MTPack({0, 0, 0, 0, 0})), false},
      {"filter 6", MTToneDataFile().Image(4, 1, 0, 2, MTPack({6, 0, 0, 0, 0})), false},
      {"two rows, one stored", MTToneDataFile().Image(4, 2, 0, 2, row), false},
      {"not zlib", MTToneDataFile().Image(4, 1, 0, 2, {1, 2, 3, 4, 5, 6}), false},
      {"word 2 before it", MTToneDataFile().Block(5, 1, {1, 2}, 2).Image(4, 1, 0, 2, row), true},
      {"header size 15", MTToneDataFile().Block(5, 1, {1, 2}, 0, 15).Image(4, 1, 0, 2, row), true},
      {"no image", MTToneDataFile().Name("x"), true},
      {"cut", cut, true},
      {"block past the end", past, true},
      {"stream cut by its size", shortStream, false},
  };
  for (const auto &c : cases) {
    const UCFilePath path = folder.Write("bad.ton", c.file);
    Image image(MTReadToneDataImage(path, nullptr));
    EXPECT_EQ(image.p, nullptr) << c.what;
    int64_t bytes = 0;
    int units = 0;
    // MTGetToneDataSize reads the fields but no pixels, so it has to accept those files whose only
    // damage is in the stream.
    EXPECT_EQ(MTGetToneDataSize(path, bytes, units), c.byFields ? 0 : 1) << c.what;
  }
  // The undamaged base file must be readable, or the refusals above would prove nothing.
  Image fine(MTReadToneDataImage(folder.Write("good.ton", good()), nullptr));
  EXPECT_NE(fine.p, nullptr);
  MTToneDataFile other;
  other.bytes[0] = 'X';
  EXPECT_EQ(MTIsToneDataFile(folder.Write("other.ton", other)), 0);
}

TEST(ToneData, NamesComeFromTheirBlockOrTheFileName) {
  Folder folder;
  const std::vector<unsigned char> row = MTPack({1, 0});
  MTToneDataFile named;
  named.Image(1, 1, 0, 2, row).Name("Dots 60");
  UCString name;
  MTGetToneDataName(name, folder.Write("a.ton", named));
  EXPECT_STREQ(name.GetStr(), "Dots 60");
  MTToneDataFile plain;
  plain.Image(1, 1, 0, 2, row);
  MTGetToneDataName(name, folder.Write("Lines 40.ton", plain));
  EXPECT_STREQ(name.GetStr(), "Lines 40");
  MTToneDataFile overlong;
  overlong.Image(1, 1, 0, 2, row).Name("abc");
  // This is the lowest byte of the big-endian length before "abc". The block holds 4 + 3 = 7
  // bytes, so 9 exceeds the 3 left and the file's name is taken.
  overlong.bytes[overlong.bytes.size() - 4] = 9;  // a length beyond its block
  MTGetToneDataName(name, folder.Write("Long.ton", overlong));
  EXPECT_STREQ(name.GetStr(), "Long");

  // A Chinese installer reads its file names in GBK; the main program reads tone names in CP932.
  folder.Write("\xE7\xB4\xA0\xE6\x9D\x90.ton", plain);
  // Set before the path is converted, so that it comes out in GBK, and still in force when
  // MTGetToneDataName asks for the page.
  ulSetAnsiCodePage(936);
  std::string gbkPath;
  ASSERT_TRUE(ulPathFromNative((folder.path + "/\xE7\xB4\xA0\xE6\x9D\x90.ton").c_str(), gbkPath));
  MTGetToneDataName(name, UCFilePath(gbkPath.c_str()));
  // Set before the check so that later tests do not run under page 936.
  ulSetAnsiCodePage(932);
  EXPECT_STREQ(name.GetStr(), "\x91\x66\x8D\xDE");
}

TEST(ToneData, ConvertedFilesOpenAsTones) {
  Folder folder;
  QVMain main;
  std::vector<unsigned char> bits = {0xF0, 0x0F, 0xAA, 0x55};
  MTToneDataFile mono;
  mono.Image(8, 4, 0, 3, MTPack(bits)).Name("Pattern");
  const UCFilePath out((folder.path + "/tzw0001.tne").c_str());
  ASSERT_EQ(MTConvertToneData(folder.Write("m.ton", mono), out, nullptr), 1);
  QVTone pattern;
  UCFilePath reopen(out);
  pattern.OnOpenDocument(reopen);
  pattern.SetDocumentFilePath(reopen);
  EXPECT_STREQ(pattern.GetName().GetStr(), "Pattern");
  EXPECT_EQ(pattern.GetToneType(), QVTone::TONE_PATTERN);
  ASSERT_TRUE(pattern.ReadPatternImageAndMask(nullptr));
  ASSERT_NE(pattern.GetOffImage(), nullptr);
  {
    Image kept(pattern.GetOffImage());  // the tone's own
    // Row 0 is 0xF0, so its first pixel is 1 and its last 0; row 3 is 0x55, which begins with 0.
    EXPECT_EQ(kept.At(0, 0), 1);
    EXPECT_EQ(kept.At(7, 0), 0);
    EXPECT_EQ(kept.At(0, 3), 0);
    // Without this the wrapper would delete an offscreen that the tone still owns.
    kept.p = nullptr;
  }

  // The grey tone's picture goes through a temporary file, here in a folder of the test's own.
  const std::string temporary = folder.path + "/tmp";
  fs::create_directories(temporary);
  const char *previousTemporary = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string kept = previousTemporary ? previousTemporary : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  const std::vector<std::vector<unsigned char>> rows(16, std::vector<unsigned char>(16, 0x40));
  MTToneDataFile grey;
  grey.Image(16, 16, 0, 2, MTPack(MTFilterRows(rows, {1})));
  const UCFilePath greyOut((folder.path + "/tzw0002.tne").c_str());
  const int converted = MTConvertToneData(folder.Write("Grey.ton", grey), greyOut, nullptr);
  // Put back before the ASSERT below, which would otherwise leave the test with TMPDIR still
  // changed.
  if (previousTemporary)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
  ASSERT_EQ(converted, 1);
  QVTone image;
  UCFilePath reopenGrey(greyOut);
  image.OnOpenDocument(reopenGrey);
  image.SetDocumentFilePath(reopenGrey);
  // Without a name block the name comes from Grey.ton.
  EXPECT_STREQ(image.GetOriginalImageName().GetStr(), "Grey");
  UCVOffscreen *decoded = image.GetJPEGOffscreen(nullptr);  // the tone's own
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->GetWidth(), 16);
  EXPECT_TRUE(fs::is_empty(temporary)) << "the temporary picture is gone";

  // An unreadable file leaves nothing behind.
  MTToneDataFile bad;
  bad.Image(4, 1, 0, 2, {1, 2, 3});
  const UCFilePath badOut((folder.path + "/tzw0003.tne").c_str());
  // The three bytes are no zlib stream, so ReadImage returns null before the destination is
  // touched.
  EXPECT_EQ(MTConvertToneData(folder.Write("bad.ton", bad), badOut, nullptr), 0);
  EXPECT_FALSE(badOut.IsExistence());
}

}  // namespace
