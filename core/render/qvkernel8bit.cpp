// Kernels of 8-bit sources: ink density in one colour or through a colour table, the threshold and
// ordered-dither forms, and the look-up adjustment that uses the 8-bit image as its strength.
//
// Sections: one walk for every 8-bit kind, the kinds, exported names.
#include <cstring>
#include <type_traits>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "core/render/qvdisplaykernels.h"
#include "core/render/qvkernel_p.h"

namespace qvk {
namespace {

template <class P>
constexpr bool kGray = std::is_same_v<P, GrayPx>;

// Calls one(d, v, x, y) per destination pixel of a source value v at X00 and 1:1 (x, y the destination
// pixel relative to the rectangle), cell(d, row, col, cw, ch, i, rowsLeft) per cell when reducing.
template <class P, class One, class Cell>
void Walk8(int zoom, int m, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss, One &&one, Cell &&cell) {
  constexpr int bpp = P::kBytes;
  if (zoom == kMag) {
    WalkMag(r, dst, ds, bpp, src, ss, m, [&](uint8_t *d, int n, const uint8_t *row, int col, int x, int y) {
      unsigned v = row[col];
      if (v)
        for (int i = 0; i < n; ++i) one(d + i * bpp, v, x + i, y);
    });
  } else if (zoom == 1) {
    int w = r->right - r->left, h = r->bottom - r->top;
    for (int y = 0; y < h; ++y, src += ss, dst += ds)
      for (int x = 0; x < w; ++x)
        if (src[x]) one(dst + x * bpp, src[x], x, y);
  } else {
    WalkCells(r, zoom, dst, ds, bpp, src, ss, cell);
  }
}

inline unsigned Sum8(const uint8_t *row, int ss, int col, int cw, int ch) {
  // The quarter and eighth sizes a word at a time: pairs of bytes add in 16-bit lanes, which hold eight
  // rows of two 255s without carrying.
  if (cw == 4 && ch <= 8) {
    uint32_t pairs = 0;
    for (int y = 0; y < ch; ++y, row += ss) {
      uint32_t v;
      std::memcpy(&v, row + col, 4);
      pairs += (v & 0x00FF00FFu) + ((v >> 8) & 0x00FF00FFu);
    }
    return (pairs & 0xFFFF) + (pairs >> 16);
  }
  if (cw == 8 && ch <= 8) {
    uint64_t pairs = 0;
    for (int y = 0; y < ch; ++y, row += ss) {
      uint64_t v;
      std::memcpy(&v, row + col, 8);
      pairs += (v & 0x00FF00FF00FF00FFull) + ((v >> 8) & 0x00FF00FF00FF00FFull);
    }
    pairs = (pairs & 0x0000FFFF0000FFFFull) + ((pairs >> 16) & 0x0000FFFF0000FFFFull);
    return unsigned((pairs & 0xFFFFFFFFu) + (pairs >> 32));
  }
  unsigned sum = 0;
  for (int y = 0; y < ch; ++y, row += ss)
    for (int x = 0; x < cw; ++x) sum += row[col + x];
  return sum;
}

// The reduced colour kernel without keep-coverage, a destination row at a time: each cell's strength
// first, sixteen source bytes of one value in all of a cell row's rows settling their cells at once, then
// each run of equal strength written together.
void Render8ReducedRgb(int zoom, unsigned op, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
                       const Colour &k) {
  const int w = r->right - r->left, h = r->bottom - r->top;
  if (w <= 0 || h <= 0) return;
  const unsigned shift = unsigned(2 * Log2(zoom));
  const int cells = (w + zoom - 1) / zoom, perBlock = zoom <= 16 ? 16 / zoom : 0;
  std::vector<uint8_t> f(static_cast<size_t>(cells));
  for (int j = 0; j * zoom < h; ++j, dst += ds, src += ss * zoom) {
    const int ch = std::min(zoom, h - j * zoom);
    for (int i = 0, col = 0; i < cells;) {
#ifdef __SSE2__
      if (perBlock && ch == zoom && col + 16 <= w) {
        // The next cell row, a line ahead of its reads: a few short streams escape the hardware's own.
        if ((col & 63) == 0)
          for (int y = zoom; y < 2 * zoom; ++y) _mm_prefetch(reinterpret_cast<const char *>(src + y * ss + col), _MM_HINT_T0);
        // Sixteen bytes of one value in every row: each cell's mean is that value.
        const __m128i first = _mm_set1_epi8(char(src[col]));
        __m128i same = _mm_set1_epi8(-1);
        for (int y = 0; y < ch; ++y)
          same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + y * ss + col)), first));
        if (_mm_movemask_epi8(same) == 0xFFFF) {
          std::memset(&f[size_t(i)], int(StrengthE(op * src[col])), size_t(perBlock));
          i += perBlock, col += 16;
          continue;
        }
      }
#endif
      f[size_t(i)] = uint8_t(StrengthE(op * (Sum8(src, ss, col, std::min(zoom, w - col), ch) >> shift)));
      ++i, col += zoom;
    }
    BlendStrengthRowRgb(dst, k, f.data(), cells);
  }
}

