/*
 * Checks PNG loading and both bitmap layouts against bytes written out by hand. The images come
 * from small fixture files, and the expected result is a header built here joined to literal pixel
 * rows. The header is built without the converter's own helpers, so a mistake there cannot cancel
 * itself out. A truncated copy of a fixture covers the failing load.
 */
#include "platform/res/tool/imageconverter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace qvrc {
namespace {

// The environment variable must be set before the tests run, since a std::string cannot be built
// from a null pointer.
std::string Fixture(const char *name) { return std::string(std::getenv("QV_TEST_SOURCE_DIR")) + "/testdata/" + name; }

std::vector<unsigned char> Header(int w, int h, int bits, int imageBytes) {
  auto le = [](std::vector<unsigned char> &b, uint32_t v, int n) {
    // Bytes past the fourth are written as zero without shifting, because shifting a 32-bit value
    // by 32 or more is undefined. That lets one call with n = 16 fill the last four header fields.
    for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(i < 4 ? v >> (8 * i) : 0));
  };
  std::vector<unsigned char> b;
  le(b, 40, 4);
  le(b, static_cast<uint32_t>(w), 4);
  le(b, static_cast<uint32_t>(h), 4);
  le(b, 1, 2);
  le(b, static_cast<uint32_t>(bits), 2);
  le(b, 0, 4);
  le(b, static_cast<uint32_t>(imageBytes), 4);
  le(b, 0, 16);
  return b;
}

std::vector<unsigned char> Join(std::vector<unsigned char> a, const std::vector<unsigned char> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three pixels take 9 bytes and are padded to 12, so two rows make the 24 image bytes in the
// header.
TEST(PngToDib, OpaqueImageIsBottomUpBlueFirstWithPaddedRows) {
  QImage image;
  std::string error;
  ASSERT_TRUE(LoadPng(Fixture("rgb3x2.png"), image, error)) << error;
  std::vector<unsigned char> dib;
  ASSERT_TRUE(ImageToDib(image, 0, dib, error)) << error;
  // The top row is red, green, blue; the bottom row white, black and (10, 20, 30).
  const std::vector<unsigned char> rows = {
      0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x1E, 0x14, 0x0A, 0, 0, 0,
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0,
  };
  EXPECT_EQ(dib, Join(Header(3, 2, 24, 24), rows));
}

TEST(PngToDib, AlphaImageKeepsStraightAlphaInThirtyTwoBits) {
  QImage image;
  std::string error;
  ASSERT_TRUE(LoadPng(Fixture("rgba2x2.png"), image, error)) << error;
  std::vector<unsigned char> dib;
  ASSERT_TRUE(ImageToDib(image, 0, dib, error)) << error;
  const std::vector<unsigned char> rows = {
      0xFF, 0x00, 0x00, 0xFF, 0x03, 0x02, 0x01, 0x04,  // bottom: blue opaque, (1, 2, 3) at alpha 4
      0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x80,  // top: clear red, half green
  };
  EXPECT_EQ(dib, Join(Header(2, 2, 32, 16), rows));

  // Asking for 24 bits drops the alpha byte but leaves the colours alone, so the clear pixel still
  // comes out red. Rows of 6 bytes are padded to 8.
  ASSERT_TRUE(ImageToDib(image, 24, dib, error)) << error;
  const std::vector<unsigned char> opaque = {
      0xFF, 0x00, 0x00, 0x03, 0x02, 0x01, 0, 0,
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,
  };
  EXPECT_EQ(dib, Join(Header(2, 2, 24, 16), opaque));
  EXPECT_FALSE(ImageToDib(image, 16, dib, error));
  EXPECT_EQ(error, "a bitmap has 24 or 32 bits a pixel, not 16");
}

TEST(PngToDib, IconImageCarriesItsMaskBelowTheColour) {
  QImage image;
  std::string error;
  ASSERT_TRUE(LoadPng(Fixture("rgba2x2.png"), image, error)) << error;
  const std::vector<unsigned char> rest = {
      0xFF, 0x00, 0x00, 0xFF, 0x03, 0x02, 0x01, 0x04,
      0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x80,
      0x00, 0, 0, 0,  // bottom mask row: nothing transparent
      0x80, 0, 0, 0,  // top mask row: the clear pixel
  };
  // The header says height 4 for a 2-pixel-high image, and its 24 bytes are 16 of colour and 8 of
  // mask. The pixel at alpha 4 stays out of the mask, which takes alpha 0 alone.
  EXPECT_EQ(ImageToIconDib(image), Join(Header(2, 4, 32, 24), rest));
}

TEST(PngToDib, DamagedFileIsRefused) {
  std::ifstream in(Fixture("rgb3x2.png"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process number keeps test runs of several checkouts apart.
  const std::string path = testing::TempDir() + "qvresc_truncated_" + std::to_string(getpid()) + ".png";
  // The first 40 bytes hold the PNG signature and the whole image header chunk (33 bytes) but no
  // complete pixel data, so the file is recognised and then fails to decode.
  std::ofstream(path, std::ios::binary) << bytes.substr(0, 40);
  QImage image;
  std::string error;
  EXPECT_FALSE(LoadPng(path, image, error));
  // Only the start of the message is compared, as the rest is Qt's own wording.
  EXPECT_EQ(error.rfind(path + ": cannot read the PNG image", 0), 0u) << error;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace qvrc
