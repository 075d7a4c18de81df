// The row kernels against the pixel-by-pixel paths they stand for: random images of every depth whose
// areas cross block edges, start at odd offsets and end in partial blocks, compared byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/testsupport/rawpixel.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucmixertables.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"

namespace {

// Runs of equal values (so that repeated pairs take the kernels' table paths) mixed with single random
// ones, 0 and 255 often; one block of three stays missing.
void FillRuns(UCVOffscreen *img, uint32_t seed) {
  std::mt19937 rng(seed);
  UCVOffscreenAutoLock lock(img, 1);
  for (int y = 0; y < img->GetHeight(); ++y) {
    uint32_t v = 0;
    int left = 0;
    for (int x = 0; x < img->GetWidth(); ++x) {
      if (left-- <= 0) {
        v = rng();
        const unsigned pick = v >> 29;
        if (pick == 0) v &= 0x00FFFFFF;
        if (pick == 1) v |= 0xFF0000FF;
        left = (v >> 8) & 1 ? int(rng() % 40) : 0;
      }
      if (((x >> 8) + (y >> 8)) % 3 == 2) continue;
      uint32_t put = img->GetBitCount() == 8 ? v >> 24 : v;
      if (img->GetBitCount() == 2 && (put & 3) == 1) put &= ~1u;
      PutRaw(img, x, y, put);
    }
  }
}

std::vector<uint32_t> RawAll(UCVOffscreen *img) {
  std::vector<uint32_t> out;
  UCVOffscreenAutoLock lock(img, 0);
  for (int y = 0; y < img->GetHeight(); ++y)
    for (int x = 0; x < img->GetWidth(); ++x) out.push_back(Raw(img, x, y));
  return out;
}

void ExpectSame(UCVOffscreen *got, UCVOffscreen *want, const char *what) {
  const std::vector<uint32_t> a = RawAll(got), b = RawAll(want);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      ADD_FAILURE() << what << ": first difference at (" << i % size_t(got->GetWidth()) << ", "
                    << i / size_t(got->GetWidth()) << "): " << std::hex << a[i] << " != " << b[i];
      return;
    }
}

// ---- the alpha composite through a blend mixer

// Mixes every weighted pixel through the mixer one by one, as the composite's general path does.
void CompositReference(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *colour, UCVOffscreen *alpha,
                       int sx, int sy, UCVOffPixelMixer *mixer) {
  UCVOffscreenAutoLock dl(dst, 1), cl(colour, 0), al(alpha, 0);
  UCComplexColor mix;
  mixer->GetColor(mix);
  const unsigned m = unsigned(mixer->GetAlpha());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int X = sx + x, Y = sy + y, DX = dx + x, DY = dy + y;
      if (X < 0 || Y < 0 || X >= alpha->GetWidth() || Y >= alpha->GetHeight()) continue;
      if (DX < 0 || DY < 0 || DX >= dst->GetWidth() || DY >= dst->GetHeight()) continue;
      alpha->MoveCursor(X, Y);
      const unsigned wv = alpha->GetCurrentAddress() ? *alpha->GetCurrentAddress() : 0;
      if (!wv) continue;
      UCComplexColor first;
      first.SetColor(0, 255, 255, 255);
      colour->MoveCursor(X, Y);
      if (colour->GetCurrentAddress()) first = UCComplexColor(colour->Get32BitColor());
      dst->MoveCursor(DX, DY);
      mixer->Do(first, mix, int(ucDiv255(wv * m)));
    }
}

TEST(SpanKernels, CompositAlphaThroughTheBlendEqualsThePixelPath) {
  struct Case {
    int w, h, dx, dy, sx, sy, cw, ch;
    uint32_t colour;
    int alpha, keepAlpha;
  };
  const Case cases[] = {
      {300, 290, 0, 0, 0, 0, 300, 290, 0xFF0000FF, 255, 0},   // whole image, opaque colour
      {300, 290, 1, 1, 0, 0, 300, 290, 0x80336699, 200, 0},   // offset by one: two destination blocks a row
      {520, 270, 37, 3, 11, 250, 480, 20, 0x7F102030, 255, 1},  // odd offsets, partial blocks, alpha kept
      {300, 300, -5, 7, 0, 0, 300, 300, 0x00FFFFFF, 255, 0},  // transparent colour copies the source
      {280, 260, 250, 5, 3, 0, 200, 255, 0xC0FFFFFF, 17, 0},  // past the right edge
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    ImagePtr colour(NewImage(32, c.w, c.h)), alpha(NewImage(8, c.w, c.h)), dst(NewImage(32, c.w, c.h));
    FillRuns(colour.get(), 11 + uint32_t(n));
    FillRuns(alpha.get(), 23 + uint32_t(n));
    FillRuns(dst.get(), 37 + uint32_t(n));
    ImagePtr want(dst->CreateAndCopyAll());
    UCPixelMixerBlend blend;
    blend.SetNotChangeAlpha(c.keepAlpha);
    UCVOffPixelMixer mixer;
    mixer.SetNode(&blend);
    mixer.SetColor(UCComplexColor(c.colour));
    mixer.SetAlpha(c.alpha);
    mixer.SetDstOffscreen(dst.get());
    dst->CompositAlpha(c.dx, c.dy, c.cw, c.ch, colour.get(), alpha.get(), c.sx, c.sy, &mixer);
    mixer.SetDstOffscreen(want.get());
    CompositReference(want.get(), c.dx, c.dy, c.cw, c.ch, colour.get(), alpha.get(), c.sx, c.sy, &mixer);
    ExpectSame(dst.get(), want.get(), "CompositAlpha");
  }
}

