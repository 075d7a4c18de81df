// Kernels of 16-, 24- and 32-bit sources into gray display blocks, and of 16- and 24-bit sources into
// colour display blocks (the colour 32-bit kernels honour blend modes and live apart).
//
// Sections: 16-bit gray with coverage, 24-bit opaque colour drawn beneath, 32-bit into gray, exported names.
#include <type_traits>

#include "core/render/qvdisplaykernels.h"
#include "core/render/qvkernel_p.h"

namespace qvk {
namespace {

template <class P>
constexpr bool kGray = std::is_same_v<P, GrayPx>;

// Calls one(d, srcPixel) per destination pixel at X00 and 1:1, cell(d, row, col, cw, ch) per reduced cell.
template <class P, class One, class Cell>
void WalkDeep(int zoom, int m, int srcBytes, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss, One &&one,
              Cell &&cell) {
  constexpr int bpp = P::kBytes;
  if (zoom == kMag) {
    WalkMag(r, dst, ds, bpp, src, ss, m, [&](uint8_t *d, int n, const uint8_t *row, int col, int, int) {
      for (int i = 0; i < n; ++i) one(d + i * bpp, row + col * srcBytes);
    });
  } else if (zoom == 1) {
    int w = r->right - r->left, h = r->bottom - r->top;
    for (int y = 0; y < h; ++y, src += ss, dst += ds)
      for (int x = 0; x < w; ++x) one(dst + x * bpp, src + x * srcBytes);
  } else {
    WalkCells(r, zoom, dst, ds, bpp, src, ss,
              [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) { cell(d, row, col, cw, ch); });
  }
}

template <class P>
void Render16(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
              const uint32_t *ramp, bool keep) {
  const unsigned op = unsigned(opacity);
  const int shift = 8 + 2 * Log2(zoom);
  auto colourOf = [&](unsigned g) -> Colour {
    if (kGray<P> || !ramp) return {{uint8_t(g), uint8_t(g), uint8_t(g)}};
    return P::FromWord(ramp[g]);
  };
  WalkDeep<P>(
      zoom, m, 2, r, dst, src, ds, ss,
      [&](uint8_t *d, const uint8_t *s) { PutE<P>(d, colourOf(s[1]), op * s[0], keep); },
      [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch) {
        unsigned n = 0, sa = 0, sg = 0;
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x) {
            const uint8_t *s = row + y * ss + 2 * (col + x);
            if (s[0]) ++n, sa += s[0], sg += s[1];
          }
        if (!n) return;
        unsigned f = (op * sa) >> shift;
        // The gray kernels draw nothing at 0; the colour ones still blend.
        if (kGray<P> && !f) return;
        Put<P>(d, colourOf(sg / n), std::min(f, 255u), keep);
      });
}

template <class P>
void Render24(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
              bool keep) {
  const unsigned d = (unsigned(opacity) * 255) >> 8;
  const int cells = zoom * zoom;
  // Uncovered pixels take the layer only at 1:1 and full opacity, and in the gray reductions.
  const bool all = (zoom == 1 && opacity >= 256) || (kGray<P> && zoom >= 2);
  WalkDeep<P>(
      zoom, m, 3, r, dst, src, ds, ss,
      [&](uint8_t *p, const uint8_t *s) {
        if (all || p[P::kCov]) Subtract<P>(p, P::FromBgr(s[0], s[1], s[2]), d, keep);
      },
      [&](uint8_t *p, const uint8_t *row, int col, int cw, int ch) {
        if (!all && !p[P::kCov]) return;
        // Pixels outside the rectangle count as white.
        unsigned sum[3];
        sum[0] = sum[1] = sum[2] = 255u * unsigned(cells - cw * ch);
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x)
            for (int i = 0; i < 3; ++i) sum[i] += row[y * ss + 3 * (col + x) + i];
        Colour s;
        if constexpr (kGray<P>)
          s.c[0] = uint8_t((sum[2] + 4 * sum[1] + 2 * sum[0]) / (7 * unsigned(cells)));
        else
          s = RgbPx::FromBgr(sum[0] / cells, sum[1] / cells, sum[2] / cells);
        Subtract<P>(p, s, d, keep);
      });
}

