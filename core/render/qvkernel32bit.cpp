// The colour kernels of 32-bit layers (blue, green, red, straight alpha), which honour the layer's blend
// mode, and the copy and merge kernels of whole colour display areas.
//
// Sections: the pixel blender, the normal 1:1 row, the kernels, copy and merge, exported names.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/render/qvdisplaykernels.h"
#include "core/render/qvkernel_p.h"

namespace qvk {
namespace {

// The values reach Render32 unchanged through the mode argument of the exported functions, so
// callers depend on the numbers. A value not listed here draws nothing, because BlendPixelRGB
// returns at its default.
enum : int {
  kNormal = 0,
  kMultiply = 0x101,
  kScreen = 0x203,
  kDodge = 0x204,
  kOverlay = 0x301,
  kSoftLight = 0x302,
  kHardLight = 0x303,
};

// Blends one channel, d from the display and s from the source, both 0 to 255 and free of
// coverage. Normal and multiply must not get here: they would fall into the hard light default.
inline unsigned BlendChannel(int mode, unsigned d, unsigned s) {
  switch (mode) {
    case kScreen:
      return 255 - Div255((255 - d) * (255 - s));
    case kDodge:
      // Both tests must stay ahead of the division. With s = 255 the divisor is 0, and d > 0
      // leaves at the first test, d = 0 at the second. What remains has d <= 255 - s, so the
      // quotient cannot pass 255: d = s = 100 gives 25500 / 155 = 164.
      if (d + s > 255) return 255;
      if (d == 0) return 0;
      return d * 255 / (255 - s);
    case kOverlay:
      // The display value picks the half, where hard light lets the source pick it. From d = 128
      // up the doubled sum is at least 256, so the unsigned subtraction cannot wrap; d = 200, s =
      // 100 gives 2 * (300 - 78) - 255 = 189.
      return d < 128 ? Div255(2 * d * s) : 2 * (d + s - Div255(d * s)) - 255;
    case kSoftLight: {
      // The exponent runs from about 2 at s = 0 (darker) through 1 at s = 127 and 128 to about 0.5
      // at s = 255 (lighter). For d = 64 the ends give 16 and 127.
      double e = s < 128 ? (255.0 - s) / 128.0 : 128.0 / s;
      return unsigned(255.0 * std::pow(d / 255.0, e));
    }
    default:  // hard light
      return s < 128 ? Div255(2 * d * s) : 255 - Div255(2 * (255 - d) * (255 - s));
  }
}

// One source pixel (s: blue, green, red) with effective alpha sa into a display pixel.
void BlendPixelRGB(int mode, const uint8_t *s, unsigned sa, uint8_t *p, bool keep) {
  const unsigned dc = p[3];
  switch (mode) {
    case kNormal:
      if (sa) Put<RgbPx>(p, {{s[0], s[1], s[2]}}, sa, keep);
      return;
    case kMultiply:
      // The inner term is the source faded toward white by its alpha: s = 100, sa = 128 gives
      // 45185 / 255 = 177, and sa = 0 gives 255, which leaves the pixel as it is. The factor
      // applies to the stored byte directly, with no Uncomposite step.
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(Div255(Div255(65025 - (255 - s[i]) * sa) * p[i]));
      if (!keep) p[3] = uint8_t(Div255(dc * (255 - sa) + sa * 255));
      return;
    case kScreen:
    case kDodge:
    case kOverlay:
    case kSoftLight:
    case kHardLight:
      break;
    default:
      return;
  }
  // At partial coverage the stored bytes are mixed with it, so the colour is recovered before
  // blending and composited again with the new coverage at the end.
  const bool partial = Partial(dc);
  unsigned out[3];
  for (int i = 0; i < 3; ++i) {
    unsigned d = partial ? Uncomposite(p[i], dc) : p[i];
    unsigned b = BlendChannel(mode, d, s[i]);
    // Moves d toward b by sa / 255. The two branches keep the unsigned difference from wrapping: d
    // = 100, b = 200, sa = 128 gives 100 + 50 = 150.
    unsigned r = b >= d ? d + Div255((b - d) * sa) : d - Div255((d - b) * sa);
    // The blend counts only as far as the display was covered; the rest takes the plain source
    // colour. So dc = 255 yields r and dc = 0 yields s.
    out[i] = Div255(dc * r + (255 - dc) * s[i]);
  }
  // Coverages add up to a ceiling here, unlike in multiply: sa = 128 on dc = 100 gives 228.
  const unsigned cov = keep ? dc : std::min(255u, sa + dc);
  // With no coverage and no source the line above has put the source colour into out, even though
  // nothing is drawn; white replaces it.
  if (sa + dc == 0) out[0] = out[1] = out[2] = 255;
  for (int i = 0; i < 3; ++i) p[i] = uint8_t(Partial(cov) ? Composite(out[i], cov) : out[i]);
  p[3] = uint8_t(cov);
}

// Normal mode without keep-coverage: sa = 0 and sa = 255 fall out of the blend formula itself, so the row
// needs no branch; four pixels at a time in 16-bit lanes where SSE2 exists.
template <bool Opaque>
void NormalRowT(uint8_t *d, const uint8_t *s, int n, unsigned opacity) {
  // Declared outside the SSE2 block because the scalar loop below carries on from where the vector
  // loop stopped, or does the whole row without SSE2.
  int x = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), op = _mm_set1_epi16(short(opacity)), c255 = _mm_set1_epi16(255);
  const __m128i alpha8 = _mm_set1_epi32(int(0xFF000000u)), div = _mm_set1_epi16(short(0x8081));
  // t / 255 for t <= 65535 is (t * 0x8081) >> 23.
  auto half = [&](__m128i dv, __m128i sv, __m128i sv255) {
    // Copies lane 3 of each pixel, its alpha, over all four of its lanes.
    __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, 0xFF), 0xFF);
    if (!Opaque) sa = _mm_srli_epi16(_mm_mullo_epi16(sa, op), 8);
    // The two weights add up to 255, so t is at most 255 * 255 = 65025 and fits an unsigned 16-bit
    // lane. This relies on sa <= 255, hence on an opacity of no more than 256.
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(dv, _mm_sub_epi16(c255, sa)), _mm_mullo_epi16(sv255, sa));
    // The high half of the product is the shift by 16, and 7 more make 23. The multiply has to be
    // the unsigned one, since 0x8081 would be negative as a signed lane.
    return _mm_srli_epi16(_mm_mulhi_epu16(t, div), 7);
  };
  for (; x + 4 <= n; x += 4, d += 16, s += 16) {
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    __m128i s255 = _mm_or_si128(sv, alpha8);  // the coverage lane blends toward 255
    __m128i lo = half(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(s255, zero));
    __m128i hi = half(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(s255, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < n; ++x, d += 4, s += 4) {
    // The Opaque form is called with opacity 256, so this yields the alpha itself, as in the
    // vector loop.
    unsigned sa = (s[3] * opacity) >> 8, na = 255 - sa;
    d[0] = uint8_t(Div255(d[0] * na + s[0] * sa));
    d[1] = uint8_t(Div255(d[1] * na + s[1] * sa));
    d[2] = uint8_t(Div255(d[2] * na + s[2] * sa));
    d[3] = uint8_t(Div255(d[3] * na + 255 * sa));
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same row eight pixels at a time on processors with AVX2; lanes pair up as in the SSE2 form.
template <bool Opaque>
__attribute__((target("avx2"))) void NormalRowAvx2(uint8_t *d, const uint8_t *s, int n, unsigned opacity) {
  const __m256i zero = _mm256_setzero_si256(), op = _mm256_set1_epi16(short(opacity)), c255 = _mm256_set1_epi16(255);
  const __m256i alpha8 = _mm256_set1_epi32(int(0xFF000000u)), div = _mm256_set1_epi16(short(0x8081));
  // The lambda is a function of its own and needs the target attribute again to use AVX2
  // intrinsics.
  auto half = [&](__m256i dv, __m256i sv, __m256i sv255) __attribute__((target("avx2"))) {
    __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sv, 0xFF), 0xFF);
    if (!Opaque) sa = _mm256_srli_epi16(_mm256_mullo_epi16(sa, op), 8);
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(dv, _mm256_sub_epi16(c255, sa)), _mm256_mullo_epi16(sv255, sa));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(t, div), 7);
  };
  int x = 0;
  for (; x + 8 <= n; x += 8, d += 32, s += 32) {
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d));
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
    __m256i s255 = _mm256_or_si256(sv, alpha8);
    // Unpack and pack both work within each 128-bit half: lo holds pixels 0, 1, 4, 5 and hi holds
    // 2, 3, 6, 7. The pack therefore restores the order without a permute.
    __m256i lo = half(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(s255, zero));
    __m256i hi = half(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(s255, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), _mm256_packus_epi16(lo, hi));
  }
  // Leave no upper register state behind: SSE code after it would pay for the transition.
  _mm256_zeroupper();
  // d and s have already moved on, so this handles just the last 0 to 7 pixels.
  NormalRowT<Opaque>(d, s, n - x, opacity);
}
#endif

