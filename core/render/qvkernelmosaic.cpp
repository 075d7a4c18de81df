// Mosaic kernels: under a 1-bit mask, every display pixel takes the mean colour of the covered pixels of
// its mosaic cell. The cell means come from the destination as it was before the call.
//
// Sections: cell statistics, the pixel mix, the kernel walk, exported names.
#include <type_traits>

#include "core/render/qvdisplaykernels.h"
#include "core/render/qvkernel_p.h"

namespace qvk {

namespace {

// Tells the one-channel grey pixel from the colour pixel at compile time, so each instance holds
// just its own branch.
template <class P>
constexpr bool kGray = std::is_same_v<P, GrayPx>;

// Cells whose top-left lies before the phase plus the destination extent; at most 256 a side.
template <class P>
void CellStatistics(uint32_t *table, const RECT *rect, const uint8_t *dst, int dstStride, int scale, int cellSize,
                    int phaseX, int phaseY) {
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (w <= 0 || h <= 0 || cellSize < 1) return;
  // Rounded up, because a partial cell at the right or bottom edge still gives a destination
  // pixel: 5 wide at scale 2 is 3.
  const int extW = (w + scale - 1) / scale, extH = (h + scale - 1) / scale;
  const int cols = std::min(256, (phaseX + extW + cellSize - 1) / cellSize);
  const int rows = std::min(256, (phaseY + extH + cellSize - 1) / cellSize);
  // Cell 0 starts phase pixels before the drawing origin. Cells are read whole, so dst must be
  // readable from there to the end of the last cell.
  const uint8_t *origin = dst - ptrdiff_t(phaseX) * P::kBytes - ptrdiff_t(phaseY) * dstStride;
  for (int cy = 0; cy < rows; ++cy)
    for (int cx = 0; cx < cols; ++cx) {
      const uint8_t *cell = origin + ptrdiff_t(cy) * cellSize * dstStride + ptrdiff_t(cx) * cellSize * P::kBytes;
      unsigned n = 0, sum[3] = {0, 0, 0};
      for (int y = 0; y < cellSize; ++y)
        for (int x = 0; x < cellSize; ++x) {
          const uint8_t *p = cell + ptrdiff_t(y) * dstStride + x * P::kBytes;
          // An uncovered pixel stores white that is not ink and would lighten the mean.
          if (!p[P::kCov]) continue;
          ++n;
          for (int i = 0; i < P::kChannels; ++i) sum[i] += p[P::kFirst + i];
        }
      // A top byte of 0 marks a cell without any covered pixel; Mosaic tests it and leaves such
      // cells alone.
      uint32_t word = 0x00FFFFFF;
      if (n) {
        if constexpr (kGray<P>)
          word = 0xFF000000u | (sum[0] / n) * 0x010101u;
        else
          word = 0xFF000000u | (sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n);
      }
      // Rows are 256 entries apart whatever the number of columns, and the lookup in Mosaic uses
      // the same step.
      table[cy * 256 + cx] = word;
    }
}

// Mixes the cell mean (table word t) into pixel p with mask strength s (1..255).
template <class P>
void Mix(uint8_t *p, uint32_t t, unsigned s, int zoom) {
  const unsigned dc = p[P::kCov];
  const bool partial = Partial(dc);
  uint8_t *ch = p + P::kFirst;
  if constexpr (kGray<P>) {
    // Stored values are composited over white, so a partly covered pixel has to give back its
    // plain value before it is mixed.
    const unsigned v = t & 255, d = partial ? Uncomposite(ch[0], dc) : ch[0];
    unsigned m, w, cov;
    // From eighth size down the weights divide by 256 instead of 255, which can differ by one: s =
    // 128 over an opaque pixel gives w = 126 here and 127 in the other branch.
    if (zoom >= 8) {
      const unsigned w1 = ((255 - s) * 255) >> 8;
      m = 255 - s * (255 - v) / 255;
      w = dc * w1 / 255;
      cov = 255 - (((255 - dc) * w1) >> 8);
    } else {
      m = 255 - s * (255 - v) / 255;
      w = (255 - s) * dc / 255;
      // The coverages join like two layers: dc = 128 with s = 191 leaves 127 * 64 / 255 = 31 open,
      // so the result is 224.
      cov = 255 - (255 - dc) * (255 - s) / 255;
    }
    // m is white darkened by the mean's share, k the darkness the old pixel still adds. For v =
    // 40, d = 200, s = 128 and an opaque pixel at half size: m = 148, k = 27, result 121.
    unsigned k = w * (255 - d) / 255;
    ch[0] = uint8_t(m > k ? m - k : 0);
    p[0] = uint8_t(cov);
  } else {
    // Unpacks in the order CellStatistics packed: the first channel sits in bits 16 to 23.
    const uint8_t mean[3] = {uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t)};
    const unsigned w = Div255((255 - s) * dc);
    for (int i = 0; i < 3; ++i) {
      unsigned v = mean[i], d = partial ? Uncomposite(ch[i], dc) : ch[i];
      // At full strength the mean is taken as it stands, without passing through the division.
      unsigned m = s >= 255 ? v : 255 - Div255((255 - v) * s);
      unsigned k = Div255((255 - d) * w);
      ch[i] = uint8_t(m > k ? m - k : 0);
    }
    p[3] = uint8_t(255 - Div255((255 - dc) * (255 - s)));
  }
}

template <class P>
void Mosaic(int zoom, int m, const RECT *r, uint8_t *dst, const uint8_t *mask, int ds, int ms, int cellSize, int offX,
            int offY, int maskX) {
  const int w = r->right - r->left, h = r->bottom - r->top;
  if (w <= 0 || h <= 0 || cellSize < 1) return;
  constexpr int bpp = P::kBytes;
  uint32_t table[256 * 256];
  // All means are taken before the first pixel is written; otherwise pixels already mixed would
  // enter the means of their own cell.
  CellStatistics<P>(table, r, dst, ds, zoom <= 1 ? 1 : zoom, cellSize, offX, offY);
  auto mix = [&](uint8_t *d, unsigned s, int x, int y) {
    int cx = (x + offX) / cellSize, cy = (y + offY) / cellSize;
    // The table ends at 256 cells a side; pixels beyond it keep their content.
    if (cx > 255 || cy > 255) return;
    uint32_t t = table[cy * 256 + cx];
    if (t >> 24) Mix<P>(d, t, s, zoom);
  };
  if (zoom == kMag) {
    // The mask pointer names a whole byte, so the walk needs the bit at which to start inside it.
    const int b0 = Mod(maskX, 8);
    WalkMag(r, dst, ds, bpp, mask, ms, m, [&](uint8_t *d, int n, const uint8_t *row, int col, int x, int y) {
      if (Bit1(row, b0 + col))
        for (int i = 0; i < n; ++i) mix(d + i * bpp, 255, x + i, y);
    });
    return;
  }
  if (zoom == 1) {
    WalkBits100(r, dst, ds, bpp, mask, ms, [&](uint8_t *d, int x, int y) { mix(d, 255, x, y); });
    return;
  }
  // A cell has zoom * zoom pixels, so its area is a shift by twice the logarithm. At zoom 4 the
  // shift is 4, and 5 set bits give 5 * 255 >> 4 = 79.
  const int shift = 2 * Log2(zoom), b0 = Mod(r->left, 8), rows = (h + zoom - 1) / zoom;
  WalkCells(r, zoom, dst, ds, bpp, mask, ms,
            [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int i, int left) {
              unsigned s = (Count1(row, ms, b0 + col, cw, ch) * 255) >> shift;
              // Few bits in a large cell can round to 0: at zoom 32, 4 bits give 1020 >> 10 = 0
              // and 5 give 1.
              if (s) mix(d, s, i, rows - left);
            });
}

}  // namespace

