// Copies and compositing: the merge rules, the copy modes, the per-depth block copy against a
// pixel-by-pixel reference on random images that cross block edges.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/testsupport/rawpixel.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"

namespace {

// A missing block reads as a fresh block's value.
uint32_t Fresh(int bits, uint32_t raw) {
  if (raw != 0xDEAD) return raw;
  return bits == 24 || bits == 32 ? 0x00FFFFFF : 0;
}

// Random pixels everywhere except block 0 of row 1, which stays missing.
void Randomise(UCVOffscreen *img, unsigned seed) {
  std::mt19937 rng(seed);
  UCVOffscreenAutoLock lock(img, 1);
  for (int y = 0; y < img->GetHeight(); ++y)
    for (int x = 0; x < img->GetWidth(); ++x) {
      if (y >= 256 && x < 256) continue;
      uint32_t v = rng();
      if (img->GetBitCount() == 2 && (v & 3) == 1) v &= ~1u;  // leave the undefined value out
      PutRaw(img, x, y, v);
    }
}

TEST(Copy, AlignedAndUnalignedEqualAPixelReference) {
  struct Shift {
    int dx, dy, sx, sy, w, h;
  } shifts[] = {
      {0, 0, 0, 0, 300, 290},          // the whole image
      {256, 0, 0, 0, 200, 290},        // fully aligned shift
      {0, 256, 0, 0, 300, 200},        // fully aligned, vertical
      {256, 3, 0, 0, 200, 270},        // columns aligned
      {5, 7, 250, 240, 290, 280},      // not aligned, reaching out of both images
      {-20, -10, 13, 9, 400, 400},     // a negative corner
  };
  // Streamed to memory as a large copy is, and with ordinary stores.
  for (long long streamPast : {0LL, -1LL}) {
    ucvdraw::RowCopier::SetStreamBytesForTest(streamPast);
    SCOPED_TRACE(streamPast ? "ordinary stores" : "streamed");
    for (int bits : {1, 2, 8, 16, 24, 32}) {
      for (const Shift &s : shifts) {
        for (int mode : {0, 1}) {
          ImagePtr src(NewImage(bits, 300, 290)), dst(NewImage(bits, 300, 290)), before(NewImage(bits, 300, 290));
          Randomise(src.get(), 7);
          Randomise(dst.get(), 11);
          Randomise(before.get(), 11);
          dst->Copy(s.dx, s.dy, s.w, s.h, src.get(), s.sx, s.sy, mode);
          UCVOffscreenAutoLock a(src.get(), 0), b(dst.get(), 0), c(before.get(), 0);
          int bad = 0;
          for (int y = 0; y < 290 && bad < 3; ++y)
            for (int x = 0; x < 300 && bad < 3; ++x) {
              const int fx = x - s.dx + s.sx, fy = y - s.dy + s.sy;
              const bool inside = x >= s.dx && x < s.dx + s.w && y >= s.dy && y < s.dy + s.h && fx >= s.sx &&
                                  fx < s.sx + s.w && fx >= 0 && fx < 300 && fy >= 0 && fy < 290;
              uint32_t expected = Fresh(bits, Raw(before.get(), x, y));
              if (inside) {
                if (!(fx < 256 && fy >= 256))
                  expected = Raw(src.get(), fx, fy);
                else if (mode == 1)
                  expected = Fresh(bits, 0xDEAD);  // cleared where the source has no block
              }
              const uint32_t got = Fresh(bits, Raw(dst.get(), x, y));
              if (got != expected) {
                ++bad;
                ADD_FAILURE() << bits << " bits, shift " << s.dx << "," << s.dy << " from " << s.sx << "," << s.sy
                              << " mode " << mode << " at " << x << "," << y << ": " << std::hex << got << " not "
                              << expected;
              }
            }
        }
      }
    }
  }
}

// Rows of every length about the vector and line sizes, at every place in a line on either side,
// streamed and not: the bytes arrive, and none beside them changes.
TEST(Copy, RowsOfEveryAlignmentAndLength) {
  std::mt19937 rng(41);
  std::vector<unsigned char> from(4096 + 128), to(4096 + 256);
  for (unsigned char &b : from) b = static_cast<unsigned char>(rng());
  for (long long streamPast : {0LL, -1LL}) {
    ucvdraw::RowCopier::SetStreamBytesForTest(streamPast);
    for (size_t n : {0, 1, 31, 32, 33, 63, 64, 65, 95, 96, 127, 128, 129, 1020, 1024, 4095}) {
      const ucvdraw::RowCopier rows(n);
      ASSERT_EQ(rows.Streams(), n > 0 && streamPast == 0 && __builtin_cpu_supports("avx2"));
      for (size_t at = 0; at < 64; at += 3)
        for (size_t sat = 0; sat < 64; sat += 29) {
          std::fill(to.begin(), to.end(), 0xA5);
          rows.Row(to.data() + 64 + at, from.data() + sat, n);
          for (size_t i = 0; i < to.size(); ++i) {
            const bool inside = i >= 64 + at && i < 64 + at + n;
            ASSERT_EQ(to[i], inside ? from[sat + i - 64 - at] : 0xA5)
                << "length " << n << " at " << at << " from " << sat << " byte " << i << " past " << streamPast;
          }
        }
    }
  }
  ucvdraw::RowCopier::SetStreamBytesForTest(-1);
}

TEST(Copy, MissingBlocksAndTwoBitValues) {
  ImagePtr src(NewImage(8, 512, 256)), dst(NewImage(8, 768, 256));
  dst->RectFill(UCRect(0, 0, 768, 256), 0, 0xFF000000);
  dst->Copy(256, 0, 256, 256, src.get(), 0, 0, 0);
  EXPECT_FALSE(dst->GetBlockExist(1)) << "a missing source block removes the destination block";
  dst->Copy(3, 0, 10, 10, src.get(), 0, 0, 0);
  EXPECT_TRUE(dst->GetBlockExist(0));
  {
    UCVOffscreenAutoLock lock(dst.get(), 0);
    dst->MoveCursor(5, 5);
    EXPECT_EQ(dst->Get8BitColor(), 255) << "mode 0 leaves the destination";
  }
  dst->Copy(3, 0, 10, 10, src.get(), 0, 0, 1);
  {
    UCVOffscreenAutoLock lock(dst.get(), 0);
    dst->MoveCursor(5, 5);
    EXPECT_EQ(dst->Get8BitColor(), 0) << "mode 1 clears it";
  }
  for (int shift : {256, 3}) {
    ImagePtr a(NewImage(2, 600, 4)), b(NewImage(2, 600, 4));
    {
      UCVOffscreenAutoLock lock(a.get(), 1);
      PutRaw(a.get(), 1, 1, 1);
    }
    b->Copy(1 + shift, 1, 1, 1, a.get(), 1, 1, 0);
    UCVOffscreenAutoLock lock(b.get(), 0);
    EXPECT_EQ(Raw(b.get(), 1 + shift, 1), shift == 256 ? 1u : 0u) << shift;
  }
}

TEST(Copy, SpecialtyCellsWidenTheRectangle) {
  ImagePtr src(NewImage(1, 32, 8)), dst(NewImage(1, 32, 8));
  src->RectFill(UCRect(0, 0, 32, 8), 0, 0xFF000000);
  dst->Copy(3, 3, 10, 1, src.get(), 3, 3, 0);
  {
    UCVOffscreenAutoLock lock(dst.get(), 0);
    EXPECT_EQ(Raw(dst.get(), 2, 3), 0u);
    EXPECT_EQ(Raw(dst.get(), 3, 3), 1u);
    EXPECT_EQ(Raw(dst.get(), 12, 3), 1u);
    EXPECT_EQ(Raw(dst.get(), 13, 3), 0u);
  }
  ImagePtr cells(NewImage(1, 32, 8));
  cells->SetSpecialtyOffscr(1);
  cells->Copy(3, 3, 10, 1, src.get(), 3, 3, 0);
  UCVOffscreenAutoLock lock(cells.get(), 0);
  EXPECT_EQ(Raw(cells.get(), 0, 2), 1u);
  EXPECT_EQ(Raw(cells.get(), 15, 3), 1u);
  EXPECT_EQ(Raw(cells.get(), 16, 3), 0u);
  EXPECT_EQ(Raw(cells.get(), 0, 4), 0u);
}

TEST(Merge, EightBitTableAndRecords) {
  struct Case {
    int src, dst, expected;
  } cases[] = {{128, 0, 128}, {128, 100, 177}, {200, 255, 255}, {0, 100, 100}};
  for (const Case &c : cases) {
    ImagePtr s(NewImage(8, 4, 4)), d(NewImage(8, 4, 4));
    {
      UCVOffscreenAutoLock a(s.get(), 1), b(d.get(), 1);
      PutRaw(s.get(), 1, 1, uint32_t(c.src));
      PutRaw(d.get(), 1, 1, uint32_t(c.dst));
    }
    d->CommonCopy(0, 0, 4, 4, s.get(), 0, 0, 0, 1, 0);
    UCVOffscreenAutoLock lock(d.get(), 0);
    EXPECT_EQ(Raw(d.get(), 1, 1), uint32_t(c.expected)) << c.src << " under " << c.dst;
  }
  ImagePtr any(NewImage(32, 1, 1));
  unsigned char src[4] = {10, 20, 30, 200}, dst[4] = {1, 2, 3, 255};
  any->AlphaMergePixelCore(src, dst);
  EXPECT_EQ(dst[0], 1);
  unsigned char clear[4] = {1, 2, 3, 0};
  unsigned char s2[4] = {10, 20, 30, 200};
  any->AlphaMergePixelCore(s2, clear);
  EXPECT_EQ(std::memcmp(clear, s2, 4), 0) << "a transparent destination becomes the source";
  // Union copy: 255 - (255 * 155) / 256 = 101
  ImagePtr u(NewImage(8, 4, 4)), v(NewImage(8, 4, 4));
  {
    UCVOffscreenAutoLock a(u.get(), 1), b(v.get(), 1);
    PutRaw(u.get(), 0, 0, 0);
    PutRaw(v.get(), 0, 0, 100);
    PutRaw(u.get(), 1, 0, 60);
  }
  v->CommonCopy2(0, 0, 4, 4, u.get(), 0, 0, 0, 1);
  UCVOffscreenAutoLock lock(v.get(), 0);
  EXPECT_EQ(Raw(v.get(), 0, 0), 101u);
  EXPECT_EQ(Raw(v.get(), 1, 0), 60u);
}

TEST(CommonCopy, ModesAndSkip) {
  ImagePtr src(NewImage(32, 300, 10)), dst(NewImage(32, 300, 10));
  dst->RectFill(UCRect(0, 0, 300, 10), 0, 0xFF112233);
  {
    UCVOffscreenAutoLock a(src.get(), 1);
    PutRaw(src.get(), 1, 1, 0x00445566);  // alpha 0
    PutRaw(src.get(), 2, 1, 0xFF445566);
  }
  dst->CommonCopy(0, 0, 256, 10, src.get(), 0, 0, 0, 0, 1);
  {
    UCVOffscreenAutoLock lock(dst.get(), 0);
    EXPECT_EQ(Raw(dst.get(), 1, 1), 0xFF332211u) << "skip keeps the destination under alpha 0";
    EXPECT_EQ(Raw(dst.get(), 2, 1), 0xFF445566u);
  }
  dst->CommonCopy(0, 0, 300, 10, src.get(), 0, 0, 1, 0, 0);
  EXPECT_FALSE(dst->GetBlockExist(1)) << "the whole-image copy equals CopyAll";
  ImagePtr rgbS(NewImage(24, 20, 4)), rgbD(NewImage(24, 20, 4));
  rgbD->RectFill(UCRect(0, 0, 20, 4), 0, 0x00FFFFFF);
  rgbS->RectFill(UCRect(0, 0, 20, 4), 0, 0x00000000);
  rgbD->CommonCopy(1, 0, 10, 4, rgbS.get(), 0, 0, 0, 0, 1);
  {
    UCVOffscreenAutoLock lock(rgbD.get(), 0);
    EXPECT_EQ(Raw(rgbD.get(), 2, 0), 0xFFFFFFu) << "24-bit black is skipped off the same position";
  }
  rgbD->CommonCopy(0, 0, 10, 4, rgbS.get(), 0, 0, 0, 0, 1);
  UCVOffscreenAutoLock lock(rgbD.get(), 0);
  EXPECT_EQ(Raw(rgbD.get(), 2, 0), 0u) << "at the same position every 24-bit pixel is copied";
}

TEST(CompositAlpha, MixesThroughTheWeights) {
  ImagePtr dst(NewImage(32, 8, 4)), colour(NewImage(32, 8, 4)), alpha(NewImage(8, 8, 4)), other(NewImage(8, 9, 4));
  {
    UCVOffscreenAutoLock a(alpha.get(), 1), c(colour.get(), 1);
    PutRaw(alpha.get(), 2, 1, 255);
    PutRaw(colour.get(), 2, 1, 0xFFFFFFFF);
  }
  UCPixelMixerWeightCopy copy;
  UCVOffPixelMixer mixer;
  mixer.SetDstOffscreen(dst.get());
  mixer.SetNode(&copy);
  mixer.SetColor(UCComplexColor(uint32_t(0xFF0000FF)));
  mixer.SetAlpha(255);
  dst->CompositAlpha(0, 0, 8, 4, colour.get(), other.get(), 0, 0, &mixer);
  EXPECT_FALSE(dst->GetBlockExist(0)) << "sources of different sizes: nothing";
  dst->CompositAlpha(0, 0, 8, 4, colour.get(), alpha.get(), 0, 0, &mixer);
  UCVOffscreenAutoLock lock(dst.get(), 0);
  dst->MoveCursor(2, 1);
  EXPECT_EQ(dst->Get32BitColor(), 0xFF0000FFu);
  dst->MoveCursor(3, 1);
  EXPECT_EQ(dst->Get32BitColor(), 0x00FFFFFFu) << "weight 0 leaves the pixel";
}

TEST(CommonCopy3, EightBitSourceThroughTheMixer) {
  ImagePtr dst(NewImage(32, 4, 4)), src(NewImage(8, 4, 4));
  {
    UCVOffscreenAutoLock a(src.get(), 1);
    PutRaw(src.get(), 1, 1, 255);
  }
  UCPixelMixer plain;
  UCVOffPixelMixer mixer;
  mixer.SetDstOffscreen(dst.get());
  mixer.SetNode(&plain);
  dst->CommonCopy3(0, 0, 4, 4, src.get(), 0, 0, &mixer, 0x000000FF, 0);
  UCVOffscreenAutoLock lock(dst.get(), 0);
  dst->MoveCursor(1, 1);
  EXPECT_EQ(dst->Get32BitColor(), 0x000000FFu) << "alpha 0 gives a transparent record, still mixed";
}

}  // namespace
