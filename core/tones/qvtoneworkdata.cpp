/*
 * Turns a tone and a drawing request into the numbers and tables that the drawing reads.
 * SetWorkData comes first: it settles pitch, angle, screen vector and mode, and the three
 * SetHalfTone builders then make their tiles from those members. These four do nothing unless
 * m_rebuild is set, and none of them clears it, so the owner does that once the whole set is
 * built. MakeGradationTable ignores the flag and can also be called on its own. The cell plane is
 * the one member guarded by a lock.
 */
#include "core/tones/qvtoneworkdata.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <utility>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/vector/qvmath.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kRadian = 0.017453292519943295;

// Tables are plain vectors; running out of memory is the common error 8.
template <class F>
void Allocating(F &&f) {
  // Only std::bad_alloc becomes error 8; any other exception leaving f, such as one raised on
  // purpose inside the callback, passes through unchanged.
  try {
    f();
  } catch (const std::bad_alloc &) {
    ucThrowError(8);
  }
}

// Puts a linear ramp, s to A and e to B and flat outside, on top of what the table already holds,
// so successive calls add up. Brightness 55 arrives as s = 0, A = 55, e = 200, B = 255: the slope
// is 1, input 100 becomes 155 and input 220 becomes 255. When e equals s the slope is 0, which
// avoids a division by zero.
void ApplyRamp(unsigned char *table, int s, int A, int e, int B) {
  unsigned char ramp[256];
  const double k = e == s ? 0.0 : double(B - A) / (e - s);
  const int P = ulDouble2Int(A - k * s);
  for (int i = 0; i < 256; ++i) {
    int v = i < s ? A : i < e ? ulDouble2Int(P + i * k) : B;
    ramp[i] = static_cast<unsigned char>(std::clamp(v, 0, 255));
  }
  for (int i = 0; i < 256; ++i) table[i] = ramp[table[i]];
}

}  // namespace

QVToneWorkData::QVToneWorkData() { Init(); }

QVToneWorkData::~QVToneWorkData() = default;

// Resets the scalar state and drops the cell plane but leaves the vectors as they are; Dispose
// empties those first and then comes here. The rebuild flag ends up set, so the next SetWorkData
// does its work.
void QVToneWorkData::Init() {
  m_rebuild = 1;
  m_pitch = 0;
  m_density = 0;
  m_screenAngle = 0;
  m_viewSine = m_viewCosine = m_screenSine = m_screenCosine = 0;
  m_a = m_b = 0;
  m_mode = m_screeningType = m_grayLevel = m_supercell = 0;
  std::fill(std::begin(m_imageTable), std::end(m_imageTable), 0);
  m_imageTableActive = 0;
  m_gradationLength = 0;
  m_exactGradationLength = 0;
  m_gradationRepeat = 1;
  m_tile = QVTONE_TILE_GEOMETRY{};
  m_supercellOffset = tagPOINT{0, 0};
  m_mosaic = 0;
  m_saved = QVTone::_DRAWPARAM{};
  KeepCellPlane(nullptr);
}

void QVToneWorkData::Dispose() {
  // Swapping with an empty temporary hands the memory back, whereas clear() would keep the
  // capacity.
  for (auto *v : {&m_gradationTable, &m_thresholdTile}) std::vector<int32_t>().swap(*v);
  for (auto *v : {&m_tileMask, &m_grayTile, &m_noise}) std::vector<unsigned char>().swap(*v);
  for (auto *v : {&m_rotated, &m_profile}) std::vector<double>().swap(*v);
  Init();
}

namespace {
// One lock serves all objects. A mutex as a class member would delete the defaulted copy
// operations of QVToneWorkData.
std::mutex g_cellPlaneLock;
}  // namespace

// Returns its own shared reference, so a thread that is drawing keeps its plane alive even if
// KeepCellPlane replaces it meanwhile.
std::shared_ptr<const QVToneCellPlane> QVToneWorkData::GetCellPlane() const {
  std::lock_guard<std::mutex> hold(g_cellPlaneLock);
  return m_cellPlane;
}