// BlendPixelRGB's normal mode over a run of n pixels, written out so that a run costs no call per pixel.
inline void NormalRun(const uint8_t *s, unsigned sa, uint8_t *d, int n, bool keep) {
  if (!sa) return;
  if (keep) {
    for (int i = 0; i < n; ++i) Put<RgbPx>(d + 4 * i, {{s[0], s[1], s[2]}}, sa, true);
    return;
  }
  if (sa >= 255) {
    // Little-endian layout puts blue, green, red and full coverage in memory order. At full
    // strength the old pixel has no weight, so it is not read.
    const uint32_t v = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | 0xFF000000u;
    for (int i = 0; i < n; ++i) std::memcpy(d + 4 * i, &v, 4);
    return;
  }
  // The source products are the same for the whole run and are formed once. With s[0] = 200, sa =
  // 51 and d[0] = 100, blue becomes (10200 + 20400) / 255 = 120.
  const unsigned na = 255 - sa, k0 = s[0] * sa, k1 = s[1] * sa, k2 = s[2] * sa, kc = 255 * sa;
  for (int i = 0; i < n; ++i, d += 4) {
    d[0] = uint8_t(Div255(k0 + d[0] * na));
    d[1] = uint8_t(Div255(k1 + d[1] * na));
    d[2] = uint8_t(Div255(k2 + d[2] * na));
    d[3] = uint8_t(Div255(d[3] * na + kc));
  }
}

