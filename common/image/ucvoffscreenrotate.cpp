// Rotated copies: any whole angle (nearest pixel in 12-bit fixed point, or four-pixel interpolation) and
// the quarter turn, which keeps empty blocks empty.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenrotate_p.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint32_t kWhite = 0x00FFFFFF;

UCVirtualMemory *MemoryFor(const UCVOffscreen &dst, const UCVOffscreen &src) {
  if (dst.GetVirtualMemory()) return dst.GetVirtualMemory();
  return src.GetVirtualMemory() ? src.GetVirtualMemory() : ucGetVirtualMemory();
}

void RotateNearest(UCVOffscreen &dst, UCVOffscreen &src, double s, double c) {
  const int W = src.GetWidth(), H = src.GetHeight();
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  const int corners[3][2] = {{W, 0}, {0, H}, {W, H}};
  for (const auto &p : corners) {
    const int x = static_cast<int>(p[0] * c + p[1] * s), y = static_cast<int>(p[1] * c - p[0] * s);
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const int width = maxX - minX, height = maxY - minY;
  dst.Create(MemoryFor(dst, src), width, height,
             src.GetResolution());
  const int64_t S = static_cast<int64_t>(4096 * s), C = static_cast<int64_t>(4096 * c);
  const int64_t Cx = width / 2, Cy = height / 2, cx = W / 2, cy = H / 2;
  UCVOffscreenAutoLock ls(&src, 0), ld(&dst, 1);
  for (int Y = 0; Y < height; ++Y) {
    for (int X = 0; X < width; ++X) {
      const int64_t nx = 4096 * cx + C * (X - Cx) - S * (Y - Cy);
      const int64_t ny = 4096 * cy + S * (X - Cx) + C * (Y - Cy);
      if (nx < 0 || ny < 0 || (nx >> 12) >= W || (ny >> 12) >= H) continue;
      src.MoveCursor(int(nx >> 12), int(ny >> 12));
      dst.MoveCursor(X, Y);
      dst.Set24BitColor(src.Get24BitColor());
    }
  }
}

// What the interpolating turn's rows share: the source size and centre, the mapping's per-column products
// and the result's size.
struct TurnFrame {
  int W, H, width, height;
  double cx, cy, Cy, s, c;
  const double *colC, *colS;
};

// The columns [lo, hi) of a row whose samples may fall inside the source, from the linear form of the
// mapping, a pixel wider on each side than the exact test that follows.
void SampleColumns(const TurnFrame &f, double rowS, double rowC, double Cx, int &lo, int &hi) {
  double a = 0, b = double(f.width);
  auto cut = [&](double base, double step, double limit) {
    if (std::fabs(step) < 1e-12) {
      if (base < -1 || base > limit + 1) a = 1, b = 0;
      return;
    }
    double x0 = -base / step, x1 = (limit - base) / step;
    if (x0 > x1) std::swap(x0, x1);
    a = std::max(a, x0 - 2), b = std::min(b, x1 + 2);
  };
  cut(f.cx - Cx * f.c - rowS, f.c, f.W);
  cut(f.cy - Cx * f.s + rowC, f.s, f.H);
  lo = b < a ? 0 : std::max(0, int(std::floor(a)));
  hi = b < a ? 0 : std::min(f.width, int(std::ceil(b)) + 1);
}

#if defined(__x86_64__)
// clang ignores the GCC form and would refuse the AVX2 intrinsics.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// Four lanes' pixel pairs as one register of the left pixels, then the right ones.
inline __m256i SplitPairs(const uint64_t *v) {
  const __m128 a = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i *>(v)));
  const __m128 b = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i *>(v + 2)));
  return _mm256_set_m128i(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))),
                          _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))));
}

