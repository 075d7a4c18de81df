// Kernels of 1-bit and 2-bit sources: line art in one or two colours, the 25 % coverage eraser, and the
// reverse and mask effects that use a 1-bit image as their mask.
//
// Sections: 1-bit, 2-bit, erase, reverse and mask, exported names.
#include <cstring>
#include <type_traits>
#include <vector>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/render/qvdisplaykernels.h"
#include "core/render/qvkernel_p.h"

namespace qvk {
namespace {

// Selects the gray branches at compile time. Render1, Render2 and Effect round, return early or
// treat empty pixels differently for the two pixel forms, so changing a shared formula can alter
// one form and not the other.
template <class P>
constexpr bool kGray = std::is_same_v<P, GrayPx>;

#if defined(__x86_64__) && defined(__GNUC__)
// BlendRunRgb's partial blend eight pixels at a time on processors with AVX2; answers the pixels done.
__attribute__((target("avx2"))) int BlendRunRgbAvx2(uint8_t *d, const Colour &k, unsigned f, int n) {
  // The product reaches 255 x 254 = 64770, past a signed short, but only its 16 bits matter: the
  // additions wrap modulo 65536 and _mm256_mulhi_epu16 reads the lanes as unsigned.
  const auto kf = [&](int c) { return static_cast<short>(c * int(f)); };
  const short a0 = kf(k.c[0]), a1 = kf(k.c[1]), a2 = kf(k.c[2]), a3 = kf(255);
  // Lane order follows the pixel bytes: blue, green, red, coverage. The fourth lane blends toward
  // 255, so the coverage byte needs no step of its own.
  const __m256i add = _mm256_setr_epi16(a0, a1, a2, a3, a0, a1, a2, a3, a0, a1, a2, a3, a0, a1, a2, a3);
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(255 - f)), div = _mm256_set1_epi16(short(0x8081));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  // Takes whole groups of eight only. The caller finishes the up to seven pixels left over,
  // starting from the returned count.
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + 4 * i));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), keep), add);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), keep), add);
    // t / 255 for t <= 65535 is (t * 0x8081) >> 23.
    lo = _mm256_srli_epi16(_mm256_mulhi_epu16(lo, div), 7);
    hi = _mm256_srli_epi16(_mm256_mulhi_epu16(hi, div), 7);
    // Unpack and pack both work inside each 128-bit half, so the pixels come back in their
    // original order without a permute.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + 4 * i), _mm256_packus_epi16(lo, hi));
  }
  // Clears the upper register halves before the caller goes on with SSE code, which can otherwise
  // run slower after AVX instructions.
  _mm256_zeroupper();
  return i;
}
#endif

// n colour pixels written with colour k at strength f (1..255), as Put without keep-coverage does.
void BlendRunRgb(uint8_t *d, const Colour &k, unsigned f, int n) {
  // Full strength replaces the pixel, so nothing is read. The word is laid out for little-endian
  // storage: colour bytes 1, 2, 3 give 0xFF030201, stored as 1, 2, 3, 255.
  if (f >= 255) {
    const uint32_t word = uint32_t(k.c[0]) | uint32_t(k.c[1]) << 8 | uint32_t(k.c[2]) << 16 | 0xFF000000u;
    for (int i = 0; i < n; ++i) std::memcpy(d + 4 * i, &word, 4);
    return;
  }
  // i runs through all the stages below, each starting where the one before stopped. With AVX2, n
  // = 23 gives 16 pixels to the wide loop, 4 to the SSE2 loop and 3 to Put. All of them round down
  // x / 255, so a pixel's result does not depend on the stage that wrote it.
  int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (n >= 16 && __builtin_cpu_supports("avx2")) i = BlendRunRgbAvx2(d, k, f, n);
#endif
#ifdef __SSE2__
  // Four pixels at a time in 16-bit lanes: c x (255 - f) + k x f stays within 65025.
  const auto kf = [&](int c) { return static_cast<short>(c * int(f)); };
  const __m128i add = _mm_setr_epi16(kf(k.c[0]), kf(k.c[1]), kf(k.c[2]), kf(255), kf(k.c[0]), kf(k.c[1]), kf(k.c[2]), kf(255));
  const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - f)), div = _mm_set1_epi16(short(0x8081));
  const __m128i zero = _mm_setzero_si128();
  const auto div255 = [&](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, div), 7); };
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + 4 * i));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), keep), add);
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), keep), add);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4 * i), _mm_packus_epi16(div255(lo), div255(hi)));
  }