void QVToneWorkData::KeepCellPlane(std::shared_ptr<const QVToneCellPlane> plane) const {
  std::lock_guard<std::mutex> hold(g_cellPlaneLock);
  m_cellPlane = std::move(plane);
}

// Returns 1 when the requests are equal, the reverse of what strcmp-style functions do.
int QVToneWorkData::CompareDrawParam(const QVTone::_DRAWPARAM &p) const {
  return p.renderMode == m_saved.renderMode && p.zoom == m_saved.zoom && p.resolution == m_saved.resolution &&
         p.lineRevision == m_saved.lineRevision && p.lineRevisionDpi == m_saved.lineRevisionDpi;
}

void QVToneWorkData::GetTotalScreeningData(double &pitch, int angle, int snap, double &sine, double &cosine,
                                           int32_t &a, int32_t &b) {
  // A square screen looks the same after a quarter turn, so only the remainder matters: 135
  // degrees gives the same vector as 45.
  const double phi = (angle % 90) * kRadian;
  a = ulDouble2Int(std::cos(phi) * pitch);
  b = ulDouble2Int(std::sin(phi) * pitch);
  // With snapping, the pitch and angle are recomputed from the whole-pixel vector so that the cell
  // repeats exactly on the pixel grid. Pitch 10 at 45 degrees gives (7, 7), pitch 9.899 and sine
  // and cosine 0.7071. The lower limit of 1 keeps the divisions valid when both a and b come out
  // as 0. Without snapping the pitch is left alone and the exact sine and cosine are used.
  if (snap) {
    pitch = std::max(1.0, std::sqrt(double(a) * a + double(b) * b));
    sine = ulDouble2Int(b / pitch * 10000) / 10000.0;
    cosine = ulDouble2Int(a / pitch * 10000) / 10000.0;
  } else {
    sine = std::sin(phi);
    cosine = std::cos(phi);
  }
}

void QVToneWorkData::Snap() { GetTotalScreeningData(m_pitch, m_screenAngle, 1, m_screenSine, m_screenCosine, m_a, m_b); }

