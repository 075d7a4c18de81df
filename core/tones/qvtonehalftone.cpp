#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "core/tones/qvtonedraw.h"
#include "core/tones/qvtonedraw_p.h"
#include "core/tones/qvtonedotshape.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/tones/qvtoneworkdata.h"
#include "platform/ulw/ulmath.h"

using namespace qvtonedraw;

namespace {
std::atomic<bool> g_cellPlane{true};
}  // namespace

void qvtonedraw::UseCellPlane(bool on) { g_cellPlane = on; }
bool qvtonedraw::UsesCellPlane() { return g_cellPlane; }

std::vector<std::pair<int, int>> qvtonedraw::TileRuns(const std::vector<unsigned char> &tileMask, int W) {
  // Cells are convex: each tile row holds one run of inside pixels.
  std::vector<std::pair<int, int>> runs(size_t(std::max(W, 0)), {0, 0});
  if (tileMask.size() < size_t(W) * size_t(W)) return runs;
  for (int row = 0; row < W; ++row) {
    int first = W, last = -1;
    for (int c = 0; c < W; ++c)
      if (tileMask[size_t(row * W + c)] != QVTONE_TILE_OUTSIDE) first = std::min(first, c), last = c;
    if (last >= first) runs[size_t(row)] = {first, last + 1};
  }
  return runs;
}

std::shared_ptr<const QVToneCellPlane> QVToneCellPlane::Build(int a, int b, int W, tagPOINT shift,
                                                              std::vector<std::pair<int, int>> runs) {
  auto plane = std::make_shared<QVToneCellPlane>();
  plane->a = a, plane->b = b, plane->width = W, plane->shift = shift, plane->runs = std::move(runs);
  const int64_t n2 = int64_t(a) * a + int64_t(b) * b;
  if (n2 <= 0 || W <= 0) return plane;
  // (P, 0) and (0, P) are the shortest lattice vectors along the axes.
  const int64_t P = n2 / std::gcd(std::abs(a), std::abs(b));
  constexpr int64_t kLongestPeriod = 512;
  if (P > kLongestPeriod) return plane;
  const int p = static_cast<int>(P);
  std::vector<int32_t> index(size_t(p) * size_t(p), -1);
  // The cells whose tiles meet the period's square, from the lattice coordinates of its corners widened
  // by a tile.
  double iMin = 1e18, iMax = -1e18, jMin = 1e18, jMax = -1e18;
  for (const double X : {double(-W - shift.x), double(p - shift.x)})
    for (const double Y : {double(-W - shift.y), double(p - shift.y)}) {
      const double i = (a * X + b * Y) / double(n2), j = (a * Y - b * X) / double(n2);
      iMin = std::min(iMin, i), iMax = std::max(iMax, i), jMin = std::min(jMin, j), jMax = std::max(jMax, j);
    }
  for (int j = static_cast<int>(std::floor(jMin)) - 1; j <= static_cast<int>(std::ceil(jMax)) + 1; ++j)
    for (int i = static_cast<int>(std::floor(iMin)) - 1; i <= static_cast<int>(std::ceil(iMax)) + 1; ++i) {
      const int X = a * i - b * j + shift.x, Y = b * i + a * j + shift.y;
      if (X >= p || Y >= p || X + W <= 0 || Y + W <= 0) continue;
      for (int y = std::max(Y, 0); y < std::min(Y + W, p); ++y) {
        const auto [first, end] = plane->runs[size_t(y - Y)];
        for (int x = std::max(X + first, 0); x < std::min(X + end, p); ++x) {
          int32_t &slot = index[size_t(y) * size_t(p) + size_t(x)];
          // Overlapping cells draw in lattice order: left to the cell walk.
          if (slot >= 0) return plane;
          slot = (y - Y) * W + (x - X);
        }
      }
    }
  plane->period = p;
  plane->index = std::move(index);
  return plane;
}

// ---- halftone rendering

struct QVToneDraw::Context {
  const QVToneDraw &draw;
  const QVToneWorkData &work;
  const QVTONE_TILE_GEOMETRY &tile;
  int W, a, b;
  double ox, oy;
  int opacity;
  uint32_t colour;
  Writer writer;
  RowCursor mask;
  bool hasMask;