#endif
  for (; i < n; ++i) Put<RgbPx>(d + 4 * i, k, f, false);
}

// The strength PutE gives a reduced cell of n set pixels: 0 draws nothing.
inline unsigned CellStrength(unsigned opacity, unsigned n, int shift) {
  // shift is log2 of the cell's pixel count. At 1:4 with 8 of 16 pixels set and opacity 256: 2040
  // >> 4 = 127, times 256 gives strength 127. Sparse cells vanish: at 1:32 up to 4 set pixels of
  // 1024 give 1020 >> 10 = 0.
  return StrengthE(opacity * ((255 * n) >> shift));
}

// The reduced colour kernel without keep-coverage, a destination row at a time: the cells' strengths
// first (eight bytes, or one, clear or set in all of a cell row's source rows settle their cells at once), then each run
// of equal strength written together. Line art and tone masks are mostly long clear and set runs.
void Render1ReducedRgb(int zoom, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
                       const Colour &k) {
  // Without keep-coverage a cell's result depends only on its strength and the pixel beneath,
  // which is what lets whole runs be written at once. src must point at the byte that holds source
  // column r->left, since only r->left modulo 8 is used to find the first bit.
  const int w = r->right - r->left, h = r->bottom - r->top;
  if (w <= 0 || h <= 0) return;
  // cells rounds up, so a column cut by the right edge still gets its destination pixel. A byte
  // holds whole cells only up to 1:8; at 1:16 and 1:32 perByte is 0 and switches the byte shortcut
  // off. A word holds 64 / zoom cells, two of them at 1:32.
  const int shift = 2 * Log2(zoom), b0 = Mod(r->left, 8), cells = (w + zoom - 1) / zoom;
  const int perByte = zoom <= 8 ? 8 / zoom : 0, perWord = 64 / zoom;
  // The strength of a cell with all its pixels set. It can be 0: opacity 1 gives 1 x 255 = 255,
  // which StrengthE still counts as nothing.
  const unsigned full = CellStrength(unsigned(opacity), unsigned(zoom * zoom), shift);
  // Whole words all clear or all set through the rectangle, as a tone's mask mostly is: every cell is
  // whole and of one strength.
  if (b0 == 0 && w % 64 == 0 && w % zoom == 0 && h % zoom == 0) {
    // The first word decides which of the two patterns to look for, and the first word that
    // differs ends the scan. The width is a multiple of 64 here, so the eight-byte reads stay
    // inside the rectangle's columns.
    uint64_t first;
    std::memcpy(&first, src, 8);
    bool uniform = first == 0 || first == ~uint64_t(0);
    for (int y = 0; y < h && uniform; ++y)
      for (int x = 0; x < w / 8 && uniform; x += 8) {
        uint64_t v;
        std::memcpy(&v, src + ptrdiff_t(y) * ss + x, 8);
        uniform = v == first;
      }
    if (uniform) {
      // All clear draws nothing, and neither does a strength of 0, which BlendRunRgb does not
      // accept. Otherwise each destination row is a single run.
      if (first && full)
        for (int j = 0; j < h / zoom; ++j) BlendRunRgb(dst + ptrdiff_t(j) * ds, k, full, cells);
      return;
    }
  }
  // One strength per cell, reused for every destination row. The loop below fills all cells of a
  // row before the row is blended, so nothing carries over from the row before.
  std::vector<uint8_t> f(size_t(cells) + 8);
  for (int j = 0; j * zoom < h; ++j, dst += ds, src += ss * zoom) {
    const int ch = std::min(zoom, h - j * zoom);
    for (int i = 0, col = 0; i < cells;) {
      const int pos = b0 + col;
      // The 64 pixels must start on a byte and lie wholly inside the rectangle, and the cell row
      // must have its full height. As zoom divides 64, they then make up exactly perWord whole
      // cells. With an odd b0 the position never reaches a byte boundary, because col grows in
      // even steps, and each cell is counted singly.
      if ((pos & 7) == 0 && ch == zoom && col + 64 <= w) {
#if defined(__x86_64__) && defined(__GNUC__)
        // The next cell row, a line ahead of its reads: a few short streams escape the hardware's own.
        if ((pos & 511) == 0)
          for (int y = zoom; y < 2 * zoom; ++y) _mm_prefetch(reinterpret_cast<const char *>(src + y * ss + (pos >> 3)), _MM_HINT_T0);
#endif
        // all gathers the bits set in every source row, any those set in at least one. Only the
        // all-zero and all-one patterns are tested, so the byte order of the loaded word does not
        // matter.
        uint64_t all = ~uint64_t(0), any = 0;
        for (int y = 0; y < ch; ++y) {
          uint64_t v;
          std::memcpy(&v, src + y * ss + (pos >> 3), 8);
          all &= v, any |= v;
        }
        if (any == 0 || all == ~uint64_t(0)) {
          std::memset(&f[size_t(i)], any ? int(full) : 0, size_t(perWord));
          i += perWord, col += 64;
          continue;
        }
      }
      // A mixed word may still hold plain bytes. After one byte is settled the word test is tried
      // again from the next, so a long run is picked up at its first byte boundary.
      if (perByte && (pos & 7) == 0 && ch == zoom && col + 8 <= w) {
        unsigned all = 0xFF, any = 0;
        for (int y = 0; y < ch; ++y) {
          const unsigned v = src[y * ss + (pos >> 3)];
          all &= v, any |= v;
        }
        if (any == 0 || all == 0xFF) {
          std::memset(&f[size_t(i)], any ? int(full) : 0, size_t(perByte));
          i += perByte, col += 8;
          continue;
        }
      }
      // A cell cut by the edge counts only the pixels inside but is still divided by the full cell
      // area. At 1:4 a cell with two of its four columns inside, all set, has n = 8 and gets
      // strength 127 at opacity 256, not 255.
      f[size_t(i)] = uint8_t(CellStrength(unsigned(opacity), Count1(src, ss, pos, std::min(zoom, w - col), ch), shift));
      ++i, col += zoom;
    }
    BlendStrengthRowRgb(dst, k, f.data(), cells);
  }
}