// Gives code outside this unit the grey means. The table must have room for 256 * 256 words, and
// only the cells that the extent reaches are written.
void MosaicCellStatistics(uint32_t *table, const RECT *rect, const uint8_t *dst, int dstStride, int scale, int cellSize,
                          int phaseX, int phaseY) {
  CellStatistics<GrayPx>(table, rect, dst, dstStride, scale, cellSize, phaseX, phaseY);
}
void BuildMosaicCells(uint32_t *table, const RECT *rect, const uint8_t *dst, int dstStride, int zoom, int cellSize,
                      int offsetX, int offsetY) {
  CellStatistics<RgbPx>(table, rect, dst, dstStride, zoom, cellSize, offsetX, offsetY);
}

}  // namespace qvk

using namespace qvk;

#define QV_MOSAIC_ARGS \
  const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds, int32_t ss, int32_t cell, int32_t px, int32_t py

// Defines the grey and the colour kernel of one zoom. The two zeros stand for the magnification
// and the mask start, which Mosaic reads only when it magnifies.
#define QV_MOSAIC_ZOOM(z, n)                                                                              \
  void RenderGRAY##z##_Mosaic(QV_MOSAIC_ARGS) { Mosaic<GrayPx>(n, 0, r, d, s, ds, ss, cell, px, py, 0); } \
  void RenderRGB##z##_Mosaic(QV_MOSAIC_ARGS) { Mosaic<RgbPx>(n, 0, r, d, s, ds, ss, cell, px, py, 0); }
QV_MOSAIC_ZOOM(100, 1)
QV_MOSAIC_ZOOM(050, 2)
QV_MOSAIC_ZOOM(025, 4)
QV_MOSAIC_ZOOM(012_5, 8)
QV_MOSAIC_ZOOM(006_25, 16)
QV_MOSAIC_ZOOM(003_125, 32)

void RenderGRAYX00_Mosaic(QV_MOSAIC_ARGS, int32_t zoom, int32_t srcX) {
  // The magnified kernels carry the real zoom as a separate argument; kMag merely selects the
  // walk, and the cell means are then taken at scale 1.
  Mosaic<GrayPx>(kMag, zoom, r, d, s, ds, ss, cell, px, py, srcX);
}
void RenderRGBX00_Mosaic(QV_MOSAIC_ARGS, int32_t zoom, int32_t maskX) {
  Mosaic<RgbPx>(kMag, zoom, r, d, s, ds, ss, cell, px, py, maskX);
}
