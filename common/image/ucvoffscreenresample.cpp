// Resampling between rectangles of any two sizes: the box resampler, the area-weighted resampler with its
// per-column tables, the choice of the fixed-ratio kernels, and raw pixel buffers brought into an image.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenresample_p.h"
#include "common/memory/ucpointer.h"
#include "platform/ulw/ulmath.h"

namespace {

using ucvresample::PutByte;
using ucvresample::PutColour;

// ulDouble2Int without the library call for the values a cell gives: halves away from zero.
inline int RoundCell(double v) {
  if (!(v > -1e9 && v < 1e9)) return ulDouble2Int(v);
  const int i = int(v);
  const double f = v - i;  // exact for these magnitudes
  return i + int(f >= 0.5) - int(f <= -0.5);
}
inline int Cap(double v) { return std::min(RoundCell(v), 255); }

// The colour of one destination cell from its weighted sums (per depth: bit / coverage and black /
// value / alpha and grey / blue, green, red, alpha) and the cell's area factor.
uint32_t AreaResult(int bits, const double *S, double k) {
  uint32_t result = 0;
  switch (bits) {
    case 1:
    case 8: {
      const int e = RoundCell(bits == 1 ? k * S[0] * 255 : k * S[0]);
      result = e >= 256 ? 0xFF000000u : (e <= 0 ? 0x00FFFFFFu : uint32_t(e) << 24);
      return result;
    }
    case 2: {
      const uint32_t g = uint32_t(Cap(k * S[1] * 255)), a = uint32_t(Cap(k * S[0] * 255));
      result = a << 24 | (255 - g) * 0x010101u;
      return result;
    }
    case 16:
      result = uint32_t(Cap(k * S[0])) << 24 | uint32_t(Cap(k * S[1])) * 0x010101u;
      return result;
    default: {
      const uint32_t b = uint32_t(Cap(k * S[0])), g = uint32_t(Cap(k * S[1])), r = uint32_t(Cap(k * S[2]));
      const uint32_t a = bits == 24 ? 255u : uint32_t(Cap(k * S[3]));
      result = a << 24 | b << 16 | g << 8 | r;
    }
  }
  return result;
}


// Clips each rectangle to its own image; false when either becomes empty.
bool ClipBoth(const UCVOffscreen *dst, int &dx, int &dy, int &dw, int &dh, const UCVOffscreen *src, int &sx, int &sy,
              int &sw, int &sh) {
  UCRect d(dx, dy, dx + dw, dy + dh), s(sx, sy, sx + sw, sy + sh);
  if (d.IsRectEmpty() || s.IsRectEmpty()) return false;
  d &= dst->GetRect();
  s &= src->GetRect();
  if (d.IsRectEmpty() || s.IsRectEmpty()) return false;
  dx = d.left, dy = d.top, dw = d.Width(), dh = d.Height();
  sx = s.left, sy = s.top, sw = s.Width(), sh = s.Height();
  return true;
}

// The box resampler's combination of the box at the source cursor rows [r0, r1] x columns [c0, c1].
void BoxPixel(UCVOffscreen *dst, UCVOffscreen *src, int c0, int c1, int r0, int r1, int merge) {
  const int db = dst->GetBitCount(), sb = src->GetBitCount();
  const int kind = db == sb && (db == 1 || db == 2 || db == 8) ? db : 0;
  uint64_t sum = 0, a = 0, r = 0, g = 0, b = 0;
  int n = 0, m = 0, n3 = 0, n2 = 0;
  for (int y = r0; y <= r1; ++y) {
    src->MoveCursor(c0, y);
    for (int x = c0; x <= c1; ++x, src->NextCursorX(), ++n) {
      switch (kind) {
        case 8:
          sum += src->Get8BitColor();
          break;
        case 2: {
          const int v = src->Get2BitColor();
          n3 += v == 3;
          n2 += v == 2;
          break;
        }
        case 1:
          n3 += src->Get1BitColor();
          break;
        default: {
          const uint32_t c = src->Get32BitColor();
          if (!(c >> 24)) break;
          ++m;
          a += c >> 24;
          r += c & 0xFF;
          g += (c >> 8) & 0xFF;
          b += (c >> 16) & 0xFF;
        }
      }
    }
  }
  switch (kind) {
    case 8: {
      PutByte(dst, unsigned(sum / unsigned(n)), merge);
      return;
    }
    case 2: {
      const int others = n - n3 - n2;
      if (others >= n3 && others >= n2) {
        if (!merge) dst->Set2BitColor(0);
        return;
      }
      if (!merge || dst->Get2BitColor() == 0) dst->Set2BitColor(n3 > n2 ? 3 : 2);
      return;
    }
    case 1: {
      const unsigned char v = n3 > n - n3 ? 1 : 0;
      if (!merge)
        dst->Set1BitColor(v);
      else if (v && dst->Get1BitColor() == 0)
        dst->Set1BitColor(1);
      return;
    }
    default: {
      const uint32_t alpha = uint32_t(a / unsigned(n));
      if (!alpha) return;
      uint32_t c = alpha << 24 | uint32_t(b / m) << 16 | uint32_t(g / m) << 8 | uint32_t(r / m);
      // Ink on clear paper has no colour of its own where it is clear: a destination without coverage
      // takes the box as it shows over white, or a grey or line picture would come out black.
      if (db == 24 && (sb == 1 || sb == 2 || sb == 8) && !merge) {
        const auto over = [alpha](uint32_t v) { return (v * alpha + 255 * (255 - alpha)) / 255; };
        c = 0xFF000000u | over((c >> 16) & 0xFF) << 16 | over((c >> 8) & 0xFF) << 8 | over(c & 0xFF);
      }
      PutColour(dst, c, merge);
    }
  }
}

// The table of the interval of one step from start; start moves on to its end.
UCVOffscreen::_UCRESOLUTIONTABLE NextTable(double &start, double step) {
  UCVOffscreen::_UCRESOLUTIONTABLE t;
  const double end = start + step;
  UCVOffscreen::SetResolutionTable(&t, start, end);
  start = end;
  return t;
}

// The taps of one destination cell inside the image: the first one's place in the plain row, how many,
// where their weights start; inner marks four taps whose middle two weigh 1, the usual cell of a
// reduction by between 2 and 3.
struct Taps {
  int first = 0, count = 0;
  size_t weights = 0;
  bool inner = false;
};

// The sum of n bytes; the few taps of a reducing cell are added straight, not through a vector loop's
// set-up.
inline unsigned SumBytes(const unsigned char *p, int n) {
  switch (n) {
    case 1: return p[0];
    case 2: return unsigned(p[0]) + p[1];
    case 3: return unsigned(p[0]) + p[1] + p[2];
    case 4: return unsigned(p[0]) + p[1] + p[2] + p[3];
    default: {
      unsigned R = 0;
      for (int j = 0; j < n; ++j) R += p[j];
      return R;
    }
  }
}

// The column sums of cells [c0, c1) on one source row, kSums doubles a cell, each as CalcPixelValue sums
// a cell's row; the cell's first tap is at seg + (first - origin) pixels. Where every column weight is 1
// the sums are whole numbers, exact in integers as in doubles.
template <int Bits>
void CellSums(const unsigned char *seg, int origin, const Taps *taps, const double *weights, int c0, int c1,
              bool unit, double *R) {
  constexpr int pb = Bits / 8, kSums = Bits == 8 ? 1 : Bits == 16 ? 2 : 4;
  for (int c = c0; c < c1; ++c) {
    const Taps &tp = taps[c];
    double *out = R + size_t(c) * kSums;
    if (!tp.count) {
      std::fill(out, out + kSums, 0.0);
      continue;
    }
    const unsigned char *p = seg + ptrdiff_t(tp.first - origin) * pb;
    if (unit) {
      if constexpr (Bits == 8) {
        out[0] = double(SumBytes(p, tp.count));
      } else {
        unsigned S[4] = {0, 0, 0, 0};
        for (int j = 0; j < tp.count; ++j, p += pb)
          for (int ch = 0; ch < std::min(pb, 4); ++ch) S[ch] += p[ch];
        for (int ch = 0; ch < kSums; ++ch) out[ch] = double(S[ch]);
      }
      continue;
    }
    const double *w = weights + tp.weights;
    double S[4] = {0, 0, 0, 0};
    for (int j = 0; j < tp.count; ++j, p += pb) {
      S[0] += w[j] * p[0];
      if constexpr (Bits >= 16) S[1] += w[j] * p[1];
      if constexpr (Bits >= 24) {
        S[2] += w[j] * p[2];
        S[3] += w[j] * (Bits == 32 ? p[3] : 0);
      }
    }
    std::copy(S, S + kSums, out);
  }
}

// The running sums of the destination row: n doubles, the rows' column sums weighed and added in the rows'
// order, as each cell's sum adds them. 0 + wy R is wy R: every weight and sum is positive.
// L lanes of doubles a step, in the vector unit the caller was built for.
template <int L>
inline __attribute__((always_inline)) void WeighRowsWith(double *S, const double *const *R, const double *wy,
                                                         int rows, size_t n) {
  // Unaligned, and loaded in place: a call returning the vector would not keep the caller's unit.
  // (GCC 12 drops the attributes from the alias-declaration form in a template.)
  typedef double V __attribute__((vector_size(8 * L), aligned(8)));
  if (!rows) {
    std::fill(S, S + n, 0.0);
    return;
  }
#define load(p) (*reinterpret_cast<const V *>(p))
  // Up to four rows a pass, so that the sums are read and written once for them.
  for (int k = 0; k < rows; k += 4) {
    const int m = std::min(rows - k, 4);
    const double *r0 = R[k], *r1 = m > 1 ? R[k + 1] : r0, *r2 = m > 2 ? R[k + 2] : r0, *r3 = m > 3 ? R[k + 3] : r0;
    const double w0 = wy[k], w1 = m > 1 ? wy[k + 1] : 0, w2 = m > 2 ? wy[k + 2] : 0, w3 = m > 3 ? wy[k + 3] : 0;
    size_t i = 0;
    for (; i + L <= n; i += L) {
      V v = w0 * load(r0 + i);
      if (k) v = load(S + i) + v;
      if (m > 1) v = v + w1 * load(r1 + i);
      if (m > 2) v = v + w2 * load(r2 + i);
      if (m > 3) v = v + w3 * load(r3 + i);
      *reinterpret_cast<V *>(S + i) = v;
    }
    for (; i < n; ++i) {
      double v = k ? S[i] + w0 * r0[i] : w0 * r0[i];
      if (m > 1) v = v + w1 * r1[i];
      if (m > 2) v = v + w2 * r2[i];
      if (m > 3) v = v + w3 * r3[i];
      S[i] = v;
    }
  }
#undef load
}

void WeighRows(double *S, const double *const *R, const double *wy, int rows, size_t n) {
  WeighRowsWith<2>(S, R, wy, rows, n);
}

#if defined(__x86_64__)
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
void WeighRowsWide(double *S, const double *const *R, const double *wy, int rows, size_t n) {
  WeighRowsWith<4>(S, R, wy, rows, n);
}

// Byte masks taking tap j of four cells of F taps into their dwords: the low half from the first
// cell's first tap, the high half from 16 bytes before the eighth cell's end.
template <int F>
struct UniformPicks {
  alignas(32) unsigned char m[F][32];
  constexpr UniformPicks() : m{} {
    for (int j = 0; j < F; ++j)
      for (int b = 0; b < 32; ++b)
        m[j][b] = (b & 3) ? 0x80 : static_cast<unsigned char>(F * ((b & 15) >> 2) + j + (b >= 16 ? 16 - 4 * F : 0));
  }
};
template <int F>
constexpr UniformPicks<F> kUniformPicks{};

// The column sums of 8-bit cells of F whole taps each, the cells side by side: cell c's taps start F c
// bytes after the first one's, and avail bytes from there may be read. Eight cells a round, four in each
// half of the register; the rest as CellSums does them. Answers the cells done.
template <int F>
int UniformSums8Wide(const unsigned char *p, int n, int avail, double *R) {
  static_assert(F >= 2 && F <= 4);
  __m256i pick[F];
  for (int j = 0; j < F; ++j) pick[j] = _mm256_load_si256(reinterpret_cast<const __m256i *>(kUniformPicks<F>.m[j]));
  int c = 0;
  for (; c + 8 <= n && F * c + 8 * F <= avail; c += 8) {
    const unsigned char *q = p + F * c;
    const __m256i v =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(q + 8 * F - 16), reinterpret_cast<const __m128i *>(q));
    __m256i sum = _mm256_shuffle_epi8(v, pick[0]);
    for (int j = 1; j < F; ++j) sum = _mm256_add_epi32(sum, _mm256_shuffle_epi8(v, pick[j]));
    _mm256_storeu_pd(R + c, _mm256_cvtepi32_pd(_mm256_castsi256_si128(sum)));
    _mm256_storeu_pd(R + c + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(sum, 1)));
  }
  return c;
}
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// One 32-bit pixel's four bytes as doubles.
__attribute__((target("avx2"), always_inline)) inline __m256d Pixel4(const unsigned char *p) {
  int32_t bytes;
  std::memcpy(&bytes, p, 4);
  return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
}