// The reduced normal-mode kernel without keep-coverage, a destination row at a time: each cell's mean
// colour and strength first (a quarter-size cell that is clear, or of one opaque colour, settled from its
// four rows at once), then each run of equal cells blended together. Layers are mostly clear and flat.
void Render32ReducedNormal(int zoom, unsigned op, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss) {
  const int w = r->right - r->left, h = r->bottom - r->top;
  if (w <= 0 || h <= 0) return;
  // Dividing by a full cell's pixel count is a shift by 2 * log2(zoom), 4 for zoom 4. The cell
  // count rounds up, so w = 10 at zoom 4 makes 3 cells, the last 2 pixels wide.
  const int shift = 2 * Log2(zoom), cells = (w + zoom - 1) / zoom;
  // One word per cell: colour in the low three bytes, strength in the top one. The value 0 means
  // nothing to draw.
  std::vector<uint32_t> cell(static_cast<size_t>(cells));
#ifdef __SSE2__
  // The strength of a full 4x4 cell of alpha 255, by the same formula as the summed path: op = 256
  // gives 255, op = 128 gives 127. Only the quarter-size shortcut uses it.
  const unsigned opaque = std::min(255u, (op * 255u * 16u) >> (8 + shift));
  const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int(0xFF000000u));
  const auto load = [](const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
#endif
  for (int j = 0; j * zoom < h; ++j, dst += ds, src += ptrdiff_t(ss) * zoom) {
    const int ch = std::min(zoom, h - j * zoom);
    for (int i = 0, col = 0; i < cells; ++i, col += zoom) {
      const int cw = std::min(zoom, w - col);
#ifdef __SSE2__
      // Each load takes exactly four pixels, so a cell cut off by the right or bottom edge must go
      // through the summed path.
      if (zoom == 4 && cw == 4 && ch == 4) {
        const uint8_t *p = src + 4 * col;
        // The cells are read four rows at a time, too few for the hardware to see the streams ahead.
        if ((i & 3) == 0)
          for (int k = 4; k < 8; ++k) _mm_prefetch(reinterpret_cast<const char *>(p + ptrdiff_t(k) * ss), _MM_HINT_T0);
        const __m128i r0 = load(p), r1 = load(p + ss), r2 = load(p + 2 * ss), r3 = load(p + 3 * ss);
        const __m128i any = _mm_or_si128(_mm_or_si128(r0, r1), _mm_or_si128(r2, r3));
        // Only alpha bytes survive the mask, so a clear cell is recognised whatever colour its
        // pixels still hold.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(any, alpha), zero)) == 0xFFFF) {
          cell[size_t(i)] = 0;
          continue;
        }
        const __m128i first = _mm_shuffle_epi32(r0, 0);
        const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(r0, first), _mm_cmpeq_epi32(r1, first)),
                                           _mm_and_si128(_mm_cmpeq_epi32(r2, first), _mm_cmpeq_epi32(r3, first)));
        const uint32_t px = uint32_t(_mm_cvtsi128_si32(r0));
        if (_mm_movemask_epi8(same) == 0xFFFF && (px >> 24) == 255) {
          // At op = 1 the strength is 4080 >> 12 = 0. The word must then be 0 as a whole, or its
          // colour bits would make it look drawable.
          cell[size_t(i)] = opaque ? (px & 0xFFFFFFu) | opaque << 24 : 0;
          continue;
        }
      }