// Opacity is on a scale where 256 is full. The colour's top byte weighs in only for the enlarged
// and 1:1 walks; the reduced cells take their strength from opacity and the count of set pixels.
template <class P>
void Render1(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
             uint32_t colour, int srcX, bool keep) {
  const Colour k = P::FromWord(colour);
  constexpr int bpp = P::kBytes;
  if (zoom <= 1) {
    // The gray 1:1 kernel weighs the colour's own coverage byte even when opaque; the others draw an
    // opaque layer at full coverage.
    unsigned e = (unsigned(opacity) * (colour >> 24)) >> 8;
    // With opacity 256 and a top byte of 128, e is 128: the gray 1:1 kernel writes at 128, while
    // the gray enlarged kernel and both colour ones write at 255.
    bool full = opacity >= 256 && !(kGray<P> && zoom == 1);
    unsigned f = full ? 255 : std::min(e, 255u);
    // Only gray stops here. A colour pixel still goes through Put at strength 0, which leaves it
    // unchanged in plain mode but can shift a partly covered keep-coverage pixel by rounding.
    if (kGray<P> && f == 0) return;
    if (zoom == kMag) {
      // In the enlarged walk r->left is a destination position and gives only the phase within the
      // m x m square. The source bit therefore comes from srcX, with src pointing at the byte that
      // holds it.
      WalkMagBits(r, dst, ds, bpp, src, ss, m, Mod(srcX, 8), [&](uint8_t *d, int n) {
        for (int i = 0; i < n; ++i) Put<P>(d + i * bpp, k, f, keep);
      });
      return;
    }
    WalkBits100(r, dst, ds, bpp, src, ss, [&](uint8_t *d, int, int) { Put<P>(d, k, f, keep); });
    return;
  }
  // Gray and keep-coverage drawing go cell by cell below. Both paths use the same strength
  // formula, so a change to one has to be made in CellStrength as well as in the PutE call.
  if constexpr (!kGray<P>)
    if (!keep) return Render1ReducedRgb(zoom, opacity, r, dst, src, ds, ss, k);
  const int shift = 2 * Log2(zoom), b0 = Mod(r->left, 8);
  WalkCells(r, zoom, dst, ds, bpp, src, ss, [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
    unsigned n = Count1(row, ss, b0 + col, cw, ch);
    if (n) PutE<P>(d, k, unsigned(opacity) * ((255 * n) >> shift), keep);
  });
}