// Plain ink density in the colour (gray kernels, and colour kernels in single-colour mode).
template <class P>
void Render8(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
             uint32_t colour, bool keep) {
  const Colour k = P::FromWord(colour);
  const unsigned op = unsigned(opacity), shift = unsigned(2 * Log2(zoom));
  if (zoom == 1 && !keep && op <= 256) {
    // In plain mode f = e >> 8 covers all three cases (0 leaves the pixel, 255 writes the colour), so the
    // row runs without a branch.
    const int w = r->right - r->left, h = r->bottom - r->top;
    if constexpr (!kGray<P>) {
      // The colour with the source value as its alpha is a row of the normal 32-bit blend.
      uint8_t row[4 * 256];
      for (int i = 0; i < 256; ++i) row[4 * i] = k.c[0], row[4 * i + 1] = k.c[1], row[4 * i + 2] = k.c[2];
      for (int y = 0; y < h; ++y, src += ss, dst += ds)
        for (int x0 = 0; x0 < w; x0 += 256) {
          const int n = std::min(256, w - x0);
          for (int i = 0; i < n; ++i) row[4 * i + 3] = src[x0 + i];
          BlendRowNormal(dst + 4 * x0, row, n, op);
        }
      return;
    }
    for (int y = 0; y < h; ++y, src += ss, dst += ds) {
      uint8_t *d = dst;
      for (int x = 0; x < w; ++x, d += P::kBytes) {
        const unsigned f = (src[x] * op) >> 8, nf = 255 - f;
        for (int i = 0; i < P::kChannels; ++i) d[P::kFirst + i] = uint8_t(Div255(k.c[i] * f + d[P::kFirst + i] * nf));
        d[P::kCov] = uint8_t(Div255(d[P::kCov] * nf + 255 * f));
      }
    }
    return;
  }
  if constexpr (!kGray<P>)
    if (zoom >= 2 && !keep) return Render8ReducedRgb(zoom, op, r, dst, src, ds, ss, k);
  Walk8<P>(
      zoom, m, r, dst, src, ds, ss, [&](uint8_t *d, unsigned v, int, int) { PutE<P>(d, k, op * v, keep); },
      [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
        PutE<P>(d, k, op * (Sum8(row, ss, col, cw, ch) >> shift), keep);
      });
}