  explicit Context(QVToneDraw &d)
      : draw(d),
        work(*d.m_work),
        tile(d.m_work->GetTileGeometry()),
        W(tile.width),
        a(d.m_work->GetScreenA()),
        b(d.m_work->GetScreenB()),
        ox(d.m_param->toneOrigin.x),
        oy(d.m_param->toneOrigin.y),
        opacity(d.m_param->opacity),
        colour(d.DotColor()),
        writer(d.m_param->target, d.WriterFlags(), d.PinsOf(d.m_param->target)),
        mask(d.m_param->mask, d.PinsOf(d.m_param->mask)),
        hasMask(d.m_param->mask != nullptr) {}

  // Visits every tile pixel inside its cell and inside the drawing rectangle: f(x, y, tile index). Every
  // step-th cell with a supercell, whose tile starts offset from its first cell. Without supercells the
  // pixels come row by row from the cell plane, except in the rows and columns next to the tone origin's
  // lattice cell, where the cells' corners are rounded toward it.
  template <class F>
  void ForEachCell(int step, int extraMargin, F &&f) {
    Walk(step, extraMargin, f, [&](const tagRECT &r, const QVToneCellPlane &plane, int fx, int fy) {
      PlaneRows(r, plane, fx, fy, nullptr, -1, [&](int y, const int32_t *row) {
        for (int x = r.left; x < r.right; ++x)
          if (row[x - r.left] >= 0) f(x, y, row[x - r.left]);
      });
    });
  }

  // As ForEachCell writing cover(x, y, byIndex[tile index]) in colour (0 or less: not written). Where the
  // plane serves, the rows' values are laid out a period at a time and the mask clears them to none,
  // which cover must answer 0 for, before each row is written whole.
  template <class C>
  void WriteByIndex(int step, int extraMargin, const int32_t *byIndex, int32_t none, C &&cover) {
    const auto one = [&](int x, int y, int index) { writer.Write(x, y, cover(x, y, byIndex[index]), colour); };
    Walk(step, extraMargin, one, [&](const tagRECT &r, const QVToneCellPlane &plane, int fx, int fy) {
      PlaneRows(r, plane, fx, fy, byIndex, none, [&](int y, int32_t *row) {
        for (int x = r.left; x < r.right; ++x) row[x - r.left] = cover(x, y, row[x - r.left]);
        writer.WriteRow(r.left, r.right, y, row, colour);
      });
    });
  }

  // The rows of r from the plane, the lattice's origin at (fx, fy): each row's values (byIndex[tile
  // index], the index itself without byIndex, none where no cell is) laid out a period at a time and
  // cleared to none where the mask is, then given to done(y, values).
  template <class D>
  void PlaneRows(const tagRECT &r, const QVToneCellPlane &plane, int fx, int fy, const int32_t *byIndex, int32_t none,
                 D &&done) {
    const int P = plane.period, n = r.right - r.left;
    const auto mod = [P](int v) { return ((v % P) + P) % P; };
    std::vector<int32_t> period(static_cast<size_t>(P)), row(static_cast<size_t>(n));
    for (int y = r.top; y < r.bottom; ++y) {
      const int32_t *index = plane.index.data() + size_t(mod(y - fy)) * size_t(P);
      for (int k = 0; k < P; ++k) period[size_t(k)] = index[k] < 0 ? none : byIndex ? byIndex[index[k]] : index[k];
      for (int i = 0, c = mod(r.left - fx); i < n;) {
        const int m = std::min(n - i, P - c);
        std::copy_n(period.data() + c, m, row.data() + i);
        i += m, c = 0;
      }
      if (hasMask) ClearUnmasked(r.left, r.right, y, row.data(), none);
      done(y, row.data());
    }
  }