void RenderGray32(int zoom, int m, int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss,
                  bool keep) {
  const unsigned op = unsigned(opacity);
  const int shift = 8 + 2 * Log2(zoom);
  WalkDeep<GrayPx>(
      zoom, m, 4, r, dst, src, ds, ss,
      [&](uint8_t *d, const uint8_t *s) {
        if (s[3]) PutE<GrayPx>(d, GrayPx::FromBgr(s[0], s[1], s[2]), op * s[3], keep);
      },
      [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch) {
        unsigned sum[4], n = SumCell32(row, ss, col, cw, ch, sum);
        if (!n) return;
        unsigned c = (op * sum[3]) >> shift;
        if (c) Put<GrayPx>(d, GrayPx::FromBgr(sum[0] / n, sum[1] / n, sum[2] / n), std::min(c, 255u), keep);
      });
}

}  // namespace
}  // namespace qvk

using namespace qvk;

#define QV_DEEP_ARGS int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss

#define QV_DEEP_ZOOM(z, n)                                                                                    \
  void RenderGRAY##z##_16bit(QV_DEEP_ARGS, const uint32_t *t, int32_t f) {                                    \
    Render16<GrayPx>(n, 0, o, r, d, s, ds, ss, t, f != 0);                                                    \
  }                                                                                                           \
  void RenderRGB##z##_16bit(QV_DEEP_ARGS, const uint32_t *t, int32_t f) {                                     \
    Render16<RgbPx>(n, 0, o, r, d, s, ds, ss, t, f != 0);                                                     \
  }                                                                                                           \
  void RenderGRAY##z##_24bit(QV_DEEP_ARGS, int32_t f) { Render24<GrayPx>(n, 0, o, r, d, s, ds, ss, f != 0); } \
  void RenderRGB##z##_24bit(QV_DEEP_ARGS, int32_t f) { Render24<RgbPx>(n, 0, o, r, d, s, ds, ss, f != 0); }   \
  void RenderGRAY##z##_32bit(QV_DEEP_ARGS, int32_t f) { RenderGray32(n, 0, o, r, d, s, ds, ss, f != 0); }

QV_DEEP_ZOOM(100, 1)
QV_DEEP_ZOOM(050, 2)
QV_DEEP_ZOOM(025, 4)
QV_DEEP_ZOOM(012_5, 8)
QV_DEEP_ZOOM(006_25, 16)
QV_DEEP_ZOOM(003_125, 32)

void RenderGRAYX00_16bit(QV_DEEP_ARGS, const uint32_t *t, int32_t zoom, int32_t f) {
  Render16<GrayPx>(kMag, zoom, o, r, d, s, ds, ss, t, f != 0);
}
void RenderRGBX00_16bit(QV_DEEP_ARGS, const uint32_t *t, int32_t zoom, int32_t f) {
  Render16<RgbPx>(kMag, zoom, o, r, d, s, ds, ss, t, f != 0);
}
void RenderGRAYX00_24bit(QV_DEEP_ARGS, int32_t zoom, int32_t f) {
  Render24<GrayPx>(kMag, zoom, o, r, d, s, ds, ss, f != 0);
}
void RenderRGBX00_24bit(QV_DEEP_ARGS, int32_t zoom, int32_t f) {
  Render24<RgbPx>(kMag, zoom, o, r, d, s, ds, ss, f != 0);
}
void RenderGRAYX00_32bit(QV_DEEP_ARGS, int32_t zoom, int32_t f) {
  RenderGray32(kMag, zoom, o, r, d, s, ds, ss, f != 0);
}