void QVToneWorkData::SetWorkData(const QVTone &tone, const QVTone::_DRAWPARAM &p) {
  if (!m_rebuild) return;
  m_saved = p;
  m_pitch = 0;
  m_viewSine = m_viewCosine = m_screenSine = m_screenCosine = 0;
  m_a = m_b = 0;
  m_mode = tone.GetViewType();
  m_screeningType = tone.GetScreeningType();
  // The gray level flag is cleared here, so a caller that wants the averaged tile must call
  // SetGrayLevel after this method and before SetHalfToneEx.
  m_grayLevel = 0;
  m_imageTableActive = 0;
  m_supercell = 1;
  m_density = tone.GetDensity();
  m_mosaic = 0;
  // Without a target the drawing counts as 8 bits deep. One or two bits, or render mode 2, count
  // as bilevel, where the modes chosen below cannot use grey.
  const int bits = p.target ? p.target->GetBitCount() : 8;
  const bool bilevel = bits == 1 || bits == 2 || p.renderMode == 2;
  const int type = tone.GetToneType();

  if (type == QVTone::TONE_IMAGE || type == QVTone::TONE_MOSAIC || type == QVTone::TONE_GRAY) {
    // The table starts as identity, then contrast and after it brightness are applied to the
    // result. Positive contrast cuts off both ends of the input, negative contrast narrows the
    // output: -55 leaves 55..200. Zero and values outside the tested ranges change nothing, and
    // the table is marked active only if a ramp was applied.
    for (int i = 0; i < 256; ++i) m_imageTable[i] = static_cast<unsigned char>(i);
    const int c = tone.GetImageContrast(), br = tone.GetImageBrightness();
    bool applied = false;
    if (c >= 1 && c <= 127) ApplyRamp(m_imageTable, c, 0, 255 - c, 255), applied = true;
    if (c <= -1 && c >= -127) ApplyRamp(m_imageTable, 0, -c, 255, 255 + c), applied = true;
    if (br >= 1 && br <= 255) ApplyRamp(m_imageTable, 0, br, 255 - br, 255), applied = true;
    if (br <= -1 && br >= -255) ApplyRamp(m_imageTable, -br, 0, 255, 255 + br), applied = true;
    m_imageTableActive = applied;
  }

  // The pitch is the cell size in pixels. With line revision on it follows the request: 600 dpi,
  // 60 lines and zoom 100 give 10. Otherwise it comes from the tone's own dpi and ignores the
  // zoom. A line value of 0 takes a fallback instead of being divided by.
  const double line = tone.GetLine();
  // The tone's own setting: a thumbnail's drawing record leaves it zero.
  if (tone.IsLineRevision() == 1)
    m_pitch = line != 0 ? p.resolution / line * p.zoom / 100 : p.zoom / 100;
  else
    m_pitch = line != 0 ? tone.GetLineRevisionDpi() / line : 1.0;

  if (type == QVTone::TONE_GRADATION) MakeGradationTable(tone, p.zoom, p.resolution);

  // The default view angle turns the screen along with the tone, unless the screening check is on,
  // when the screening angle stands alone.
  m_screenAngle = tone.IsScreeningCheck() ? tone.GetScreeningAngle()
                                          : tone.GetScreeningAngle() + tone.GetDefaultViewAngle();
  m_viewSine = std::sin(tone.GetDefaultViewAngle() * kRadian);
  m_viewCosine = std::cos(tone.GetDefaultViewAngle() * kRadian);

  const int view = tone.GetViewType();
  if (m_screeningType == QVTone::SCREENING_NOISE) {
    // Noise has no repeating cell, so the pitch and angle stay exact instead of being snapped.
    GetTotalScreeningData(m_pitch, m_screenAngle, 0, m_screenSine, m_screenCosine, m_a, m_b);
    Allocating([&] { m_noise.assign(256 * 256, 0); });
    auto f = [](int s) { return s + ulDouble2Int(s / 128.0); };
    // Row g of the table holds the bytes j shifted by an amount that depends on g. Row 128 has
    // shift 0 and is the identity; row 0 has shift 130, because 128 becomes 129 and then 130, so j
    // = 0 gives 130 and every j from 125 up gives 255.
    for (int g = 0; g < 256; ++g) {
      const int shift = f(f(128 - g));
      for (int j = 0; j < 256; ++j) m_noise[size_t(g * 256 + j)] = static_cast<unsigned char>(std::clamp(j + shift, 0, 255));
    }
    m_mode = MODE_NOISE;
    if (view == 1 || view == 3) {
      // Noise grains smaller than half a pixel cannot be shown one by one, so they are drawn as
      // grey. At 600 dpi and noise size 100, zoom 40 falls below the limit and zoom 100 does not.
      if (!bilevel && (p.resolution / 600) * (p.zoom / 100) * (tone.GetNoiseSize() / 100.0) < 0.5) m_mode = MODE_NOISE_GRAY;
    } else if (view == 2) {
      m_mode = bilevel ? MODE_NOISE : MODE_NOISE_GRAY;
    }
  } else {
    Snap();
    const bool halftone = type == QVTone::TONE_HALFTONE;
    if (view == 2) {
      m_mode = MODE_GRAY;
      if (bilevel) {
        // A bilevel target cannot show flat grey, so a fixed screen of pitch 4 at 45 degrees
        // replaces the tone's own. Snap has to follow a change of pitch or angle, since the
        // vector, sine and cosine are derived from them.
        m_pitch = 4.0;
        m_screenAngle = 45;
        m_screeningType = 1;
        Snap();
        m_mode = halftone ? MODE_TILE_BILEVEL : MODE_THRESHOLD;
      }
    } else if (view == 1 || view == 3) {
      if (view == 3 && m_pitch <= 1.5) {
        m_pitch = 1.5;
        Snap();
      }
      if (bilevel) {
        m_mode = halftone ? MODE_TILE_BILEVEL : (m_pitch > 20 ? MODE_CELL : MODE_THRESHOLD);
        // A bilevel target has no grey mode to fall back on, so very fine screens are coarsened to
        // pitch 3 and keep their dots.
        if (m_pitch <= 3.0) {
          m_pitch = 3.0;
          Snap();
        }
      } else {
        m_mode = halftone ? MODE_TILE_GRAY : (m_pitch > 20 ? MODE_CELL : MODE_THRESHOLD);
        // Cells too small to show a dot become flat grey. The test uses the snapped pitch: 1.5 at
        // 45 degrees snaps to (1, 1), which is 1.414, and so still ends in MODE_GRAY.
        if (m_pitch <= ((halftone && view == 3) ? 1.5 : 3.0)) m_mode = MODE_GRAY;
      }
    }
  }
  if (m_mode == MODE_THRESHOLD) {
    const double q = m_pitch;
    // Small cells have few pixels and so few density steps; grouping more of them makes up for
    // that. Pitch 10 uses 2 x 2 cells, pitch 6 uses 3 x 3 and pitch 4 uses 4 x 4.
    m_supercell = q > 20 ? 1 : q > 6 ? 2 : q > 5 ? 3 : q > 2 ? 4 : 5;
  }
  if (type == QVTone::TONE_MOSAIC) m_mosaic = 1;
}