  // Sets values[x - x0] to none for x in [x0, x1) of row y where the mask is clear, as the cell walk tests it.
  void ClearUnmasked(int x0, int x1, int y, int32_t *values, int32_t none) {
    const int reduction = draw.m_reduction, my = draw.MaskY(y);
    const bool fastMask = (mask.Bits() == 8 || mask.Bits() == 1) && reduction > 0;
    const auto slow = [&](int xs, int xe) {
      for (int x = xs; x < xe; ++x)
        if (!mask.Value(draw.MaskX(x), my)) values[x - x0] = none;
    };
    if (!fastMask) return slow(x0, x1);
    for (int xs = x0; xs < x1;) {
      const int mx0 = draw.MaskX(xs);
      int xe;
      if (mx0 >= 0) {
        const int blockEnd = ((mx0 >> UCVOffscreen::kBlockShift) + 1) << UCVOffscreen::kBlockShift;
        xe = std::min<int>(x1, xs + (blockEnd - mx0 + reduction - 1) / reduction);
      } else {
        xe = std::min<int>(x1, xs + (-mx0 + reduction - 1) / reduction);
      }
      const int mx1 = draw.MaskX(xe - 1);
      int off = 0;
      const unsigned char *m = mx0 >= 0 ? mask.Row(mx0, my, off) : nullptr;
      int32_t *v = values + (xs - x0);
      if (mx0 < 0 || (m && mx1 >= mask.Width())) {
        slow(xs, xe);
      } else if (!m) {
        std::fill(v, v + (xe - xs), none);
      } else if (mask.Bits() == 1) {
        const int n = xe - xs;
        int i = 0, bit = off;
        const auto test = [&] {
          if (!((m[bit >> 3] >> UCVOffscreen::cb1BitShift[bit & 7]) & 1)) v[i] = none;
        };
        if (reduction == 1) {
          // Whole bytes at a time: a full one clears nothing.
          for (; i < n && (bit & 7); ++i, ++bit) test();
          for (; i + 8 <= n; i += 8, bit += 8)
            if (m[bit >> 3] != 0xFF)
              for (int k = 0; k < 8; ++k)
                if (!((m[bit >> 3] >> UCVOffscreen::cb1BitShift[k]) & 1)) v[i + k] = none;
        }
        for (; i < n; ++i, bit += reduction) test();
      } else {
        m += off;
        for (int i = 0; i < xe - xs; ++i, m += reduction)
          if (!*m) v[i] = none;
      }
      xs = xe;
    }
  }

  // cells(r) for the parts the plane cannot serve, rows(r, plane, fx, fy) for the others.
  template <class F, class R>
  void Walk(int step, int extraMargin, F &&cells, R &&rows) {
    const tagRECT &r = draw.m_drawRect;
    if (W <= 0 || r.right <= r.left || r.bottom <= r.top) return;
    const std::vector<std::pair<int, int>> runs = TileRuns(work.GetTileMask(), W);
    const int M = ulDouble2Int(2 * work.GetPitch()) + extraMargin;
    std::shared_ptr<const QVToneCellPlane> plane;
    // Supercells of two lie on even cells in every block; of three, the walk's first cell depends on the
    // block.
    const tagPOINT shift = step > 1 ? work.GetSupercellOffset() : tagPOINT{0, 0};
    if ((step == 1 || step == 2) && W <= M && UsesCellPlane() && std::abs(ox) < 1e9 && std::abs(oy) < 1e9) {
      plane = work.GetCellPlane();
      if (!plane || !plane->Matches(a * step, b * step, W, shift, runs)) {
        plane = QVToneCellPlane::Build(a * step, b * step, W, shift, runs);
        work.KeepCellPlane(plane);
      }
    }
    if (!plane || plane->index.empty()) {
      Cells(r, step, M, runs, cells);
      return;
    }
    // Cells left of or above the origin round toward it and reach at most a tile past the shift.
    const double fx = std::floor(ox), fy = std::floor(oy);
    const int left = fx == ox ? r.left : std::max<int>(r.left, W + std::max<int>(shift.x, 0));
    const int top = fy == oy ? r.top : std::max<int>(r.top, W + std::max<int>(shift.y, 0));
    if (top > r.top) Cells(tagRECT{r.left, r.top, r.right, std::min<LONG>(top, r.bottom)}, step, M, runs, cells);
    if (left > r.left && top < r.bottom)
      Cells(tagRECT{r.left, top, std::min<LONG>(left, r.right), r.bottom}, step, M, runs, cells);
    if (left < r.right && top < r.bottom)
      rows(tagRECT{left, top, r.right, r.bottom}, *plane, static_cast<int>(fx), static_cast<int>(fy));
  }