// CellSums<32> with weights, the four channels side by side in the lanes of one register: each lane does
// the scalar operations of its channel in their order, so the sums are the same to the bit. A weight of 1
// leaves the product exact, and a sum from 0 is its first product.
__attribute__((target("avx2"))) void CellSums32Wide(const unsigned char *seg, int origin, const Taps *taps,
                                                    const double *weights, int c0, int c1, double *R) {
  for (int c = c0; c < c1; ++c) {
    const Taps &tp = taps[c];
    const unsigned char *p = seg + ptrdiff_t(tp.first - origin) * 4;
    const double *w = weights + tp.weights;
    __m256d S;
    if (tp.inner) {
      S = _mm256_mul_pd(_mm256_set1_pd(w[0]), Pixel4(p));
      S = _mm256_add_pd(S, Pixel4(p + 4));
      S = _mm256_add_pd(S, Pixel4(p + 8));
      S = _mm256_add_pd(S, _mm256_mul_pd(_mm256_set1_pd(w[3]), Pixel4(p + 12)));
    } else {
      S = _mm256_setzero_pd();
      for (int j = 0; j < tp.count; ++j, p += 4) S = _mm256_add_pd(S, _mm256_mul_pd(_mm256_set1_pd(w[j]), Pixel4(p)));
    }
    _mm256_storeu_pd(R + size_t(c) * 4, S);
  }
}