namespace {

// The pitch is a separate argument because SetHalfToneEx also builds a tile at four times the size
// with the same angle.
QVToneDotShape::BuildParam ShapeParam(const QVToneWorkData &w, double pitch) {
  return QVToneDotShape::BuildParam{w.GetScreeningType(), pitch, w.GetScreenAngle(), w.GetScreenSine(),
                                    w.GetScreenCosine()};
}

}  // namespace

// Builds the dot tile for one fixed density. With the gray level flag it first builds a tile four
// times as large in each direction and then averages 4 x 4 blocks, which softens the dot's edge;
// without it the tile is used as built.
void QVToneWorkData::SetHalfToneEx(const QVTone &) {
  if (!m_rebuild) return;
  Allocating([&] {
    QVTONE_TILE_GEOMETRY normal;
    if (!QVToneDotShape::BuildTile(m_a, m_b, normal, m_tileMask)) ucThrowError(8);
    QVTONE_TILE_GEOMETRY fine = normal;
    std::vector<unsigned char> fineMask;
    double pitch = m_pitch;
    if (m_grayLevel) {
      if (!QVToneDotShape::BuildTile(4 * m_a, 4 * m_b, fine, fineMask)) ucThrowError(8);
      pitch = 4 * m_pitch;
    }
    std::vector<unsigned char> buffer;
    QVToneDotShape::BuildBisection(ShapeParam(*this, pitch), fine, m_grayLevel ? fineMask : m_tileMask,
                                   m_density * 0.01, 0, buffer);
    if (!m_grayLevel) {
      m_grayTile.swap(buffer);
    } else {
      const int W = normal.width, F = fine.width;
      m_grayTile.assign(size_t(normal.size), 255);
      for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x) {
          int sum = 0, n = 0;
          for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
              const int fx = 4 * x + i, fy = 4 * y + j, index = fy * F + fx;
              // The large tile need not be exactly 4 * W wide. The column test stops a sample from
              // running on into the next row, the index test stops it at the end of the tile, and
              // samples outside the cell are left out of the average.
              if (fx >= F || index >= fine.size || fineMask[size_t(index)] == QVTONE_TILE_OUTSIDE) continue;
              sum += buffer[size_t(index)], ++n;
            }
          // Dividing by the samples actually used keeps cell borders from being darkened or
          // lightened: 12 samples of 255 and 4 of 0 give 3060 / 16 = 191. A pixel with no sample
          // keeps 255.
          if (n) m_grayTile[size_t(y * W + x)] = static_cast<unsigned char>(sum / n);
        }
    }
    m_tile = normal;
  });
}

