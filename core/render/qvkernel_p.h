// What the display kernels share: the two display pixel forms, the pixel write in plain and keep-coverage
// mode, the walks over the three zoom classes and the readers of packed 1- and 2-bit rows.
//
// Zoom classes: kMag (the rectangle is in destination pixels, each source pixel an m x m square), 1 (1:1)
// and 2..32 (the rectangle is in source pixels, each z x z cell one destination pixel). A cell cut by the
// rectangle's edge reads only what lies inside; the rest counts as empty.
#pragma once

#include <algorithm>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/ulw/ulwtypes.h"

namespace qvk {

constexpr int kMag = 0;

// floor(x / 255) for 0 <= x <= 65535, the same value as a division table.
inline unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

inline int Log2(int z) { return z >= 32 ? 5 : z >= 16 ? 4 : z >= 8 ? 3 : z >= 4 ? 2 : z >= 2 ? 1 : 0; }

// A colour as the destination stores it: blue, green, red (gray pixels use c[0] only).
struct Colour {
  uint8_t c[3];
};

inline unsigned GrayOf(unsigned r, unsigned g, unsigned b) { return (r + 4 * g + 2 * b) / 7; }

// Gray display pixel: byte 0 coverage, byte 1 value.
struct GrayPx {
  static constexpr int kBytes = 2, kChannels = 1, kCov = 0, kFirst = 1;
  static Colour FromWord(uint32_t w) { return {{uint8_t(GrayOf(w & 255, (w >> 8) & 255, (w >> 16) & 255)), 0, 0}}; }
  static Colour FromBgr(unsigned b, unsigned g, unsigned r) { return {{uint8_t(GrayOf(r, g, b)), 0, 0}}; }
};

// Colour display pixel: blue, green, red, coverage.
struct RgbPx {
  static constexpr int kBytes = 4, kChannels = 3, kCov = 3, kFirst = 0;
  static Colour FromWord(uint32_t w) { return {{uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)}}; }
  static Colour FromBgr(unsigned b, unsigned g, unsigned r) { return {{uint8_t(b), uint8_t(g), uint8_t(r)}}; }
};

// A colour byte composited over white with coverage a (1..254), taken back to its plain value.
inline unsigned Uncomposite(unsigned c, unsigned a) {
  int v = 255 - int(((255 - c) * 255 + a - 1) / a);
  return v < 0 ? 0 : unsigned(v);
}
inline unsigned Composite(unsigned c, unsigned a) { return 255 - Div255((255 - c) * a); }
inline bool Partial(unsigned a) { return a - 1 < 254; }

// Writes colour k with strength f (255: full write; 0 still passes a keep-coverage pixel through the
// un-composite and composite steps).
template <class P>
inline void Put(uint8_t *p, const Colour &k, unsigned f, bool keep) {
  uint8_t *ch = p + P::kFirst;
  if (!keep) {
    if (f >= 255) {
      for (int i = 0; i < P::kChannels; ++i) ch[i] = k.c[i];
      p[P::kCov] = 255;
    } else {
      for (int i = 0; i < P::kChannels; ++i) ch[i] = uint8_t(Div255(k.c[i] * f + ch[i] * (255 - f)));
      p[P::kCov] = uint8_t(Div255(p[P::kCov] * (255 - f) + 255 * f));
    }
    return;
  }
  unsigned a = p[P::kCov];
  bool partial = Partial(a);
  for (int i = 0; i < P::kChannels; ++i) {
    unsigned c = f >= 255 ? k.c[i] : Div255(k.c[i] * f + (partial ? Uncomposite(ch[i], a) : ch[i]) * (255 - f));
    ch[i] = uint8_t(partial ? Composite(c, a) : c);
  }
}

// The common coverage rule: e = source coverage x opacity; nothing up to 255, full from 65280.
// The strength PutE writes with (0: nothing).
inline unsigned StrengthE(unsigned e) { return e <= 255 ? 0 : e >= 65280 ? 255 : e >> 8; }

template <class P>
inline void PutE(uint8_t *p, const Colour &k, unsigned e, bool keep) {
  if (e <= 255) return;
  Put<P>(p, k, StrengthE(e), keep);
}