// The interpolating turn of an 8-, 24- or 32-bit source (Spb bytes a pixel) into an 8-, 24- or 32-bit
// result, four result pixels at a time: each lane does the scalar loop's double operations in their
// order, so the values are the same to the bit. The source blocks of a band of rows are held and found
// by table; the source cursor stays where it is.
template <int Spb>
void TurnRowsWide(UCVOffscreen &dst, UCVOffscreen &src, const TurnFrame &f, double Cx) {
  constexpr int kTile = 64, kShift = 8, kLast = UCVOffscreen::kBlockSize - 1;
  constexpr uint32_t kRawWhite = 0xFFFFFFFFu;  // reads as white at either depth
  const int W = f.W, H = f.H, srow = src.GetBlockRowBytes(), dpb = dst.GetBitCount() / 8;
  const int across = (W + kLast) >> kShift, down = (H + kLast) >> kShift;
  UCVOffscreenBlockPins pins(&src);
  std::vector<const unsigned char *> bases(size_t(across) * size_t(down));
  std::vector<char> seen(bases.size());
  auto block = [&](int x, int y) -> const unsigned char * {
    const size_t i = size_t(y >> kShift) * size_t(across) + size_t(x >> kShift);
    if (!seen[i]) {
      bases[i] = pins.Address(x & ~kLast, y & ~kLast);
      seen[i] = 1;
    }
    return bases[i];
  };
  // A pixel's bytes; an 8-bit ink reads as its grey in each channel.
  auto raw = [&](const unsigned char *p) {
    if constexpr (Spb == 1) return uint32_t(255 - *p) * 0x010101u;
    uint32_t v = 0;
    std::memcpy(&v, p, Spb);
    return v;
  };
  // Two neighbours; smaller pixels are read one by one, not past the end of the block.
  auto pair = [&](const unsigned char *p) {
    uint64_t v;
    if constexpr (Spb == 4)
      std::memcpy(&v, p, 8);
    else
      v = raw(p) | uint64_t(raw(p + Spb)) << 32;
    return v;
  };
  // Any of the four inside the image, as the scalar read gives it: white outside or on a missing block.
  auto rawAt = [&](int x, int y) -> uint32_t {
    if (x >= W || y >= H) return kRawWhite;
    const unsigned char *b = block(x, y);
    return b ? raw(b + ptrdiff_t(y & kLast) * srow + ptrdiff_t(x & kLast) * Spb) : kRawWhite;
  };
  const __m256i m255 = _mm256_set1_epi32(255);
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  const __m256d vW = _mm256_set1_pd(double(W)), vH = _mm256_set1_pd(double(H)), vcx = _mm256_set1_pd(f.cx),
                vcy = _mm256_set1_pd(f.cy);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), white = _mm_set1_epi32(0xFFFFFF),
                opaque = _mm_set1_epi32(int(0xFF000000u)), vwidth = _mm_set1_epi32(f.width);
  const int drow = dst.GetBlockRowBytes();
  // The source lines a full tile at (X0, Y0) reads: per source row the columns inside the turned square,
  // two pixels wider on each side for the neighbours. Left out for turns along the axes, which read rows
  // in order.
  std::vector<const unsigned char *> ahead;
  const bool lean = std::fabs(f.s) > 1e-3 && std::fabs(f.c) > 1e-3;
  auto tileLines = [&](int X0, int Y0) {
    if (!lean) return;
    const double ox = f.cx + (X0 - Cx) * f.c - (Y0 - f.Cy) * f.s, oy = f.cy + (X0 - Cx) * f.s + (Y0 - f.Cy) * f.c;
    const double from0 = -2, to0 = kTile + 2;
    double ymin = oy, ymax = oy;
    for (const double u : {from0, to0})
      for (const double v : {from0, to0}) {
        const double y = oy + u * f.s + v * f.c;
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
      }
    const int step = 64 / Spb;
    for (int y = std::max(0, int(ymin)); y <= std::min(H - 1, int(ymax) + 1); ++y) {
      const double dv = y - oy;
      // u = du c + dv s and v = dv c - du s within [from0, to0], as ranges of du.
      double a0 = (from0 - dv * f.s) / f.c, a1 = (to0 - dv * f.s) / f.c;
      double b0 = (dv * f.c - to0) / f.s, b1 = (dv * f.c - from0) / f.s;
      if (a0 > a1) std::swap(a0, a1);
      if (b0 > b1) std::swap(b0, b1);
      const double from = std::max(a0, b0), to = std::min(a1, b1);
      if (from > to) continue;
      const int xl = std::max(0, int(std::floor(ox + from))), xr = std::min(W - 1, int(ox + to) + 1);
      for (int x = xl; x <= xr; x += step) {
        const unsigned char *b = block(x, y);
        if (b) ahead.push_back(b + ptrdiff_t(y & kLast) * srow + ptrdiff_t(x & kLast) * Spb);
      }
    }
  };
  double rowS[kTile], rowC[kTile];
  int lo[kTile], hi[kTile];
  // Tiles of the result, so that the source rows a tile reads stay in the nearest cache.
  for (int Y0 = 0; Y0 < f.height; Y0 += kTile) {
    const int rows = std::min(kTile, f.height - Y0);
    pins.Release();
    std::fill(seen.begin(), seen.end(), 0);
    int first = f.width, last = 0;
    for (int j = 0; j < rows; ++j) {
      rowS[j] = (Y0 + j - f.Cy) * f.s, rowC[j] = (Y0 + j - f.Cy) * f.c;
      SampleColumns(f, rowS[j], rowC[j], Cx, lo[j], hi[j]);
      if (lo[j] < hi[j]) first = std::min(first, lo[j]), last = std::max(last, hi[j]);
    }
    for (int X0 = first & ~(kTile - 1); X0 < last; X0 += kTile) {
      // The source lines of the next tile are read ahead, a share in each row of this one.
      ahead.clear();
      if (rows == kTile && X0 + kTile < last) tileLines(X0 + kTile, Y0);
      // The result block of the tile, asked for at the first pixel written.
      unsigned char *target = nullptr;
      bool asked = false;
      for (int j = 0; j < rows; ++j) {
        const int Y = Y0 + j;
        for (size_t k = ahead.size() * size_t(j) / kTile, e = ahead.size() * size_t(j + 1) / kTile; k < e; ++k)
          _mm_prefetch(reinterpret_cast<const char *>(ahead[k]), _MM_HINT_T0);
        const __m256d vrowS = _mm256_set1_pd(rowS[j]), vrowC = _mm256_set1_pd(rowC[j]);
        const int end = std::min(hi[j], X0 + kTile);
        for (int X = std::max(lo[j], X0) & ~3; X < end; X += 4) {
          const __m256d sx = _mm256_sub_pd(_mm256_add_pd(vcx, _mm256_loadu_pd(f.colC + X)), vrowS);
          const __m256d sy = _mm256_add_pd(_mm256_add_pd(vcy, _mm256_loadu_pd(f.colS + X)), vrowC);
          const __m256d inside = _mm256_and_pd(
              _mm256_and_pd(_mm256_cmp_pd(sx, zero, _CMP_GE_OQ), _mm256_cmp_pd(sy, zero, _CMP_GE_OQ)),
              _mm256_and_pd(_mm256_cmp_pd(sx, vW, _CMP_LT_OQ), _mm256_cmp_pd(sy, vH, _CMP_LT_OQ)));
          const __m128i column = _mm_add_epi32(lanes, _mm_set1_epi32(X));
          const int columns = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(column, vwidth)));
          const int in = _mm256_movemask_pd(inside) & columns;
          if (!in) continue;
          // Not negative where inside, so truncation is the floor.
          const __m128i ix = _mm256_cvttpd_epi32(sx), iy = _mm256_cvttpd_epi32(sy);
          // The usual group: four samples inside one source block, away from its last row and column; the
          // pixel pairs of both rows gathered at once.
          __m256i pairs[2];
          const __m128i lastColumn = _mm_set1_epi32(kLast);
          const __m128i lx = _mm_and_si128(ix, lastColumn), ly = _mm_and_si128(iy, lastColumn);
          // 8-bit pairs are gathered as four bytes, which must lie in the block row.
          const __m128i edge = _mm_or_si128(
              _mm_or_si128(Spb == 1 ? _mm_cmpgt_epi32(lx, _mm_set1_epi32(kLast - 3)) : _mm_cmpeq_epi32(lx, lastColumn),
                           _mm_cmpeq_epi32(ly, lastColumn)),
              _mm_or_si128(_mm_cmpgt_epi32(_mm_add_epi32(ix, _mm_set1_epi32(1)), _mm_set1_epi32(W - 1)),
                           _mm_cmpgt_epi32(_mm_add_epi32(iy, _mm_set1_epi32(1)), _mm_set1_epi32(H - 1))));
          const __m128i bxy = _mm_or_si128(_mm_srli_epi32(ix, kShift), _mm_slli_epi32(_mm_srli_epi32(iy, kShift), 16));
          const __m128i other = _mm_or_si128(edge, _mm_xor_si128(bxy, _mm_shuffle_epi32(bxy, 0)));
          const unsigned char *b0 = nullptr;
          bool gathered = false;
          if (Spb != 3 && in == 15 && _mm_testz_si128(other, other)) {
            b0 = block(_mm_cvtsi128_si32(ix), _mm_cvtsi128_si32(iy));
            gathered = true;
            if (!b0) {
              pairs[0] = pairs[1] = _mm256_set1_epi32(-1);
            } else if (Spb == 1) {
              const __m128i off = _mm_add_epi32(_mm_mullo_epi32(ly, _mm_set1_epi32(srow)), lx);
              const __m128i byte = _mm_set1_epi32(0xFF), grey = _mm_set1_epi32(0x010101);
              for (int r = 0; r < 2; ++r) {
                const __m128i g = _mm_i32gather_epi32(reinterpret_cast<const int *>(b0 + r * srow), off, 1);
                const __m128i left = _mm_sub_epi32(byte, _mm_and_si128(g, byte));
                const __m128i right = _mm_sub_epi32(byte, _mm_and_si128(_mm_srli_epi32(g, 8), byte));
                pairs[r] = _mm256_set_m128i(_mm_mullo_epi32(right, grey), _mm_mullo_epi32(left, grey));
              }
            } else {
              const __m128i off = _mm_add_epi32(_mm_mullo_epi32(ly, _mm_set1_epi32(srow)), _mm_slli_epi32(lx, 2));
              const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
              pairs[0] = _mm256_permutevar8x32_epi32(
                  _mm256_i32gather_epi64(reinterpret_cast<const long long *>(b0), off, 1), order);
              pairs[1] = _mm256_permutevar8x32_epi32(
                  _mm256_i32gather_epi64(reinterpret_cast<const long long *>(b0 + srow), off, 1), order);
            }
          }
          if (!gathered) {
            alignas(16) int32_t xs[4], ys[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(xs), ix);
            _mm_store_si128(reinterpret_cast<__m128i *>(ys), iy);
            // Per lane the pixel pairs of the two rows: c00 and c10, c01 and c11.
            alignas(16) uint64_t top[4], bottom[4];
            for (int i = 0; i < 4; ++i) {
              const int x = xs[i], y = ys[i];
              if (!(in >> i & 1)) {
                top[i] = bottom[i] = ~uint64_t(0);
              } else if (x + 1 < W && y + 1 < H && (x & kLast) != kLast && (y & kLast) != kLast) {
                const unsigned char *b = block(x, y);
                if (!b) {
                  top[i] = bottom[i] = ~uint64_t(0);
                } else {
                  const unsigned char *p = b + ptrdiff_t(y & kLast) * srow + ptrdiff_t(x & kLast) * Spb;
                  top[i] = pair(p), bottom[i] = pair(p + srow);
                }
              } else {
                top[i] = rawAt(x, y) | uint64_t(rawAt(x + 1, y)) << 32;
                bottom[i] = rawAt(x, y + 1) | uint64_t(rawAt(x + 1, y + 1)) << 32;
              }
            }
            pairs[0] = SplitPairs(top), pairs[1] = SplitPairs(bottom);
          }
          // Per corner the channels as the colour read gives them (premultiplied at 32 bits), in byte order.
          __m128i ch[4][3], P[4];
          for (int r = 0; r < 2; ++r) {
            const __m256i v = pairs[r];
            const __m256i a1 = _mm256_add_epi32(_mm256_srli_epi32(v, 24), _mm256_set1_epi32(1));
            __m256i cn[3];
            for (int n = 0; n < 3; ++n) {
              cn[n] = _mm256_and_si256(_mm256_srli_epi32(v, 8 * n), m255);
              if constexpr (Spb == 4) cn[n] = _mm256_srli_epi32(_mm256_mullo_epi32(cn[n], a1), 8);
              ch[2 * r][n] = _mm256_castsi256_si128(cn[n]);
              ch[2 * r + 1][n] = _mm256_extracti128_si256(cn[n], 1);
            }
            const __m256i p =
                _mm256_or_si256(cn[0], _mm256_or_si256(_mm256_slli_epi32(cn[1], 8), _mm256_slli_epi32(cn[2], 16)));
            P[2 * r] = _mm256_castsi256_si128(p);
            P[2 * r + 1] = _mm256_extracti128_si256(p, 1);
          }
          const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(P[0], P[1]),
                                             _mm_and_si128(_mm_cmpeq_epi32(P[0], P[2]), _mm_cmpeq_epi32(P[0], P[3])));
          const int sameMask = _mm_movemask_ps(_mm_castsi128_ps(same));
          const int write = in & ~_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(same, _mm_cmpeq_epi32(P[0], white))));
          if (!write) continue;
          __m128i out = _mm_or_si128(P[0], opaque);
          if ((sameMask & in) != in) {
            const __m256d fx = _mm256_sub_pd(sx, _mm256_cvtepi32_pd(ix));
            const __m256d fy = _mm256_sub_pd(sy, _mm256_cvtepi32_pd(iy));
            const __m256d gx = _mm256_sub_pd(one, fx), gy = _mm256_sub_pd(one, fy);
            __m128i mixed = opaque;
            // A grey source's three channels are one value mixed three times alike.
            constexpr int kChannels = Spb == 1 ? 1 : 3;
            for (int n = 0; n < kChannels; ++n) {
              const __m256d d00 = _mm256_cvtepi32_pd(ch[0][n]), d10 = _mm256_cvtepi32_pd(ch[1][n]);
              const __m256d d01 = _mm256_cvtepi32_pd(ch[2][n]), d11 = _mm256_cvtepi32_pd(ch[3][n]);
              const __m256d lower = _mm256_add_pd(_mm256_mul_pd(fx, d11), _mm256_mul_pd(gx, d01));
              const __m256d upper = _mm256_add_pd(_mm256_mul_pd(fx, d10), _mm256_mul_pd(gx, d00));
              const __m256d v = _mm256_add_pd(_mm256_mul_pd(fy, lower), _mm256_mul_pd(gy, upper));
              const __m128i value = _mm256_cvttpd_epi32(v);
              mixed = _mm_or_si128(mixed, Spb == 1 ? _mm_mullo_epi32(value, _mm_set1_epi32(0x010101))
                                                   : _mm_slli_epi32(value, 8 * n));
            }
            out = _mm_blendv_epi8(mixed, out, same);
          }
          if (!asked) {
            int count = 0;
            asked = true;
            if (dst.GetSpan(X, Y, count)) target = dst.GetBaseAddress();
          }
          if (!target) continue;
          unsigned char *d = target + ptrdiff_t(Y & kLast) * drow + ptrdiff_t(X & kLast) * dpb;
          if (dpb == 4 && write == 15) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), out);
            continue;
          }
          if (Spb == 1 && dpb == 1) {
            // A grey's luminance is the grey itself: the ink is its complement.
            const __m128i byte = _mm_set1_epi32(0xFF);
            const __m128i low = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
            const __m128i ink = _mm_shuffle_epi8(_mm_sub_epi32(byte, _mm_and_si128(out, byte)), low);
            const uint32_t inks = uint32_t(_mm_cvtsi128_si32(ink));
            if (write == 15) {
              std::memcpy(d, &inks, 4);
            } else {
              for (int i = 0; i < 4; ++i)
                if (write >> i & 1) d[i] = static_cast<unsigned char>(inks >> (8 * i));
            }
            continue;
          }
          alignas(16) uint32_t o[4];
          _mm_store_si128(reinterpret_cast<__m128i *>(o), out);
          for (int i = 0; i < 4; ++i) {
            if (!(write >> i & 1)) continue;
            if (dpb == 4)
              std::memcpy(d + 4 * i, &o[i], 4);
            else if (dpb == 3)
              std::memcpy(d + 3 * i, &o[i], 3);
            else  // as the 8-bit colour setter stores
              d[i] = static_cast<unsigned char>(
                  255 - ucvoffscreen_p::Lum(int(o[i] >> 16 & 0xFF), int(o[i] >> 8 & 0xFF), int(o[i] & 0xFF)));
          }
        }
      }
    }
  }
}

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