// Pixel value 3 draws colour1 and value 2 draws colour2; 0 and 1 are invisible. Each colour has
// its own strength from opacity and its top byte, so either may be absent while the other is
// drawn.
template <class P>
void Render2(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
             uint32_t colour1, uint32_t colour2, int srcX, bool keep) {
  const Colour k1 = P::FromWord(colour1), k2 = P::FromWord(colour2);
  const unsigned a1 = (unsigned(opacity) * (colour1 >> 24)) >> 8, a2 = (unsigned(opacity) * (colour2 >> 24)) >> 8;
  constexpr int bpp = P::kBytes;
  // A colour of strength 0 is skipped altogether, so here, unlike in Render1, a keep-coverage
  // pixel is not touched by it.
  auto draw = [&](uint8_t *d, unsigned v) {
    if (v == 3) {
      if (a1) Put<P>(d, k1, a1, keep);
    } else if (v == 2) {
      if (a2) Put<P>(d, k2, a2, keep);
    }
  };
  if (zoom == kMag) {
    int b0 = Mod(srcX, 4);
    WalkMag(r, dst, ds, bpp, src, ss, m, [&](uint8_t *d, int n, const uint8_t *row, int col, int, int) {
      unsigned v = Pix2(row, b0 + col);
      if (v & 2)
        for (int i = 0; i < n; ++i) draw(d + i * bpp, v);
    });
    return;
  }
  if (zoom == 1) {
    // A byte at a time: only the high bit of a pixel makes it visible.
    const int w = r->right - r->left, h = r->bottom - r->top, b0 = Mod(r->left, 4);
    if (w <= 0 || h <= 0) return;
    const int last = (b0 + w - 1) >> 2;
    // The masks cut off pixels left and right of the rectangle. For b0 = 1 and w = 2 they are 0x3F
    // and, in the low byte, 0xFC; together 0x3C keeps pixels 1 and 2 of the byte.
    const unsigned firstMask = 0xFFu >> (2 * b0), lastMask = 0xFFu << (6 - 2 * ((b0 + w - 1) & 3));
    for (int y = 0; y < h; ++y, src += ss, dst += ds)
      for (int k = 0; k <= last; ++k) {
        // Only the visible bits are masked. byte stays whole because the low bit of each remaining
        // pixel is read from it below.
        unsigned byte = src[k], visible = byte & 0xAA;
        if (k == 0) visible &= firstMask;
        if (k == last) visible &= lastMask;
        while (visible) {
          // visible holds only bits 7, 5, 3 and 1, which map to pixels 0 to 3. Bit 5 is pixel 1,
          // and its value is (byte >> 4) & 3. The loop condition keeps zero away from
          // __builtin_clz, whose result is undefined for it.
          int bit = 31 - __builtin_clz(visible), x = k * 4 + (7 - bit) / 2 - b0;
          draw(dst + x * bpp, (byte >> (bit - 1)) & 3);
          visible &= ~(1u << bit);
        }
      }
    return;
  }
  const unsigned cells = unsigned(zoom * zoom);
  const int shift = 2 * Log2(zoom), b0 = Mod(r->left, 4);
  WalkCells(r, zoom, dst, ds, bpp, src, ss, [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
    unsigned nv, nc;
    Count2(row, ss, b0 + col, cw, ch, nv, nc);
    // Besides saving work, this keeps the division by nv below from dividing by zero.
    if (!nv) return;
    // From 1:8 down a fully drawn cell with an opaque colour is drawn at full coverage.
    const bool fast = zoom >= 8 && nv == cells && (a1 == 255 || a2 == 255);
    // cov is the visible share of the whole cell, w the share of colour1 among the visible pixels.
    // At 1:2 with three visible pixels, one of them value 3, cov = 765 >> 2 = 191 and w = 255 / 3
    // = 85. w is 255 only if all visible pixels are colour1, but rounds down to 0 for a few: 4 of
    // 1024 count as none.
    const unsigned cov = (255 * nv) >> shift, w = 255 * nc / nv;
    Colour out{};
    unsigned alpha;
    if constexpr (kGray<P>) {
      const unsigned g1 = k1.c[0], g2 = k2.c[0];
      unsigned g;
      if (w == 0) {
        if (!a2) return;
        g = g2, alpha = a2 * cov / 255;
      } else if (w == 255) {
        if (!a1) return;
        g = g1, alpha = a1 * cov / 255;
      } else if (!a2) {
        g = g1 * w / 255, alpha = a1 * cov / 255;
      } else if (!a1) {
        g = g2 * (255 - w) / 255, alpha = a2 * cov / 255;
      } else {
        // Both strengths multiply into alpha. With a1, a2 and cov all 255 the divisor 65535 gives
        // 253, where the colour branch with 65025 gives 255; from 1:8 down the fast case lifts
        // such a gray cell to 255.
        g = g1 * w / 255 + g2 * (255 - w) / 255, alpha = a1 * a2 * cov / 65535;
      }
      out.c[0] = uint8_t(g);
      if (fast) alpha = 255;
    } else {
      if (w == 255) {
        out = k1, alpha = Div255(cov * a1);
      } else if (w == 0) {
        out = k2, alpha = Div255(cov * a2);
      } else if (a1 && a2) {
        for (int i = 0; i < 3; ++i) out.c[i] = uint8_t(Div255(k1.c[i] * w + k2.c[i] * (255 - w)));
        alpha = a1 * a2 * cov / 65025;
      } else if (!a2) {
        for (int i = 0; i < 3; ++i) out.c[i] = uint8_t(Div255(k1.c[i] * w));
        alpha = Div255(cov * a1);
      } else {
        for (int i = 0; i < 3; ++i) out.c[i] = uint8_t(Div255(k2.c[i] * (255 - w)));
        alpha = Div255(cov * a2);
      }
      // alpha is tested first because fast is true when either colour is opaque. A cell showing
      // only a transparent colour has alpha 0 and must stay undrawn; the gray branch has already
      // returned in that case.
      if (alpha && fast) alpha = 255;
    }
    if (alpha) Put<P>(d, out, std::min(alpha, 255u), keep);
  });
}

