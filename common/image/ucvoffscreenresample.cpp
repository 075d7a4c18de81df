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
// where their weights start.
struct Taps {
  int first = 0, count = 0;
  size_t weights = 0;
};

#if defined(__x86_64__)
// The weighted 32-bit cells of one destination row, the four channels side by side in the lanes of one
// register: each lane does the scalar operations of its channel in their order, so the sums are the same
// to the bit.
__attribute__((target("avx2"))) void WeightedCells32(int dw, int rows, const Taps *taps, const double *weights,
                                                     const unsigned char *const *rowData, const double *rowWeights,
                                                     double *sums) {
  for (int c = 0; c < dw; ++c) {
    const Taps &tp = taps[c];
    const double *w = weights + tp.weights;
    __m256d S = _mm256_setzero_pd();
    for (int k = 0; k < rows; ++k) {
      const unsigned char *p = rowData[k] + ptrdiff_t(tp.first) * 4;
      __m256d R = _mm256_setzero_pd();
      for (int j = 0; j < tp.count; ++j, p += 4) {
        int32_t bytes;
        std::memcpy(&bytes, p, 4);
        const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
        R = _mm256_add_pd(R, _mm256_mul_pd(_mm256_set1_pd(w[j]), v));
      }
      S = _mm256_add_pd(S, _mm256_mul_pd(_mm256_set1_pd(rowWeights[k]), R));
    }
    _mm256_storeu_pd(sums + size_t(c) * 4, S);
  }
}
#endif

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