// Colour-table mode: each value's table entry gives the colour and its coverage.
void Render8Table(int zoom, int m, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
                  const _QVLRENDERPARAM *param, bool keep) {
  const uint32_t *table = param->colorLUT->entries;
  const unsigned alpha = param->alpha;
  auto draw = [&](uint8_t *d, unsigned b, unsigned g, unsigned rr, unsigned ea) {
    unsigned f = zoom == 2 ? ea * alpha / 255 : (ea * alpha) >> 8;
    if (f) Put<RgbPx>(d, RgbPx::FromBgr(b, g, rr), std::min(f, 255u), keep);
  };
  auto one = [&](uint8_t *d, unsigned v) {
    uint32_t e = table[v];
    draw(d, (e >> 16) & 255, (e >> 8) & 255, e & 255, e >> 24);
  };
  if (zoom == kMag) {
    WalkMag(r, dst, ds, 4, src, ss, m, [&](uint8_t *d, int n, const uint8_t *row, int col, int, int) {
      for (int i = 0; i < n; ++i) one(d + 4 * i, row[col]);
    });
  } else if (zoom == 1) {
    int w = r->right - r->left, h = r->bottom - r->top;
    for (int y = 0; y < h; ++y, src += ss, dst += ds)
      for (int x = 0; x < w; ++x) one(dst + 4 * x, src[x]);
  } else {
    const unsigned cells = unsigned(zoom * zoom);
    WalkCells(r, zoom, dst, ds, 4, src, ss, [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
      // Pixels outside the rectangle count as value 0.
      unsigned sum[4] = {0, 0, 0, 0};
      const uint32_t e0 = table[0];
      unsigned missing = cells - unsigned(cw * ch);
      for (int i = 0; i < 4; ++i) sum[i] = ((e0 >> (8 * i)) & 255) * missing;
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
          uint32_t e = table[row[y * ss + col + x]];
          for (int i = 0; i < 4; ++i) sum[i] += (e >> (8 * i)) & 255;
        }
      draw(d, sum[2] / cells, sum[1] / cells, sum[0] / cells, sum[3] / cells);
    });
  }
}

template <class P>
void RenderThreshold(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
                     uint32_t colour, int threshold, bool keep) {
  const Colour k = P::FromWord(colour);
  const unsigned op = unsigned(opacity);
  // The colour X00 kernel blends with the opacity itself; the others with opacity - 1.
  const int f = (zoom == kMag && !kGray<P>) ? opacity : opacity - 1;
  const int shift = 2 * Log2(zoom);
  Walk8<P>(
      zoom, m, r, dst, src, ds, ss,
      [&](uint8_t *d, unsigned v, int, int) {
        if (int(v) > threshold && f > 0) Put<P>(d, k, unsigned(std::min(f, 255)), keep);
      },
      [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
        unsigned n = 0;
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x) n += int(row[y * ss + col + x]) > threshold;
        if (!n) return;
        unsigned s = (255 * n) >> shift;
        if (zoom == 16 && int(s) <= threshold) return;
        PutE<P>(d, k, op * s, keep);
      });
}

template <class P>
void RenderDither(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
                  uint32_t colour, bool keep) {
  const uint8_t *bayer = UCVOffscreen::cbDitherTable256;
  const Colour k = P::FromWord(colour);
  const unsigned op = unsigned(opacity);
  const int shift = 2 * Log2(zoom);
  // Matrix columns of the reduced cells: the gray kernels count from the rectangle, the colour ones from the
  // source origin.
  const int col0 = kGray<P> || zoom < 2 ? 0 : r->left / zoom;
  Walk8<P>(
      zoom, m, r, dst, src, ds, ss,
      [&](uint8_t *d, unsigned v, int x, int y) {
        if (v != 255 && v < bayer[((r->top + y) & 15) * 16 + ((r->left + x) & 15)]) return;
        if (opacity > 1) Put<P>(d, k, unsigned(std::min(opacity - 1, 255)), keep);
      },
      [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int i, int rowsLeft) {
        unsigned v = op * (Sum8(row, ss, col, cw, ch) >> shift);
        if (v >= 65280 || (v >= 256 && (v >> 8) >= bayer[(rowsLeft & 15) * 16 + ((col0 + i) & 15)]))
          Put<P>(d, k, 255, keep);
      });
}