// Lowers the coverage byte of colour pixels at 1:4 and leaves their channels alone. The amount is
// subtracted, not scaled: 8 of 16 pixels set at opacity 256 give 127, so coverage 200 becomes 73
// and coverage 100 becomes 0.
void Erase025(int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss) {
  const int b0 = Mod(r->left, 8);
  WalkCells(r, 4, dst, ds, 4, src, ss, [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
    if (!d[3]) return;
    unsigned n = Count1(row, ss, b0 + col, cw, ch);
    unsigned e = n ? ((255 * n / 16) * unsigned(opacity)) >> 8 : 0;
    if (e) d[3] = uint8_t(d[3] > e ? d[3] - e : 0);
  });
}

// One pixel of the reverse or mask effect at strength s (1..255).
template <class P, bool Reverse>
inline void Effect(uint8_t *p, unsigned s) {
  // Mask lowers coverage in proportion to s; reverse raises it and inverts the channels. Coverage
  // is settled before the channels because an empty colour pixel is first made white and then
  // inverted with the rest.
  uint8_t *ch = p + P::kFirst;
  uint8_t &a = p[P::kCov];
  if constexpr (!Reverse) {
    // A fully masked pixel is reset to white with no coverage. At partial strength only the
    // coverage changes and the channels stay.
    if (s >= 255) {
      for (int i = 0; i < P::kChannels; ++i) ch[i] = 255;
      a = 0;
    } else {
      a = uint8_t(kGray<P> ? (255 - s) * a / 255 : Div255((255 - s) * a));
    }
    return;
  } else {
    if constexpr (kGray<P>) {
      // The shift by 8 rounds differently from the colour branch: coverage 0 at s = 128 becomes
      // 255 - (32385 >> 8) = 129, while an empty colour pixel gets exactly 128.
      if (a != 255) a = uint8_t(255 - (((255 - s) * (255u - a)) >> 8));
    } else if (a == 0) {
      for (int i = 0; i < 3; ++i) ch[i] = 255;
      a = uint8_t(s);
    } else if (a != 255) {
      a = uint8_t(255 - Div255((255 - s) * (255u - a)));
    }
    for (int i = 0; i < P::kChannels; ++i) {
      // The arithmetic must be signed, as 127 - ch is negative for bright channels. For ch = 255
      // and s = 128 it gives 128 - 64 = 64, the division truncating toward zero.
      int v = s >= 255 ? 255 - ch[i] : 128 + int(s) * (127 - int(ch[i])) / 255;
      ch[i] = uint8_t(std::min(v, 255));
    }
  }
}