#endif
      unsigned sum[4];
      const unsigned n = SumCell32(src, ss, col, cw, ch, sum);
      // The divisor stays that of a full cell even at the edges, so cut cells come out weaker: an
      // opaque 2x4 piece at zoom 4 and op = 256 gets 522240 >> 12 = 127.
      const unsigned sa = n ? std::min(255u, (op * sum[3]) >> (8 + shift)) : 0;
      cell[size_t(i)] = sa ? CellMean(sum[0], n) | CellMean(sum[1], n) << 8 | CellMean(sum[2], n) << 16 | sa << 24 : 0;
    }
    for (int i = 0; i < cells;) {
      const uint32_t v = cell[size_t(i)];
      int e = i + 1;
      while (e < cells && cell[size_t(e)] == v) ++e;
      if (v) {
        const uint8_t c[3] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
        NormalRun(c, v >> 24, dst + 4 * i, e - i, false);
      }
      i = e;
    }
  }
}

// Picks the walk by zoom: kMag enlarges by m, 1 goes pixel by pixel, and larger values reduce by
// that factor. Only the 1:1 branch looks at clip.
void Render32(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
              const RECT *clip, bool keep, int mode) {
  const unsigned op = unsigned(opacity);
  if (zoom == kMag) {
    WalkMag(r, dst, ds, 4, src, ss, m, [&](uint8_t *d, int n, const uint8_t *row, int col, int, int) {
      const uint8_t *s = row + 4 * col;
      unsigned sa = (s[3] * op) >> 8;
      if (mode == kNormal) {
        NormalRun(s, sa, d, n, keep);
        return;
      }
      for (int i = 0; i < n; ++i) BlendPixelRGB(mode, s, sa, d + 4 * i, keep);
    });
    return;
  }
  if (zoom == 1) {
    int w = r->right - r->left, h = r->bottom - r->top;
    for (int y = 0; y < h; ++y, src += ss, dst += ds) {
      // The row blend knows neither clip, keep nor blend modes, so any of them sends the row
      // through the pixel loop.
      if (!clip && !keep && mode == kNormal) {
        BlendRowNormal(dst, src, w, op);
        continue;
      }
      for (int x = 0; x < w; ++x) {
        int px = r->left + x, py = r->top + y;
        // clip is in the coordinates of r, with right and bottom exclusive: left = 10, right = 12
        // lets columns 10 and 11 through.
        if (clip && !(px >= clip->left && px < clip->right && py >= clip->top && py < clip->bottom)) continue;
        BlendPixelRGB(mode, src + 4 * x, (src[4 * x + 3] * op) >> 8, dst + 4 * x, keep);
      }
    }
    return;
  }
  if (mode == kNormal && !keep) return Render32ReducedNormal(zoom, op, r, dst, src, ds, ss);
  const int shift = 2 * Log2(zoom);
  WalkCells(r, zoom, dst, ds, 4, src, ss, [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
    unsigned sum[4], n = SumCell32(row, ss, col, cw, ch, sum);
    if (!n) return;
    uint8_t c[3];
    for (int i = 0; i < 3; ++i) c[i] = uint8_t(CellMean(sum[i], n));
    const unsigned sa = (op * sum[3]) >> (8 + shift);
    if (mode == kNormal) NormalRun(c, sa, d, 1, keep);
    else BlendPixelRGB(mode, c, sa, d, keep);
  });
}