void QVToneWorkData::SetHalfToneGradation(const QVTone &) {
  if (!m_rebuild) return;
  try {
    Allocating([&] {
      QVTONE_TILE_GEOMETRY g;
      if (!QVToneDotShape::BuildTile(m_a, m_b, g, m_tileMask)) ucThrowError(8);
      m_profile = QVToneDotShape::DotProfile(m_screeningType, m_pitch);
      const int W = g.width;
      // Two values are kept per tile pixel, its position along and across the screen direction, so
      // that the drawing need not rotate coordinates itself.
      m_rotated.assign(size_t(2 * g.size), 0.0);
      for (int r = 0; r < W; ++r)
        for (int c = 0; c < W; ++c) {
          // Positions are measured from the tile's centre. The extra 0.1 keeps f and q from being
          // exactly 0: with W = 8, row 4 gives -0.1.
          const double f = r - W / 2.0 - 0.1, q = c - W / 2.0 - 0.1;
          m_rotated[size_t(2 * (r * W + c))] = f * m_screenSine + q * m_screenCosine;
          m_rotated[size_t(2 * (r * W + c) + 1)] = f * m_screenCosine - q * m_screenSine;
        }
      m_tile = g;
    });
  } catch (...) {
    // A failure part way releases all three tables before the exception goes on, so no partial set
    // stays behind. m_tile is assigned last and still holds its earlier value here.
    std::vector<unsigned char>().swap(m_tileMask);
    std::vector<double>().swap(m_profile);
    std::vector<double>().swap(m_rotated);
    throw;
  }
}

void QVToneWorkData::SetHalfToneGradationEx(const QVTone &) {
  if (!m_rebuild) return;
  // Each list is a permutation of 1..s * s, giving the turn in which the cells of a supercell gain
  // their next pixel. The lists are read row by row, with cell (i, j) at i * s + j.
  static const int kOrder2[] = {1, 3, 4, 2};
  static const int kOrder3[] = {1, 9, 3, 6, 5, 7, 4, 8, 2};
  static const int kOrder4[] = {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6};
  static const int kOrder5[] = {1, 9, 18, 3, 11, 13, 5, 22, 15, 7, 19, 23, 17, 25, 21, 4, 12, 24, 2, 10, 16, 8, 20, 14, 6};
  static const int *const kOrders[] = {nullptr, nullptr, kOrder2, kOrder3, kOrder4, kOrder5};
  try {
    Allocating([&] {
      QVTONE_TILE_GEOMETRY g;
      if (!QVToneDotShape::BuildTile(m_a, m_b, g, m_tileMask)) ucThrowError(8);
      int K = 0;
      for (unsigned char m : m_tileMask) K += m != QVTONE_TILE_OUTSIDE;
      std::vector<int32_t> count(4097);
      // Maps each density step of 0..4096 to a number of pixels in the cell: with K = 16, step
      // 2048 gives 8.
      for (int d = 0; d <= 4096; ++d) count[size_t(d)] = ulDouble2Int(d / 4096.0 * K);
      QVToneDotShape::BuildThreshold(ShapeParam(*this, m_pitch), g, m_tileMask, count, m_thresholdTile);
      m_supercellOffset = tagPOINT{0, 0};
      const int s = m_supercell;
      if (s > 1 && s <= 5 && K > 0) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (int i = 0; i < s; ++i)
          for (int j = 0; j < s; ++j) {
            // Cells are placed along the screen vector and its perpendicular, so offsets can be
            // negative. For s = 2 and (7, 7) they are (0, 0), (7, 7), (-7, 7) and (0, 14), which
            // makes minX = -7 and both spans 14. The spans must be equal because SW serves as both
            // width and height.
            const int ox = j * m_a - i * m_b, oy = i * m_a + j * m_b;
            minX = std::min(minX, ox), maxX = std::max(maxX, ox), minY = std::min(minY, oy), maxY = std::max(maxY, oy);
          }
        if (maxX - minX != maxY - minY) ucThrowError(0, 0);
        const int W = g.width, SW = maxX - minX + W;
        std::vector<unsigned char> mask(size_t(SW) * SW, QVTONE_TILE_OUTSIDE);
        std::vector<int32_t> thresholds(size_t(SW) * SW, QVTONE_THRESHOLD_NEVER);
        for (int i = 0; i < s; ++i)
          for (int j = 0; j < s; ++j) {
            const int ox = j * m_a - i * m_b - minX, oy = i * m_a + j * m_b - minY;
            // Spreads the cells' thresholds within one pixel step. With K = 16 and s = 4 a pixel
            // step is 256 and each turn adds 16, so turn 9 raises by 128 and turn 16 by 240, still
            // short of the next step.
            const int raise = ulDouble2Int((kOrders[s][i * s + j] - 1) * 4096.0 / K / (s * s));
            for (int r = 0; r < W; ++r)
              for (int c = 0; c < W; ++c) {
                const size_t from = size_t(r * W + c), to = size_t((oy + r) * SW + ox + c);
                // The square tiles of neighbouring cells overlap, and copying pixels outside the
                // cell would wipe out what a neighbour has already written.
                if (m_tileMask[from] == QVTONE_TILE_OUTSIDE) continue;
                mask[to] = m_tileMask[from];
                thresholds[to] = m_thresholdTile[from] + raise;
              }
          }
        g.width = SW;
        g.size = SW * SW;
        m_tileMask.swap(mask);
        m_thresholdTile.swap(thresholds);
        m_supercellOffset = tagPOINT{minX, minY};
      }
      // A raised threshold can pass the top of the density scale, for example 4000 + 240, and is
      // brought back to 4096.
      for (int32_t &t : m_thresholdTile) t = std::clamp(t, 0, 4096);
      m_tile = g;
    });
  } catch (...) {
    std::vector<unsigned char>().swap(m_tileMask);
    std::vector<int32_t>().swap(m_thresholdTile);
    throw;
  }
}

