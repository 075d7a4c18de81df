#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/tiff/testsupport/tifffixture.h"

using namespace tifftest;

namespace tiffreads {

namespace fs = std::filesystem;

struct Layout {
  uint16_t bits, photometric, compression;
  uint32_t rowsPerStrip;  // 0: one strip
};

// Packed rows written by libtiff in the layout given.
void WriteLayout(const fs::path &path, uint32_t w, uint32_t h, const Layout &k, const std::vector<unsigned char> &rows) {
  const uint16_t samples = k.bits == 24 ? 3 : 1;
  const size_t rowBytes = k.bits == 1 ? (w + 7) / 8 : size_t(w) * samples;
  TIFF *t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, k.bits == 1 ? 1 : 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, k.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, k.compression);
  const uint32_t per = k.rowsPerStrip ? k.rowsPerStrip : h;
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, per);
  std::vector<unsigned char> copy(rows);
  for (uint32_t s = 0, y = 0; y < h; ++s, y += per)
    TIFFWriteEncodedStrip(t, s, copy.data() + rowBytes * y, tmsize_t(rowBytes * std::min(per, h - y)));
  TIFFClose(t);
}

// libtiff's own decode of the file, row by row.
std::vector<unsigned char> LibtiffRows(const fs::path &path) {
  TIFF *t = TIFFOpen(path.c_str(), "r");
  uint32_t h = 0;
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  const size_t rowBytes = size_t(TIFFScanlineSize64(t));
  std::vector<unsigned char> rows(rowBytes * h);
  for (uint32_t y = 0; y < h; ++y)
    if (TIFFReadScanline(t, rows.data() + rowBytes * y, y, 0) != 1) rows.clear();
  TIFFClose(t);
  return rows;
}

// What the image holds at (x, y) for the file's decoded rows: ink, density or colour.
uint32_t Expected(const std::vector<unsigned char> &rows, uint32_t w, const Layout &k, int x, int y) {
  if (k.bits == 1) {
    const int bit = rows[size_t(y) * ((w + 7) / 8) + size_t(x) / 8] >> (7 - x % 8) & 1;
    return k.photometric == PHOTOMETRIC_MINISWHITE ? uint32_t(bit) : uint32_t(1 - bit);
  }
  if (k.bits == 8) {
    const unsigned v = rows[size_t(y) * w + size_t(x)];
    return k.photometric == PHOTOMETRIC_MINISWHITE ? v : 255 - v;
  }
  const unsigned char *p = rows.data() + (size_t(y) * w + size_t(x)) * 3;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Pixels of the image that differ from the file's decoded rows.
int Differing(UCVOffscreen *image, const std::vector<unsigned char> &rows, uint32_t w, uint32_t h, const Layout &k) {
  int wrong = 0;
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x) wrong += Pixel(image, x, y) != Expected(rows, w, k, x, y);
  return wrong;
}

class TiffReads : public Tiff {
 protected:
  // Pixels of the plug-in's read that differ from libtiff's decode.
  int Mismatches(const fs::path &path, uint32_t w, uint32_t h, const Layout &k) {
    const std::vector<unsigned char> rows = LibtiffRows(path);
    Image back = Read(UCFilePath(path.c_str()));
    if (!back || rows.empty() || back->GetBitCount() != (k.bits == 24 ? 24 : k.bits)) return -1;
    return Differing(back.get(), rows, w, h, k);
  }
};

// Every depth the plug-in reads, flat and noise, widths that are no multiple of 8 and cross block
// columns, heights that cross a block row, in strips of one row, of several and one of the whole image.
TEST_F(TiffReads, EveryDepthAndLayoutReadsAsLibtiffDecodesIt) {
  const Layout layouts[] = {
      {1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0}, {1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 7},
      {1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0},      {1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS, 1},
      {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0},       {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 1},
      {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 7},       {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 0},
      {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 64}, {24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1},
      {24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0},             {24, PHOTOMETRIC_RGB, COMPRESSION_NONE, 7},
      {1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0},       {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0},
      {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 1},      {24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 7},
      {24, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 1},
  };
  // The widest is read in several bands to a block row, flat and dotted only.
  const uint32_t sizes[][2] = {{517, 23}, {261, 300}, {2400, 70}};
  for (const Layout &k : layouts)
    for (const auto &size : sizes)
      for (int content = 0; content < 4; ++content) {
        if (size[0] == 2400 && (content == 1 || content == 2)) continue;
        const uint32_t w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(k.bits) + " bits, photometric " + std::to_string(k.photometric) + ", compression " +
                     std::to_string(k.compression) + ", rows per strip " + std::to_string(k.rowsPerStrip) + ", " +
                     std::to_string(w) + " x " + std::to_string(h) + ", content " + std::to_string(content));
        const size_t bytes = (k.bits == 1 ? (w + 7) / 8 : size_t(w) * (k.bits / 8)) * h;
        // Flat, noise, bands of tone and dots: strings long and short across the rows' ends.
        std::vector<unsigned char> rows = content == 0 ? std::vector<unsigned char>(bytes, 0x6C) : Ramp(bytes);
        if (content == 1)
          for (size_t i = 0; i < bytes; ++i) rows[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
        // A screen of dots on white: long strings of several bytes, seen again rows before.
        if (content == 3) {
          const size_t rowBytes = bytes / h;
          for (size_t i = 0; i < bytes; ++i)
            rows[i] = (i % rowBytes) % 8 < 3 && (i / rowBytes) % 8 < 3 ? 0x40 : (i / rowBytes) % 90 == 5 ? 0x99 : 0;
        }
        const fs::path path = folder / "layout.tif";
        WriteLayout(path, w, h, k, rows);
        EXPECT_EQ(Mismatches(path, w, h, k), 0);
      }
}

