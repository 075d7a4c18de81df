#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/tiff/qvtifflzw.h"
#include "plugins/tiff/qvtiffsamples.h"
#include "plugins/tiff/testsupport/tifffixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> Noise(size_t n, uint64_t seed) {
  std::vector<unsigned char> v(n);
  for (auto &b : v) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    b = static_cast<unsigned char>(seed >> 24);
  }
  return v;
}

// Every variant the machine runs gives the plain loop's bytes, for every run length around the
// vector steps, and writes nothing past the run.
TEST(TiffSamples, EveryVariantMatchesThePlainLoopByteForByte) {
  const QVTIFFSampleOrder orders[] = {QVTIFFSampleOrder::kRgba, QVTIFFSampleOrder::kCmyk, QVTIFFSampleOrder::kRgbTo32,
                                      QVTIFFSampleOrder::kRgbTo24};
  const std::vector<unsigned char> src = Noise(4 * 300, 7);
  const auto kernels = QVTIFFSampleKernels();
  ASSERT_GE(kernels.size(), 1u);
  for (QVTIFFSampleOrder order : orders)
    for (int32_t count : {0, 1, 3, 4, 5, 6, 7, 11, 15, 16, 17, 31, 32, 33, 255, 256, 257, 300}) {
      const size_t out = order == QVTIFFSampleOrder::kRgbTo24 ? 3 : 4;
      std::vector<unsigned char> want(out * 300 + 16, 0xA5);
      QVTIFFConvertSamplesPlain(src.data(), want.data(), count, order);
      // A destination on 16 bytes (as a block's rows are) and one off them, which stores pass by.
      for (size_t shift : {size_t(0), size_t(1)}) {
        alignas(16) unsigned char got[4 * 300 + 32];
        for (size_t k = 0; k < kernels.size(); ++k) {
          SCOPED_TRACE("order " + std::to_string(int(order)) + ", count " + std::to_string(count) + ", variant " +
                       std::to_string(k) + ", shift " + std::to_string(shift));
          std::memset(got, 0xA5, sizeof got);
          kernels[k](src.data(), got + shift, count, order);
          EXPECT_EQ(std::vector<unsigned char>(got + shift, got + shift + want.size()), want);
        }
        std::memset(got, 0xA5, sizeof got);
        QVTIFFConvertSamplesStreamed(src.data(), got + shift, count, order);
        QVTIFFStreamEnd();
        EXPECT_EQ(std::vector<unsigned char>(got + shift, got + shift + want.size()), want);
      }
      std::vector<unsigned char> chosen(want.size(), 0xA5);
      QVTIFFConvertSamples(src.data(), chosen.data(), count, order);
      EXPECT_EQ(chosen, want);
    }
}

TEST(TiffSamples, CopiedBytesAreInvertedOnlyWhenAsked) {
  const std::vector<unsigned char> src = Noise(70, 3);
  for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(70)}) {
    std::vector<unsigned char> same(71, 0x11), inverted(71, 0x11);
    QVTIFFCopyBytes(src.data(), same.data(), n, false);
    QVTIFFCopyBytes(src.data(), inverted.data(), n, true);
    for (size_t i = 0; i < 71; ++i) {
      EXPECT_EQ(same[i], i < n ? src[i] : 0x11) << n << " " << i;
      EXPECT_EQ(inverted[i], i < n ? static_cast<unsigned char>(~src[i]) : 0x11) << n << " " << i;
    }
  }
}

// One LZW strip of the bytes written by libtiff: its compressed bytes, and what libtiff decodes.
struct LzwStrip {
  std::vector<unsigned char> raw, decoded;
};

LzwStrip Compress(const std::vector<unsigned char> &bytes, uint32_t width) {
  const fs::path path = fs::temp_directory_path() / ("qvtifflzw_" + std::to_string(getpid()) + ".tif");
  const uint32_t height = uint32_t(bytes.size() / width);
  TIFF *t = tifftest::OpenGreyLzw(path, width, height);
  std::vector<unsigned char> copy(bytes);
  TIFFWriteEncodedStrip(t, 0, copy.data(), tmsize_t(copy.size()));
  TIFFClose(t);
  LzwStrip s;
  t = TIFFOpen(path.c_str(), "r");
  s.raw.resize(size_t(TIFFGetStrileByteCount(t, 0)));
  TIFFReadRawStrip(t, 0, s.raw.data(), tmsize_t(s.raw.size()));
  s.decoded.resize(bytes.size());
  TIFFReadEncodedStrip(t, 0, s.decoded.data(), tmsize_t(s.decoded.size()));
  TIFFClose(t);
  fs::remove(path);
  return s;
}