int QVToneWorkData::SetBsplineIntTable(const tagPOINT *pts, int count, int32_t *table, int L) {
  // An empty table is not an error: with a valid number of points the answer is still 1 and
  // nothing is written.
  if (count < 2 || count > QVTONE_MAX_CTRL_POINTS || L <= 0) return count >= 2 && count <= QVTONE_MAX_CTRL_POINTS;
  const double E = std::abs(pts[count - 1].x - pts[0].x);
  // Two points make a straight line. It is drawn to one before the end point's x so that the last
  // index gets the end value: for x from 0 to 236 that is index 235.
  if (count == 2) {
    const int n = std::min(static_cast<int>(E), L);
    for (int i = 0; i < n; ++i)
      table[i] = static_cast<int32_t>(QVMATH::Get2PointsToLineY(i, pts[0].x, pts[0].y, pts[1].x - 1, pts[1].y));
    return 1;
  }
  // Zero width would make stepX 0, and the walk below would never move on.
  if (E <= 0) return 1;
  const double stepX = E / L;
  double firstX = 0;
  bool haveFirst = false, havePrev = false;
  double px = 0, py = 0;
  for (int k = 1; k <= count - 2; ++k) {
    double ax = pts[k - 1].x, ay = pts[k - 1].y, cx = pts[k + 1].x, cy = pts[k + 1].y;
    const double bx = pts[k].x, by = pts[k].y;
    // The outer points are mirrored so that the curve starts and ends on the real end points: at t
    // = 0 the spline lies midway between a and b, which is pts[0].
    if (k == 1) ax = 2.0 * pts[0].x - pts[1].x, ay = 2.0 * pts[0].y - pts[1].y;
    if (k == count - 2)
      cx = 2.0 * pts[count - 1].x - pts[count - 2].x, cy = 2.0 * pts[count - 1].y - pts[count - 2].y;
    for (int j = 0; j <= 32; ++j) {
      // These are the quadratic B-spline weights, which add up to 1 for every t; at t = 0.5 they
      // are 0.125, 0.75 and 0.125.
      const double t = j / 32.0, w0 = (1 - t) * (1 - t) / 2, w1 = 0.5 + t - t * t, w2 = t * t / 2;
      const double x = w0 * ax + w1 * bx + w2 * cx, y = w0 * ay + w1 * by + w2 * cy;
      if (!haveFirst) firstX = x, haveFirst = true;
      if (havePrev) {
        const double x0 = std::min(px, x), x1 = std::max(px, x);
        for (double xs = x0; xs <= x1; xs += stepX) {
          // Control points far off the end points must not walk the whole way in table steps.
          const double at = (xs - firstX) / stepX + 0.5;
          if (at >= L) break;
          // Entries before the table are skipped. From further out xs jumps to 1.5 steps before
          // firstX, so the loop's own step brings it to index 0 next.
          if (at <= -1) {
            if (at < -2) xs = firstX - 1.5 * stepX;
            continue;
          }
          const int index = static_cast<int>(at);
          // Works for segments running left as well, since both differences change sign together.
          // A vertical segment takes its end value and avoids dividing by 0.
          const double yv = x1 == x0 ? y : py + (y - py) * (xs - px) / (x - px);
          table[index] = static_cast<int32_t>(yv);
        }
      }
      px = x, py = y, havePrev = true;
    }
  }
  return 1;
}

