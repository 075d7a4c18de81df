// The row kernels against the pixel-by-pixel paths they stand for: random images of every depth whose
// areas cross block edges, start at odd offsets and end in partial blocks, compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/testsupport/rawpixel.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenrotate_p.h"
#include "common/mixer/ucfastpixelmixer.h"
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
    int noColourBlock = -1;  // a colour block dropped under present weights
  };
  const Case cases[] = {
      {300, 290, 0, 0, 0, 0, 300, 290, 0xFF0000FF, 255, 0},   // whole image, opaque colour
      {300, 290, 1, 1, 0, 0, 300, 290, 0x80336699, 200, 0},   // offset by one: two destination blocks a row
      {520, 270, 37, 3, 11, 250, 480, 20, 0x7F102030, 255, 1},  // odd offsets, partial blocks, alpha kept
      {300, 300, -5, 7, 0, 0, 300, 300, 0x00FFFFFF, 255, 0},  // transparent colour copies the source
      {280, 260, 250, 5, 3, 0, 200, 255, 0xC0FFFFFF, 17, 0},  // past the right edge
      {257, 300, 0, 0, 0, 0, 257, 300, 0xE0204060, 255, 0},   // one column into the next block
      {512, 257, 3, 0, 0, 0, 512, 257, 0x80336699, 255, 1},   // two whole blocks a row, shifted
      // Offsets by whole blocks, each source block onto one destination block.
      {700, 600, 256, 0, 0, 0, 700, 600, 0x80336699, 255, 0, 1},
      {700, 600, 5, 259, 261, 3, 400, 300, 0xFF0000FF, 255, 0, 0},
      {700, 600, 0, 0, 0, 0, 700, 600, 0xFF0000FF, 255, 0, 5},
      {700, 600, 256, 7, 0, 0, 700, 600, 0x80336699, 255, 0},  // whole blocks across, not down
      {700, 600, 251, 253, 251 - 256, 253 - 512, 500, 520, 0x7F102030, 200, 1, 3},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    ImagePtr colour(NewImage(32, c.w, c.h)), alpha(NewImage(8, c.w, c.h)), dst(NewImage(32, c.w, c.h));
    FillRuns(colour.get(), 11 + uint32_t(n));
    FillRuns(alpha.get(), 23 + uint32_t(n));
    FillRuns(dst.get(), 37 + uint32_t(n));
    if (c.noColourBlock >= 0) colour->DestroyBlock(c.noColourBlock);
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
      {514, 600, 0, 0, 257, 300, 0, 0},       // 257 boxes a row: the wide rows' tail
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

// ---- the anti-aliased disc

// Every pixel of the disc's box weighed alone and mixed run by run, as the disc was drawn before its
// rows went to the mixer whole.
void DiscReference(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer) {
  const bool cache = mixer->IsUseCache();
  const int A = cache ? mixer->GetCacheAlpha() : mixer->GetMixAlpha(), q = A / 25;
  auto setAlpha = [&](int a) {
    if (cache)
      mixer->SetCacheAlpha(static_cast<unsigned char>(a));
    else
      mixer->SetMixAlpha(static_cast<unsigned char>(a));
  };
  const int cx32 = int(cx * 32), cy32 = int(cy * 32), cx5 = int(cx * 5), cy5 = int(cy * 5);
  const long long r32 = (long long)int(r * 32) * int(r * 32), r5 = (long long)((r * 5) * (r * 5));
  const UCRect box = UCRect(int(cx - r), int(cy - r), int(cx + r) + 1, int(cy + r) + 1) & img->GetRect();
  for (int y = box.top; y < box.bottom; ++y) {
    int runStart = -1;
    auto flush = [&](int end) {
      if (runStart < 0) return;
      setAlpha(A);
      mixer->DoLineRow(runStart, end, y, nullptr);
      runStart = -1;
    };
    // Runs end at block edges, as the drawing walks block by block.
    for (int x = box.left; x < box.right; ++x) {
      if (x > box.left && (x & 255) == 0) flush(x - 1);
      int corners = 4, coverage = -1;
      if (r > 3) {
        corners = 0;
        for (int k = 0; k < 4; ++k) {
          const long long ddx = x * 32 - cx32 + (k & 1) * 32, ddy = y * 32 - cy32 + (k >> 1) * 32;
          if (ddx * ddx + ddy * ddy <= r32) ++corners;
        }
        if (corners == 0) coverage = 0;
      }
      if (r <= 3 || (corners > 0 && corners < 4)) {
        int n = 0;
        for (int l = 0; l < 5; ++l)
          for (int k = 0; k < 5; ++k) {
            const long long ddx = x * 5 - cx5 + k, ddy = y * 5 - cy5 + l;
            if (ddx * ddx + ddy * ddy < r5) ++n;
          }
        coverage = n * q;
      }
      if (coverage < 0 || coverage == A) {
        if (runStart < 0) runStart = x;
        continue;
      }
      flush(x - 1);
      if (coverage > 0) {
        setAlpha(coverage);
        mixer->DoLineRow(x, x, y, nullptr);
      }
    }
    flush(box.right - 1);
  }
}

TEST(SpanKernels, AntiAliasedDiscEqualsThePixelPath) {
  struct Case {
    int bits;
    double cx, cy, r;
    int composition, cache, alpha;
    uint32_t colour;
  };
  const Case cases[] = {
      {8, 40.3, 50.7, 15, 1, 0, 128, 0xFF000000},       // a 30 px dab, blended
      {32, 255.6, 256.2, 15, 1, 0, 200, 0xC0204080},    // across four blocks
      {32, 100.5, 30.25, 2.5, 1, 0, 255, 0xFF112233},   // small: every pixel sampled
      {8, 250.1, 10.9, 40, 1, 1, 90, 0xFF000000},       // through the stroke cache
      {32, 12.2, 255.5, 9, 1, 1, 255, 0x80FF0000},      // cache, half-transparent colour
      {32, 300.4, 60.6, 20, 0, 0, 100, 0xFF00FF00},     // plain store
      {32, 70.7, 70.7, 12, 12, 0, 150, 0xFF804020},     // smudge: every pixel in order
      {8, -5.5, 100.2, 14, 1, 0, 60, 0xFF000000},       // past the left edge
      {8, 64.0, 64.0, 16, 1, 0, 128, 0xFF000000},       // whole-pixel centre: corners on the circle
      {32, 256.3, 150.1, 140, 1, 0, 255, 0xFF102030},   // large, over six blocks
      {8, 100.2, 100.9, 15, 1, 0, 0, 0xFF000000},       // alpha 0: every pixel of the box mixed, at 0
      {32, 50.5, 50.5, 15, 1, 1, 20, 0xFF336699},       // alpha below 25: partial pixels weigh nothing
      {8, 30.9, 2.1, 3.2, 1, 0, 255, 0xFF000000},       // just too large to be small, over the top edge
      {32, 515.3, 298.6, 12.7, 1, 0, 170, 0xFF445566},  // past the right and bottom edges
      {8, 128.0, 77.3, 0.6, 1, 0, 255, 0xFF000000},     // below a pixel
      {32, 255.9, 40.05, 7.49, 1, 1, 255, 0xFF778899},  // a block edge through the middle
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    ImagePtr dst(NewImage(c.bits, 520, 300)), cache(NewImage(8, 520, 300));
    FillRuns(dst.get(), 61 + uint32_t(n));
    ImagePtr want(dst->CreateAndCopyAll()), wantCache(cache->CreateAndCopyAll());
    auto run = [&](UCVOffscreen *img, UCVOffscreen *cacheImg, bool reference) {
      UCVOffscreenAutoLock il(img, 1), cl(cacheImg, 1);
      UCFastPixelMixer mixer;
      mixer.SetDstOffscreen(img);
      if (c.cache) {
        mixer.SetCacheOffscreen(cacheImg);
        mixer.SetStyle(UCFastPixelMixer::STYLE_CACHE_UNION);
        mixer.SetCacheAlpha(static_cast<unsigned char>(c.alpha));
      } else {
        mixer.SetMixAlpha(static_cast<unsigned char>(c.alpha));
      }
      mixer.SetDrawCompositioin(c.composition);
      mixer.SetColor(c.colour);
      UCFastPixelMixer::ClearAverageColor();
      for (int k = 0; k < 3; ++k) {  // overlapping dabs, each from the alpha the last one left
        if (reference)
          DiscReference(img, c.cx + 3 * k, c.cy + k, c.r, &mixer);
        else
          img->CircleFillAA(c.cx + 3 * k, c.cy + k, c.r, &mixer, nullptr);
      }
      uint32_t smudge = 0;
      UCFastPixelMixer::ConvertSmudgeColor(smudge);
      return std::pair<int, uint32_t>(c.cache ? mixer.GetCacheAlpha() : mixer.GetMixAlpha(), smudge);
    };
    const auto got = run(dst.get(), cache.get(), false), expected = run(want.get(), wantCache.get(), true);
    EXPECT_EQ(got, expected) << "the alpha left set and the smudge sample";
    ExpectSame(dst.get(), want.get(), "CircleFillAA");
    ExpectSame(cache.get(), wantCache.get(), "CircleFillAA cache");
  }
}

// ---- the area-weighted resampler

TEST(SpanKernels, AreaResamplingEqualsTheCellSums) {
  struct Case {
    int sbits, dbits, sw, sh, dw, dh, sx, sy;
  };
  const Case cases[] = {
      {8, 8, 540, 300, 180, 100, 0, 0},     // a third, past block edges
      {32, 32, 540, 300, 180, 100, 0, 0},
      {24, 32, 520, 300, 223, 129, 7, 3},   // 7 over 3, at an offset
      {16, 16, 520, 300, 150, 100, 100, 0}, // ends in a partial block
      {32, 8, 300, 300, 97, 101, 0, 0},     // into another depth
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    ImagePtr src(NewImage(c.sbits, c.sw + c.sx, c.sh + c.sy)), dst(NewImage(c.dbits, c.dw, c.dh));
    FillRuns(src.get(), 71 + uint32_t(n));
    ImagePtr want(dst->CreateAndCopyAll());
    dst->ChangeResolution(0, 0, c.dw, c.dh, src.get(), c.sx, c.sy, c.sw, c.sh, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
    {
      UCVOffscreenAutoLock sl(src.get(), 0), wl(want.get(), 1);
      const double stepX = double(c.sw) / c.dw, stepY = double(c.sh) / c.dh, k = 1.0 / (stepX * stepY);
      std::vector<UCVOffscreen::_UCRESOLUTIONTABLE> cols(size_t(c.dw));
      double start = 0;
      for (auto &t : cols) {
        const double end = start + stepX;
        UCVOffscreen::SetResolutionTable(&t, start, end);
        start = end;
      }
      double rowStart = 0;
      for (int r = 0; r < c.dh; ++r) {
        const double rowEnd = rowStart + stepY;
        UCVOffscreen::_UCRESOLUTIONTABLE row;
        UCVOffscreen::SetResolutionTable(&row, rowStart, rowEnd);
        rowStart = rowEnd;
        for (int i = 0; i < c.dw; ++i) {
          uint32_t v = 0;
          src->CalcPixelValue(&cols[size_t(i)], &row, c.sx, c.sy, k, v);
          want->MoveCursor(i, r);
          if (c.dbits == 8)
            want->Set8BitColor(static_cast<unsigned char>(v >> 24));
          else
            want->Set32BitColor(v);
        }
      }
    }
    ExpectSame(dst.get(), want.get(), "area resampling");
  }
}

// ---- the interpolating rotation

// Every destination pixel from its four source pixels through the cursor, as the rotation did before it
// read and wrote block rows.
void RotateReference(UCVOffscreen &dst, UCVOffscreen &src, int angle) {
  const double theta = angle * 3.141592653589793 / 180.0, s = std::sin(theta), c = std::cos(theta);
  const int W = src.GetWidth(), H = src.GetHeight();
  const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
  double ew = 0, eh = 0;
  ucvrotate::RotatedExtent(W, H, angle, ew, eh);
  const int width = int(ew) + 1, height = int(eh) + 1;
  dst.Create(src.GetVirtualMemory(), width, height, src.GetResolution());
  UCVOffscreenAutoLock ls(&src, 0), ld(&dst, 1);
  auto read = [&](int x, int y) -> uint32_t {
    if (x < 0 || y < 0 || x >= W || y >= H) return 0x00FFFFFF;
    src.MoveCursor(x, y);
    return src.Get24BitColor() & 0x00FFFFFF;
  };
  for (int Y = 0; Y < height; ++Y)
    for (int X = 0; X < width; ++X) {
      const double sx = cx + (X - ew / 2) * c - (Y - eh / 2) * s, sy = cy + (X - ew / 2) * s + (Y - eh / 2) * c;
      if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
      const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
      const double fx = sx - ix, fy = sy - iy;
      const uint32_t c00 = read(ix, iy), c10 = read(ix + 1, iy), c01 = read(ix, iy + 1), c11 = read(ix + 1, iy + 1);
      uint32_t out = c00;
      if (c00 == c10 && c00 == c01 && c00 == c11) {
        if (c00 == 0x00FFFFFF) continue;
      } else {
        out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          auto ch = [shift](uint32_t v) { return double((v >> shift) & 0xFF); };
          const double v = fy * (fx * ch(c11) + (1 - fx) * ch(c01)) + (1 - fy) * (fx * ch(c10) + (1 - fx) * ch(c00));
          out |= uint32_t(int(v)) << shift;
        }
      }
      dst.MoveCursor(X, Y);
      dst.Set24BitColor(out);
    }
}

TEST(SpanKernels, InterpolatingRotationEqualsThePixelPath) {
  struct Case {
    int sbits, dbits, w, h, angle;
  };
  const Case cases[] = {
      {32, 32, 300, 280, 30}, {24, 24, 270, 300, 17}, {32, 24, 260, 261, -45}, {8, 32, 280, 270, 123}, {24, 8, 200, 300, 75},
      {32, 32, 512, 257, 30}, {32, 32, 257, 512, 1},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    ImagePtr src(NewImage(c.sbits, c.w, c.h)), got(UCVOffscreen::CreateOffscreen(c.dbits)),
        want(UCVOffscreen::CreateOffscreen(c.dbits));
    FillRuns(src.get(), 81 + uint32_t(n));
    got->CreateRotationImage(*src, c.angle, 1);
    RotateReference(*want, *src, c.angle);
    ASSERT_EQ(got->GetWidth(), want->GetWidth());
    ASSERT_EQ(got->GetHeight(), want->GetHeight());
    ExpectSame(got.get(), want.get(), "rotation");
  }
}

// ---- the seed fill on bytes

TEST(SpanKernels, EightBitSeedFillOnBytesEqualsThePixelPath) {
  struct Case {
    int w, h, seedX, seedY, offX, offY, margin;
    UCRect bounds;
    bool noise;
  };
  const Case cases[] = {
      {600, 300, 10, 10, 0, 0, 0, UCRect(0, 0, 600, 300), false},
      {600, 300, 300, 100, 5, -3, 40, UCRect(0, 0, 600, 300), false},     // offset reference, a margin
      {530, 290, 257, 258, -20, 7, 200, UCRect(100, 50, 520, 280), false},  // bounds inside, reference off the image
      // Noise: an eighth of the reference other values, a region of holes and bays across block edges.
      {257, 300, 3, 1, 0, 0, 0, UCRect(0, 0, 257, 300), true},
      {300, 257, 3, 1, 0, 0, 3, UCRect(0, 0, 300, 257), true},
      {512, 300, 8, 1, 5, -3, 0, UCRect(0, 0, 512, 300), true},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    ImagePtr target(NewImage(8, c.w, c.h)), ref(NewImage(8, c.w, c.h));
    {
      // Walls of 200 with gaps on a field of 0, a few pixels already filled in the target.
      std::mt19937 rng(90 + uint32_t(n));
      UCVOffscreenAutoLock rl(ref.get(), 1), tl(target.get(), 1);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          if (((x >> 8) + (y >> 8)) % 3 == 2) continue;  // missing reference blocks read 0
          if (c.noise) {
            const uint32_t v = rng();
            if (v & 7) PutRaw(ref.get(), x, y, v >> 4 & 7 ? 9 : 10);
            else PutRaw(ref.get(), x, y, v >> 8 & 0xFF);
          } else {
            if ((x % 23 == 0 || y % 19 == 0) && rng() % 5) PutRaw(ref.get(), x, y, 200);
            if (rng() % 97 == 0) PutRaw(ref.get(), x, y, 30);
          }
          if (rng() % 61 == 0) PutRaw(target.get(), x, y, 255);
        }
      if (c.noise) {
        PutRaw(ref.get(), c.seedX - c.offX, c.seedY - c.offY, 9);
        PutRaw(target.get(), c.seedX, c.seedY, 0);
      }
    }
    // A 16-bit target holding the same values as alpha reads and writes alike through the pixel-by-pixel
    // path, so it must end with the same region.
    ImagePtr want(NewImage(16, c.w, c.h));
    {
      UCVOffscreenAutoLock tl(target.get(), 0), wl(want.get(), 1);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          const uint32_t v = Raw(target.get(), x, y);
          PutRaw(want.get(), x, y, v == 0xDEAD ? 0 : v);
        }
    }
    const UCPoint seed(c.seedX, c.seedY), off(c.offX, c.offY);
    UCRect result, wantResult;
    int count = 0, wantCount = 0;
    const int filled = target->FloodFill(result, seed, 0xFF000000, ref.get(), nullptr, off, c.bounds, c.margin, &count, 0);
    const int wantFilled =
        want->FloodFill(wantResult, seed, 0xFF000000, ref.get(), nullptr, off, c.bounds, c.margin, &wantCount, 0);
    EXPECT_EQ(filled, wantFilled);
    EXPECT_GT(count, 1000);
    EXPECT_EQ(count, wantCount);
    EXPECT_TRUE(result == wantResult);
    UCVOffscreenAutoLock tl(target.get(), 0), wl(want.get(), 0);
    int differ = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const uint32_t a = Raw(target.get(), x, y), b = Raw(want.get(), x, y);
        differ += (a == 0xDEAD ? 0 : a) != (b == 0xDEAD ? 0 : b & 0xFF);
      }
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
