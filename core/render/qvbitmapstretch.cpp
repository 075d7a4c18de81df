// Scaled copies of the display bitmap: the kernel choice of StretchCopy, the three fixed-point variants,
// the box reductions and the drawing of tiled images to the window system.
//
// Sections: kernel tables, StretchCopy, StretchCopy2, StretchCopy3 and 4, Reduction and Scaling,
// DrawOffscreenToGDI.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvstretchkernels.h"
#include "platform/ulw/ulmath.h"

namespace {

// ---- kernel tables

using CopyFn = void (*)(unsigned char *, int32_t, int32_t, int32_t, int32_t, int32_t, const unsigned char *, int32_t,
                        int32_t, int32_t, uint32_t);
using ReduceFn = void (*)(unsigned char *, int32_t, int32_t, int32_t, int32_t, int32_t, const unsigned char *, int32_t,
                          int32_t, int32_t, int32_t, int32_t, uint32_t);
using EnlargeFn = void (*)(unsigned char *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                           int32_t, const unsigned char *, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);

// The members without a threshold take one here and ignore it, so that one table serves each family.
template <auto F>
void CopyAny(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
             int32_t sx, int32_t sy, int32_t srb, uint32_t) {
  F(d, dx, dy, w, h, drb, s, sx, sy, srb);
}
template <auto F>
void ReduceAny(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
               int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb, uint32_t) {
  F(d, dx, dy, w, h, drb, s, sx, sy, sw, sh, srb);
}
template <auto F>
void EnlargeAny(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xd, int32_t yd, int32_t xe,
                int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy, int32_t xn, int32_t yn,
                int32_t srb, uint32_t) {
  F(d, dx, dy, w, h, xd, yd, xe, ye, drb, s, sx, sy, xn, yn, srb);
}

struct Kernels {
  int src, dst;
  CopyFn copy;
  ReduceFn reduce;
  EnlargeFn enlarge;
};

// Only the 8 to 1 row makes use of the threshold. Apart from it the sole narrowing pair is 32 to
// 24; a pair such as 24 to 8 has no row, and StretchCopy then draws nothing.
constexpr Kernels kKernels[] = {
    {1, 1, CopyAny<Copy1x1>, ReduceAny<MinimizeCopy1x1>, EnlargeAny<MaximizeCopyDDA1x1>},
    {1, 8, CopyAny<Copy1x8>, ReduceAny<MinimizeCopy1x8>, EnlargeAny<MaximizeCopyDDA1x8>},
    {1, 16, CopyAny<Copy1x16>, ReduceAny<MinimizeCopy1x16>, EnlargeAny<MaximizeCopyDDA1x16>},
    {1, 24, CopyAny<Copy1x24>, ReduceAny<MinimizeCopy1x24>, EnlargeAny<MaximizeCopyDDA1x24>},
    {1, 32, CopyAny<Copy1x32>, ReduceAny<MinimizeCopy1x32>, EnlargeAny<MaximizeCopyDDA1x32>},
    {8, 1, Copy8x1, MinimizeCopy8x1, MaximizeCopyDDA8x1},
    {8, 8, CopyAny<Copy8x8>, ReduceAny<MinimizeCopy8x8>, EnlargeAny<MaximizeCopyDDA8x8>},
    {8, 16, CopyAny<Copy8x16>, ReduceAny<MinimizeCopy8x16>, EnlargeAny<MaximizeCopyDDA8x16>},
    {8, 24, CopyAny<Copy8x24>, ReduceAny<MinimizeCopy8x24>, EnlargeAny<MaximizeCopyDDA8x24>},
    {8, 32, CopyAny<Copy8x32>, ReduceAny<MinimizeCopy8x32>, EnlargeAny<MaximizeCopyDDA8x32>},
    {16, 16, CopyAny<Copy16x16>, ReduceAny<MinimizeCopy16x16>, EnlargeAny<MaximizeCopyDDA16x16>},
    {16, 24, CopyAny<Copy16x24>, ReduceAny<MinimizeCopy16x24>, EnlargeAny<MaximizeCopyDDA16x24>},
    {16, 32, CopyAny<Copy16x32>, ReduceAny<MinimizeCopy16x32>, EnlargeAny<MaximizeCopyDDA16x32>},
    {24, 24, CopyAny<Copy24x24>, ReduceAny<MinimizeCopy24x24>, EnlargeAny<MaximizeCopyDDA24x24>},
    {24, 32, CopyAny<Copy24x32>, ReduceAny<MinimizeCopy24x32>, EnlargeAny<MaximizeCopyDDA24x32>},
    {32, 24, CopyAny<Copy32x24>, ReduceAny<MinimizeCopy32x24>, EnlargeAny<MaximizeCopyDDA32x24>},
    {32, 32, CopyAny<Copy32x32>, ReduceAny<MinimizeCopy32x32>, EnlargeAny<MaximizeCopyDDA32x32>},
};

const Kernels *FindKernels(int src, int dst) {
  for (const Kernels &k : kKernels)
    if (k.src == src && k.dst == dst) return &k;
  return nullptr;
}

// The frequent ratio 0.75 steps exactly.
inline int ReduceStep(double k, double kx, double ky) { return kx == 0.75 && ky == 0.75 ? 0xC000 : int(k * 65536); }

inline bool Bit(const unsigned char *row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
// The bit is ored in, so the 1-bit paths of StretchCopy2 and StretchCopy3 add ink and never remove
// any. A caller who wants only the new picture clears the destination first.
inline void SetBit(unsigned char *row, int x) { row[x >> 3] |= uint8_t(0x80 >> (x & 7)); }

}  // namespace

// ---- StretchCopy

int QVBitmap::StretchCopy(QVBitmap &dst, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const {
  if (dw < 1 || dh < 1) return 0;
  // w, h, ws and hs shrink with the clipping, while dw, dh, sw and sh keep the full sizes, which
  // the enlarging kernel still needs for its ratio. A phase equal to the full size means that no
  // source pixel has been partly used up.
  int w = dw, h = dh, ws = sw, hs = sh, px = dw, py = dh;
  // One axis: a start left of (above) the destination moves the source on and sets the phase; the far
  // edge cuts the source in proportion.
  auto clip = [](int &d, int full, int limit, int &s, int srcFull, int &work, int &srcWork, int &phase) {
    // Example: 4 source pixels onto 10 columns from d = -3. Seven columns remain and n = 3 x 4 =
    // 12, so the source moves on by 12 / 10 = 1 whole pixel, and the remainder 2 sets the phase to
    // 10 - 2 = 8.
    if (d < 0) {
      work = d + full;
      if (work < 1) return false;
      const int64_t n = int64_t(-d) * srcFull;
      phase = full - int(n % full);
      const int advance = int(n / full);
      s += advance;
      srcWork -= advance;
      d = 0;
    }
    if (d + work > limit) {
      // The source is cut before work is replaced, since the old size is the divisor. Going on
      // with the example, a limit of 5 leaves 5 x 3 / 7 = 2 source pixels.
      srcWork = int(int64_t(limit - d) * srcWork / work);
      work = limit - d;
    }
    return true;
  };
  if (!clip(dx, dw, dst.m_width, sx, sw, w, ws, px) || !clip(dy, dh, dst.m_height, sy, sh, h, hs, py)) return 0;
  if (ws < 1 || hs < 1 || w < 1 || h < 1) return 0;
  // Only the destination has been clipped. The kernels are not told the source's width or height,
  // so the caller must pass a source rectangle that lies inside this bitmap.
  const Kernels *k = FindKernels(m_bitCount, dst.m_bitCount);
  // The answer 1 means that something was left after clipping, not that pixels were written:
  // without a kernel or without memory the destination stays as it was.
  if (!k || !m_base || !dst.m_base) return 1;
  const uint32_t threshold = uint32_t(m_threshold) & 0xFF;
  if (ws == w && hs == h)
    k->copy(dst.m_base, dx, dy, w, h, dst.m_rowBytes, m_base, sx, sy, m_rowBytes, threshold);
  else if (ws >= w && hs >= h)
    k->reduce(dst.m_base, dx, dy, w, h, dst.m_rowBytes, m_base, sx, sy, ws, hs, m_rowBytes, threshold);
  else if (ws <= w && hs <= h)
    k->enlarge(dst.m_base, dx, dy, w, h, dw, dh, px, py, dst.m_rowBytes, m_base, sx, sy, sw, sh, m_rowBytes,
               threshold);
  return 1;
}

// ---- StretchCopy2

int QVBitmap::StretchCopy2(QVBitmap &dst, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, double fx,
                           double fy) const {
  // The fractions fx and fy count only on this path; otherwise StretchCopy works from the
  // whole-number corner and they are ignored.
  const bool ownPath = dst.m_bitCount == 1 && (m_bitCount == 1 || m_bitCount == 8) && (dw != sw || dh != sh);
  if (!ownPath) return StretchCopy(dst, dx, dy, dw, dh, sx, sy, sw, sh);
  if (sw < 1 || sh < 1 || !m_base || !dst.m_base) return 0;
  const double kx = double(dw) / sw, ky = double(dh) / sh;
  double x0 = sx - fx, y0 = sy - fy;
  // Each line uses dx or dy before setting it to 0. At kx = 1.5 a start of -3 takes 3 off the
  // width and moves the source on by 2.
  if (dx < 0) dw += dx, x0 -= dx / kx, dx = 0;
  if (dy < 0) dh += dy, y0 -= dy / ky, dy = 0;
  if (dx + dw >= dst.m_width) dw = dst.m_width - dx;
  if (dy + dh >= dst.m_height) dh = dst.m_height - dy;
  if (dw < 0 || dh < 0) return 0;
  const unsigned threshold = unsigned(m_threshold) & 0xFF;
  auto on = [&](const unsigned char *row, int x) { return m_bitCount == 1 ? Bit(row, x) : row[x] >= threshold; };
  // Enlarging walks over the destination and looks up a source pixel for each position, so no
  // column is left out. The reducing loop further down walks over the source instead, so that thin
  // strokes are not stepped over.
  if (kx >= 1) {
    double stepX = 65536 / kx, stepY = 65536 / ky;
    // The exact step would be 43690.67. With the larger one three steps make 131078.55, a little
    // past 2 x 65536, so from a whole-number start the fourth column reads source pixel 2 even
    // after the fraction is cut off.
    if (kx == 1.5 && ky == 1.5) stepX = stepY = 43692.8512;
    double fyPos = y0 * 65536;
    for (int r = 0; r < dh; ++r, fyPos += stepY) {
      const int row = int(int64_t(fyPos) / 65536);
      if (row < 0 || row >= m_height) continue;
      const unsigned char *srow = Row(row);
      unsigned char *drow = dst.Row(dy + r);
      double fxPos = x0 * 65536;
      for (int c = 0; c < dw; ++c, fxPos += stepX) {
        const int col = int(int64_t(fxPos) / 65536);
        if (col >= 0 && col < m_width && on(srow, col)) SetBit(drow, dx + c);
      }
    }
    return 1;
  }
  const int stepX = ReduceStep(kx, kx, ky), stepY = ReduceStep(ky, kx, ky);
  const int x0i = int(x0), y0i = int(y0);
  for (int k = 0; k < sh; ++k) {
    const int row = y0i + k;
    if (row < 0 || row >= m_height) continue;
    const int drow = dy + int((int64_t(sy - y0i + k) * stepY) >> 16);
    if (drow < dy || drow >= dy + dh) continue;
    const unsigned char *srow = Row(row);
    unsigned char *out = dst.Row(drow);
    for (int j = sx; j < sx + sw && j < m_width; ++j) {
      if (j < 0 || !on(srow, j)) continue;
      // At a ratio of 0.75 the step is 49152, and source columns 0 to 3 of a walk from 0 go to 0,
      // 0, 1 and 2. Columns 0 and 1 share a target, which is inked if either of them is.
      const int dcol = dx + int((int64_t(j - x0i) * stepX) >> 16);
      if (dcol >= dx && dcol < dx + dw) SetBit(out, dcol);
    }
  }
  return 1;
}

// ---- StretchCopy3 and StretchCopy4

namespace {

// The clipped fractional destination and the 16.16 walk of the reducing variants.
struct FracWalk {
  // h0 and i0 are the source column and row where the walk starts; x and y are the matching
  // destination position in 16.16, where 65536 is one pixel.
  int stepX, stepY, h0, i0, x, y, dw, dh;
};

bool SetUpFrac(double dx, double dy, double dw, double dh, int sx, int sy, int sw, int sh, int dstW, int dstH,
               FracWalk &f) {
  const double kx = dw / sw, ky = dh / sh;
  double ox = sx, oy = sy;
  // The source start moves on by what the cut removes. Both terms need the negative dx, so it is
  // zeroed last.
  if (dx < 0) dw += dx, ox = sx - dx / kx, dx = 0;
  if (dy < 0) dh += dy, oy = sy - dy / ky, dy = 0;
  if (dstW <= dx + dw) dw = dstW - dx;
  if (dstH <= dy + dh) dh = dstH - dy;
  // A start beyond the right or bottom edge makes the size negative; f is then left unfilled and
  // must not be used.
  if (dw < 0 || dh < 0) return false;
  f.stepX = ReduceStep(kx, kx, ky);
  f.stepY = ReduceStep(ky, kx, ky);
  f.h0 = int(ox);
  f.i0 = int(oy);
  f.x = int(dx * 65536);
  f.y = int(dy * 65536);
  return true;
}

// Weight x byte for the weights 0, 1 and 2 of the smoothing filter.
struct WeightTable {
  uint16_t v[3][256];
  constexpr WeightTable() : v() {
    for (int w = 0; w < 3; ++w)
      for (int i = 0; i < 256; ++i) v[w][i] = uint16_t(w * i);
  }
};
constexpr WeightTable kWeights{};
// wC, wR, wB, wD by (fx, fy).
constexpr uint8_t kFilter[2][2][4] = {{{2, 1, 1, 0}, {1, 0, 2, 1}}, {{1, 2, 0, 1}, {0, 1, 1, 2}}};

}  // namespace

int QVBitmap::StretchCopy3(QVBitmap &dst, double dx, double dy, double dw, double dh, int sx, int sy, int sw,
                           int sh) const {
  const bool pair = (dst.m_bitCount == 1 && (m_bitCount == 1 || m_bitCount == 8)) ||
                    (dst.m_bitCount == 32 && m_bitCount == 32);
  if ((dw >= sw && dh >= sh) || !pair) {
    const int x = int(dx + 0.5), y = int(dy + 0.5);
    // The width is the larger of the rounded width and the distance between the rounded edges,
    // which avoids a gap to a neighbour. For dx = 0.4 and dw = 2.2 these are 2 and 3, so w is 3.
    const int w = std::max(int(dw + 0.5), int(dx + dw + 0.5) - x), h = std::max(int(dh + 0.5), int(dy + dh + 0.5) - y);
    return StretchCopy(dst, x, y, w, h, sx, sy, sw, sh);
  }
  FracWalk f;
  if (sw < 1 || sh < 1 || !m_base || !dst.m_base ||
      !SetUpFrac(dx, dy, dw, dh, sx, sy, sw, sh, dst.m_width, dst.m_height, f))
    return 0;
  const unsigned threshold = unsigned(m_threshold) & 0xFF;
  for (int i = std::max(f.i0, 0); i < sy + sh && i < m_height; ++i) {
    const int drow = int((f.y + int64_t(i - f.i0) * f.stepY) >> 16);
    if (drow >= dst.m_height) break;
    if (drow < 0) continue;
    const unsigned char *srow = Row(i);
    unsigned char *out = dst.Row(drow);
    // Several source columns can fall on one destination column. Once it is inked the rest need no
    // test; while it is blank each is still tried, so a single ink pixel is enough.
    int lastSet = -1;
    for (int j = std::max(f.h0, 0); j < sx + sw && j < m_width; ++j) {
      if (dst.m_bitCount == 1) {
        const int dcol = int((f.x + int64_t(j - f.h0) * f.stepX) >> 16);
        if (dcol >= dst.m_width) break;
        if (dcol == lastSet || dcol < 0) continue;
        if (m_bitCount == 1 ? Bit(srow, j) : srow[j] >= threshold) {
          SetBit(out, dcol);
          lastSet = dcol;
        }
      } else {
        // Half a pixel is added to round to the nearest column. When several source pixels fall on
        // one column the last one stays, unlike in StretchCopy4, where the first one counts.
        const int dcol = int((f.x + 0x8000 + int64_t(j - f.h0) * f.stepX) >> 16);
        if (dcol >= dst.m_width) break;
        if (dcol >= 0) std::memcpy(out + 4 * dcol, srow + 4 * j, 4);
      }
    }
  }
  return 1;
}

int QVBitmap::StretchCopy4(QVBitmap &dst, double dx, double dy, double dw, double dh, int sx, int sy, int sw,
                           int sh) const {
  if (m_bitCount != 32 || dst.m_bitCount != 32 || (dw >= sw && dh >= sh))
    return StretchCopy(dst, ulDouble2Int(dx), ulDouble2Int(dy), ulDouble2Int(dw), ulDouble2Int(dh), sx, sy, sw, sh);
  FracWalk f;
  if (sw < 1 || sh < 1 || !m_base || !dst.m_base ||
      !SetUpFrac(dx, dy, dw, dh, sx, sy, sw, sh, dst.m_width, dst.m_height, f))
    return 0;
  int prevRow = INT32_MIN;
  for (int i = std::max(f.i0, 0); i < sy + sh && i < m_height; ++i) {
    const int64_t sumY = int64_t(i - f.i0) * f.stepY;
    const int drow = int((f.y + 0x8000 + sumY) >> 16);
    if (drow >= dst.m_height) break;
    if (drow == prevRow || drow < 0) continue;
    prevRow = drow;
    // In the first and last source row b falls back to row i itself and fy to 0, so no row past
    // the end is asked for.
    const bool inner = i > 0 && i < m_height - 1;
    const unsigned char *c = Row(i), *b = Row(inner ? i + 1 : i);
    // The position is taken here without the added half, so fy is 1 when the row was rounded up.
    // With a step of 0xC000 from 0, source row 1 lies at 0.75, goes to row 1 and has fy = 1.
    const int fy = inner && ((f.y + sumY) & 0xFFFF) > 0x8000;
    unsigned char *out = dst.Row(drow);
    int prevCol = INT32_MIN;
    for (int j = std::max(f.h0, 0); j < sx + sw && j < m_width; ++j) {
      const int64_t sumX = int64_t(j - f.h0) * f.stepX;
      const int dcol = int((f.x + 0x8000 + sumX) >> 16);
      if (dcol >= dst.m_width) break;
      if (dcol == prevCol || dcol < 0) continue;
      prevCol = dcol;
      const bool innerX = j > 0 && j < m_width - 1;
      const int r = innerX ? j + 1 : j;
      const int fx = innerX && ((f.x + sumX) & 0xFFFF) > 0x8000;
      // The four weights of an entry add up to 4, so the shift by 2 gives an average that cannot
      // exceed 255. With fx and fy both 0 and bytes of 100, 200 and 0 in pc, pr and pb the result
      // is (2 x 100 + 200 + 0) / 4 = 100.
      const uint8_t *wt = kFilter[fx][fy];
      const uint8_t *pc = c + 4 * j, *pr = c + 4 * r, *pb = b + 4 * j, *pd = b + 4 * r;
      uint8_t *d = out + 4 * dcol;
      for (int n = 0; n < 4; ++n)
        d[n] = uint8_t((kWeights.v[wt[0]][pc[n]] + kWeights.v[wt[1]][pr[n]] + kWeights.v[wt[2]][pb[n]] +
                        kWeights.v[wt[3]][pd[n]]) >>
                       2);
    }
  }
  return 1;
}

// ---- Reduction and Scaling

namespace {

// 32-bit pixels are averaged in their first three bytes only; the averaging loops neither read nor
// write the fourth.
inline int Channels(int bitCount) { return bitCount == 8 ? 1 : 3; }
inline bool Averaged(int bitCount) { return bitCount == 8 || bitCount == 24 || bitCount == 32; }

// One axis of the area weighting: output cell o covers [o a, min((o + 1) a, b n)) of the source enlarged b
// times; source pixel s covers [s b, (s + 1) b).
struct Span {
  int first, last;  // source pixels under the cell
};
inline Span Under(int o, int a, int b, int n) {
  // For a = 3 and b = 2 cell 1 covers 3 to 6. Source pixels are 2 wide here, so first = 3 / 2 = 1
  // and last = 5 / 2 = 2, and Overlap gives them the weights 1 and 2. The min cuts the last cell
  // at the end of the source.
  const int lo = o * a, hi = std::min((o + 1) * a, b * n);
  return Span{lo / b, (hi - 1) / b};
}
inline unsigned Overlap(int o, int s, int a, int b, int n) {
  const int lo = std::max(o * a, s * b), hi = std::min(std::min((o + 1) * a, b * n), (s + 1) * b);
  return hi > lo ? unsigned(hi - lo) : 0;
}

// Creates the output of a box reduction or scaling; depths that are not averaged are copied through the
// kernels instead, and the answer is then false.
bool BoxOutput(const QVBitmap &src, QVBitmap &output, int w, int h) {
  // Create comes before the source is read, so output must be a different bitmap from src.
  output.Create(w, h, src.GetBitCount());
  if (src.GetBitCount() == 8) output.SetMonochromePalettes();
  if (Averaged(src.GetBitCount())) return true;
  src.StretchCopy(output, 0, 0, w, h, 0, 0, src.GetWidth(), src.GetHeight());
  return false;
}

}  // namespace

void QVBitmap::Reduction(QVBitmap &output, int factor) const {
  if (factor <= 1) {
    output.Copy(*this);
    return;
  }
  if (!BoxOutput(*this, output, (m_width + factor - 1) / factor, (m_height + factor - 1) / factor)) return;
  const int ch = Channels(m_bitCount), bpp = m_bitCount / 8;
  // One row of sums is enough, because the source rows come in the order of the output rows. 32
  // bits hold a cell full of 255s for factors up to 4104.
  std::vector<unsigned> sums(size_t(output.m_width) * (ch + 1));
  for (int oy = 0; oy < output.m_height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y1 = std::min(m_height, (oy + 1) * factor);
    for (int y = oy * factor; y < y1; ++y) {
      const unsigned char *row = Row(y);
      for (int x = 0; x < m_width; ++x) {
        unsigned *s = &sums[size_t(x / factor) * (ch + 1)];
        for (int c = 0; c < ch; ++c) s[c] += row[x * bpp + c];
      }
    }
    unsigned char *out = output.Row(oy);
    const unsigned bh = unsigned(y1 - oy * factor);
    for (int ox = 0; ox < output.m_width; ++ox) {
      // The divisor is the number of pixels really in the cell. With 10 columns and a factor of 4
      // the third cell has only 10 - 8 = 2, and dividing by 4 would darken the edge.
      const unsigned bw = unsigned(std::min(m_width, (ox + 1) * factor) - ox * factor);
      const unsigned *s = &sums[size_t(ox) * (ch + 1)];
      for (int c = 0; c < ch; ++c) out[ox * bpp + c] = uint8_t(s[c] / (bw * bh));
    }
  }
}

// The output is b / a times the size of the source. A ratio with a term of 0 or less leaves the
// output as it was.
void QVBitmap::Scaling(QVBitmap &output, int a, int b, int reduce) const {
  if (a <= 0 || b <= 0) return;
  if (a == 1) {
    output.Create(b * m_width, b * m_height, m_bitCount);
    StretchCopy(output, 0, 0, output.m_width, output.m_height, 0, 0, m_width, m_height);
    return;
  }
  if (b == 1) {
    Reduction(output, a);
    return;
  }
  // Euclid's algorithm finds the common divisor: 8 and 4 become 2 and 1. The second call starts
  // from the top, so that such a pair reaches Reduction or the plain enlargement instead of the
  // weighted loops.
  if (reduce) {
    int p = a, q = b;
    while (q) {
      const int t = p % q;
      p = q;
      q = t;
    }
    p = std::abs(p);
    Scaling(output, a / p, b / p, 0);
    return;
  }
  if (!BoxOutput(*this, output, int((int64_t(b) * m_width + a - 1) / a), int((int64_t(b) * m_height + a - 1) / a)))
    return;
  const int ch = Channels(m_bitCount), bpp = m_bitCount / 8;
  std::vector<unsigned> sums(size_t(output.m_width) * (ch + 1));
  for (int oy = 0; oy < output.m_height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    const Span sy = Under(oy, a, b, m_height);
    for (int y = sy.first; y <= sy.last; ++y) {
      const unsigned wy = Overlap(oy, y, a, b, m_height);
      const unsigned char *row = Row(y);
      for (int ox = 0; ox < output.m_width; ++ox) {
        const Span sx = Under(ox, a, b, m_width);
        unsigned *s = &sums[size_t(ox) * (ch + 1)];
        for (int x = sx.first; x <= sx.last; ++x) {
          // The weight is the area that pixel and cell share on the enlarged grid. A full cell
          // collects a x a, one cut by the border less, so the total is summed along with the
          // colours.
          const unsigned wgt = wy * Overlap(ox, x, a, b, m_width);
          for (int c = 0; c < ch; ++c) s[c] += wgt * row[x * bpp + c];
          s[ch] += wgt;
        }
      }
    }
    unsigned char *out = output.Row(oy);
    for (int ox = 0; ox < output.m_width; ++ox) {
      const unsigned *s = &sums[size_t(ox) * (ch + 1)];
      const unsigned total = s[ch];
      // Half the total is added to round to the nearest value, where Reduction cuts the fraction
      // off.
      for (int c = 0; c < ch && total; ++c) out[ox * bpp + c] = uint8_t((total / 2 + s[c]) / total);
    }
  }
}

// ---- DrawOffscreenToGDI

void QVBitmap::DrawOffscreenToGDI(UCGdi *gdi, int dx, int dy, int dw, int dh, UCVOffscreen *image, int sx, int sy,
                                  int sw, int sh, int smooth) {
  if (!gdi || !image || sw <= 0 || sh <= 0) return;
  UCVOffscreenAutoLock lock(image, 0);
  const UCRect area(sx, sy, sx + sw, sy + sh);
  UCBlockGetter blocks(image, area, 1);
  const int depth = image->GetBitCount(), size = UCVOffscreen::kBlockSize;
  UCRect r;
  while (blocks.GetNextBlock(r)) {
    if (r.IsRectEmpty()) continue;
    // The edges are mapped, not the sizes, so two neighbouring blocks compute the same shared edge
    // and leave neither gap nor overlap after rounding.
    const UCRect d(dx + ulMulDiv(r.left - sx, dw, sw), dy + ulMulDiv(r.top - sy, dh, sh),
                   dx + ulMulDiv(r.right - sx, dw, sw), dy + ulMulDiv(r.bottom - sy, dh, sh));
    if (d.IsRectEmpty()) continue;
    // The cursor has to be moved first, as it selects the block whose address is then asked for. A
    // block without memory is painted white.
    image->MoveCursor(r.left, r.top);
    unsigned char *bits = image->GetBaseAddress();
    if (!bits) {
      gdi->RectFill(d, 0xFFFFFF, 0);
      continue;
    }
    // Clearing the low bits gives the block's corner in the image, which works only while the
    // block size is a power of two.
    const int bl = r.left & ~(size - 1), bt = r.top & ~(size - 1);
    QVBitmap block;
    block.SetReference(bits, size, size, depth);
    QVBitmap temp;
    if (!smooth) {
      temp.Create(d.Width(), d.Height(), 24);
      // A depth without a kernel leaves white, not whatever the memory held.
      temp.ClearRect(UCRect(0, 0, temp.m_width, temp.m_height), 0);
      block.StretchCopy(temp, 0, 0, d.Width(), d.Height(), r.left - bl, r.top - bt, r.Width(), r.Height());
    } else {
      // The whole block is scaled, not just the part in r. With sw = 200 and dw = 100 the ratio
      // shortens to 2 to 1 and ends in Reduction.
      block.Scaling(temp, sw, dw, 1);
      if (temp.m_bitCount == 1) {
        // Ink shows black on white.
        temp.GetPalettes()[0] = RGBQUAD{255, 255, 255, 0};
        temp.GetPalettes()[1] = RGBQUAD{0, 0, 0, 0};
      } else if (temp.m_bitCount == 8) {
        // An enlarged 8-bit block comes without the gray ramp that a reduced one gets.
        temp.SetMonochromePalettes();
      } else if (temp.m_bitCount == 16) {
        QVBitmap gray;
        gray.Create(temp.m_width, temp.m_height, 24);
        temp.StretchCopy(gray, 0, 0, gray.m_width, gray.m_height, 0, 0, temp.m_width, temp.m_height);
        temp = gray;
      }
    }
    // The scaled block can be larger or smaller than the mapped rectangle, so the drawing keeps to
    // the size both have. Source and target sizes in the call are equal, so no further scaling
    // happens there.
    const int w = std::min<int>(d.Width(), temp.m_width), h = std::min<int>(d.Height(), temp.m_height);
    if (w > 0 && h > 0)
      StretchDIBits(static_cast<HDC>(*gdi), d.left, d.top, w, h, 0, 0, w, h, temp.m_base, temp.GetInfo(),
                    DIB_RGB_COLORS, temp.m_bltMode);
  }
}