  // The cells of r in lattice order.
  template <class F>
  void Cells(const tagRECT &r, int step, int M, const std::vector<std::pair<int, int>> &runs, F &&f) {
    tagRECT range = CellRange(r, work.GetPitch(), work.GetScreenSine(), work.GetScreenCosine(), ox, oy);
    if (step > 1) ExpandRectByTilingCount(range, step);
    const tagPOINT shift = step > 1 ? work.GetSupercellOffset() : tagPOINT{0, 0};
    const int reduction = draw.m_reduction;
    const bool fastMask = hasMask && (mask.Bits() == 8 || mask.Bits() == 1) && reduction > 0;
    for (int j = range.top; j <= range.bottom; j += step)
      for (int i = range.left; i <= range.right; i += step) {
        const int X = static_cast<int>(double(a) * i - double(b) * j + ox) + shift.x;
        const int Y = static_cast<int>(double(b) * i + double(a) * j + oy) + shift.y;
        if (X < r.left - M || X >= r.right + M || Y < r.top - M || Y >= r.bottom + M) continue;
        const int y0 = std::max<int>(Y, r.top), y1 = std::min<int>(Y + W, r.bottom);
        for (int y = y0; y < y1; ++y) {
          const auto [first, end] = runs[size_t(y - Y)];
          const int xs = std::max<int>(X + first, r.left), xe = std::min<int>(X + end, r.right);
          if (xs >= xe) continue;
          const int rowBase = (y - Y) * W - X;
          if (!hasMask) {
            for (int x = xs; x < xe; ++x) f(x, y, rowBase + x);
            continue;
          }
          const int my = draw.MaskY(y), mx0 = draw.MaskX(xs), mx1 = draw.MaskX(xe - 1);
          if (fastMask && mx0 >= 0 && (mx0 >> UCVOffscreen::kBlockShift) == (mx1 >> UCVOffscreen::kBlockShift)) {
            int off;
            const unsigned char *m = mask.Row(mx0, my, off);
            if (!m || mx1 >= mask.Width()) {
              if (m) goto slow;
              continue;
            }
            if (mask.Bits() == 1) {
              for (int x = xs, bit = off; x < xe; ++x, bit += reduction)
                if ((m[bit >> 3] >> UCVOffscreen::cb1BitShift[bit & 7]) & 1) f(x, y, rowBase + x);
              continue;
            }
            m += off;
            for (int x = xs; x < xe; ++x, m += reduction)
              if (*m) f(x, y, rowBase + x);
            continue;
          }
        slow:
          for (int x = xs; x < xe; ++x)
            if (mask.Value(draw.MaskX(x), my)) f(x, y, rowBase + x);
        }
      }
  }

  int Coverage(int g) const {
    if (writer.Flags() & QVTONE_WRITE_BILEVEL) return g < 128 ? opacity : 0;
    return opacity - g * opacity / 255;
  }
};

void QVToneDraw::DrawHalfToneNormalEx() {
  Context ctx(*this);
  const std::vector<unsigned char> &gray = m_work->GetGrayTile();
  if (gray.size() != size_t(ctx.tile.size)) return;
  // A pixel's coverage depends on its tile index alone.
  std::vector<int32_t> cover(gray.size());
  for (size_t i = 0; i < gray.size(); ++i) cover[i] = gray[i] != 255 ? ctx.Coverage(gray[i]) : 0;
  ctx.WriteByIndex(1, 0, cover.data(), 0, [](int, int, int32_t c) { return c; });
}

void QVToneDraw::DrawHalfToneGradation() {
  Context ctx(*this);
  if (ctx.opacity <= 0) return;
  const int st = m_work->GetScreeningType();
  if (!((st >= 1 && st <= 6) || QVToneDotShape::IsPolar(st))) return;
  const std::vector<double> &profile = m_work->GetDotProfile();
  const std::vector<double> &rotated = m_work->GetRotatedCoordinates();
  if (profile.size() != 4097) return;
  double step, flatness;
  const int32_t *table = PrepareGradationParam(step, flatness);
  const int type = m_tone->GetToneType();
  const bool ownDensity = type == 2 || type == 3 || type == 6 || type == 7;
  const double h = m_work->GetPitch() / 2;
  const int angle = m_work->GetScreenAngle();
  QVDistortionOffscreen *map = m_param->distortion;
  ctx.ForEachCell(1, 0, [&](int x, int y, int index) {
    int dx = 0, dy = 0;
    if (map && m_param->mask && !CheckMask(m_param->mask, x, y, map, dx, dy, nullptr, nullptr)) return;
    int d = 0;
    if (ownDensity) {
      d = std::clamp(PixelDensity(x - dx, y - dy, false, table, step, flatness), 0, 4096);
    }
    const double u = rotated[size_t(2 * index)], v = rotated[size_t(2 * index + 1)];
    if (QVToneDotShape::Inside(st, u, v, profile[size_t(d)], h, QVToneDotShape::Phase(st, d), angle))
      ctx.writer.Write(x, y, ctx.opacity, ctx.colour);
  });
}

