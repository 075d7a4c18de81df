// The black-and-white read against libtiff's own decode of the same files, byte for byte in the blocks:
// fax files (Group 4 and Group 3, one strip or several, either sense of 0) and the other compressions,
// damaged fax strips, and cancels.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpihost.h"
#include "core/plugins/qvoffscreenforplugin.h"
#include "plugins/tiff/qvtiff.h"
#include "plugins/tiff/testsupport/stopafter.h"

namespace {

namespace fs = std::filesystem;

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

struct Layout {
  uint16_t photometric, compression;
  uint32_t rowsPerStrip;  // 0: one strip
  uint32_t group3 = 0;    // Group 3 options
  uint16_t fillOrder = FILLORDER_MSB2LSB;
};

size_t RowBytes(uint32_t w) { return (size_t(w) + 7) / 8; }

void WriteFax(const fs::path &path, uint32_t w, uint32_t h, const Layout &k, const std::vector<unsigned char> &rows) {
  TIFF *t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, k.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, k.compression);
  if (k.compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, k.group3);
  TIFFSetField(t, TIFFTAG_FILLORDER, k.fillOrder);
  const uint32_t per = k.rowsPerStrip ? k.rowsPerStrip : h;
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, per);
  std::vector<unsigned char> copy(rows);
  for (uint32_t s = 0, y = 0; y < h; ++s, y += per)
    TIFFWriteEncodedStrip(t, s, copy.data() + RowBytes(w) * y, tmsize_t(RowBytes(w) * std::min(per, h - y)));
  TIFFClose(t);
}

// libtiff's decode, row by row, in the image's sense (1 black); empty when it fails.
std::vector<unsigned char> LibtiffInk(const fs::path &path) {
  TIFF *t = TIFFOpen(path.c_str(), "r");
  if (!t) return {};
  uint32_t w = 0, h = 0;
  uint16_t photometric = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  std::vector<unsigned char> rows(RowBytes(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    if (TIFFReadScanline(t, rows.data() + RowBytes(w) * y, y, 0) != 1) {
      rows.clear();
      break;
    }
  TIFFClose(t);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (photometric == PHOTOMETRIC_MINISBLACK) rows[i] = static_cast<unsigned char>(~rows[i]);
    // The bits past a row's end are clear in the image.
    if ((w & 7) && i % RowBytes(w) == RowBytes(w) - 1) rows[i] &= static_cast<unsigned char>(0xFF00 >> (w & 7));
  }
  return rows;
}

// The image's rows as its blocks hold them, the last byte of a row whole; a row without memory is white.
std::vector<unsigned char> BlockRows(UCVOffscreen *image) {
  const int w = image->GetWidth(), h = image->GetHeight();
  std::vector<unsigned char> rows(RowBytes(uint32_t(w)) * size_t(h), 0);
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 256) {
      image->MoveCursor(x, y);
      if (const unsigned char *p = image->GetCurrentAddress())
        std::memcpy(rows.data() + RowBytes(uint32_t(w)) * size_t(y) + size_t(x) / 8, p,
                    (size_t(std::min(256, w - x)) + 7) / 8);
    }
  return rows;
}

// Line art, flat white, flat black, noise, and runs of every length by turns black and white.
std::vector<unsigned char> Content(int kind, uint32_t w, uint32_t h) {
  const size_t bytes = RowBytes(w) * h;
  std::vector<unsigned char> rows(bytes, kind == 2 ? 0xFF : 0);
  if (kind == 4) {
    uint32_t length = 0;
    bool black = (h & 1) != 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w;) {
        const uint32_t end = std::min(w, x + length);
        if (black)
          for (uint32_t i = x; i < end; ++i) rows[RowBytes(w) * y + i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
        x = end;
        black = !black;
        length = (length * 5 + 1 + y) % 2700;
      }
    return rows;
  }
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (size_t i = 0; i < bytes; ++i) {
    const size_t x = i % RowBytes(w), y = i / RowBytes(w);
    if (kind == 0) {
      // Strokes across the rows, a screen of dots and a solid bar.
      if ((x + y / 3) % 37 == 0) rows[i] = 0x3C;
      if (y % 8 < 3 && x % 4 == 1) rows[i] |= 0xE0;
      if (y > h / 2 && y < h / 2 + 5) rows[i] = 0xFF;
    } else if (kind == 3) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      rows[i] = static_cast<unsigned char>(state >> 24);
    }
  }
  return rows;
}