// RoundCell of four values, exact for the values a cell gives: trunc(v) plus 1 where the fraction reaches
// a half. false where a value lies outside [0, 1e9), which the scalar rule takes.
__attribute__((target("avx2"), always_inline)) inline bool RoundCells(__m256d v, __m128i &out) {
  const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_GE_OQ),
                                       _mm256_cmp_pd(v, _mm256_set1_pd(1e9), _CMP_LT_OQ));
  if (_mm256_movemask_pd(inside) != 0xF) return false;
  const __m256d t = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m256d up = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(v, t), _mm256_set1_pd(0.5), _CMP_GE_OQ),
                                   _mm256_set1_pd(1.0));
  out = _mm256_cvttpd_epi32(_mm256_add_pd(t, up));
  return true;
}

// AreaResult of n 32-bit cells stored as a 32-bit image stores them: byte i of a pixel is its capped sum i.
__attribute__((target("avx2"))) void Results32Wide(const double *S, double k, unsigned char *q, int n) {
  const __m256d K = _mm256_set1_pd(k);
  for (int i = 0; i < n; ++i) {
    __m128i v;
    if (!RoundCells(_mm256_mul_pd(K, _mm256_loadu_pd(S + 4 * i)), v)) {
      ucvoffscreen_p::PutBGRA(q + 4 * i, AreaResult(32, S + 4 * i, k));
      continue;
    }
    v = _mm_packus_epi16(_mm_packus_epi32(v, v), v);
    const int32_t bytes = _mm_cvtsi128_si32(v);
    std::memcpy(q + 4 * i, &bytes, 4);
  }
}