// Spoiled codes in the middle of a well-shrunk LZW strip, which the plug-in decodes itself as far as
// they go: the read gives what libtiff gives, or fails where libtiff fails, and never passes a
// made-up row.
TEST_F(TiffReads, SpoiledLzwStripsReadAsLibtiffReadsThem) {
  const uint32_t w = 300, h = 200;
  const Layout k{8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0};
  std::vector<unsigned char> rows(size_t(w) * h, 0);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = (i % w) / 30 % 2 ? 0x20 : 0;
  const fs::path good = folder / "good.tif";
  WriteLayout(good, w, h, k, rows);
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  TIFF *t = TIFFOpen(good.c_str(), "r");
  const uint64_t offset = TIFFGetStrileOffset(t, 0), count = TIFFGetStrileByteCount(t, 0);
  TIFFClose(t);
  int failures = 0, reads = 0;
  for (uint64_t at : {count / 3, count / 2, count - 3}) {
    for (unsigned char spoil : {0xFF, 0x00, 0x5A}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " made " + std::to_string(spoil));
      std::string damaged = bytes;
      damaged[size_t(offset + at)] = static_cast<char>(spoil);
      damaged[size_t(offset + at + 1)] = static_cast<char>(spoil ^ 0x33);
      const fs::path path = folder / "spoiled.tif";
      std::ofstream(path, std::ios::binary) << damaged;
      // libtiff's answer: the whole strip decoded, or an error.
      std::vector<unsigned char> strip(rows.size());
      TIFF *d = TIFFOpen(path.c_str(), "r");
      const bool libtiffReads = TIFFReadEncodedStrip(d, 0, strip.data(), tmsize_t(strip.size())) == tmsize_t(strip.size());
      TIFFClose(d);
      if (!libtiffReads) {
        ++failures;
        EXPECT_EQ(ErrorOf([&] { Read(UCFilePath(path.c_str())); }), QVFPI_RESULT_FAILED);
        continue;
      }
      ++reads;
      Image back = Read(UCFilePath(path.c_str()));
      ASSERT_TRUE(back);
      int wrong = 0;
      for (int y = 0; y < int(h); ++y)
        for (int x = 0; x < int(w); ++x) wrong += Pixel(back.get(), x, y) != strip[size_t(y) * w + size_t(x)];
      EXPECT_EQ(wrong, 0);
    }
  }
  EXPECT_GT(failures + reads, 0);
}