class TiffBilevel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    folder = fs::temp_directory_path() / ("qvtiffbilevel_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The plug-in's read of the file into a new image of its size: its result, the image in *out.
  int32_t Read(const fs::path &path, Image *out, IUCAbort *abort = nullptr, unsigned char clear = 0) {
    QVTIFF plugin;
    FILEPLUGINRECORD record{};
    record.size = sizeof record;
    const UCFilePath file(path.c_str());
    record.filePath = file;
    if (plugin.Open(&record) != 0 || record.width <= 0 || record.height <= 0) return -1;
    *out = Image(UCVOffscreen::CreateOffscreen(1), UCVOffscreen::DeleteOffscreen);
    (*out)->Create(ucGetVirtualMemory(), record.width, record.height, 600);
    (*out)->SetClearColor(clear);
    IUCVOffscreenImplT offscreen(out->get());
    QVFPIHostLayer layer(&offscreen, RECT{0, 0, record.width, record.height}, "bw", 255);
    record.layer = &layer;
    record.abort = abort;
    return plugin.ReadImage(&record);
  }

  QVTestMain main;
  fs::path folder;
};

// Widths that are no multiple of 8 and end inside, or on, a block column; heights that end inside a
// block row, or just past one.
TEST_F(TiffBilevel, EveryCompressionReadsAsLibtiffDecodesItByteForByte) {
  const Layout layouts[] = {
      {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0}, {PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, 0},
      {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 7}, {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0, 0, FILLORDER_LSB2MSB},
      {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, 0, 0},
      {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, 64, GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS},
      {PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTRLE, 0},  {PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 0},
      {PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 1},  {PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0},
      {PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 5},
  };
  const uint32_t sizes[][2] = {{517, 23}, {256, 257}, {2400, 300}, {9, 1}, {2900, 40}};
  for (const Layout &k : layouts)
    for (const auto &size : sizes)
      for (int content = 0; content < 5; ++content) {
        const uint32_t w = size[0], h = size[1];
        SCOPED_TRACE("photometric " + std::to_string(k.photometric) + ", compression " + std::to_string(k.compression) +
                     ", rows per strip " + std::to_string(k.rowsPerStrip) + ", " + std::to_string(w) + " x " +
                     std::to_string(h) + ", content " + std::to_string(content));
        const fs::path path = folder / "bw.tif";
        WriteFax(path, w, h, k, Content(content, w, h));
        const std::vector<unsigned char> expected = LibtiffInk(path);
        ASSERT_FALSE(expected.empty());
        Image image(nullptr, UCVOffscreen::DeleteOffscreen);
        ASSERT_EQ(Read(path, &image), 0);
        EXPECT_TRUE(BlockRows(image.get()) == expected);
      }
}

// libtiff's decode of each strip whole into cleared rows, in the image's sense; empty when a strip
// cannot be decoded whole.
std::vector<unsigned char> LibtiffStrips(const fs::path &path) {
  TIFF *t = TIFFOpen(path.c_str(), "r");
  if (!t) return {};
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  uint32_t per = h;
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &per);
  per = std::min(per, h);
  std::vector<unsigned char> rows(RowBytes(w) * h, 0);
  for (uint32_t s = 0; s * per < h; ++s) {
    const tmsize_t want = tmsize_t(RowBytes(w) * std::min(per, h - s * per));
    if (TIFFReadEncodedStrip(t, s, rows.data() + RowBytes(w) * s * per, want) < want) {
      TIFFClose(t);
      return {};
    }
  }
  TIFFClose(t);
  return rows;
}

// Every run length of either colour, from 0 to past the longest code, each after a white row so that
// it is coded whole rather than against the row above.
TEST_F(TiffBilevel, EveryRunLengthOfEitherColourReadsAsLibtiffDecodesIt) {
  constexpr uint32_t kLongest = 2600, w = 2 * kLongest + 8, h = 2 * (kLongest + 1);
  std::vector<unsigned char> rows(RowBytes(w) * h, 0);
  for (uint32_t k = 0; k <= kLongest; ++k) {
    unsigned char *row = rows.data() + RowBytes(w) * (2 * k + 1);
    // White k, black kLongest - k, white 3, black k.
    const auto black = [row](uint32_t from, uint32_t to) {
      for (uint32_t x = from; x < to; ++x) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    };
    black(k, kLongest);
    black(kLongest + 3, kLongest + 3 + k);
  }
  for (uint32_t per : {0u, 1u}) {
    SCOPED_TRACE(per);
    const fs::path path = folder / "runs.tif";
    WriteFax(path, w, h, {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, per}, rows);
    Image image(nullptr, UCVOffscreen::DeleteOffscreen);
    ASSERT_EQ(Read(path, &image), 0);
    const std::vector<unsigned char> got = BlockRows(image.get()), expected = LibtiffInk(path);
    ASSERT_EQ(got.size(), expected.size());
    size_t wrong = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != expected[i] && wrong++ < 5) ADD_FAILURE() << "row " << i / RowBytes(w) << " byte " << i % RowBytes(w);
    EXPECT_EQ(wrong, 0u);
  }
}