void CopyRows(const RECT *r, uint8_t *dst, const uint8_t *src, int stride, int bpp) {
  int w = r->right - r->left, h = r->bottom - r->top;
  if (w <= 0 || h <= 0) return;
  size_t row = size_t(w) * size_t(bpp);
  // Rows without a gap between them form one block. Otherwise each row is copied alone, and the
  // bytes between rows stay untouched in dst.
  if (row == size_t(stride)) {
    std::memcpy(dst, src, row * size_t(h));
    return;
  }
  for (int y = 0; y < h; ++y, dst += stride, src += stride) std::memcpy(dst, src, row);
}

// Takes the darkness of a colour byte o, weighted by coverage a, off the byte d.
inline uint8_t Darken(unsigned d, unsigned o, unsigned a) {
  // With d = 200, o = 155, a = 128 this takes off 100 * 128 / 255 = 50 and leaves 150. The result
  // stops at 0, where the unsigned difference would wrap.
  unsigned t = Div255((255 - o) * a);
  return uint8_t(d > t ? d - t : 0);
}

// Hands fn a byte offset instead of a pointer, so one offset serves every buffer; they must all
// share the stride. The rectangle gives only the size, and an empty one makes no calls.
template <int Bpp, class Fn>
void EachPixel(const RECT *r, int stride, Fn &&fn) {
  int w = r->right - r->left, h = r->bottom - r->top;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) fn(size_t(y) * size_t(stride) + size_t(x) * Bpp);
}

}  // namespace

// Caps the opacity at 256, which the 16-bit lanes of the row kernels rely on, and checks for AVX2
// at run time.
void BlendRowNormal(uint8_t *d, const uint8_t *s, int n, unsigned opacity) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) {
    if (opacity >= 256)
      NormalRowAvx2<true>(d, s, n, 256);
    else
      NormalRowAvx2<false>(d, s, n, opacity);
    return;
  }
#endif
  if (opacity >= 256)
    NormalRowT<true>(d, s, n, 256);
  else
    NormalRowT<false>(d, s, n, opacity);
}

}  // namespace qvk

using namespace qvk;

#define QV_32_ARGS int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss

