#include "core/vector/qvdummymerge.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/vector/testsupport/imagefixture.h"

namespace {

constexpr uint32_t kUnset = 0xDEADBEEF;

struct Case {
  int baseBits, strokeBits, T;
  uint32_t color;
  int keepAlpha;
  uint32_t base, stroke, expected;  // raw pixel values; kUnset: that image holds no block
};

// The output pixel at (9, 5) after merging one base pixel and one stroke pixel there.
uint32_t MergeOne(const Case &c, uint32_t outBefore = kUnset) {
  QvTestImage a = QvNewTestImage(c.baseBits), b = QvNewTestImage(c.strokeBits), o = QvNewTestImage(c.baseBits);
  if (c.base != kUnset) QvPutRaw(a.get(), 9, 5, c.base);
  if (c.stroke != kUnset) QvPutRaw(b.get(), 9, 5, c.stroke);
  if (outBefore != kUnset) QvPutRaw(o.get(), 9, 5, outBefore);
  qvDummyMergeOffscreen(a.get(), b.get(), o.get(), UCRect(0, 0, 256, 256), {c.T, c.color, c.keepAlpha});
  return QvGetRaw(o.get(), 9, 5);
}

uint32_t Px(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | g << 8 | r << 16 | a << 24; }

TEST(DummyMerge, PixelRulesPerDepthAndType) {
  const uint32_t ink = 0xFF000000;                   // c 255, black
  const uint32_t red = 0xFF0000FF;                   // k0 255
  const uint32_t half = 0x80000000;                  // c 128
  const Case cases[] = {
      // 8-bit base, 8-bit stroke
      {8, 8, 3, ink, 0, 100, 128, 177},
      {8, 8, 6, ink, 0, 0, 128, 128},
      {8, 8, 6, ink, 0, 100, 128, 177},
      {8, 8, 7, half, 0, 200, 255, 99},
      {8, 8, 7, ink, 0, 200, 255, 0},
      {8, 8, 4, half, 0, 10, 255, 128},
      {8, 8, 5, ink, 0, 200, 100, 155},
      {8, 8, 2, ink, 0, 200, 100, 0},  // no rule: the row stays as the output had it
      // 8-bit base, 1-bit stroke
      {8, 1, 3, 0xC8000000, 0, 10, 1, 200},
      {8, 1, 4, 0xC8000000, 0, 210, 1, 210},
      {8, 1, 5, ink, 0, 210, 1, 0},
      {8, 1, 5, half, 0, 210, 1, 127},
      {8, 1, 3, 0xC8000000, 0, 10, 0, 10},
      // 16-bit base (density, value)
      {16, 8, 3, 0xFF000032, 0, 0x0000, 128, 0x3280},
      {16, 8, 3, ink, 0, 0x6480, 255, 0x00FF},
      {16, 1, 4, 0x80000032, 0, 0x0090, 1, 0x0090},
      {16, 1, 5, ink, 0, 0x4090, 1, 0x0000},
      // 32-bit base
      {32, 8, 3, red, 0, Px(1, 2, 3, 0), 255, Px(0, 0, 255, 255)},
      {32, 8, 3, red, 0, Px(10, 20, 30, 0), 128, Px(0, 0, 255, 128)},
      {32, 1, 3, red, 1, Px(10, 20, 30, 77), 1, Px(0, 0, 255, 77)},
      {32, 1, 3, red, 0, Px(10, 20, 30, 77), 1, Px(0, 0, 255, 255)},
      {32, 1, 5, ink, 0, Px(10, 20, 30, 77), 1, Px(255, 255, 255, 0)},
      {32, 32, 3, ink, 0, Px(0, 0, 0, 255), Px(255, 255, 255, 128), Px(128, 128, 128, 191)},
      {32, 32, 4, ink, 0, Px(1, 1, 1, 200), Px(9, 9, 9, 100), Px(1, 1, 1, 200)},
      {32, 8, 6, ink, 0, Px(255, 255, 255, 255), 128, Px(127, 127, 127, 255)},
      {32, 8, 7, ink, 0, Px(10, 20, 30, 255), 255, Px(255, 255, 255, 0)},
      // 1- and 2-bit bases
      {1, 1, 7, ink, 0, 1, 1, 0},
      {1, 1, 3, ink, 0, 0, 1, 1},
      {2, 1, 3, 0xFFFFFFFF, 0, 3, 1, 2},
      {2, 1, 3, ink, 0, 2, 1, 3},
      {2, 1, 5, ink, 0, 3, 1, 0},
      {2, 2, 3, ink, 0, 3, 2, 2},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MergeOne(c), c.expected) << c.baseBits << "/" << c.strokeBits << " T" << c.T << " base " << c.base
                                       << " stroke " << c.stroke;
}

TEST(DummyMerge, EightBitBlendMatchesTheFormulaForEveryPair) {
  // Base value x, stroke value y over one whole block: every pair once.
  QvTestImage a = QvNewTestImage(8), b = QvNewTestImage(8), o = QvNewTestImage(8);
  {
    UCVOffscreenAutoLock la(a.get(), 1), lb(b.get(), 1);
    for (int y = 0; y < 256; ++y) {
      a->MoveCursor(0, y);
      b->MoveCursor(0, y);
      for (int x = 0; x < 256; ++x) a->GetCurrentAddress()[x] = static_cast<unsigned char>(x);
      std::memset(b->GetCurrentAddress(), y, 256);
    }
  }
  for (uint32_t c : {255u, 128u, 1u}) {
    qvDummyMergeOffscreen(a.get(), b.get(), o.get(), UCRect(0, 0, 256, 256), {3, c << 24, 0});
    UCVOffscreenAutoLock lo(o.get(), 0);
    int wrong = 0;
    for (uint32_t y = 0; y < 256; ++y) {
      o->MoveCursor(0, static_cast<int>(y));
      const unsigned char *row = o->GetCurrentAddress();
      for (uint32_t x = 0; x < 256; ++x) {
        const uint32_t want = y == 0 ? x : y == 255 ? c : ((255 - y) * x + c * y) / 255;
        wrong += row[x] != want;
      }
    }
    EXPECT_EQ(wrong, 0) << c;
  }
}

TEST(DummyMerge, BlocksHeldByOnlyOneImage) {
  const uint32_t ink = 0xFF000000, half = 0x80000000;
  // Only the stroke: it alone, scaled by the density where depths or density ask for it.
  EXPECT_EQ(MergeOne({8, 8, 3, half, 0, kUnset, 200, 0}), 200u * 128 / 255);
  EXPECT_EQ(MergeOne({8, 8, 3, ink, 0, kUnset, 200, 0}), 200u);
  EXPECT_EQ(MergeOne({2, 1, 3, 0xFFFFFFFF, 0, kUnset, 1, 0}), 2u);
  EXPECT_EQ(MergeOne({32, 8, 3, 0xFF0000FF, 0, kUnset, 0, 0}), Px(255, 255, 255, 0));
  // Only the base: copied.
  EXPECT_EQ(MergeOne({32, 8, 3, ink, 0, Px(1, 2, 3, 4), kUnset, 0}), Px(1, 2, 3, 4));
  // Erasing with no base: an existing output block is cleared, a missing one stays missing.
  EXPECT_EQ(MergeOne({8, 8, 5, ink, 0, kUnset, 200, 0}, 99), 0u);
  EXPECT_EQ(MergeOne({8, 8, 5, ink, 0, kUnset, 200, 0}), kUnset);
}

TEST(DummyMerge, SubByteBasesAlignToWholeBytes) {
  // A rectangle starting mid-byte still merges the whole bytes it touches, nibbles taken in order.
  QvTestImage a = QvNewTestImage(2), b = QvNewTestImage(1), o = QvNewTestImage(2);
  for (int x = 0; x < 16; ++x) QvPutRaw(b.get(), x, 0, x & 1);
  QvPutRaw(a.get(), 0, 0, 0);
  qvDummyMergeOffscreen(a.get(), b.get(), o.get(), UCRect(5, 0, 7, 1), {3, 0xFF000000, 0});
  for (int x = 4; x < 8; ++x) EXPECT_EQ(QvGetRaw(o.get(), x, 0), (x & 1) ? 3u : 0u) << x;
}

}  // namespace