// Only the top byte of word is used, as the strength; its lower bytes have no influence. src is
// the 1-bit mask, and pixels under clear bits are not touched.
template <class P, bool Reverse>
void RenderEffect(int zoom, int m, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss, uint32_t word,
                  int srcX) {
  const unsigned e = word >> 24;
  // Effect expects a strength of at least 1: the reverse formula would change the channels even at
  // 0. The test on s in the reduced walk below is there for the same reason.
  if (!e) return;
  constexpr int bpp = P::kBytes;
  if (zoom == kMag) {
    WalkMagBits(r, dst, ds, bpp, src, ss, m, Mod(srcX, 8), [&](uint8_t *d, int n) {
      for (int i = 0; i < n; ++i) Effect<P, Reverse>(d + i * bpp, e);
    });
    return;
  }
  if (zoom == 1) {
    WalkBits100(r, dst, ds, bpp, src, ss, [&](uint8_t *d, int, int) { Effect<P, Reverse>(d, e); });
    return;
  }
  const int shift = 2 * Log2(zoom), b0 = Mod(r->left, 8);
  WalkCells(r, zoom, dst, ds, bpp, src, ss, [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
    // Strength scales with the set share of the cell: at 1:2 two set pixels with e = 255 give 510
    // >> 2 = 127, and four give 255.
    unsigned s = (Count1(row, ss, b0 + col, cw, ch) * e) >> shift;
    if (s) Effect<P, Reverse>(d, s);
  });
}

}  // namespace