// The area-weighted resampler for sources of whole bytes a pixel: each source row is read once into a
// plain row per destination row it weighs in, and every destination cell sums its cells in the order and
// with the operations of CalcPixelValue, so the results are the same to the bit.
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
  const size_t lineBytes = size_t(xmax - xmin + 1) * size_t(pb);
  std::vector<double> sums(size_t(dw) * kSums);
  // Per cell the taps inside the image, with their weights, in the order CalcPixelValue takes them.
  std::vector<Taps> taps(static_cast<size_t>(dw));
  std::vector<double> weights;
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
  }
  // Where every column weight is 1 the row sums are whole numbers, exact in integers as in doubles.
  const bool unitColumns = std::all_of(weights.begin(), weights.end(), [](double w) { return w == 1.0; });
  // The source rows of one destination row, each read into a plain row of its own; they are read block
  // column by block column so that the cursor stays on one block for all of them.
  std::vector<std::vector<unsigned char>> lines;
  std::vector<double> rowWeights;
  std::vector<const unsigned char *> rowData;
  double rowStart = 0;
  for (int r = 0; r < dh; ++r) {
    const UCVOffscreen::_UCRESOLUTIONTABLE row = NextTable(rowStart, stepY);
    int rows = 0;
    for (int i = 0; i <= row.span; ++i) {
      const int y = sy + row.first + i;
      if (y < 0) continue;
      if (y >= height) break;
      if (int(lines.size()) <= rows) lines.emplace_back(lineBytes);
      if (int(rowWeights.size()) <= rows) rowWeights.push_back(0), rowData.push_back(nullptr);
      rowWeights[size_t(rows)] = i == 0 ? row.firstWeight : (i == row.span ? row.lastWeight : 1.0);
      rowData[size_t(rows)] = lines[size_t(rows)].data();
      ++rows;
    }
    const int firstY = std::max(sy + row.first, 0);
    for (int x = xmin; x <= xmax;) {
      int n = 0;
      for (int k = 0; k < rows; ++k) {
        int count = 0;
        const unsigned char *p = src->GetSpan(x, firstY + k, count);
        n = std::min(count, xmax - x + 1);
        unsigned char *q = lines[size_t(k)].data() + size_t(x - xmin) * size_t(pb);
        if (p) {
          std::memcpy(q, p, size_t(n) * size_t(pb));
        } else {
          for (int j = 0; j < n; ++j) std::memcpy(q + size_t(j) * size_t(pb), neutral, size_t(pb));
        }
      }
      if (!rows) break;
      x += n;
    }
    // Each cell adds its rows in order, as one sum over the rows would.
    bool summed = false;
    if constexpr (Bits == 8) {
      if (unitColumns) {
        int c = 0;
        // Four cells side by side, so that their chains of additions overlap.
        for (; c + 4 <= dw; c += 4) {
          const Taps *t = &taps[size_t(c)];
          double S0 = 0, S1 = 0, S2 = 0, S3 = 0;
          for (int k = 0; k < rows; ++k) {
            const unsigned char *p = rowData[size_t(k)];
            const double w = rowWeights[size_t(k)];
            S0 += w * double(SumBytes(p + t[0].first, t[0].count));
            S1 += w * double(SumBytes(p + t[1].first, t[1].count));
            S2 += w * double(SumBytes(p + t[2].first, t[2].count));
            S3 += w * double(SumBytes(p + t[3].first, t[3].count));
          }
          sums[size_t(c)] = S0, sums[size_t(c) + 1] = S1, sums[size_t(c) + 2] = S2, sums[size_t(c) + 3] = S3;
        }
        for (; c < dw; ++c) {
          const int first = taps[size_t(c)].first, n = taps[size_t(c)].count;
          double S = 0;
          for (int k = 0; k < rows; ++k) {
            const unsigned char *p = rowData[size_t(k)] + first;
            S += rowWeights[size_t(k)] * double(SumBytes(p, n));
          }
          sums[size_t(c)] = S;
        }
        summed = true;
      }
    }
#if defined(__x86_64__)
    if constexpr (Bits == 32) {
      static const bool wide = __builtin_cpu_supports("avx2");
      if (!unitColumns && wide) {
        WeightedCells32(dw, rows, taps.data(), weights.data(), rowData.data(), rowWeights.data(), sums.data());
        summed = true;
      }
    }
#endif
    for (int c = 0; c < dw && !summed; ++c) {
      const Taps &tp = taps[size_t(c)];
      double S[4] = {0, 0, 0, 0};
      for (int k = 0; k < rows; ++k) {
        const double wy = rowWeights[size_t(k)];
        const unsigned char *p = rowData[size_t(k)] + ptrdiff_t(tp.first) * pb;
        if (unitColumns) {
          unsigned R[4] = {0, 0, 0, 0};
          for (int j = 0; j < tp.count; ++j, p += pb)
            for (int ch = 0; ch < std::min(pb, 4); ++ch) R[ch] += p[ch];
          for (int ch = 0; ch < kSums; ++ch) S[ch] += wy * double(R[ch]);
          continue;
        }
        const double *w = weights.data() + tp.weights;
        double R[4] = {0, 0, 0, 0};
        for (int j = 0; j < tp.count; ++j, p += pb) {
          R[0] += w[j] * p[0];
          if constexpr (bits >= 16) R[1] += w[j] * p[1];
          if constexpr (bits >= 24) {
            R[2] += w[j] * p[2];
            R[3] += w[j] * (bits == 32 ? p[3] : 0);
          }
        }
        for (int ch = 0; ch < kSums; ++ch) S[ch] += wy * R[ch];
      }
      std::copy(S, S + kSums, &sums[size_t(c) * kSums]);
    }
    if (!merge && (dbits == 8 || dbits == 32)) {
      // The values as the setters store them, on the destination's block rows.
      for (int c = 0; c < dw;) {
        int count = 0;
        unsigned char *q = dst->GetSpan(dx + c, dy + r, count);
        const int n = std::min(count, dw - c);
        if (n <= 0) break;
        for (int i = 0; i < n && q; ++i) {
          const uint32_t v = AreaResult(bits, &sums[size_t(c + i) * kSums], k);
          if (dbits == 8)
            q[i] = static_cast<unsigned char>(v >> 24);
          else
            ucvoffscreen_p::PutBGRA(q + 4 * i, v);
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