// Spoiled bytes in a Group 4 strip, the image's only one or one of several: where libtiff cannot
// decode the strip whole the read fails with the plug-in's error, and where it can the read gives the
// same rows.
TEST_F(TiffBilevel, ASpoiledFaxStripFailsOrReadsAsLibtiffReadsIt) {
  const uint32_t w = 700, h = 300;
  int failed = 0;
  for (uint32_t per : {0u, 64u}) {
    const fs::path good = folder / "good.tif";
    WriteFax(good, w, h, {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, per}, Content(0, w, h));
    std::string bytes;
    {
      std::ifstream in(good, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The strips follow the 8-byte header.
    for (size_t at : {size_t(8), size_t(40), bytes.size() / 3, bytes.size() / 2})
      for (unsigned char with : {0x00, 0xFF, 0x5A}) {
        SCOPED_TRACE("rows per strip " + std::to_string(per) + ", at " + std::to_string(at) + " with " + std::to_string(with));
        std::string spoiled = bytes;
        for (size_t i = at; i < at + 6; ++i) spoiled[i] = static_cast<char>(with);
        const fs::path path = folder / "spoiled.tif";
        std::ofstream(path, std::ios::binary) << spoiled;
        std::vector<unsigned char> expected = LibtiffStrips(path);
        for (size_t i = RowBytes(w) - 1; i < expected.size(); i += RowBytes(w))
          expected[i] &= (w & 7) ? static_cast<unsigned char>(0xFF00 >> (w & 7)) : 0xFF;
        Image image(nullptr, UCVOffscreen::DeleteOffscreen);
        const int32_t result = Read(path, &image);
        if (expected.empty()) {
          EXPECT_EQ(result, QVFPI_RESULT_FAILED);
          ++failed;
        } else {
          ASSERT_EQ(result, 0);
          EXPECT_TRUE(BlockRows(image.get()) == expected);
        }
      }
  }
  EXPECT_GT(failed, 0) << "some spoiling must be seen";
}

// A cancel before a row keeps the rows before it, also past a block row, and leaves the rest white.
TEST_F(TiffBilevel, ACancelKeepsTheFaxRowsReadBeforeIt) {
  const uint32_t w = 600, h = 400;
  const fs::path path = folder / "cancel.tif";
  const std::vector<unsigned char> rows = Content(2, w, h);
  WriteFax(path, w, h, {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0}, rows);
  for (int stop : {0, 10, 256, 300}) {
    SCOPED_TRACE(stop);
    StopAfter abort(stop);
    Image image(nullptr, UCVOffscreen::DeleteOffscreen);
    ASSERT_EQ(Read(path, &image, &abort), QVFPI_RESULT_CANCELLED);
    std::vector<unsigned char> expected(rows.size(), 0);
    std::copy(rows.begin(), rows.begin() + std::ptrdiff_t(RowBytes(w) * size_t(stop)), expected.begin());
    EXPECT_TRUE(BlockRows(image.get()) == expected);
  }
}

}  // namespace

namespace {

// Which blocks an image has memory for, left to right, top to bottom.
std::vector<int> MadeBlocks(UCVOffscreen *image) {
  int across = 0, down = 0;
  image->GetBlockCount(&across, &down);
  std::vector<int> made;
  for (int i = 0; i < across * down; ++i)
    if (image->GetBlockExist(i)) made.push_back(i);
  return made;
}

}  // namespace

// Only blocks with ink in their columns are made (and the first, which the host's lock makes), whatever
// row of the block the ink is in, and the pixels are libtiff's: a white page has no other, a dot makes its one block, ink in a block's last row or
// in the last, narrow, block of the last, short, block row makes that block and keeps its rows above
// white. Either sense of 0 in the file, a strip of a few rows, and the rows libtiff decodes alike.
TEST_F(TiffBilevel, OnlyTheBlocksWithInkAreMade) {
  const uint32_t w = 700, h = 600;  // 3 x 3 blocks, the last column 188 wide, the last row 88 high
  struct Case {
    const char *name;
    std::vector<std::pair<uint32_t, uint32_t>> dots;  // ink pixels (x, y)
    std::vector<int> made;
  };
  const Case cases[] = {
      {"white page", {}, {0}},
      {"one dot", {{300, 10}}, {0, 1}},
      {"a block's last row", {{5, 255}, {600, 511}}, {0, 5}},
      {"the last pixel", {{w - 1, h - 1}}, {0, 8}},
      {"a block's first and last pixel", {{256, 256}, {511, 511}}, {0, 4}},
  };
  const Layout layouts[] = {{PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0},
                            {PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, 0},
                            {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 7},
                            {PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0}};
  for (const Layout &k : layouts)
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", photometric " + std::to_string(k.photometric) + ", compression " +
                   std::to_string(k.compression) + ", rows per strip " + std::to_string(k.rowsPerStrip));
      std::vector<unsigned char> rows(RowBytes(w) * h, 0);
      for (const auto &[x, y] : c.dots) rows[RowBytes(w) * y + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      if (k.photometric == PHOTOMETRIC_MINISBLACK)
        for (unsigned char &b : rows) b = static_cast<unsigned char>(~b);
      const fs::path path = folder / "dots.tif";
      WriteFax(path, w, h, k, rows);
      Image image(nullptr, UCVOffscreen::DeleteOffscreen);
      ASSERT_EQ(Read(path, &image), 0);
      EXPECT_EQ(MadeBlocks(image.get()), c.made);
      EXPECT_TRUE(BlockRows(image.get()) == LibtiffInk(path));
      // An image that clears to black has every block made, white where the file is.
      ASSERT_EQ(Read(path, &image, nullptr, 0xFF), 0);
      EXPECT_EQ(MadeBlocks(image.get()).size(), 9u);
      EXPECT_TRUE(BlockRows(image.get()) == LibtiffInk(path));
    }
}