void RotateSmooth(UCVOffscreen &dst, UCVOffscreen &src, int angle, double s, double c) {
  const int W = src.GetWidth(), H = src.GetHeight();
  const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
  double ew = 0, eh = 0;
  ucvrotate::RotatedExtent(W, H, angle, ew, eh);
  const int width = static_cast<int>(ew) + 1, height = static_cast<int>(eh) + 1;
  dst.Create(MemoryFor(dst, src), width, height,
             src.GetResolution());
  const double Cx = ew / 2, Cy = eh / 2;
  UCVOffscreenAutoLock ls(&src, 0), ld(&dst, 1);
  const int sbits = src.GetBitCount(), dbits = dst.GetBitCount();
  // 24- and 32-bit sources are read on the block under the cursor, the way Get24BitColor reads them.
  const bool direct = sbits == 24 || sbits == 32;
  const int spb = sbits / 8, srow = src.GetBlockRowBytes();
  const unsigned char *base = nullptr;
  int blockLeft = 0, blockTop = 0;
  bool haveBlock = false;
  auto locate = [&](int x, int y) {
    if (!haveBlock || unsigned(x - blockLeft) >= unsigned(UCVOffscreen::kBlockSize) ||
        unsigned(y - blockTop) >= unsigned(UCVOffscreen::kBlockSize)) {
      src.MoveCursor(x, y);
      base = src.GetBaseAddress();
      blockLeft = x & ~(UCVOffscreen::kBlockSize - 1);
      blockTop = y & ~(UCVOffscreen::kBlockSize - 1);
      haveBlock = true;
    }
  };
  auto colour = [sbits](const unsigned char *p) {
    return (sbits == 32 ? ucvoffscreen_p::Premultiplied24(p) : ucvoffscreen_p::ColourP(p)) & kWhite;
  };
  auto read = [&](int x, int y) -> uint32_t {
    if (x < 0 || y < 0 || x >= W || y >= H) return kWhite;
    if (!direct) {
      src.MoveCursor(x, y);
      return src.Get24BitColor() & kWhite;
    }
    locate(x, y);
    if (!base) return kWhite;  // a missing block reads white
    return colour(base + ptrdiff_t(y - blockTop) * srow + ptrdiff_t(x - blockLeft) * spb);
  };
  // 24- and 32-bit destinations are written on their block rows, as Set24BitColor stores.
  unsigned char *span = nullptr;
  int spanY = -1, spanLeft = 0, spanEnd = 0;
  auto write = [&](int X, int Y, uint32_t v) {
    if (dbits != 24 && dbits != 32) {
      dst.MoveCursor(X, Y);
      dst.Set24BitColor(v);
      return;
    }
    if (Y != spanY || X < spanLeft || X >= spanEnd) {
      int count = 0;
      span = dst.GetSpan(X, Y, count);
      spanY = Y, spanLeft = X, spanEnd = X + count;
    }
    if (!span) return;
    unsigned char *q = span + ptrdiff_t(X - spanLeft) * (dbits / 8);
    if (dbits == 32)
      ucvoffscreen_p::PutBGRA(q, 0xFF000000u | (v & 0x00FFFFFFu));
    else
      ucvoffscreen_p::PutBGR(q, v);
  };
  // The products of the mapping by column and by row, the same values the per-pixel expression makes;
  // the wide form reads whole groups of four.
  std::vector<double> colC(size_t(std::max(width, 0) + 4)), colS(colC.size());
  for (int X = 0; X < int(colC.size()); ++X) {
    colC[size_t(X)] = (X - Cx) * c;
    colS[size_t(X)] = (X - Cx) * s;
  }
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide && (direct || sbits == 8) && (dbits == 8 || dbits == 24 || dbits == 32)) {
    const TurnFrame f{W, H, width, height, cx, cy, Cy, s, c, colC.data(), colS.data()};
    if (sbits == 32)
      TurnRowsWide<4>(dst, src, f, Cx);
    else if (sbits == 24)
      TurnRowsWide<3>(dst, src, f, Cx);
    else
      TurnRowsWide<1>(dst, src, f, Cx);
    return;
  }