// Grey block rows of one value are kept as that value without memory; a block row with one differing
// pixel, or whose value changes from one band to the next, is written whole; a cancel in the middle of
// such rows keeps those before it.
TEST_F(TiffReads, GreyBlockRowsOfOneValueReadAsTheirRowsWhateverBreaksThem) {
  const uint32_t w = 1000, h = 700;  // bands of 128 rows
  // Each file of its own value, so that block memory given again holds no rows of the one read next.
  const auto page = [&](unsigned char value) {
    std::vector<unsigned char> rows(size_t(w) * h, value);
    rows[size_t(456) * w + w - 1] = value ^ 1;                                      // block row 1: one pixel
    std::fill(rows.begin() + size_t(512) * w, rows.begin() + size_t(640) * w, 0);  // block row 2: a band each
    return rows;
  };
  const Layout layouts[] = {{8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0}, {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 1},
                            {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 7}};
  unsigned char value = 0x6C;
  for (const Layout &k : layouts) {
    SCOPED_TRACE(std::to_string(k.photometric) + ", " + std::to_string(k.compression));
    const fs::path path = folder / "flat.tif";
    WriteLayout(path, w, h, k, page(value += 0x11));
    const std::vector<unsigned char> decoded = LibtiffRows(path);
    Image back = Read(UCFilePath(path.c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(Differing(back.get(), decoded, w, h, k), 0);
    // Untouched since: block row 0 still has no memory, block row 1 has.
    Image again = Read(UCFilePath(path.c_str()));
    EXPECT_EQ(again->IsBlockOnMemory(300, 0), 0);
    EXPECT_EQ(again->IsBlockOnMemory(300, 300), 1);
    EXPECT_EQ(again->IsBlockOnMemory(300, 600), 1);
  }
  // Cancelled after 200 of 256 flat rows: the first band was counted, not written, and is kept.
  const fs::path path = folder / "flat.tif";
  const Layout k{8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0};
  WriteLayout(path, w, h, k, page(value += 0x11));
  Image target = CancelledRead(UCFilePath(path.c_str()), 8, int(w), int(h), 200);
  int kept = 0, beyond = 0;
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); x += 7) {
      if (y < 200) kept += Pixel(target.get(), x, y) == value;
      else beyond += Pixel(target.get(), x, y) != 0;
    }
  EXPECT_EQ(kept, 200 * ((int(w) + 6) / 7));
  EXPECT_EQ(beyond, 0);
}

// A coder that never clears its table goes on past the 4096th code, which libtiff still decodes: the
// plug-in's own decoder stops there and libtiff takes the strip over.
TEST_F(TiffReads, AnLzwStripPastAFullTableReadsAsLibtiffReadsIt) {
  const uint32_t w = 1000, h = 840;
  // 'A', strings of 'A' two to 200 long, then the longest again and again, every code adding one more.
  std::vector<uint32_t> codes = {256, 'A'};
  size_t have = 1;
  for (uint32_t code = 258; code < 258 + 199; ++code, have += code - 258 + 1) codes.push_back(code);
  for (; have < size_t(w) * h; have += 200) codes.push_back(258 + 198);
  codes.push_back(257);
  std::vector<unsigned char> raw;
  uint64_t bits = 0;
  int pending = 0, width = 9;
  uint32_t next = 258;
  for (size_t i = 0; i < codes.size(); ++i) {
    bits = bits << width | codes[i];
    for (pending += width; pending >= 8; pending -= 8) raw.push_back(static_cast<unsigned char>(bits >> (pending - 8)));
    if (i >= 2 && ++next > (1u << width) - 2 && width < 12) ++width;
  }
  if (pending) raw.push_back(static_cast<unsigned char>(bits << (8 - pending)));
  ASSERT_GT(codes.size(), 4200u);
  const fs::path path = folder / "full.tif";
  TIFF *t = OpenGreyLzw(path, w, h);
  TIFFWriteRawStrip(t, 0, raw.data(), tmsize_t(raw.size()));
  TIFFClose(t);
  EXPECT_EQ(Mismatches(path, w, h, {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0}), 0);
  Image back = Read(UCFilePath(path.c_str()));
  ASSERT_TRUE(back);
  EXPECT_EQ(Pixel(back.get(), int(w) - 1, int(h) - 1), uint32_t('A'));
}

// The plug-in's object with a step of the test's own between its Open and its read, where the host
// makes the image.
class BetweenOpenAndRead final : public QVFPIObjectBase {
 public:
  explicit BetweenOpenAndRead(std::function<void()> step) : m_step(std::move(step)) {}
  int32_t Terminate() override { return m_tiff.Terminate(); }
  int32_t GetType(uint32_t *type) override { return m_tiff.GetType(type); }
  int32_t GetCaption(char *caption) override { return m_tiff.GetCaption(caption); }
  int32_t GetExtensions(char *extensions) override { return m_tiff.GetExtensions(extensions); }
  int32_t GetFileType(uint32_t *code, int32_t index) override { return m_tiff.GetFileType(code, index); }
  int32_t Open(FILEPLUGINRECORD *record) override { return m_tiff.Open(record); }
  int32_t BeginRead(FILEPLUGINRECORD *) override {
    m_step();
    return 0;
  }
  int32_t ReadImage(FILEPLUGINRECORD *record) override { return m_tiff.ReadImage(record); }

 private:
  QVTIFF m_tiff;
  std::function<void()> m_step;
};

class SteppedModule final : public QVFPIModule {
 public:
  explicit SteppedModule(std::function<void()> step)
      : QVFPIModule(QVFPI_TYPE_READ, {"tif"}, "TIFF"), m_step(std::move(step)) {}