// Here zoom is the magnification and is passed on as m, while kMag selects the enlarging walk.
void RenderRGBX00_32bit(QV_32_ARGS, int32_t zoom, int32_t keep, int32_t mode) {
  Render32(kMag, zoom, o, r, d, s, ds, ss, nullptr, keep != 0, mode);
}
void RenderRGB100_32bit(QV_32_ARGS, const RECT *clip, int32_t keep, int32_t mode) {
  Render32(1, 0, o, r, d, s, ds, ss, clip, keep != 0, mode);
}
// z is the size in the function name and n the matching reduction factor, which must be a power of
// two because the averages divide by shifting.
#define QV_32_ZOOM(z, n)                                              \
  void RenderRGB##z##_32bit(QV_32_ARGS, int32_t keep, int32_t mode) { \
    Render32(n, 0, o, r, d, s, ds, ss, nullptr, keep != 0, mode);     \
  }
QV_32_ZOOM(050, 2)
QV_32_ZOOM(025, 4)
QV_32_ZOOM(012_5, 8)
QV_32_ZOOM(006_25, 16)
QV_32_ZOOM(003_125, 32)

void Copy100_16bit(const RECT *r, unsigned char *dst, const unsigned char *src, int32_t stride) {
  CopyRows(r, dst, src, stride, 2);
}
void Copy100_32bit(const RECT *r, unsigned char *dst, const unsigned char *src, int32_t stride) {
  CopyRows(r, dst, src, stride, 4);
}

// Byte 0 is the coverage and byte 1 the gray value. Coverages multiply, so 128 with 128 leaves 64,
// and a pixel without coverage in dst stays as it is.
void Merge100_16bit(const RECT *r, unsigned char *dst, const unsigned char *src, int32_t stride) {
  EachPixel<2>(r, stride, [&](size_t i) {
    uint8_t *d = dst + i;
    const uint8_t *s = src + i;
    unsigned a = d[0];
    if (!a) return;
    d[1] = Darken(d[1], s[1], a);
    d[0] = uint8_t(Div255(s[0] * a));
  });
}
// The same merge with coverage in byte 3. The old coverage is read into a first, as it weighs all
// three colours.
void Merge100_32bit(const RECT *r, unsigned char *dst, const unsigned char *src, int32_t stride) {
  EachPixel<4>(r, stride, [&](size_t i) {
    uint8_t *d = dst + i;
    const uint8_t *s = src + i;
    unsigned a = d[3];
    if (!a) return;
    for (int c = 0; c < 3; ++c) d[c] = Darken(d[c], s[c], a);
    d[3] = uint8_t(Div255(s[3] * a));
  });
}

void MergeCopy100_16bit(const RECT *r, unsigned char *dst, const unsigned char *srcA, const unsigned char *srcB,
                        int32_t stride) {
  EachPixel<2>(r, stride, [&](size_t i) {
    uint8_t *d = dst + i;
    const uint8_t *a = srcA + i, *b = srcB + i;
    if (a[0] == 255) {
      d[0] = b[0];
      // Where both sources are fully covered the gray is forced to white, whatever they hold;
      // Merge100_16bit has no such case.
      d[1] = b[0] == 255 ? 255 : b[1];
    } else if (a[0] == 0) {
      d[0] = a[0], d[1] = a[1];
    } else {
      d[1] = Darken(a[1], b[1], a[0]);
      d[0] = uint8_t(Div255(a[0] * b[0]));
    }
  });
}
void MergeCopy100_32bit(const RECT *r, unsigned char *dst, const unsigned char *src, const unsigned char *other,
                        int32_t stride) {
  EachPixel<4>(r, stride, [&](size_t i) {
    uint8_t *d = dst + i;
    const uint8_t *s = src + i, *o = other + i;
    unsigned sc = s[3];
    // Full coverage in src hands the pixel over to other, and src's own colour is ignored. Both
    // full gives white at full coverage.
    if (sc == 255) {
      if (o[3] == 255)
        std::memset(d, 255, 4);
      else
        std::memcpy(d, o, 4);
      return;
    }
    // The copy comes first because Darken then works on d in place; with no coverage in src the
    // copy is already the result.
    std::memcpy(d, s, 4);
    if (!sc) return;
    for (int c = 0; c < 3; ++c) d[c] = Darken(d[c], o[c], sc);
    d[3] = uint8_t(Div255(o[3] * sc));
  });
}