// Finds the run of equal strength starting at cell i, then either hands it to BlendRunRgb or, if
// it is short, blends four cells with their separate strengths. Both ways round alike, so how the
// row is split does not show.
void BlendStrengthRowRgb(uint8_t *dst, const Colour &k, const uint8_t *f, int cells) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), div = _mm_set1_epi16(short(0x8081)), c255 = _mm_set1_epi16(255);
  const __m128i colour = _mm_setr_epi16(k.c[0], k.c[1], k.c[2], 255, k.c[0], k.c[1], k.c[2], 255);
  // The blend with strength 0 or 255 gives back the pixel or the colour exactly, so mixed cells need no
  // branch: (d (255 - f) + k f) / 255 stays within 16 bits.
  const auto blend = [&](__m128i d, __m128i fv) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(c255, fv)), _mm_mullo_epi16(colour, fv));
    return _mm_srli_epi16(_mm_mulhi_epu16(x, div), 7);
  };
#endif
  for (int i = 0; i < cells;) {
    const uint8_t v = f[i];
    // v repeated in eight bytes, so that the search compares eight strengths at once. The
    // single-byte loop after it finds the exact end of the run.
    const uint64_t same = 0x0101010101010101ull * v;
    int e = i + 1;
    for (uint64_t word; e + 8 <= cells; e += 8) {
      std::memcpy(&word, f + e, 8);
      if (word != same) break;
    }
    while (e < cells && f[e] == v) ++e;
#ifdef __SSE2__
    // Short runs, as a screen's dots give at reduced sizes: four cells at a time, each its own strength.
    if (e - i < 4 && i + 4 <= cells) {
      uint32_t four;
      std::memcpy(&four, f + i, 4);
      // Spreads four strength bytes into 16-bit lanes as s0 s0 s1 s1 s2 s2 s3 s3. The 32-bit
      // unpacks below double that again, so all four channels of a pixel get its own strength.
      const __m128i fw = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero),
                                            _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero));
      uint8_t *d = dst + 4 * i;
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
      const __m128i lo = blend(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi32(fw, fw));
      const __m128i hi = blend(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi32(fw, fw));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(lo, hi));
      // The four cells may reach into a longer run. The next pass searches again from here, so the
      // rest of that run is still written in one go.
      i += 4;
      continue;
    }
#endif
    // Clear runs are skipped without reading the destination, which also keeps strength 0 away
    // from BlendRunRgb.
    if (v) BlendRunRgb(dst + 4 * i, k, v, e - i);
    i = e;
  }
}

}  // namespace qvk

using namespace qvk;

// Defines eight functions for one scale: 1-bit, 2-bit, reverse and mask, each for gray and colour.
// z is only pasted into the names, n is the number of source pixels along a cell's side. The
// square size and srcX are passed as 0 because they are read only in the enlarged walk.
#define QV_BITS_ZOOM(z, n)                                                                                             \
  void RenderGRAY##z##_1bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds,            \
                            int32_t ss, uint32_t c, int32_t f) {                                                       \
    Render1<GrayPx>(n, 0, o, r, d, s, ds, ss, c, 0, f != 0);                                                           \
  }                                                                                                                    \
  void RenderRGB##z##_1bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss, \
                           uint32_t c, int32_t f) {                                                                    \
    Render1<RgbPx>(n, 0, o, r, d, s, ds, ss, c, 0, f != 0);                                                            \
  }                                                                                                                    \
  void RenderGRAY##z##_2bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds,            \
                            int32_t ss, uint32_t c1, uint32_t c2, int32_t f) {                                         \
    Render2<GrayPx>(n, 0, o, r, d, s, ds, ss, c1, c2, 0, f != 0);                                                      \
  }                                                                                                                    \
  void RenderRGB##z##_2bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss, \
                           uint32_t c1, uint32_t c2, int32_t f) {                                                      \
    Render2<RgbPx>(n, 0, o, r, d, s, ds, ss, c1, c2, 0, f != 0);                                                       \
  }                                                                                                                    \
  void RenderGRAY##z##_Reverse(const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss,        \
                               uint32_t e) {                                                                           \
    RenderEffect<GrayPx, true>(n, 0, r, d, s, ds, ss, e, 0);                                                           \
  }                                                                                                                    \
  void RenderRGB##z##_Reverse(const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss,         \
                              uint32_t e) {                                                                            \
    RenderEffect<RgbPx, true>(n, 0, r, d, s, ds, ss, e, 0);                                                            \
  }                                                                                                                    \
  void RenderGRAY##z##_Mask(const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss,           \
                            uint32_t e) {                                                                              \
    RenderEffect<GrayPx, false>(n, 0, r, d, s, ds, ss, e, 0);                                                          \
  }                                                                                                                    \
  void RenderRGB##z##_Mask(const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss,            \
                           uint32_t e) {                                                                               \
    RenderEffect<RgbPx, false>(n, 0, r, d, s, ds, ss, e, 0);                                                           \
  }