void QVToneWorkData::SetCtrlPointToDataHandle(std::vector<int32_t> &table, int repeatType, const tagPOINT *points,
                                              int count, int32_t &length, double &exactLength) {
  const int32_t m = length;
  const double exact0 = exactLength;
  // Repeat type 2 runs forward and then back, so the caller's lengths double. The spline fills
  // only the first m entries, which is why the old values are saved above.
  if (repeatType == 2) length *= 2, exactLength *= 2;
  Allocating([&] { table.assign(size_t(length), 0); });
  tagPOINT mapped[QVTONE_MAX_CTRL_POINTS];
  const int n = std::min(count, QVTONE_MAX_CTRL_POINTS);
  // Points come in 0..255. x is stretched over the exact length and y is turned upside down: y = 0
  // gives 4096 and y = 255 gives 0.
  for (int i = 0; i < n; ++i)
    mapped[i] = tagPOINT{ulDouble2Int(points[i].x * exact0 / 255), ulDouble2Int(4096 - points[i].y * 4096.0 / 255)};
  SetBsplineIntTable(mapped, n, table.data(), m);
  // Mirrors around the last forward entry without repeating it. For m = 4 the eight entries are
  // copies of 0 1 2 3 2 1 0 0, the last one falling back to entry 0.
  if (repeatType == 2)
    for (int k = 1; m - 1 + k < length; ++k) table[size_t(m - 1 + k)] = m - 1 - k >= 0 ? table[size_t(m - 1 - k)] : table[0];
  for (int32_t &e : table) e = std::clamp(e, 0, 4096);
}

namespace {

void GradationLength(const QVTone &tone, double zoom, double resolution, int32_t &n, double &N) {
  N = tone.GetRepeatSize() / 2.54 * resolution * zoom / 100;
  // A repeat size from a damaged file may be negative or far beyond any page: the table stays sane. The
  // longest cycle the tone dialog allows (50 cm) at 1200 dpi still fits ten times over at 400 %; a
  // damaged curve walks the table once per spline step, so a longer one costs seconds.
  constexpr double kLongest = 1 << 20;
  // Written as a negated test so that NaN also ends up as 1; a plain N < 0.5 would let it through.
  if (!(N >= 0.5)) N = 1.0;
  if (N > kLongest) N = kLongest;
  n = ulDouble2Int(N);
}

}  // namespace