// Subtracts the darkness of s from a pixel in proportion to what its coverage leaves open of d (24-bit
// sources are drawn beneath what is there).
template <class P>
inline void Subtract(uint8_t *p, const Colour &s, unsigned d, bool keep) {
  uint8_t *ch = p + P::kFirst;
  unsigned a = p[P::kCov];
  unsigned k = Div255((255 - a) * d);
  bool partial = keep && Partial(a);
  for (int i = 0; i < P::kChannels; ++i) {
    unsigned c = partial ? Uncomposite(ch[i], a) : ch[i];
    unsigned t = Div255((255 - s.c[i]) * k);
    c = c > t ? c - t : 0;
    ch[i] = uint8_t(partial ? Composite(c, a) : c);
  }
  if (!keep) p[P::kCov] = uint8_t(255 - Div255((255 - d) * a));
}

inline int Mod(int v, int m) {
  int r = v % m;
  return r < 0 ? r + m : r;
}

// Enlarged walk: fn(dst, n, srcRow, col, x, y) once per run of n destination pixels showing source column
// col of srcRow; x, y are the run's first pixel relative to the rectangle.
template <class Fn>
inline void WalkMag(const RECT *r, uint8_t *dst, int dstStride, int bpp, const uint8_t *src, int srcStride, int m,
                    Fn &&fn) {
  int w = r->right - r->left, h = r->bottom - r->top;
  if (w <= 0 || h <= 0 || m < 1) return;
  int firstX = m - Mod(r->left, m);
  int rows = m - Mod(r->top, m);
  const uint8_t *row = src;
  for (int y = 0; y < h; ++y, dst += dstStride) {
    int run = firstX;
    for (int x = 0, col = 0; x < w; x += run, run = m, ++col) fn(dst + x * bpp, std::min(run, w - x), row, col, x, y);
    if (--rows == 0) {
      rows = m;
      row += srcStride;
    }
  }
}

// WalkMag over a 1-bit source from bit b0 of each row: fn(dst, n) once per run showing a set bit. The
// clear rest of a source byte is passed over at once, as line art is mostly clear.
template <class Fn>
inline void WalkMagBits(const RECT *r, uint8_t *dst, int dstStride, int bpp, const uint8_t *src, int srcStride, int m,
                        int b0, Fn &&fn) {
  int w = r->right - r->left, h = r->bottom - r->top;
  if (w <= 0 || h <= 0 || m < 1) return;
  const int firstX = m - Mod(r->left, m);
  int rows = m - Mod(r->top, m);
  const uint8_t *row = src;
  for (int y = 0; y < h; ++y, dst += dstStride) {
    for (int x = 0, col = 0, run = firstX; x < w;) {
      const int bit = b0 + col;
      const unsigned rest = (unsigned(row[bit >> 3]) << (bit & 7)) & 0xFFu;
      if (!rest) {
        const int skip = 8 - (bit & 7);
        x += run + (skip - 1) * m;
        col += skip;
        run = m;
        continue;
      }
      if (rest & 0x80u) fn(dst + x * bpp, std::min(run, w - x));
      x += run;
      run = m;
      ++col;
    }
    if (--rows == 0) {
      rows = m;
      row += srcStride;
    }
  }
}

// Reduced walk: fn(dst, srcRow, col, cw, ch, i, rowsLeft) once per cell; col is the cell's first source
// column relative to the rectangle, cw x ch the part of the z x z cell inside it, i the cell's column and
// rowsLeft the cell rows still to draw, the current one included.
template <class Fn>
inline void WalkCells(const RECT *r, int z, uint8_t *dst, int dstStride, int bpp, const uint8_t *src, int srcStride,
                      Fn &&fn) {
  int w = r->right - r->left, h = r->bottom - r->top;
  if (w <= 0 || h <= 0) return;
  int rows = (h + z - 1) / z;
  for (int j = 0; j < rows; ++j, dst += dstStride, src += srcStride * z) {
    int ch = std::min(z, h - j * z);
    uint8_t *d = dst;
    for (int i = 0, col = 0; col < w; ++i, col += z, d += bpp) fn(d, src, col, std::min(z, w - col), ch, i, rows - j);
  }
}