// Flat bytes make strings longer than a row, noise strings of one or two bytes and many table resets;
// pieces of every size cut through strings and resets alike.
TEST(TiffLzw, PiecesOfAStripAreLibtiffsDecodeByteForByte) {
  const uint32_t width = 301;
  std::vector<unsigned char> art(size_t(width) * 157, 0);
  for (size_t i = 0; i < art.size(); ++i) art[i] = (i % width) / 40 % 3 == 0 ? 0 : static_cast<unsigned char>((i / width) & 0xF0);
  // A screen of dots: strings far longer than a flat run's start, made of several bytes, found again
  // rows before.
  std::vector<unsigned char> tone(size_t(width) * 300, 0);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = (i % width) % 8 < 3 && (i / width) % 8 < 3 ? 0x40 : (i / width) % 50 == 0 ? 0x10 : 0;
  // Flat but for one byte a row, which after the first rows comes only inside strings of several bytes.
  std::vector<unsigned char> speck(size_t(width) * 200, 0x80);
  for (size_t i = 150; i < speck.size(); i += width) speck[i] = 0x81;
  const struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
  } cases[] = {{"flat", std::vector<unsigned char>(size_t(width) * 400, 0x80)},
               {"a speck a row", speck},
               {"noise", Noise(size_t(width) * 200, 11)},
               {"line art", art},
               {"tone", tone}};
  for (const Case &c : cases) {
    const LzwStrip strip = Compress(c.bytes, width);
    ASSERT_EQ(strip.decoded, c.bytes) << c.what;
    std::vector<unsigned char> inverted(c.bytes);
    for (unsigned char &b : inverted) b = static_cast<unsigned char>(255 - b);
    for (size_t piece : {size_t(1), size_t(7), size_t(width), size_t(4096), size_t(5000)})
      // The bytes read before given as history: none, all of them, or those since a band of three
      // pieces began; and the bytes inverted as they are decoded.
      for (int history = 0; history < 3; ++history)
        for (bool invert : {false, true}) {
          SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece) + ", history " +
                       std::to_string(history) + (invert ? ", inverted" : ""));
          QVTIFFLzw lzw;
          // The decoder is used again, as a read uses it for strip after strip.
          for (int again = 0; again < 2; ++again) {
            lzw.Start(strip.raw.data(), strip.raw.size(), invert);
            std::vector<unsigned char> got(c.bytes.size(), 0xEE);
            for (size_t at = 0, k = 0; at < got.size(); at += piece, ++k) {
              const size_t n = std::min(piece, got.size() - at);
              if (history == 0) {
                // A piece of its own, so that a byte written past it shows.
                std::vector<unsigned char> alone(n + 64, 0xEE);
                ASSERT_TRUE(lzw.Read(alone.data(), n)) << at;
                ASSERT_EQ(std::vector<unsigned char>(alone.begin() + long(n), alone.end()),
                          std::vector<unsigned char>(64, 0xEE)) << "past the piece at " << at;
                std::copy(alone.begin(), alone.begin() + long(n), got.begin() + long(at));
              } else {
                const size_t before = history == 1 ? at : (k % 3) * piece;
                ASSERT_TRUE(lzw.Read(got.data() + at, n, before)) << at;
              }
              // The one byte a piece is said to be, it is; a flat strip's pieces are all known so.
              const int one = lzw.OneByte();
              if (one >= 0) {
                ASSERT_EQ(std::count(got.begin() + long(at), got.begin() + long(at + n), one), long(n)) << at;
              }
              if (c.what == std::string("flat")) {
                ASSERT_GE(one, 0) << at;
              }
            }
            EXPECT_EQ(got, invert ? inverted : c.bytes);
            unsigned char more;
            EXPECT_FALSE(lzw.Read(&more, 1)) << "nothing after the strip's end";
          }
        }
  }
}

TEST(TiffLzw, CutOrSpoiledCodesAreRefusedNotMadeUp) {
  const std::vector<unsigned char> bytes = Noise(3000, 5);
  const LzwStrip strip = Compress(bytes, 300);
  std::vector<unsigned char> out(bytes.size());
  QVTIFFLzw lzw;
  lzw.Start(strip.raw.data(), strip.raw.size() / 2);
  EXPECT_FALSE(lzw.Read(out.data(), out.size())) << "half the codes";
  const unsigned char noClear[] = {0x00, 0x01, 0x02, 0x03};
  lzw.Start(noClear, sizeof noClear);
  EXPECT_FALSE(lzw.Read(out.data(), 2)) << "a strip that does not start with a clear";
  // A clear, then 300 in 9 bits: a code not made yet.
  const unsigned char unmade[] = {0x80, 0x4B, 0x00, 0x00};
  lzw.Start(unmade, sizeof unmade);
  EXPECT_FALSE(lzw.Read(out.data(), 2));
  lzw.Start(nullptr, 0);
  EXPECT_FALSE(lzw.Read(out.data(), 1));
}

}  // namespace