// ---- same-depth copies at offsets

TEST(SpanKernels, OffsetCopyEqualsThePixelPath) {
  struct Case {
    int w, h, dx, dy, sx, sy, cw, ch;
  };
  const Case cases[] = {
      {300, 290, 1, 1, 0, 0, 300, 290},      // one pixel: four parts a block
      {530, 280, 255, 3, 0, 0, 400, 270},    // one column short of a block
      {530, 280, 7, 0, 300, 11, 200, 260},   // source at an odd place, rows aligned
      {300, 300, -3, -9, 0, 0, 300, 300},    // past the top-left corner
  };
  int n = 0;
  for (const int bits : {8, 16, 24, 32})
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << bits << " bits, case " << n++);
      ImagePtr src(NewImage(bits, c.w, c.h)), dst(NewImage(bits, c.w, c.h));
      FillRuns(src.get(), 41 + uint32_t(n));
      FillRuns(dst.get(), 43 + uint32_t(n));
      ImagePtr want(dst->CreateAndCopyAll());
      dst->Copy(c.dx, c.dy, c.cw, c.ch, src.get(), c.sx, c.sy, 0);
      {
        UCVOffscreenAutoLock sl(src.get(), 0), wl(want.get(), 1);
        for (int y = 0; y < c.ch; ++y)
          for (int x = 0; x < c.cw; ++x) {
            const int X = c.sx + x, Y = c.sy + y, DX = c.dx + x, DY = c.dy + y;
            if (X < 0 || Y < 0 || X >= c.w || Y >= c.h || DX < 0 || DY < 0 || DX >= c.w || DY >= c.h) continue;
            const uint32_t v = Raw(src.get(), X, Y);
            if (v != 0xDEAD) PutRaw(want.get(), DX, DY, v);  // missing source blocks leave the pixel (mode 0)
          }
      }
      ExpectSame(dst.get(), want.get(), "Copy");
    }
}

// ---- the 32-bit halving

TEST(SpanKernels, ThirtyTwoBitHalvingEqualsTheBoxRule) {
  struct Case {
    int w, h, dx, dy, dw, dh, sx, sy;
  };
  const Case cases[] = {
      {600, 540, 0, 0, 300, 270, 0, 0},       // whole blocks and a partial one
      {600, 540, 3, 5, 250, 200, 13, 77},     // odd offsets on both sides
      {600, 540, 200, 0, 150, 270, 255, 1},   // source boxes across block edges
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    ImagePtr src(NewImage(32, c.w, c.h)), dst(NewImage(32, c.w / 2, c.h / 2));
    FillRuns(src.get(), 51 + uint32_t(n));
    FillRuns(dst.get(), 53 + uint32_t(n));
    ImagePtr want(dst->CreateAndCopyAll());
    dst->ChangeResolutionHalf(c.dx, c.dy, c.dw, c.dh, src.get(), c.sx, c.sy, 0);
    {
      UCVOffscreenAutoLock sl(src.get(), 0), wl(want.get(), 1);
      for (int Y = 0; Y < c.dh; ++Y)
        for (int X = 0; X < c.dw; ++X) {
          const int tx = c.dx + X, ty = c.dy + Y;
          if (tx >= want->GetWidth() || ty >= want->GetHeight()) continue;
          // A box starting in a missing block is left; pixels of alpha 0 (and missing or outside ones)
          // stay out of the channels.
          if (Raw(src.get(), c.sx + 2 * X, c.sy + 2 * Y) == 0xDEAD) continue;
          unsigned a = 0, ch[3] = {0, 0, 0}, kept = 0;
          for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
              const int x = c.sx + 2 * X + i, y = c.sy + 2 * Y + j;
              if (x >= c.w || y >= c.h) continue;
              const uint32_t v = Raw(src.get(), x, y);
              if (v == 0xDEAD || (v >> 24) == 0) continue;
              a += v >> 24;
              for (int k = 0; k < 3; ++k) ch[k] += (v >> (8 * k)) & 0xFF;
              ++kept;
            }
          if (!kept) continue;
          PutRaw(want.get(), tx, ty, (a / 4) << 24 | (ch[2] / kept) << 16 | (ch[1] / kept) << 8 | (ch[0] / kept));
        }
    }
    ExpectSame(dst.get(), want.get(), "ChangeResolutionHalf");
  }
}

}  // namespace