// Packed rows, leftmost pixel in the high bits. Bit n of a 1-bit row, pixel n of a 2-bit row.
inline unsigned Bit1(const uint8_t *row, int n) { return (row[n >> 3] >> (7 - (n & 7))) & 1; }
inline unsigned Pix2(const uint8_t *row, int n) { return (row[n >> 2] >> (6 - 2 * (n & 3))) & 3; }

// nbits (1..32) bits from bit position pos, right-aligned, touching only the bytes they lie in.
inline uint64_t Bits(const uint8_t *row, int pos, int nbits) {
  const uint8_t *p = row + (pos >> 3);
  int off = pos & 7, bytes = (off + nbits + 7) >> 3;
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return (v >> (bytes * 8 - off - nbits)) & ((uint64_t(1) << nbits) - 1);
}

// Set bits of every byte value (the processors of the baseline have no population-count instruction).
struct BitCountTable {
  uint8_t n[256];
  constexpr BitCountTable() : n() {
    for (int i = 0; i < 256; ++i)
      n[i] = uint8_t((i & 1) + ((i >> 1) & 1) + ((i >> 2) & 1) + ((i >> 3) & 1) + ((i >> 4) & 1) + ((i >> 5) & 1) +
                     ((i >> 6) & 1) + ((i >> 7) & 1));
  }
};
inline constexpr BitCountTable kBitCount{};

inline unsigned PopCount(uint64_t v) {
  unsigned k = 0;
  for (; v; v >>= 8) k += kBitCount.n[v & 255];
  return k;
}

// Set pixels of n 1-bit pixels from pixel pos, over ch rows.
inline unsigned Count1(const uint8_t *row, int stride, int pos, int n, int ch) {
  unsigned k = 0;
  if ((n == 2 || n == 4) && (pos & (n - 1)) == 0) {
    // Half and quarter size: the cell's bits of a row lie in one byte.
    const int byte = pos >> 3, shift = 8 - n - (pos & 7);
    const unsigned mask = (1u << n) - 1;
    for (int y = 0; y < ch; ++y, row += stride) k += kBitCount.n[(row[byte] >> shift) & mask];
    return k;
  }
  for (int y = 0; y < ch; ++y, row += stride) k += PopCount(Bits(row, pos, n));
  return k;
}

// Visible (value 2, 3) and value-3 pixels of n 2-bit pixels from pixel pos, over ch rows.
inline void Count2(const uint8_t *row, int stride, int pos, int n, int ch, unsigned &visible, unsigned &first) {
  visible = first = 0;
  if ((n == 2 || n == 4) && (pos & (n - 1)) == 0) {
    const int byte = pos >> 2, shift = 8 - 2 * n - 2 * (pos & 3);
    const unsigned mask = (1u << (2 * n)) - 1;
    for (int y = 0; y < ch; ++y, row += stride) {
      unsigned v = (row[byte] >> shift) & mask, hi = v & 0xAA;
      visible += kBitCount.n[hi];
      first += kBitCount.n[hi & (v << 1) & 0xFF];
    }
    return;
  }
  for (int y = 0; y < ch; ++y, row += stride) {
    for (int done = 0; done < n; done += 16) {
      int m = std::min(16, n - done);
      uint64_t v = Bits(row, 2 * (pos + done), 2 * m);
      uint64_t hi = v & 0xAAAAAAAAull;
      visible += PopCount(hi);
      first += PopCount(hi & (v << 1));
    }
  }
}