#endif
  constexpr int kLast = UCVOffscreen::kBlockSize - 1;
  for (int Y = 0; Y < height; ++Y) {
    const double rowS = (Y - Cy) * s, rowC = (Y - Cy) * c;
    for (int X = 0; X < width; ++X) {
      const double sx = cx + colC[size_t(X)] - rowS;
      const double sy = cy + colS[size_t(X)] + rowC;
      if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
      // Not negative here, so truncation is the floor.
      const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
      const double fx = sx - ix, fy = sy - iy;
      uint32_t c00, c10, c01, c11;
      if (direct && ix + 1 < W && iy + 1 < H && (ix & kLast) != kLast && (iy & kLast) != kLast) {
        // All four in one block: read on its rows.
        locate(ix, iy);
        if (!base) {
          c00 = c10 = c01 = c11 = kWhite;
        } else {
          const unsigned char *p = base + ptrdiff_t(iy - blockTop) * srow + ptrdiff_t(ix - blockLeft) * spb;
          c00 = colour(p), c10 = colour(p + spb), c01 = colour(p + srow), c11 = colour(p + srow + spb);
        }
      } else {
        c00 = read(ix, iy), c10 = read(ix + 1, iy), c01 = read(ix, iy + 1), c11 = read(ix + 1, iy + 1);
      }
      uint32_t out = c00;
      if (c00 == c10 && c00 == c01 && c00 == c11) {
        if (c00 == kWhite) continue;
      } else {
        out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          auto ch = [shift](uint32_t v) { return double((v >> shift) & 0xFF); };
          const double v = fy * (fx * ch(c11) + (1 - fx) * ch(c01)) + (1 - fy) * (fx * ch(c10) + (1 - fx) * ch(c00));
          out |= uint32_t(static_cast<int>(v)) << shift;
        }
      }
      write(X, Y, out);
    }
  }
}

}  // namespace