void QVToneWorkData::MakeGradationTable(const QVTone &tone, double zoom, double resolution) {
  GradationLength(tone, zoom, resolution, m_gradationLength, m_exactGradationLength);
  try {
    SetCtrlPointToDataHandle(m_gradationTable, tone.GetRepeatType(), tone.GetCtrlPointPtr(), tone.GetCtrlPointCount(),
                             m_gradationLength, m_exactGradationLength);
  } catch (...) {
    std::vector<int32_t>().swap(m_gradationTable);
    throw;
  }
  // Repeat type 3 does not repeat, and positions beyond the table take its end entries. The view
  // sine and cosine are set here too, because this method may be used without SetWorkData.
  m_gradationRepeat = tone.GetRepeatType() == 3 ? 0 : 1;
  m_viewSine = std::sin(tone.GetDefaultViewAngle() * kRadian);
  m_viewCosine = std::cos(tone.GetDefaultViewAngle() * kRadian);
}

void QVToneWorkData::MakeGradationTable(const QVTone &tone, double zoom, double resolution,
                                        const QVTone::MULTI_GRAD_NODE_PARAM *nodes, int count, int ease) {
  GradationLength(tone, zoom, resolution, m_gradationLength, m_exactGradationLength);
  const int n = m_gradationLength;
  const bool mirrored = tone.GetRepeatType() == 2;
  Allocating([&] { m_gradationTable.assign(size_t(mirrored ? 2 * n : n), 0); });
  // The positions run from 0 to 1 over n entries; a single entry has no interval, so its step is
  // 0.
  const float step = n > 1 ? 1.0f / float(n - 1) : 0.0f;
  float position = 0;
  // Entries here are packed 32-bit colours stored in signed integers, so they are not clamped to
  // 0..4096 as control point tables are.
  for (int i = 0; i < n; ++i, position += step) m_gradationTable[size_t(i)] = int32_t(CalcColorFromPos(nodes, count, position, ease));
  if (mirrored)
    for (int k = 1; n - 1 + k < 2 * n; ++k)
      m_gradationTable[size_t(n - 1 + k)] = n - 1 - k >= 0 ? m_gradationTable[size_t(n - 1 - k)] : m_gradationTable[0];
  m_gradationRepeat = tone.GetRepeatType() == 3 ? 0 : 1;
  m_viewSine = std::sin(tone.GetDefaultViewAngle() * kRadian);
  m_viewCosine = std::cos(tone.GetDefaultViewAngle() * kRadian);
}

uint32_t QVToneWorkData::CalcColorFromPos(const QVTone::MULTI_GRAD_NODE_PARAM *nodes, int count, float t, int ease) {
  if (count < 2) return 0;
  if (t <= nodes[0].position) return nodes[0].color;
  if (t >= nodes[count - 1].position) return nodes[count - 1].color;
  int k = 1;
  while (k < count - 1 && nodes[k].position < t) ++k;
  // The node before k lies below t and node k does not, so D is above 0 even where nodes share a
  // position.
  const float D = nodes[k].position - nodes[k - 1].position;
  // w is the share of the earlier node: near 1 just after it and falling to 0 at node k.
  double w = (nodes[k].position - t) / D;
  // Easing bends only the first and last segments; with two nodes the single segment counts as the
  // first. s solves 2as + (1 - 2a)s * s = w, which becomes a plain division when a = 0.5. In a
  // first segment of length 0.8, a is 0.25, and w = 0.5 gives s = 0.618 and a new w of 0.382.
  if (ease && (k == 1 || k == count - 1)) {
    const bool first = k == 1;
    double a = 0.5;
    if (D > 0.4) a = first ? 0.2 / D : 1 - 0.2 / D;
    const double q = 1 - 2 * a;
    const double s = q == 0 ? w / (2 * a) : (-2 * a + std::sqrt(4 * a * a + 4 * q * w)) / (2 * q);
    w = first ? s * s : s * (2 - s);
  }
  const uint32_t W = static_cast<uint32_t>(w * 65536);
  const uint32_t prev = nodes[k - 1].color, next = nodes[k].color;
  uint32_t out = 0;
  // Each of the four bytes is mixed on its own in 16-bit fixed point, so no carry reaches its
  // neighbour: 200 and 100 at w = 0.5 give 150.
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t p = (prev >> shift) & 0xFF, q = (next >> shift) & 0xFF;
    out |= (((p * W + q * (65536 - W)) >> 16) & 0xFF) << shift;
  }
  return out;
}