// The same for 8-bit cells onto an 8-bit image, four at a time: the value cut to [0, 255].
__attribute__((target("avx2"))) void Results8Wide(const double *S, double k, unsigned char *q, int n) {
  const __m256d K = _mm256_set1_pd(k);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i v;
    if (!RoundCells(_mm256_mul_pd(K, _mm256_loadu_pd(S + i)), v)) {
      for (int j = i; j < i + 4; ++j) q[j] = static_cast<unsigned char>(AreaResult(8, S + j, k) >> 24);
      continue;
    }
    v = _mm_packus_epi16(_mm_packus_epi32(v, v), v);
    const int32_t bytes = _mm_cvtsi128_si32(v);
    std::memcpy(q + i, &bytes, 4);
  }
  for (; i < n; ++i) q[i] = static_cast<unsigned char>(AreaResult(8, S + i, k) >> 24);
}
#endif

// The area-weighted resampler for sources of whole bytes a pixel. Each source row's column sums are taken
// once, on the block rows themselves, and kept while destination rows weigh them; every destination cell
// then sums its cells in the order and with the operations of CalcPixelValue, so the results are the same
// to the bit.
template <int Bits>
void RowAreaResample(UCVOffscreen *dst, int dx, int dy, int dw, int dh, UCVOffscreen *src, int sx, int sy,
                     const UCVOffscreen::_UCRESOLUTIONTABLE *col, double stepY, double k, int merge) {
  constexpr int bits = Bits, pb = Bits / 8;
  // The sums the result reads, packed per cell.
  constexpr int kSums = Bits == 8 ? 1 : Bits == 16 ? 2 : 4;
  const int dbits = dst->GetBitCount();
  const int width = src->GetWidth(), height = src->GetHeight();
  const bool bytes = dst->GetBitCount() == 8;
  // The source columns any cell reads, cut to the image.
  const int xmin = std::max(sx + col[0].first, 0);
  const int xmax = std::min(sx + col[dw - 1].first + col[dw - 1].span, width - 1);
  if (xmax < xmin) return;
  // A missing block reads as the depth's neutral colour would through the cursor.
  unsigned char neutral[4] = {0, 0, 0, 0};
  if (bits == 24) neutral[0] = neutral[1] = neutral[2] = 255;
  std::vector<unsigned char> neutralRow(size_t(UCVOffscreen::kBlockSize) * pb);
  for (size_t i = 0; i < neutralRow.size(); ++i) neutralRow[i] = neutral[i % pb];
  const size_t rowSums = size_t(dw) * kSums;
  std::vector<double> sums(rowSums);
  // Per cell the taps inside the image, with their weights, in the order CalcPixelValue takes them.
  std::vector<Taps> taps(static_cast<size_t>(dw));
  std::vector<double> weights;
  int widest = 0;
  for (int c = 0; c < dw; ++c) {
    const UCVOffscreen::_UCRESOLUTIONTABLE &t = col[c];
    Taps &tp = taps[size_t(c)];
    tp.weights = weights.size();
    tp.first = -1;
    for (int j = 0; j <= t.span; ++j) {
      const int x = sx + t.first + j;
      if (x < 0) continue;
      if (x >= width) break;
      if (tp.first < 0) tp.first = x - xmin;
      weights.push_back(j == 0 ? t.firstWeight : (j == t.span ? t.lastWeight : 1.0));
      ++tp.count;
    }
    if (tp.count == 0) tp.first = c ? taps[size_t(c) - 1].first : 0;
    tp.inner = tp.count == 4 && weights[tp.weights + 1] == 1.0 && weights[tp.weights + 2] == 1.0;
    widest = std::max(widest, tp.count);
  }
  const bool unitColumns = std::all_of(weights.begin(), weights.end(), [](double w) { return w == 1.0; });
#if defined(__x86_64__)
  const bool wide = ucvresample::WideKernels();
  // 8-bit cells of F whole taps each, side by side, as a reduction by a whole ratio gives them.
  int uniform = 0;
  if (Bits == 8 && unitColumns && wide && taps[0].count >= 2 && taps[0].count <= 4) {
    uniform = taps[0].count;
    for (int c = 0; c < dw && uniform; ++c)
      if (taps[size_t(c)].count != uniform || taps[size_t(c)].first != taps[0].first + c * uniform) uniform = 0;
  }
#endif
  // The pieces of a source row in its blocks, the same columns on every row, and the cells whose taps all
  // lie in one piece; a cell across a block edge has its taps put together.
  struct Segment {
    int x0, x1;
  };
  std::vector<Segment> segments;
  for (int x = xmin; x <= xmax;) {
    const int end = std::min((x | (UCVOffscreen::kBlockSize - 1)) + 1, xmax + 1);
    segments.push_back({x - xmin, end - xmin});
    x = end;
  }
  struct Step {
    int segment, c0, c1;
    bool joined;
  };
  std::vector<Step> plan;
  for (int c = 0, s = 0; c < dw;) {
    while (s + 1 < int(segments.size()) && segments[size_t(s)].x1 <= taps[size_t(c)].first) ++s;
    int e = c;
    while (e < dw && taps[size_t(e)].first + taps[size_t(e)].count <= segments[size_t(s)].x1) ++e;
    if (e > c) {
      plan.push_back({s, c, e, false});
      c = e;
    } else {
      plan.push_back({s, c, c + 1, true});
      ++c;
    }
  }
  std::vector<const unsigned char *> bases(segments.size());
  std::vector<unsigned char> joined(size_t(widest) * pb);
  // The source blocks of one block row stay locked while its rows are summed.
  UCVOffscreenBlockPins pins(src);
  int band = -1;
  const ptrdiff_t srcRowBytes = src->GetBlockRowBytes();
  // The sums of the row summed last, while its slot still holds them: a piece of a row whose bytes are
  // the row above's, as flat content gives row after row, takes that row's sums, not new ones.
  int lastY = -1;
  const double *lastR = nullptr;
  // Whether n bytes at p are the row above's; noise differs in the first word, without a call.
  auto repeats = [srcRowBytes](const unsigned char *p, size_t n) {
    if (n >= 8) {
      uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p - srcRowBytes, 8);
      if (a != b) return false;
    }
    return std::memcmp(p, p - srcRowBytes, n) == 0;
  };
  int bound = -1;
  auto bindRow = [&](int y) {
    if (y == bound) return;
    bound = y;
    if (y / UCVOffscreen::kBlockSize != band) {
      pins.Release();
      band = y / UCVOffscreen::kBlockSize;
    }
    for (size_t i = 0; i < segments.size(); ++i) {
      const unsigned char *p = pins.Address(xmin + segments[i].x0, y);
      bases[i] = p ? p : neutralRow.data();
    }
  };
  // Whether every byte row y's cells read is the row above's, both in the same blocks.
  auto sameAsAbove = [&](int y) {
    if (y % UCVOffscreen::kBlockSize == 0) return false;
    bindRow(y);
    for (size_t i = 0; i < segments.size(); ++i) {
      const unsigned char *p = bases[i];
      if (p != neutralRow.data() && !repeats(p, size_t(segments[i].x1 - segments[i].x0) * pb)) return false;
    }
    return true;
  };
  auto sumRow = [&](int y, double *R) {
    bindRow(y);
    // A row takes a short run from each block; the hardware's read-ahead does not follow so many runs,
    // so each piece asks for its row two on as its cells start.
    const bool ahead = (y + 2) / UCVOffscreen::kBlockSize == band;
    int asked = -1;
    // Cells [c0, c1) on the piece seg of the row from origin to end.
    auto run = [&](const unsigned char *seg, int origin, int end, int c0, int c1) {
#if defined(__x86_64__)
      if (Bits == 32 && !unitColumns && wide) {
        CellSums32Wide(seg, origin, taps.data(), weights.data(), c0, c1, R);
        return;
      }
      if (uniform) {
        const int first = taps[size_t(c0)].first, n = c1 - c0, avail = end - first;
        const unsigned char *p = seg + (first - origin);
        c0 += uniform == 2   ? UniformSums8Wide<2>(p, n, avail, R + c0)
              : uniform == 3 ? UniformSums8Wide<3>(p, n, avail, R + c0)
                             : UniformSums8Wide<4>(p, n, avail, R + c0);
      }
#else
      (void)end;
#endif
      CellSums<Bits>(seg, origin, taps.data(), weights.data(), c0, c1, unitColumns, R);
    };
    for (const Step &step : plan) {
      const Segment &g = segments[size_t(step.segment)];
      if (ahead && step.segment != asked) {
        asked = step.segment;
        const unsigned char *p = bases[size_t(asked)];
        if (p != neutralRow.data())
          for (int b = 0; b < (g.x1 - g.x0) * pb; b += 64) __builtin_prefetch(p + 2 * srcRowBytes + b);
      }
      if (!step.joined) {
        const unsigned char *base = bases[size_t(step.segment)];
        if (lastY == y - 1 && y % UCVOffscreen::kBlockSize && base != neutralRow.data()) {
          const Taps &a = taps[size_t(step.c0)], &b = taps[size_t(step.c1) - 1];
          const unsigned char *p = base + ptrdiff_t(a.first - g.x0) * pb;
          const size_t n = size_t(std::max(b.first + b.count - a.first, 0)) * pb;
          if (repeats(p, n)) {
            if (R != lastR)
              std::copy(lastR + size_t(step.c0) * kSums, lastR + size_t(step.c1) * kSums, R + size_t(step.c0) * kSums);
            continue;
          }
        }
        run(base, g.x0, g.x1, step.c0, step.c1);
        continue;
      }
      const Taps &tp = taps[size_t(step.c0)];
      for (int j = 0, t = step.segment; j < tp.count; ++j) {
        const int x = tp.first + j;
        while (segments[size_t(t)].x1 <= x) ++t;
        std::memcpy(&joined[size_t(j) * pb], bases[size_t(t)] + ptrdiff_t(x - segments[size_t(t)].x0) * pb,
                    size_t(pb));
      }
      run(joined.data(), tp.first, tp.first + tp.count, step.c0, step.c1);
    }
  };
  // The column sums of the source rows the current destination row weighs, by source row.
  std::vector<std::vector<double>> kept;
  std::vector<int> keptRow;
  std::vector<double> rowWeights;
  std::vector<const double *> rowData;
  // The destination blocks of one block row stay locked while its rows are written.
  UCVOffscreenBlockPins dstPins(dst);
  int dstBand = -1;
  double rowStart = 0;
  for (int r = 0; r < dh; ++r) {
    const UCVOffscreen::_UCRESOLUTIONTABLE row = NextTable(rowStart, stepY);
    rowWeights.clear();
    rowData.clear();
    const int firstY = std::max(sy + row.first, 0);
    for (int i = 0; i <= row.span; ++i) {
      const int y = sy + row.first + i;
      if (y < 0) continue;
      if (y >= height) break;
      rowWeights.push_back(i == 0 ? row.firstWeight : (i == row.span ? row.lastWeight : 1.0));
      size_t slot = 0;
      while (slot < kept.size() && keptRow[slot] != y) ++slot;
      if (slot == kept.size() && lastY == y - 1) {
        // The row above's sums serve; its slot now stands for this row, which every later destination
        // row needs before or instead of that one.
        size_t above = 0;
        while (above < kept.size() && keptRow[above] != lastY) ++above;
        if (above < kept.size() && sameAsAbove(y)) {
          slot = above;
          keptRow[slot] = y;
          lastY = y;
        }
      }
      if (slot == kept.size()) {
        // A row above this destination row's is no longer needed.
        slot = 0;
        while (slot < kept.size() && keptRow[slot] >= firstY) ++slot;
        if (slot == kept.size()) {
          kept.emplace_back(rowSums);
          keptRow.push_back(-1);
        }
        sumRow(y, kept[slot].data());
        keptRow[slot] = y;
        lastY = y, lastR = kept[slot].data();
      }
      rowData.push_back(kept[slot].data());
    }
    const int rows = int(rowData.size());
#if defined(__x86_64__)
    if (wide)
      WeighRowsWide(sums.data(), rowData.data(), rowWeights.data(), rows, rowSums);
    else
#endif
      WeighRows(sums.data(), rowData.data(), rowWeights.data(), rows, rowSums);
    if (!merge && (dbits == 8 || dbits == 32)) {
      // The values as the setters store them, on the destination's block rows.
      const int ty = dy + r;
      if (ty / UCVOffscreen::kBlockSize != dstBand) {
        dstPins.Release();
        dstBand = ty / UCVOffscreen::kBlockSize;
      }
      for (int c = 0; c < dw;) {
        const int tx = dx + c;
        unsigned char *q = dstPins.Address(tx, ty);
        const int n = std::min(((tx | (UCVOffscreen::kBlockSize - 1)) + 1) - tx, dw - c);
        if (q) {
          const double *S = &sums[size_t(c) * kSums];
#if defined(__x86_64__)
          if (wide && bits == dbits && (bits == 8 || bits == 32)) {
            if (bits == 8)
              Results8Wide(S, k, q, n);
            else
              Results32Wide(S, k, q, n);
            c += n;
            continue;
          }
#endif
          for (int i = 0; i < n; ++i) {
            const uint32_t v = AreaResult(bits, S + size_t(i) * kSums, k);
            if (dbits == 8)
              q[i] = static_cast<unsigned char>(v >> 24);
            else
              ucvoffscreen_p::PutBGRA(q + 4 * i, v);
          }
        }
        c += n;
      }
      continue;
    }
    dst->MoveCursor(dx, dy + r);
    for (int c = 0; c < dw; ++c, dst->NextCursorX()) {
      const uint32_t v = AreaResult(bits, &sums[size_t(c) * kSums], k);
      if (bytes)
        PutByte(dst, v >> 24, merge);
      else
        PutColour(dst, v, merge);
    }
  }
}