void QVToneDraw::DrawHalfToneGradationEx() {
  Context ctx(*this);
  if (ctx.opacity <= 0) return;
  const std::vector<int32_t> &thresholds = m_work->GetThresholdTile();
  if (thresholds.size() != size_t(ctx.tile.size)) return;
  const int dotDensity = ulDouble2Int(m_tone->GetDensity() / 100.0 * 4096);
  double step, flatness;
  const int32_t *table = PrepareGradationParam(step, flatness);
  const int type = m_tone->GetToneType();
  const bool ownDensity = (type == 2 || type == 3 || type == 6 || type == 7) &&
                          !(type == QVTone::TONE_GRAY && !m_tone->GetGrayImage());
  const bool white = ctx.writer.Flags() & QVTONE_WRITE_MOSAIC_WHITE;
  const int s = std::max(1, m_work->GetSupercellSize());
  const int extra = s > 1 ? ulDouble2Int(s * m_work->GetPitch()) + ctx.W : 0;
  // Cells visit the pixels in no column order: an upright linear gradation's densities are worked out
  // once for every column of the drawing rectangle.
  std::vector<int> columns;
  const tagRECT &r = m_drawRect;
  if (ownDensity && UprightLinearGradation() && r.right > r.left) {
    columns.resize(size_t(r.right - r.left));
    for (int x = r.left; x < r.right; ++x) columns[size_t(x - r.left)] = PixelDensity(x, r.top, true, table, step, flatness);
  }
  // A gray layer screened through its own pixels reads them where the mask does, a row at a time.
  UCVOffscreen *gray = type == QVTone::TONE_GRAY ? m_tone->GetGrayImage() : nullptr;
  if (!gray || gray != m_param->mask || m_tone->GetDefaultViewAngle() != 0 || gray->GetBitCount() != 8 ||
      m_reduction <= 0 || !UsesCellPlane())
    gray = nullptr;
  RowCursor grayRows(gray, PinsOf(gray));
  const auto density = [&](int x, int y) {
    if (!columns.empty()) return columns[size_t(x - r.left)];
    if (gray) {
      int off;
      const unsigned char *row =
          grayRows.Row(x * m_reduction - m_layerOffset.x, y * m_reduction - m_layerOffset.y, off);
      return row ? 4096 - 16 * (255 - row[off]) : 0;
    }
    return ownDensity ? PixelDensity(x, y, true, table, step, flatness) : dotDensity;
  };
  // A mosaic writes white too: two colours, a pixel at a time.
  if (!white) {
    // None is a threshold no density reaches: a pixel without a cell or mask is never asked its density.
    constexpr int32_t none = INT32_MAX;
    ctx.WriteByIndex(s, extra, thresholds.data(), none, [&](int x, int y, int32_t threshold) {
      return threshold != none && density(x, y) >= threshold ? ctx.opacity : 0;
    });
    return;
  }
  ctx.ForEachCell(s, extra, [&](int x, int y, int index) {
    if (density(x, y) >= thresholds[size_t(index)])
      ctx.writer.Write(x, y, ctx.opacity, ctx.colour);
    else
      ctx.writer.Write(x, y, ctx.opacity, 0xFFFFFF);
  });
}

template <class Visit>
void QVToneDraw::ForEachDistortedPixel(Visit &&visit) {
  uint32_t buffer[1025] = {};
  QVDistortionOffscreen *map = m_param->distortion;
  const bool gapFill = m_param->noGapFill == 0;
  const tagRECT &r = m_drawRect;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      int dx = 0, dy = 0;
      tagRECT spread{0, 0, 1, 1};
      if (CheckMask(m_param->mask, x, y, map, dx, dy, gapFill ? &spread : nullptr, buffer))
        visit(x, y, dx, dy, spread);
    }
}