// A cancel or a damaged strip in the middle of a block row: the blocks made hold the rows read before
// it and white below, and blocks whose ink lies only in the rows not read are not made.
TEST_F(TiffBilevel, AStopInsideABlockRowMakesOnlyTheBlocksInkReachedBefore) {
  const uint32_t w = 600, h = 300;
  std::vector<unsigned char> rows(RowBytes(w) * h, 0);
  // Ink in block 0 from row 10, in block 1 from row 200 on, so in blocks 3 and 4 below them.
  for (uint32_t y = 10; y < h; ++y) rows[RowBytes(w) * y + 3] = 0x5A;
  for (uint32_t y = 200; y < h; ++y) rows[RowBytes(w) * y + 40] = 0xC3;
  const fs::path path = folder / "stop.tif";
  WriteFax(path, w, h, {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 64}, rows);
  const auto rowsBefore = [&](uint32_t stop) {
    std::vector<unsigned char> expected(rows.size(), 0);
    std::copy(rows.begin(), rows.begin() + std::ptrdiff_t(RowBytes(w) * stop), expected.begin());
    return expected;
  };
  for (int stop : {5, 100, 200, 201, 260}) {
    SCOPED_TRACE("cancel before row " + std::to_string(stop));
    StopAfter abort(stop);
    Image image(nullptr, UCVOffscreen::DeleteOffscreen);
    ASSERT_EQ(Read(path, &image, &abort), QVFPI_RESULT_CANCELLED);
    const std::vector<int> made = stop <= 200   ? std::vector<int>{0}
                                  : stop <= 256 ? std::vector<int>{0, 1}
                                                : std::vector<int>{0, 1, 3, 4};
    EXPECT_EQ(MadeBlocks(image.get()), made);
    EXPECT_TRUE(BlockRows(image.get()) == rowsBefore(uint32_t(stop)));
  }
  // The fourth strip (rows 192 to 255) spoiled where libtiff does not get past it: the read fails and
  // keeps the rows before.
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  TIFF *t = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(t, nullptr);
  const uint64_t offset = TIFFGetStrileOffset(t, 3), count = TIFFGetStrileByteCount(t, 3);
  TIFFClose(t);
  const fs::path spoiled = folder / "spoiled.tif";
  bool undecodable = false;
  for (uint64_t at = offset; at + 6 < offset + count && !undecodable; ++at)
    for (unsigned char with : {0xFF, 0x5A, 0x00}) {
      std::string copy = bytes;
      for (uint64_t i = at; i < at + 6; ++i) copy[i] = static_cast<char>(with);
      std::ofstream(spoiled, std::ios::binary) << copy;
      if ((undecodable = LibtiffStrips(spoiled).empty())) break;
    }
  ASSERT_TRUE(undecodable);
  Image image(nullptr, UCVOffscreen::DeleteOffscreen);
  ASSERT_EQ(Read(spoiled, &image), QVFPI_RESULT_FAILED);
  const std::vector<unsigned char> got = BlockRows(image.get());
  // Every row kept is the file's, and the rows after the first one not read are white.
  size_t kept = 0;
  while (kept < h && std::equal(rows.begin() + std::ptrdiff_t(RowBytes(w) * kept),
                                rows.begin() + std::ptrdiff_t(RowBytes(w) * (kept + 1)),
                                got.begin() + std::ptrdiff_t(RowBytes(w) * kept)))
    ++kept;
  EXPECT_GE(kept, 192u);
  EXPECT_LT(kept, h);
  EXPECT_TRUE(std::all_of(got.begin() + std::ptrdiff_t(RowBytes(w) * kept), got.end(), [](unsigned char b) { return b == 0; }));
}