// n must be a power of two up to 32, since the kernels divide by the cell area with a shift. z is
// pasted as text, so the leading zero of 050 stays in the name and is never read as an octal
// number.
QV_BITS_ZOOM(100, 1)
QV_BITS_ZOOM(050, 2)
QV_BITS_ZOOM(025, 4)
QV_BITS_ZOOM(012_5, 8)
QV_BITS_ZOOM(006_25, 16)
QV_BITS_ZOOM(003_125, 32)

void RenderGRAYX00_1bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss,
                        uint32_t c, int32_t zoom, int32_t srcX, int32_t f) {
  // zoom is the side of the square drawn for each source pixel and goes in as m, while kMag
  // selects the walk. A zoom below 1 draws nothing, as the walk returns at once.
  Render1<GrayPx>(kMag, zoom, o, r, d, s, ds, ss, c, srcX, f != 0);
}
void RenderRGBX00_1bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss,
                       uint32_t c, int32_t zoom, int32_t srcX, int32_t f) {
  Render1<RgbPx>(kMag, zoom, o, r, d, s, ds, ss, c, srcX, f != 0);
}
void RenderGRAYX00_2bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss,
                        uint32_t c1, uint32_t c2, int32_t zoom, int32_t srcX, int32_t f) {
  // srcX counts pixels, not bits. Four pixels share a byte here, so src must point at the byte
  // holding pixel srcX and the kernel uses srcX modulo 4.
  Render2<GrayPx>(kMag, zoom, o, r, d, s, ds, ss, c1, c2, srcX, f != 0);
}
void RenderRGBX00_2bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss,
                       uint32_t c1, uint32_t c2, int32_t zoom, int32_t srcX, int32_t f) {
  Render2<RgbPx>(kMag, zoom, o, r, d, s, ds, ss, c1, c2, srcX, f != 0);
}
void RenderGRAYX00_Reverse(const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss, uint32_t e,
                           int32_t zoom, int32_t srcX) {
  RenderEffect<GrayPx, true>(kMag, zoom, r, d, s, ds, ss, e, srcX);
}
void RenderRGBX00_Reverse(const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss, uint32_t e,
                          int32_t zoom, int32_t srcX) {
  RenderEffect<RgbPx, true>(kMag, zoom, r, d, s, ds, ss, e, srcX);
}
void RenderGRAYX00_Mask(const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss, uint32_t e,
                        int32_t zoom, int32_t srcX) {
  RenderEffect<GrayPx, false>(kMag, zoom, r, d, s, ds, ss, e, srcX);
}
void RenderRGBX00_Mask(const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss, uint32_t e,
                       int32_t zoom, int32_t srcX) {
  RenderEffect<RgbPx, false>(kMag, zoom, r, d, s, ds, ss, e, srcX);
}
void EraseRGB025_1bit(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss) {
  // The only eraser scale here is 1:4, so the rectangle is in source pixels and each 4 x 4 cell
  // lowers one destination pixel.
  Erase025(o, r, d, s, ds, ss);
}