// Sums of the blue, green, red and alpha bytes of the cell's 32-bit pixels whose alpha is not 0; their
// number is the result.
inline unsigned SumCell32(const uint8_t *row, int stride, int col, int cw, int ch, unsigned sum[4]) {
  unsigned n = 0;
  sum[0] = sum[1] = sum[2] = sum[3] = 0;
#ifdef __SSE2__
  // Four pixels a row in one register: a cell costs a few instructions, an empty one too.
  if (cw == 4) {
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int(0xFF000000u));
    __m128i acc = zero;
    for (int y = 0; y < ch; ++y, row += stride) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 4 * col));
      const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero);
      const unsigned m = unsigned(_mm_movemask_ps(_mm_castsi128_ps(clear)));
      n += 4 - unsigned((0x4332322132212110ull >> (4 * m)) & 0xF);  // set bits of the 4-bit mask
      const __m128i kept = _mm_andnot_si128(clear, v);
      acc = _mm_add_epi16(acc, _mm_add_epi16(_mm_unpacklo_epi8(kept, zero), _mm_unpackhi_epi8(kept, zero)));
    }
    alignas(16) uint16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), acc);
    for (int i = 0; i < 4; ++i) sum[i] = unsigned(lanes[i]) + lanes[i + 4];
    return n;
  }
#endif
  for (int y = 0; y < ch; ++y, row += stride)
    for (int x = 0; x < cw; ++x) {
      const uint8_t *s = row + 4 * (col + x);
      if (!s[3]) continue;
      ++n;
      for (int i = 0; i < 4; ++i) sum[i] += s[i];
    }
  return n;
}

// The 1:1 walk over a 1-bit source: fn(dst, x, y) per set pixel, left to right, a byte at a time so that
// empty bytes cost one test and set bits are found without testing the clear ones.
template <class Fn>
inline void WalkBits100(const RECT *r, uint8_t *dst, int dstStride, int bpp, const uint8_t *src, int srcStride,
                        Fn &&fn) {
  const int w = r->right - r->left, h = r->bottom - r->top, b0 = Mod(r->left, 8);
  if (w <= 0 || h <= 0) return;
  const int last = (b0 + w - 1) >> 3;
  const unsigned firstMask = 0xFFu >> b0, lastMask = 0xFFu << (7 - ((b0 + w - 1) & 7));
  for (int y = 0; y < h; ++y, src += srcStride, dst += dstStride)
    for (int k = 0; k <= last; ++k) {
      unsigned bits = src[k];
      if (k == 0) bits &= firstMask;
      if (k == last) bits &= lastMask;
      while (bits) {
        int bit = __builtin_clz(bits) - 24, x = k * 8 + bit - b0;
        fn(dst + x * bpp, x, y);
        bits &= ~(0x80u >> bit);
      }
    }
}

// ceil(2^32 / n) for the cell counts 1 .. 1024: x * it >> 32 is x / n for every x below 2^32 / n, which
// covers a cell's channel sums (n x 255 at most).
struct CellReciprocals {
  uint64_t r[1025];
  constexpr CellReciprocals() : r() {
    for (uint64_t n = 1; n <= 1024; ++n) r[n] = ((uint64_t(1) << 32) + n - 1) / n;
  }
};
inline constexpr CellReciprocals kCellReciprocal{};

// floor(sum / n) for a cell of n (1 .. 1024) pixels whose channel sum is at most n x 255.
inline unsigned CellMean(unsigned sum, unsigned n) {
  return unsigned((uint64_t(sum) * kCellReciprocal.r[n]) >> 32);
}

// Normal blend of n straight-alpha pixels (blue, green, red, alpha) into colour display pixels, plain mode:
// each byte becomes (d (255 - sa) + s sa) / 255 with sa = (alpha x opacity) >> 8, the coverage blending
// toward 255.
void BlendRowNormal(uint8_t *d, const uint8_t *s, int n, unsigned opacity);

// A row of reduced cells written with colour k, cell i at strength f[i] (0: left as it is; otherwise as
// Put without keep-coverage), each run of equal strength at once.
void BlendStrengthRowRgb(uint8_t *dst, const Colour &k, const uint8_t *f, int cells);

// Mosaic cell tables (256 x 256 words, row-major): mean colour in bytes 0-2 (red, green, blue), 0xFF on top
// when a pixel of the cell is covered.
void MosaicCellStatistics(uint32_t *table, const RECT *rect, const uint8_t *dst, int dstStride, int scale, int cellSize,
                          int phaseX, int phaseY);
void BuildMosaicCells(uint32_t *table, const RECT *rect, const uint8_t *dst, int dstStride, int zoom, int cellSize,
                      int offsetX, int offsetY);

}  // namespace qvk