void QVToneDraw::DrawHalfToneNormalDistorted() {
  Context ctx(*this);
  const std::vector<unsigned char> &gray = m_work->GetGrayTile();
  const std::vector<unsigned char> &tileMask = m_work->GetTileMask();
  if (gray.size() != size_t(ctx.tile.size) || ctx.W <= 0) return;
  const int a = ctx.a, b = ctx.b, W = ctx.W;
  const double n2 = double(a) * a + double(b) * b;
  if (n2 == 0) return;
  ForEachDistortedPixel([&](int x, int y, int dx, int dy, const tagRECT &spread) {
    const int u = static_cast<int>(x - dx - ctx.ox), v = static_cast<int>(y - dy - ctx.oy);
    const double hd = std::trunc((a * double(v) - b * double(u)) / n2);
    if (hd < INT32_MIN || hd > INT32_MAX) return;
    const int G = static_cast<int>(std::trunc((a * double(u) + b * double(v)) / n2)), H = static_cast<int>(hd);
    int m = 255;
    for (int j = H - 1; j <= H + 1; ++j)
      for (int i = G - 1; i <= G + 1; ++i) {
        const int tu = u - (a * i - b * j), tv = v - (b * i + a * j);
        for (int sy = spread.top; sy < spread.bottom; ++sy)
          for (int sx = spread.left; sx < spread.right; ++sx) {
            const int cu = tu + sx, cv = tv + sy;
            if (cu < 0 || cv < 0 || cu >= W || cv >= W) continue;
            const size_t index = size_t(cv * W + cu);
            if (tileMask[index] == QVTONE_TILE_OUTSIDE) continue;
            m = std::min<int>(m, gray[index]);
          }
      }
    if (m > 254) return;
    ctx.writer.Write(x, y, ctx.Coverage(m), ctx.colour);
  });
}

void QVToneDraw::DrawHalfToneGradationDistorted() {
  Context ctx(*this);
  if (ctx.opacity <= 0) return;
  const std::vector<int32_t> &thresholds = m_work->GetThresholdTile();
  const std::vector<unsigned char> &tileMask = m_work->GetTileMask();
  if (thresholds.size() != size_t(ctx.tile.size) || ctx.W <= 0) return;
  // With a supercell the lattice steps by whole supercells.
  const int s = std::max(1, m_work->GetSupercellSize());
  const int a = ctx.a * s, b = ctx.b * s, W = ctx.W;
  const tagPOINT shift = s > 1 ? m_work->GetSupercellOffset() : tagPOINT{0, 0};
  const double n2 = double(a) * a + double(b) * b;
  if (n2 == 0) return;
  const int dotDensity = ulDouble2Int(m_tone->GetDensity() / 100.0 * 4096);
  double step, flatness;
  const int32_t *table = PrepareGradationParam(step, flatness);
  const int type = m_tone->GetToneType();
  const bool ownDensity = (type == 2 || type == 3 || type == 6 || type == 7) &&
                          !(type == QVTone::TONE_GRAY && !m_tone->GetGrayImage());
  const bool white = ctx.writer.Flags() & QVTONE_WRITE_MOSAIC_WHITE;
  ForEachDistortedPixel([&](int x, int y, int dx, int dy, const tagRECT &spread) {
    int d = dotDensity;
    if (ownDensity) {
      d = PixelDensity(x - dx, y - dy, true, table, step, flatness);
    }
    const int u = x - dx - shift.x, v = y - dy - shift.y;
    const int G = static_cast<int>(std::trunc((a * double(u) + b * double(v)) / n2));
    const int H = static_cast<int>(std::trunc((a * double(v) - b * double(u)) / n2));
    bool drawn = false;
    for (int j = H - 2; j <= H + 1 && !drawn; ++j)
      for (int i = G - 2; i <= G + 1 && !drawn; ++i) {
        const int tu = u - (a * i - b * j), tv = v - (b * i + a * j);
        for (int sy = spread.top; sy < spread.bottom && !drawn; ++sy)
          for (int sx = spread.left; sx < spread.right; ++sx) {
            const int cu = tu + sx, cv = tv + sy;
            if (cu < 0 || cv < 0 || cu >= W || cv >= W) continue;
            const size_t index = size_t(cv * W + cu);
            if (tileMask[index] == QVTONE_TILE_OUTSIDE) continue;
            if (d >= thresholds[index]) {
              drawn = true;
              break;
            }
          }
      }
    if (drawn)
      ctx.writer.Write(x, y, ctx.opacity, ctx.colour);
    else if (white)
      ctx.writer.Write(x, y, ctx.opacity, 0xFFFFFF);
  });
}