// The area-weighted resampler; the rectangles are clipped.
void AreaResample(UCVOffscreen *dst, int dx, int dy, int dw, int dh, UCVOffscreen *src, int sx, int sy, int sw, int sh,
                  int merge) {
  const double stepX = double(sw) / dw, stepY = double(sh) / dh, k = 1.0 / (stepX * stepY);
  UCTPointer<UCVOffscreen::_UCRESOLUTIONTABLE> columns;
  columns.Alloc(static_cast<DWORD>(dw));
  UCVOffscreen::_UCRESOLUTIONTABLE *col = columns.GetData();
  if (!col) ucThrowError(8, UC_ALERT_SYSTEM_ERROR);
  double start = 0;
  for (int i = 0; i < dw; ++i) col[i] = NextTable(start, stepX);
  UCVOffscreenAutoLock ls(src, 0), ld(dst, 1);
  const bool bytes = dst->GetBitCount() == 8;
  const int sbits = src->GetBitCount();
  if (sbits >= 8) {
    switch (sbits) {
      case 8: RowAreaResample<8>(dst, dx, dy, dw, dh, src, sx, sy, col, stepY, k, merge); break;
      case 16: RowAreaResample<16>(dst, dx, dy, dw, dh, src, sx, sy, col, stepY, k, merge); break;
      case 24: RowAreaResample<24>(dst, dx, dy, dw, dh, src, sx, sy, col, stepY, k, merge); break;
      default: RowAreaResample<32>(dst, dx, dy, dw, dh, src, sx, sy, col, stepY, k, merge); break;
    }
    return;
  }
  double rowStart = 0;
  for (int r = 0; r < dh; ++r) {
    const UCVOffscreen::_UCRESOLUTIONTABLE row = NextTable(rowStart, stepY);
    dst->MoveCursor(dx, dy + r);
    for (int i = 0; i < dw; ++i, dst->NextCursorX()) {
      uint32_t c = 0;
      src->CalcPixelValue(&col[i], &row, sx, sy, k, c);
      if (bytes)
        PutByte(dst, c >> 24, merge);
      else
        PutColour(dst, c, merge);
    }
  }
}


}  // namespace