 protected:
  IQVFPIObject *CreateObject() override { return new BetweenOpenAndRead(m_step); }

 private:
  std::function<void()> m_step;
};

// The read takes the file its Open left open only while it is that file unchanged: one put in its place
// or written over between the two is read as it is now.
TEST_F(TiffReads, AFileChangedBetweenOpenAndReadIsReadAsItIsNow) {
  const uint32_t w = 300, h = 40;
  const Layout k{8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0};
  const fs::path path = folder / "changing.tif", other = folder / "other.tif";
  std::vector<unsigned char> before(size_t(w) * h, 0x10), after(size_t(w) * h, 0x10);
  for (size_t i = 0; i < after.size(); ++i) after[i] = static_cast<unsigned char>(i / w * 5);
  std::string change;
  const auto step = [&] {
    if (change == "replaced") {
      WriteLayout(other, w, h, k, after);
      fs::rename(other, path);
    } else if (change == "rewritten") {
      WriteLayout(other, w, h, k, after);
      std::ifstream in(other, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
  };
  SteppedModule module(step);
  for (const char *how : {"kept", "replaced", "rewritten"}) {
    SCOPED_TRACE(how);
    change = how;
    WriteLayout(path, w, h, k, before);
    QVFPIREADREQUEST request;
    request.path = UCFilePath(path.c_str());
    Image back(module.ReadImage(request), UCVOffscreen::DeleteOffscreen);
    ASSERT_TRUE(back);
    const std::vector<unsigned char> &want = change == "kept" ? before : after;
    int wrong = 0;
    for (int y = 0; y < int(h); ++y)
      for (int x = 0; x < int(w); ++x) wrong += Pixel(back.get(), x, y) != want[size_t(y) * w + size_t(x)];
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace tiffreads

namespace tiffthreads {

namespace fs = std::filesystem;
using tiffreads::Expected;
using tiffreads::Layout;
using tiffreads::LibtiffRows;
using tiffreads::WriteLayout;

// The plug-in in this process, where the test sets the threads its reads use.
class InProcessModule final : public QVFPIModule {
 public:
  InProcessModule() : QVFPIModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"tif"}, "TIFF") {}

 protected:
  IQVFPIObject *CreateObject() override { return new QVTIFF; }
};

struct Threads {
  explicit Threads(int n) { QVTIFFSetReadThreads(n); }
  ~Threads() { QVTIFFSetReadThreads(0); }
};

// Every block of two images the same, memory and all: the parts no row reached as cleared, the blocks
// made where and only where the other has them.
int BlockDifferences(UCVOffscreen *a, UCVOffscreen *b) {
  UCVOffscreenAutoLock la(a, 0), lb(b, 0);
  int differ = 0;
  for (int y = 0; y < a->GetHeight(); y += UCVOffscreen::kBlockSize)
    for (int x = 0; x < a->GetWidth(); x += UCVOffscreen::kBlockSize) {
      if (a->GetBlockExist(x, y) != b->GetBlockExist(x, y)) {
        ++differ;
        continue;
      }
      if (!a->GetBlockExist(x, y)) continue;
      a->MoveCursor(x, y);
      b->MoveCursor(x, y);
      const unsigned char *pa = a->GetCurrentAddress(), *pb = b->GetCurrentAddress();
      differ += !pa || !pb || std::memcmp(pa, pb, size_t(a->GetBlockBytes())) != 0;
    }
  return differ;
}

class TiffThreads : public Tiff {
 protected:
  Image ReadHere(const fs::path &path, int bits = 0) {
    QVFPIREADREQUEST request;
    request.path = UCFilePath(path.c_str());
    request.bitCount = bits;
    return Image(module.ReadImage(request), UCVOffscreen::DeleteOffscreen);
  }
  InProcessModule module;
};

// Colour in a strip per row read on one thread and on several: each pixel as libtiff decodes it and
// each block as the one-thread read makes it, for rows that shrink well (the plug-in's decoder), noise
// (libtiff on every thread) and both in turn, on sizes across block columns and block rows.
TEST_F(TiffThreads, ColourRowsReadOnSeveralThreadsAsOnOne) {
  const Layout k{24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1};
  const uint32_t sizes[][2] = {{517, 300}, {300, 530}};
  for (const auto &size : sizes)
    for (int content = 0; content < 4; ++content) {
      const uint32_t w = size[0], h = size[1];
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", content " + std::to_string(content));
      const size_t rowBytes = size_t(w) * 3, bytes = rowBytes * h;
      std::vector<unsigned char> rows(bytes, 0x6C);
      for (size_t i = 0; i < bytes; ++i) {
        const size_t y = i / rowBytes;
        const unsigned char noise = static_cast<unsigned char>((i * 2654435761u) >> 13);
        if (content == 1 || (content == 3 && y % 11 < 4)) rows[i] = noise;
        if (content == 2) rows[i] = (i % rowBytes) % 24 < 9 && y % 8 < 3 ? 0x40 : y % 90 == 5 ? 0x99 : 0xFF;
      }
      const fs::path path = folder / "colour.tif";
      WriteLayout(path, w, h, k, rows);
      const std::vector<unsigned char> want = LibtiffRows(path);
      ASSERT_FALSE(want.empty());
      Threads single(1);
      Image one = ReadHere(path), one32 = ReadHere(path, 32);
      ASSERT_TRUE(one && one32);
      for (int n : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(n) + " threads");
        Threads t(n);
        Image back = ReadHere(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(Differing(back.get(), want, w, h, k), 0);
        EXPECT_EQ(BlockDifferences(back.get(), one.get()), 0);
        Image back32 = ReadHere(path, 32);
        ASSERT_TRUE(back32);
        EXPECT_EQ(BlockDifferences(back32.get(), one32.get()), 0);
      }
    }
}

// A spoiled row read on several threads: the read gives what libtiff gives, or fails as the read on one
// thread fails, whether the row shrank well or is noise.
TEST_F(TiffThreads, SpoiledColourRowsOnThreadsReadAsLibtiffReadsThem) {
  const uint32_t w = 400, h = 300;
  const Layout k{24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1};
  std::vector<unsigned char> rows(size_t(w) * 3 * h, 0x30);
  for (size_t i = size_t(w) * 3 * 150; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
  const fs::path good = folder / "good.tif";
  WriteLayout(good, w, h, k, rows);
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  int failures = 0, reads = 0;
  for (uint32_t strip : {40u, 260u}) {
    TIFF *t = TIFFOpen(good.c_str(), "r");
    const uint64_t offset = TIFFGetStrileOffset(t, strip), count = TIFFGetStrileByteCount(t, strip);
    TIFFClose(t);
    for (uint64_t at : {count / 2, count - 2}) {
      SCOPED_TRACE("strip " + std::to_string(strip) + ", byte " + std::to_string(at));
      std::string damaged = bytes;
      damaged[size_t(offset + at)] = static_cast<char>(0xFF);
      damaged[size_t(offset + at + 1)] = static_cast<char>(0xCC);
      const fs::path path = folder / "spoiled.tif";
      std::ofstream(path, std::ios::binary) << damaged;
      std::vector<unsigned char> row(size_t(w) * 3);
      TIFF *d = TIFFOpen(path.c_str(), "r");
      const bool libtiffReads = TIFFReadEncodedStrip(d, strip, row.data(), tmsize_t(row.size())) == tmsize_t(row.size());
      TIFFClose(d);
      Threads threads(4);
      if (!libtiffReads) {
        ++failures;
        EXPECT_EQ(ErrorOf([&] { ReadHere(path); }), QVFPI_RESULT_FAILED);
        continue;
      }
      ++reads;
      const std::vector<unsigned char> want = LibtiffRows(path);
      Image back = ReadHere(path);
      ASSERT_TRUE(back);
      EXPECT_EQ(Differing(back.get(), want, w, h, k), 0);
    }
  }
  EXPECT_GT(failures + reads, 0);
}

// A cancel in the second block row of a read on threads keeps the rows asked about before it, and the
// blocks are those the read on one thread leaves.
TEST_F(TiffThreads, ACancelOnThreadsKeepsTheRowsBeforeIt) {
  const uint32_t w = 300, h = 600;
  const Layout k{24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1};
  std::vector<unsigned char> rows = Ramp(size_t(w) * 3 * h);
  const fs::path path = folder / "cancel.tif";
  WriteLayout(path, w, h, k, rows);
  const auto cancelled = [&](int threads) {
    Threads t(threads);
    return CancelledRead(UCFilePath(path.c_str()), 24, int(w), int(h), 300);
  };
  Image one = cancelled(1), four = cancelled(4);
  Image untouched = Make(24, int(w), int(h));
  int kept = 0, beyond = 0;
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x) {
      if (y < 300) kept += Pixel(four.get(), x, y) == Expected(rows, w, k, x, y);
      else beyond += Pixel(four.get(), x, y) != Pixel(untouched.get(), x, y);
    }
  EXPECT_EQ(kept, 300 * int(w));
  EXPECT_EQ(beyond, 0);
  EXPECT_EQ(BlockDifferences(four.get(), one.get()), 0);
}

}  // namespace tiffthreads