// The adjustment layer: the existing pixels pass through three channel tables with the 8-bit image as
// strength.
template <class P>
void RenderLookup(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
                  const _QVLRENDERPARAM *param, bool keep, const uint8_t *tR, const uint8_t *tG, const uint8_t *tB) {
  const bool table = !kGray<P> && param && (param->kind & 2);
  const uint32_t *entries = table ? param->colorLUT->entries : nullptr;
  const unsigned op = unsigned(opacity), alpha = table ? param->alpha : 0;
  const int shift = 2 * Log2(zoom);
  auto apply = [&](uint8_t *d, unsigned f) {
    unsigned a = d[P::kCov];
    if (!a || !f) return;
    uint8_t *ch = d + P::kFirst;
    Colour n;
    if constexpr (kGray<P>) {
      unsigned u = Partial(a) ? Uncomposite(ch[0], a) : ch[0];
      n.c[0] = uint8_t(GrayOf(tR[u], tG[u], tB[u]));
    } else {
      bool partial = Partial(a);
      unsigned b = partial ? Uncomposite(ch[0], a) : ch[0], g = partial ? Uncomposite(ch[1], a) : ch[1],
               rr = partial ? Uncomposite(ch[2], a) : ch[2];
      n = {{tB[b], tG[g], tR[rr]}};
    }
    Put<P>(d, n, std::min(f, 255u), keep);
  };
  // Strength of a source value (or cell mean) v, or of a table alpha in colour-table mode.
  auto strength = [&](unsigned v) -> unsigned {
    if (table) return zoom == 2 ? v * alpha / 255 : (v * alpha) >> 8;
    unsigned e = v * op;
    return e <= 255 ? 0 : e >= 65280 ? 255 : e >> 8;
  };
  auto value = [&](unsigned v) { return table ? entries[v] >> 24 : v; };
  if (zoom == kMag) {
    WalkMag(r, dst, ds, P::kBytes, src, ss, m, [&](uint8_t *d, int n, const uint8_t *row, int col, int, int) {
      unsigned f = strength(value(row[col]));
      for (int i = 0; i < n; ++i) apply(d + i * P::kBytes, f);
    });
  } else if (zoom == 1) {
    int w = r->right - r->left, h = r->bottom - r->top;
    for (int y = 0; y < h; ++y, src += ss, dst += ds)
      for (int x = 0; x < w; ++x) apply(dst + x * P::kBytes, strength(value(src[x])));
  } else {
    const unsigned missing0 = value(0);
    WalkCells(r, zoom, dst, ds, P::kBytes, src, ss,
              [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
                unsigned sum = missing0 * unsigned(zoom * zoom - cw * ch);
                for (int y = 0; y < ch; ++y)
                  for (int x = 0; x < cw; ++x) sum += value(row[y * ss + col + x]);
                apply(d, strength(sum >> shift));
              });
  }
}

void RenderRgb8(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
                const _QVLRENDERPARAM *param, bool keep) {
  if (param->kind & 2)
    Render8Table(zoom, m, r, dst, src, ds, ss, param, keep);
  else
    Render8<RgbPx>(zoom, m, opacity, r, dst, src, ds, ss, param->color1, keep);
}

}  // namespace
}  // namespace qvk

using namespace qvk;

#define QV_8BIT_ARGS int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss
#define QV_LKUP_TABLES const unsigned char *t1, const unsigned char *t2, const unsigned char *t3