void UCVOffscreen::CreateRotationImage(UCVOffscreen &source, int angle, int interpolate) {
  const double theta = angle * kPi / 180.0;
  const double s = std::sin(theta), c = std::cos(theta);
  try {
    if (interpolate)
      RotateSmooth(*this, source, angle, s, c);
    else
      RotateNearest(*this, source, s, c);
  } catch (...) {
    Destroy();
    throw;
  }
}

UCVOffscreen *UCVOffscreen::CreateAndRotate90() {
  UCVOffscreen *out = CreateOffscreen(m_nBitCount);
  if (!out) return nullptr;
  try {
    out->Create(m_pVirtualMemory ? m_pVirtualMemory : ucGetVirtualMemory(), m_nHeight, m_nWidth,
                m_dResolution);
    UCVOffscreenAutoLock ls(this, 0), ld(out, 1);
    UCBlockGetter blocks(this, GetRect(), 1);
    UCRect part;
    const int W = m_nWidth;
    while (blocks.GetNextBlock(part)) {
      if (!GetBlockExist(part.left, part.top)) continue;
      for (int y = part.top; y < part.bottom; ++y) {
        MoveCursor(part.left, y);
        for (int x = part.left; x < part.right; ++x, NextCursorX()) {
          out->MoveCursor(y, W - 1 - x);
          out->SetColor(GetColor());
        }
      }
    }
  } catch (...) {
    DeleteOffscreen(out);
    return nullptr;
  }
  return out;
}