namespace ucvresample {

namespace {
#if defined(__x86_64__)
// The feature bits are set up before the library's own constructors would see them.
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
const bool kHasAvx2 = false;
#endif
bool gWide = kHasAvx2;
}  // namespace

bool WideKernels() { return gWide; }
void SetWideKernels(bool on) { gWide = on && kHasAvx2; }

}  // namespace ucvresample

void UCVOffscreen::SetResolutionTable(_UCRESOLUTIONTABLE *t, const double &start, const double &end) {
  t->first = static_cast<int>(start);
  t->last = static_cast<int>(end);
  if (t->first == t->last) {
    t->span = 0;
    t->firstWeight = end - start;
    t->lastWeight = 0;
    return;
  }
  t->firstWeight = 1 - (start - t->first);
  t->lastWeight = end - t->last;
  if (t->lastWeight == 0) {
    --t->last;
    t->lastWeight = t->last == t->first ? 0 : 1;
  }
  t->span = t->last - t->first;
}

// One override serves every depth: the sample per cell is the only thing that differs.
void UCVOffscreen::CalcPixelValue(const _UCRESOLUTIONTABLE *column, const _UCRESOLUTIONTABLE *row, int left, int top,
                                  double k, uint32_t &result) {
  const int bits = m_nBitCount;
  if (bits != 1 && bits != 2 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
  double S[4] = {0, 0, 0, 0};  // per depth: bit / (coverage, black) / value / (alpha, grey) / B G R A
  for (int i = 0; i <= row->span; ++i) {
    const int y = top + row->first + i;
    if (y < 0) continue;
    if (y >= m_nHeight) break;
    const double wy = i == 0 ? row->firstWeight : (i == row->span ? row->lastWeight : 1.0);
    double R[4] = {0, 0, 0, 0};
    const int x0 = left + column->first;
    MoveCursor(x0, y);
    const int xl = x0 + column->span;
    if (bits >= 8 && m_cursor.m_pCur && x0 >= 0 && xl < m_nWidth && xl < m_cursor.m_nBlockLeft + kBlockSize) {
      // The whole run lies in one block: the same sums in the same order, on the bytes.
      const int pb = bits >> 3;
      const unsigned char *p = m_cursor.m_pCur;
      for (int j = 0; j <= column->span; ++j, p += pb) {
        const double w = j == 0 ? column->firstWeight : (j == column->span ? column->lastWeight : 1.0);
        if (bits <= 16) {
          R[0] += w * p[0];
          if (bits == 16) R[1] += w * p[1];
        } else {
          R[0] += w * p[0];
          R[1] += w * p[1];
          R[2] += w * p[2];
          R[3] += w * (bits == 32 ? p[3] : 0);
        }
      }
      for (int c = 0; c < 4; ++c) S[c] += wy * R[c];
      continue;
    }
    for (int j = 0; j <= column->span; ++j, NextCursorX()) {
      const int x = x0 + j;
      if (x < 0) continue;
      if (x >= m_nWidth) break;
      const double w = j == 0 ? column->firstWeight : (j == column->span ? column->lastWeight : 1.0);
      switch (bits) {
        case 1:
          R[0] += w * Get1BitColor();
          break;
        case 2: {
          const int v = Get2BitColor();
          if (v == 2 || v == 3) R[0] += w;
          if (v == 3) R[1] += w;
          break;
        }
        case 8:
          R[0] += w * Get8BitColor();
          break;
        case 16: {
          const uint32_t c = Get16BitColor();
          R[0] += w * double(c >> 24);
          R[1] += w * double(c & 0xFF);
          break;
        }
        default: {
          const uint32_t c = bits == 24 ? Get24BitColor() : Get32BitColor();
          R[0] += w * double((c >> 16) & 0xFF);
          R[1] += w * double((c >> 8) & 0xFF);
          R[2] += w * double(c & 0xFF);
          R[3] += w * double(c >> 24);
        }
      }
    }
    for (int c = 0; c < 4; ++c) S[c] += wy * R[c];
  }
  result = AreaResult(bits, S, k);
}

void UCVOffscreen::ChangeResolution(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw,
                                    int sh, CHANGE_RESOLUTION_MODE mode, int merge) {
  if (!source || !ClipBoth(this, dx, dy, dw, dh, source, sx, sy, sw, sh)) return;
  if (dw == sw && dh == sh) {
    if (merge)
      CommonCopy(dx, dy, dw, dh, source, sx, sy, 1, merge, 0);
    else
      Copy(dx, dy, dw, dh, source, sx, sy, 1);
    return;
  }
  if (mode == CHANGE_RESOLUTION_BOX) {
    ChangeResolutionLow(dx, dy, dw, dh, source, sx, sy, sw, sh, merge);
  } else if (mode == CHANGE_RESOLUTION_AREA) {
    if (2 * dw == sw && 2 * dh == sh)
      ChangeResolutionHalf(dx, dy, dw, dh, source, sx, sy, merge);
    else if (4 * dw == sw && 4 * dh == sh)
      ChangeResolutionQuarter(dx, dy, dw, dh, source, sx, sy, merge);
    else
      AreaResample(this, dx, dy, dw, dh, source, sx, sy, sw, sh, merge);
  }
}

void UCVOffscreen::ChangeResolution2(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw,
                                     int sh, CHANGE_RESOLUTION_MODE mode, int merge) {
  if (!source || !ClipBoth(this, dx, dy, dw, dh, source, sx, sy, sw, sh)) return;
  auto near = [](int big, int small, int f) { return std::abs(f * small - big) <= f; };
  if (near(dw, sw, 4) && near(dh, sh, 4))
    ChangeResolutionFourfold(dx, dy, dw, dh, source, sx, sy, merge);
  else if (near(dw, sw, 2) && near(dh, sh, 2))
    ChangeResolutionDouble(dx, dy, dw, dh, source, sx, sy, merge);
  else if (near(sw, dw, 2) && near(sh, dh, 2))
    ChangeResolutionHalf(dx, dy, dw, dh, source, sx, sy, merge);
  else if (near(sw, dw, 4) && near(sh, dh, 4))
    ChangeResolutionQuarter(dx, dy, dw, dh, source, sx, sy, merge);
  else if (near(sw, dw, 8) && near(sh, dh, 8))
    ChangeResolutionOctantal(dx, dy, dw, dh, source, sx, sy, merge);
  else
    ChangeResolution(dx, dy, dw, dh, source, sx, sy, sw, sh, mode, merge);
}

void UCVOffscreen::ChangeResolutionLow(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw,
                                       int sh, int merge) {
  if (!source || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  UCVOffscreenAutoLock ls(source, 0), ld(this, 1);
  UCBlockGetter blocks(this, UCRect(dx, dy, dx + dw, dy + dh), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    for (int y = piece.top; y < piece.bottom; ++y) {
      const int64_t ry = y - dy;
      const int r0 = int(ry * sh / dh);
      const int r1 = dh < sh ? std::max(int((ry + 1) * sh / dh) - 1, r0) : r0;
      for (int x = piece.left; x < piece.right; ++x) {
        const int64_t rx = x - dx;
        const int c0 = int(rx * sw / dw);
        const int c1 = dw < sw ? std::max(int((rx + 1) * sw / dw) - 1, c0) : c0;
        MoveCursor(x, y);
        BoxPixel(this, source, sx + c0, sx + c1, sy + r0, sy + r1, merge);
      }
    }
  }
}

void UCVOffscreen::CopyBitmap(int dx, int dy, int dw, int dh, unsigned char *bits, int bitsPerPixel, int stride,
                              int redOffset, int greenOffset, int blueOffset, int alphaOffset, int bitmapLeft,
                              int bitmapTop, int bitmapWidth, int bitmapHeight, CHANGE_RESOLUTION_MODE mode) {
  if (!bits) return;
  if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return;
  ptrdiff_t rowStep = stride;
  int firstRow = bitmapTop;
  if (bitmapHeight < 0) {
    bitmapHeight = -bitmapHeight;
    firstRow = bitmapTop + bitmapHeight - 1;
    rowStep = -ptrdiff_t(stride);
  }
  if (bitmapWidth <= 0 || bitmapHeight <= 0) return;
  struct Deleter {
    void operator()(UCVOffscreen *p) const { UCVOffscreen::DeleteOffscreen(p); }
  };
  std::unique_ptr<UCVOffscreen, Deleter> temp;
  UCVOffscreen *target = this;
  int ox = dx, oy = dy;
  if (dw != bitmapWidth || dh != bitmapHeight) {
    temp.reset(CreateOffscreen(bitsPerPixel));
    if (!temp) ucThrowError(8, UC_ALERT_SYSTEM_ERROR);
    temp->Create(m_pVirtualMemory, bitmapWidth, bitmapHeight, m_dResolution);
    target = temp.get();
    ox = oy = 0;
  }
  {
    UCVOffscreenAutoLock lock(target, 1);
    const int W = target->GetWidth(), H = target->GetHeight();
    const unsigned char *row = bits + ptrdiff_t(firstRow) * stride;
    for (int i = 0; i < bitmapHeight; ++i, row += rowStep) {
      const int ty = oy + i;
      if (ty < 0 || ty >= H) continue;
      for (int j = 0; j < bitmapWidth; ++j) {
        const int tx = ox + j;
        if (tx < 0 || tx >= W) continue;
        target->MoveCursor(tx, ty);
        const int col = bitmapLeft + j;
        if (bitsPerPixel == 1) {
          target->Set1BitColor((row[col >> 3] >> (7 - (col & 7))) & 1);
        } else if (bitsPerPixel == 8) {
          target->Set8BitColor(row[col]);
        } else {
          const unsigned char *p = row + ptrdiff_t(col) * (bitsPerPixel >> 3);
          uint32_t c = uint32_t(p[redOffset]) | uint32_t(p[greenOffset]) << 8 | uint32_t(p[blueOffset]) << 16;
          if (bitsPerPixel == 24) {
            target->Set24BitColor(c);
          } else {
            c |= uint32_t(p[alphaOffset]) << 24;
            target->Set32BitColor(c);
          }
        }
      }
    }
  }
  if (temp) ChangeResolution(dx, dy, dw, dh, temp.get(), 0, 0, bitmapWidth, bitmapHeight, mode, 0);
}