#define QV_8BIT_ZOOM(z, n)                                                                           \
  void RenderGRAY##z##_8bit(QV_8BIT_ARGS, uint32_t c, int32_t f) {                                   \
    Render8<GrayPx>(n, 0, o, r, d, s, ds, ss, c, f != 0);                                            \
  }                                                                                                  \
  void RenderRGB##z##_8bit(QV_8BIT_ARGS, const _QVLRENDERPARAM *p, int32_t f) {                      \
    RenderRgb8(n, 0, o, r, d, s, ds, ss, p, f != 0);                                                 \
  }                                                                                                  \
  void RenderGRAY##z##_8bitThreshold(QV_8BIT_ARGS, uint32_t c, int32_t t, int32_t f) {               \
    RenderThreshold<GrayPx>(n, 0, o, r, d, s, ds, ss, c, t, f != 0);                                 \
  }                                                                                                  \
  void RenderRGB##z##_8bitThreshold(QV_8BIT_ARGS, uint32_t c, int32_t t, int32_t f) {                \
    RenderThreshold<RgbPx>(n, 0, o, r, d, s, ds, ss, c, t, f != 0);                                  \
  }                                                                                                  \
  void RenderGRAY##z##_8bitDither(QV_8BIT_ARGS, uint32_t c, int32_t f) {                             \
    RenderDither<GrayPx>(n, 0, o, r, d, s, ds, ss, c, f != 0);                                       \
  }                                                                                                  \
  void RenderRGB##z##_8bitDither(QV_8BIT_ARGS, uint32_t c, int32_t f) {                              \
    RenderDither<RgbPx>(n, 0, o, r, d, s, ds, ss, c, f != 0);                                        \
  }                                                                                                  \
  void RenderGRAY##z##_8bit_Lkup(QV_8BIT_ARGS, uint32_t, int32_t f, QV_LKUP_TABLES) {                \
    RenderLookup<GrayPx>(n, 0, o, r, d, s, ds, ss, nullptr, f != 0, t1, t2, t3);                     \
  }                                                                                                  \
  void RenderRGB##z##_8bit_Lkup(QV_8BIT_ARGS, const _QVLRENDERPARAM *p, int32_t f, QV_LKUP_TABLES) { \
    RenderLookup<RgbPx>(n, 0, o, r, d, s, ds, ss, p, f != 0, t1, t2, t3);                            \
  }

QV_8BIT_ZOOM(100, 1)
QV_8BIT_ZOOM(050, 2)
QV_8BIT_ZOOM(025, 4)
QV_8BIT_ZOOM(012_5, 8)
QV_8BIT_ZOOM(006_25, 16)
QV_8BIT_ZOOM(003_125, 32)

void RenderGRAYX00_8bit(QV_8BIT_ARGS, uint32_t c, int32_t zoom, int32_t f) {
  Render8<GrayPx>(kMag, zoom, o, r, d, s, ds, ss, c, f != 0);
}
void RenderRGBX00_8bit(QV_8BIT_ARGS, const _QVLRENDERPARAM *p, int32_t zoom, int32_t f) {
  RenderRgb8(kMag, zoom, o, r, d, s, ds, ss, p, f != 0);
}
void RenderGRAYX00_8bitThreshold(QV_8BIT_ARGS, uint32_t c, int32_t zoom, int32_t t, int32_t f) {
  RenderThreshold<GrayPx>(kMag, zoom, o, r, d, s, ds, ss, c, t, f != 0);
}
void RenderRGBX00_8bitThreshold(QV_8BIT_ARGS, uint32_t c, int32_t zoom, int32_t t, int32_t f) {
  RenderThreshold<RgbPx>(kMag, zoom, o, r, d, s, ds, ss, c, t, f != 0);
}
void RenderGRAYX00_8bitDither(QV_8BIT_ARGS, uint32_t c, int32_t zoom, int32_t f) {
  RenderDither<GrayPx>(kMag, zoom, o, r, d, s, ds, ss, c, f != 0);
}
void RenderRGBX00_8bitDither(QV_8BIT_ARGS, uint32_t c, int32_t zoom, int32_t f) {
  RenderDither<RgbPx>(kMag, zoom, o, r, d, s, ds, ss, c, f != 0);
}
void RenderGRAYX00_8bit_Lkup(QV_8BIT_ARGS, uint32_t, int32_t zoom, int32_t f, QV_LKUP_TABLES) {
  RenderLookup<GrayPx>(kMag, zoom, o, r, d, s, ds, ss, nullptr, f != 0, t1, t2, t3);
}
void RenderRGBX00_8bit_Lkup(QV_8BIT_ARGS, const _QVLRENDERPARAM *p, int32_t zoom, int32_t f, QV_LKUP_TABLES) {
  RenderLookup<RgbPx>(kMag, zoom, o, r, d, s, ds, ss, p, f != 0, t1, t2, t3);
}
