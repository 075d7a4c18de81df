/*
 * Lays small source images onto destinations with QVRender::EffectCacheResolve and compares raw
 * pixels with values worked out by hand. The cases follow its paths: mixing into an existing
 * block, copying into a missing one, and doing nothing when coverage must be kept but there is no
 * block.
 */
#include <gtest/gtest.h>

#include "core/render/qvrender.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

using rendertest::MakeImage;
using rendertest::Raw;
using rendertest::SetRaw;

constexpr uint32_t kHalfBlack = 0x80000000;  // blue, green, red 0, coverage 128

struct ResolveCase {
  const char *name;
  bool destinationBlock;  // opaque white below
  int keep;
  uint32_t destination;   // the pixel afterwards; 0 with no block
  bool destinationExists;
};

TEST(EffectCacheResolve, PartlyCoveredPixelAndMissingBlocks) {
  // Over white the result is (0 * 128 + 255 * 127) / 255 = 127, or 0x7F. The destination is opaque
  // already, so keeping its coverage gives the same pixel. The raw copy leaves coverage at 128.
  const ResolveCase cases[] = {
      {"over opaque white", true, 0, 0xFF7F7F7F, true},
      {"over opaque white keeping coverage", true, 1, 0xFF7F7F7F, true},
      {"onto a missing block: a raw copy", false, 0, kHalfBlack, true},
      {"keep-coverage onto a missing block: nothing", false, 1, 0, false},
  };
  for (const auto &c : cases) {
    auto dst = MakeImage(32, 300, 300, 150), src = MakeImage(32, 300, 300, 150);
    if (c.destinationBlock) SetRaw(dst.get(), 10, 10, 0xFFFFFFFF);
    SetRaw(src.get(), 10, 10, kHalfBlack);
    QVRender::EffectCacheResolve(dst.get(), src.get(), UCRect(0, 0, 256, 256), c.keep);
    EXPECT_EQ(c.destinationExists, dst->GetBlockExist(10, 10) != 0) << c.name;
    EXPECT_EQ(c.destination, Raw(dst.get(), 10, 10)) << c.name;
  }
}

TEST(EffectCacheResolve, SourceIsUncompositedInPlaceAndOpaqueOrEmptyPixelsCopyOrSkip) {
  auto dst = MakeImage(32, 256, 256, 150), src = MakeImage(32, 256, 256, 150);
  // Coverage 0x40, red 0x20, green 0x40 and blue 0x80 in three pixels, one for each way a source
  // pixel can be treated.
  rendertest::FillRaw(dst.get(), UCRect(0, 0, 3, 1), 0x40204080);
  SetRaw(src.get(), 0, 0, 0xC0A0A0A0);  // partly covered gray
  SetRaw(src.get(), 1, 0, 0xFF102030);  // opaque
  SetRaw(src.get(), 2, 0, 0x00123456);  // coverage 0 with stray bytes
  QVRender::EffectCacheResolve(dst.get(), src.get(), UCRect(0, 0, 3, 1), 0);
  // 255 - 95 * 255 / 192 = 128.8 -> 128; (128 * 192 + d * 63) / 255; coverage (64 * 63 + 255 * 192) / 255.
  const unsigned cov = (0x40 * 63 + 255 * 192) / 255;
  const uint32_t mixed = (cov << 24) | (((128 * 192 + 0x20 * 63) / 255) << 16) | (((128 * 192 + 0x40 * 63) / 255) << 8) |
                         ((128 * 192 + 0x80 * 63) / 255);
  EXPECT_EQ(mixed, Raw(dst.get(), 0, 0));
  // The source now holds the colour without white, 0x80 in place of 0xA0, with its coverage
  // unchanged.
  EXPECT_EQ(0xC0808080u, Raw(src.get(), 0, 0));
  EXPECT_EQ(0xFF102030u, Raw(dst.get(), 1, 0));
  EXPECT_EQ(0x40204080u, Raw(dst.get(), 2, 0));
}

TEST(EffectCacheResolve, NarrowRectangleAtABlockEdgeCopiesOnlyItsRows) {
  for (int bits : {32, 16}) {
    auto dst = MakeImage(bits, 512, 512, 150), src = MakeImage(bits, 512, 512, 150);
    const uint32_t v = bits == 32 ? 0xFF112233u : 0x44FFu;
    // The source is filled past the rectangle on the right and below, so a copy that went too far
    // would show up as coverage.
    rendertest::FillRaw(src.get(), UCRect(256, 0, 512, 4), v);
    // At 200 pixels wide the rectangle is narrower than a block, so it is copied row by row.
    QVRender::EffectCacheResolve(dst.get(), src.get(), UCRect(256, 0, 456, 3), 0);
    EXPECT_EQ(v, Raw(dst.get(), 256, 0)) << bits;
    EXPECT_EQ(v, Raw(dst.get(), 455, 2)) << bits;
    // Coverage is the top byte at 32 bits and the low byte at 16.
    const auto coverage = [&](int x, int y) { return bits == 32 ? Raw(dst.get(), x, y) >> 24 : Raw(dst.get(), x, y) & 255; };
    EXPECT_EQ(0u, coverage(456, 0)) << bits;  // right of the rectangle
    EXPECT_EQ(0u, coverage(256, 3)) << bits;  // below it
  }
}

TEST(EffectCacheResolve, GrayPixelsMixTheirOneChannel) {
  auto dst = MakeImage(16, 256, 256, 150), src = MakeImage(16, 256, 256, 150);
  SetRaw(dst.get(), 0, 0, 0xFFFF);  // gray 255, coverage 255
  SetRaw(src.get(), 0, 0, 0x0080);  // gray 0, coverage 128
  QVRender::EffectCacheResolve(dst.get(), src.get(), UCRect(0, 0, 1, 1), 0);
  // Gray is (0 * 128 + 255 * 127) / 255 = 0x7F in the high byte, and coverage stays 0xFF in the
  // low one.
  EXPECT_EQ(0x7FFFu, Raw(dst.get(), 0, 0));
}

}  // namespace
