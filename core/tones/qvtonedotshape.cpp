/*
 * Computes the dot shapes of a halftone screen and fills screen tiles with them. BuildTile has to
 * run first, because its geometry and mask drive both builders. BuildBisection searches for the
 * size whose black pixel count meets one density, while BuildThreshold grows the shape through the
 * densities and stamps each pixel with the index at which it turned black. For cell-by-cell
 * screening, DotProfile supplies the size value and Phase the stage of growth that Inside takes as
 * arguments. Types 8 to 24 read their outlines from shared tables that are built on first use and
 * constant afterwards.
 */
#include "core/tones/qvtonedotshape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/ulw/ulmath.h"

namespace QVToneDotShape {

namespace {

// Degrees in one radian: angles in degrees are divided by it before sin and cos, and atan2 results
// are multiplied by it.
constexpr double kDegrees = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

// Piecewise-linear through (index, value) rows given in increasing index order.
std::vector<double> Through(int n, std::vector<std::pair<int, double>> rows) {
  // PolarTables passes its rows out of order and sometimes twice, for example when the highest
  // value is also the first one. After sorting, such twins stand side by side and the search below
  // steps over them.
  std::sort(rows.begin(), rows.end());
  std::vector<double> t(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    size_t k = 0;
    while (k + 1 < rows.size() && rows[k + 1].first < i) ++k;
    const auto &[i0, v0] = rows[k];
    const auto &[i1, v1] = k + 1 < rows.size() ? rows[k + 1] : rows[k];
    // Row k is the last one whose index lies below i, so the value is interpolated towards the
    // next row. Indexes up to the first row take its value and those past the last row hold the
    // last value. With rows (0, 0.875) and (8, 1.0), i = 4 gives 0.9375.
    t[size_t(i)] = (i1 == i0 || i <= i0) ? (i <= i0 ? v0 : v1) : v0 + (v1 - v0) * (i - i0) / double(i1 - i0);
  }
  return t;
}

struct Polar {
  // Both are in degrees. The table covers half a period, one entry per degree, and PolarFactor
  // mirrors it to get the other half, so its length must be period / 2.
  int offset, period;
  std::vector<double> table;
};

// Entry k of the five-pointed star: the ray at k + 1 degrees meets the edge from the tip (1, 0) to the
// notch at 36 degrees.
std::vector<double> Star() {
  std::vector<double> t(36);
  // The tip is set by hand, since the loop starts at k = 1, which already looks along 2 degrees.
  t[0] = 1.0;
  const double nr = 0.381966, nx = nr * std::cos(36 / kDegrees), ny = nr * std::sin(36 / kDegrees);
  for (int k = 1; k < 36; ++k) {
    const double th = (k + 1) / kDegrees, dx = std::cos(th), dy = std::sin(th);
    // Solve r (dx, dy) = (1, 0) + s (nx - 1, ny).
    const double ex = nx - 1, ey = ny, det = dx * (-ey) - dy * (-ex);
    // Cramer's rule for r; s is not needed. At k = 35 the ray points at the notch itself and r
    // comes out as 0.381966, the notch radius.
    t[size_t(k)] = ((1) * (-ey) - 0 * (-ex)) / det;
  }
  return t;
}

// Entry i belongs to screening type i + 8, which is why callers subtract 8 after checking IsPolar.
const std::array<Polar, 17> &PolarTables() {
  static const std::array<Polar, 17> tables = [] {
    std::array<Polar, 17> p;
    struct Row {
      int offset, period, used;
      double first;
      double lo;
      int loAt;
      double hi;
      int hiAt;
      double last;
    } rows[17] = {
        {270, 36, 18, 1.0, 0.6489, 17, 1.0, 0, 0.6489},   {285, 60, 30, 1.0, 0.3284, 29, 1.0, 0, 0.3284},
        {270, 72, 36, 1.0, 0.382, 35, 1.0, 0, 0.382},     {270, 72, 36, 1.0, 0.7584, 35, 1.0, 0, 0.7584},
        {270, 72, 36, 0.875, 0.7043, 35, 1.0, 8, 0.7043}, {270, 72, 36, 0.9023, 0.4878, 35, 1.0, 6, 0.4878},
        {270, 72, 36, 0.897, 0.3853, 35, 1.0, 6, 0.3853}, {270, 72, 36, 1.0, 0.6896, 35, 1.0, 0, 0.6896},
        {270, 72, 36, 1.0, 0.4755, 35, 1.0, 0, 0.4755},   {270, 72, 36, 1.0, 0.2261, 35, 1.0, 0, 0.2261},
        {180, 90, 45, 0.35, 0.35, 0, 1.0, 44, 1.0},       {180, 90, 45, 0.6487, 0.6487, 0, 1.0, 28, 0.9374},
        {180, 90, 45, 0.5196, 0.5196, 0, 1.0, 44, 1.0},   {225, 90, 45, 1.0, 0.4367, 44, 1.0, 0, 0.4367},
        {270, 360, 180, 0.2789, 0.2789, 0, 1.0, 60, 1.0}, {270, 360, 180, 1.0, 0.35, 49, 1.0, 0, 0.9563},
        {270, 360, 180, 1.0, 0.4702, 155, 1.0, 0, 0.9563},
    };
    for (int i = 0; i < 17; ++i) {
      const Row &r = rows[i];
      p[size_t(i)].offset = r.offset;
      p[size_t(i)].period = r.period;
      // Type 10 is the star, whose edge is calculated; its 36 entries match half of its period of
      // 72. The others are straight lines between first value, lowest, highest and last.
      p[size_t(i)].table = i == 2 ? Star()
                                  : Through(r.used, {{0, r.first}, {r.loAt, r.lo}, {r.hiAt, r.hi}, {r.used - 1, r.last}});
    }
    return p;
  }();
  return tables;
}

// The C++ remainder takes the sign of v, so f is added once more to keep the result in 0..f-1:
// Mod(-10, 72) is 62.
int Mod(int v, int f) { return ((v % f) + f) % f; }

bool InDiamond(double u, double v, double h) { return std::fabs(u) + std::fabs(v) < h; }

double Sq(double v) { return v * v; }

}  // namespace

// The cell is the square spanned by (a, b) and (-b, a), centred on the origin, and the tile is its
// bounding box. For (3, 1) the corners are (-1, -2), (2, -1), (1, 2) and (-2, 1), so the tile is 4
// wide and the cell covers 10 pixels.
bool BuildTile(int a, int b, QVTONE_TILE_GEOMETRY &g, std::vector<unsigned char> &mask) {
  g = QVTONE_TILE_GEOMETRY{};
  const double gg = (a - b) / 2.0, m = (a + b) / 2.0;
  g.corners[0] = tagPOINTD{-gg, -m};
  g.corners[1] = tagPOINTD{a - gg, b - m};
  g.corners[2] = tagPOINTD{a - b - gg, a + b - m};
  g.corners[3] = tagPOINTD{-b - gg, a - m};
  double minX = g.corners[0].x, maxX = minX, minY = g.corners[0].y;
  for (const tagPOINTD &c : g.corners) {
    minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y);
  }
  g.left = minX;
  g.top = minY;
  g.width = ulDouble2Int(maxX - minX);
  // The width is |a| + |b|, so this catches a = b = 0, which would divide by zero in n2 below. The
  // mask is left untouched in that case.
  if (g.width <= 0) return false;
  g.size = g.width * g.width;
  g.edgeSlope = (a && b) ? double(b) / a : 0.0;
  // A cell parallel to the axes has a vertical side with no finite slope. Both slopes are then 0,
  // and Bands and Line read a zero normalSlope as a vertical band.
  g.normalSlope = (a && b) ? -double(a) / b : 0.0;
  // Diamond slopes from the edge midpoints (b/2, -a/2) and (a/2, b/2); the first never negative.
  const double dx = (a - b) / 2.0, dy = (a + b) / 2.0;
  // At a = b or a = -b the diamond is parallel to the axes and both slopes become 0, with the same
  // meaning for Bands. For (3, 1) they are 2 and -0.5.
  const double w = dx != 0 ? dy / dx : 0.0, w2 = w != 0 ? -1.0 / w : 0.0;
  g.diamondSlope1 = w >= 0 ? w : w2;
  g.diamondSlope2 = w >= 0 ? w2 : w;
  // Inside tests in lattice coordinates, half-open on every side, so that the cells tile the plane
  // exactly whatever the signs of a and b.
  const double n2 = double(a) * a + double(b) * b;
  mask.assign(size_t(g.size), QVTONE_TILE_OUTSIDE);
  for (int r = 0; r < g.width; ++r)
    for (int c = 0; c < g.width; ++c) {
      const double x = g.left + c, y = g.top + r;
      const double px = x - g.corners[0].x, py = y - g.corners[0].y;
      // Position along (a, b) and (-b, a) as fractions of the cell side; values from 0 up to but
      // not including 1 lie inside.
      const double s = (px * a + py * b) / n2, t = (-px * b + py * a) / n2;
      if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
      // Half-open form of |sc| + |tc| < 0.5. The diamond joins the midpoints of the cell sides and
      // so covers half of the cell; the other half is the four corners.
      const double sc = s - 0.5, tc = t - 0.5, d1 = sc + tc, d2 = sc - tc;
      const bool diamond = d1 >= -0.5 && d1 < 0.5 && d2 >= -0.5 && d2 < 0.5;
      mask[size_t(r * g.width + c)] = diamond ? QVTONE_TILE_DIAMOND : QVTONE_TILE_CELL;
    }
  return true;
}

double RoundRadius(int i) {
  static const std::vector<double> upper =
      Through(2048, {{1608, 0.707106781}, {1700, 0.716794248}, {1800, 0.750977594}, {1900, 0.8159353},
                     {2000, 0.925537099}, {2040, 0.987708278}, {2047, 1.0}});
  if (i <= 0) return 0.0;
  // The circle is still whole here, so its area gives the radius: pi r² equals 4 i / 4096, 4 being
  // the area of a cell measured in half cells. At 1608 r reaches about 0.7071 and the circle
  // touches the sides of the diamond. From there the diamond cuts it off, and the radius must grow
  // faster to add the same area, hence the table.
  if (i < 1608) return std::sqrt(4.0 * i / (4096.0 * kPi));
  return upper[size_t(std::min(i, 2047))];
}

int PolarOffset(int type) { return IsPolar(type) ? PolarTables()[size_t(type - 8)].offset : 0; }
int PolarPeriod(int type) { return IsPolar(type) ? PolarTables()[size_t(type - 8)].period : 1; }

double PolarFactor(int type, int m) {
  if (!IsPolar(type)) return 1.0;
  const Polar &p = PolarTables()[size_t(type - 8)];
  m = Mod(m, p.period);
  // The second half of the period reads the table backwards. With period 72, m = 35 and m = 36
  // both give entry 35, and m = -10 becomes 62 and then entry 9. So m and -m - 1 always give the
  // same entry.
  const int half = p.period / 2, k = m < half ? m : p.period - m - 1;
  return p.table[size_t(k)];
}

// Stages for Inside: 1 is a free dot, 2 a dot cut off by the diamond, 3 a solid diamond with holes
// cut off around the corners, 4 free holes.
int Phase(int type, int d) {
  if (type == 1 || type == 6) return d <= 1607 ? 1 : d < 2048 ? 2 : d < 2487 ? 3 : 4;
  if (type == 2) return d < 1024 ? 1 : d < 2048 ? 2 : d < 3072 ? 3 : 4;
  if (IsPolar(type)) {
    // Polar dots reach the stages earlier: d = 2000 gives e = 2200 and stage 3, though less than
    // half of the index range has passed.
    const double e = 1.1 * d;
    return e < 1608 ? 1 : e < 2048 ? 2 : e < 2735.7 ? 3 : 4;
  }
  return 1;
}

// The meaning of a value depends on the type and must match its test in Inside: a squared radius
// for types 1, 6 and the polar ones, a half width for 2, 4 and 5, and a limit on |u| + |v| for 3.
// Types that match no case get zeros.
std::vector<double> DotProfile(int type, double p) {
  if (type == 7) return {};
  std::vector<double> t(4097, 0.0);
  auto mirrored = [&](auto f) {
    // The upper half holds the size of the white holes at the corners, which shrink as the dot
    // grew: index 4095 repeats index 0. Solid black at 4096 has no hole.
    for (int i = 0; i < 2048; ++i) t[size_t(i)] = t[size_t(4095 - i)] = f(i);
    t[4096] = 0.0;
  };
  switch (type) {
    case 1:
      mirrored([&](int i) { return Sq(RoundRadius(i) * p / 2); });
      break;
    case 2:
      for (int i = 0; i <= 4096; ++i) t[size_t(i)] = std::sqrt(i / 4096.0) * p / 2;
      break;
    case 3:
      for (int i = 0; i <= 4096; ++i) t[size_t(i)] = i / 4096.0 * p;
      break;
    case 4:
      for (int i = 0; i <= 4096; ++i) t[size_t(i)] = i / 4096.0 * p / 2;
      break;
    case 5:
      // Half width of the white square that is left, so it shrinks to 0 at 4096.
      for (int i = 0; i <= 4096; ++i) t[size_t(i)] = std::sqrt((4096 - i) / 4096.0) * p / 2;
      break;
    case 6:
      // Inside compresses u by 0.75, which makes the ellipse's area pi P / 0.75. The factor 0.75 /
      // pi cancels that, so the area is the density's share of p².
      for (int i = 0; i <= 4096; ++i) t[size_t(i)] = std::min<double>(i, 4096 - i) / 4096.0 * (p * p * 0.75) / kPi;
      break;
    default: {
      const double k = (type == 9 || type == 14 || type == 17 || type == 21) ? 0.65 : 0.6;
      // The radius, not the area, grows evenly with i here, up to about k times the pitch.
      if (IsPolar(type)) mirrored([&](int i) { return Sq(i * p / 2048 * k); });
      break;
    }
  }
  return t;
}

int Inside(int type, double u, double v, double P, double h, int phase, int screenAngle) {
  static const double corners[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  switch (type) {
    case 1:
    case 6: {
      const double su = type == 6 ? 0.75 * u : u;
      const bool diamond = InDiamond(su, v, h);
      if (phase == 1) return su * su + v * v < P;
      if (phase == 2) return diamond && su * su + v * v < P;
      if (phase == 3 && diamond) return 1;
      for (const auto &c : corners) {
        const double du = type == 6 ? 0.5625 * Sq(u - c[0] * h) : Sq(u - c[0] * h);
        // A pixel is white as soon as one corner's hole covers it, and black when it lies outside
        // all four.
        if (!(P <= du + Sq(v - c[1] * h))) return 0;
      }
      return 1;
    }
    case 2:
      return std::fabs(u) < P && std::fabs(v) < P;
    case 3:
      return std::fabs(u) + std::fabs(v) < P;
    case 4:
      // Chooses the axis across the line: 45 degrees tests v, 120 degrees tests u.
      return (screenAngle % 180) <= 89 ? std::fabs(v) < P : std::fabs(u) < P;
    case 5:
      return !(std::fabs(u) < P && std::fabs(v) < P);
    default:
      break;
  }
  if (!IsPolar(type)) return 0;
  const double r = std::sqrt(P), a = PolarOffset(type);
  const bool diamond = InDiamond(u, v, h);
  auto inDot = [&] {
    const int phi = ulDouble2Int(std::atan2(v, u) * kDegrees);
    return u * u + v * v < P && std::sqrt(u * u + v * v) <= r * PolarFactor(type, int(a) - phi);
  };
  if (phase == 1) return inDot();
  if (phase == 2) return diamond && inDot();
  if (phase == 3 && diamond) return 1;
  for (const auto &c : corners) {
    const double x = u + c[0] * h, y = v + c[1] * h, t = std::sqrt(x * x + y * y);
    // The 179 relies on PolarFactor giving the same entry for m and -m - 1. With offset 270, 449 +
    // angle reads the same entry as -450 - angle, which is 270 - angle two full turns back, so the
    // hole stands the same way up as the dot in inDot.
    const int m = ulDouble2Int(std::atan2(y, x) * kDegrees) + int(a) + 179;
    if (t <= r && t <= r * PolarFactor(type, m)) return 0;
  }
  return 1;
}

namespace {

// One shape at size s for the builders; x, y relative to the cell centre.
struct ShapeTest {
  // Held by reference, so both objects must outlive the test; the builders keep their own changed
  // copy in a local variable for this.
  const BuildParam &param;
  const QVTONE_TILE_GEOMETRY &g;

  // Closed below and open above, so a pixel exactly on the border between two bands falls into one
  // of them.
  static bool Band(double x, double y, double slope, double w) { return y >= slope * x - w && y < slope * x + w; }
  bool Bands(double x, double y, double s, double s1, double s2) const {
    // Band measures its width along y, so the perpendicular half width s is stretched by the
    // slope: s = 1 at slope 2 becomes about 2.236.
    const double w1 = s * std::sqrt(s1 * s1 + 1), w2 = s * std::sqrt(s2 * s2 + 1);
    if (!Band(x, y, s1, w1)) return false;
    return s2 == 0 ? (x >= -w2 && x < w2) : Band(x, y, s2, w2);
  }
  bool Line(double x, double y, double s) const {
    if (param.screenAngle % 180 < 90) return Band(x, y, g.edgeSlope, s * std::sqrt(g.edgeSlope * g.edgeSlope + 1));
    if (g.normalSlope == 0) return x >= -s && x < s;
    return Band(x, y, g.normalSlope, s * std::sqrt(g.normalSlope * g.normalSlope + 1));
  }
  // Squared distance in axes turned by the screen angle, with the direction (C, S) shortened by
  // 0.75. Limits compared with it must therefore be squared radii.
  double EllipseKey(double x, double y) const {
    const double S = param.screenSine, C = param.screenCosine;
    return Sq(C * y - S * x) + Sq(0.75 * (C * x + S * y));
  }
  bool Ellipse(double x, double y, double s2) const { return EllipseKey(x, y) < s2; }
  bool Polar(double x, double y, double s, int angle) const {
    const double t = std::sqrt(x * x + y * y);
    const int m = PolarOffset(param.screeningType) + angle - ulDouble2Int(std::atan2(y, x) * kDegrees);
    return t <= s && t <= s * PolarFactor(param.screeningType, m);
  }
  // Bisection forms: size s is a radius or half width.
  bool Contains(double x, double y, double s) const {
    switch (param.screeningType) {
      case 1:
        return x * x + y * y < s * s;
      case 2:
      case 5:
        return Bands(x, y, s, g.edgeSlope, g.normalSlope);
      case 3:
        return Bands(x, y, s, g.diamondSlope1, g.diamondSlope2);
      case 4:
        return Line(x, y, s);
      case 6:
        return s * s > Sq(param.screenCosine * y - param.screenSine * x) +
                           Sq(0.75 * (param.screenCosine * x + param.screenSine * y));
      default:
        return IsPolar(param.screeningType) && Polar(x, y, s, param.screenAngle);
    }
  }
};

}  // namespace

void BuildBisection(const BuildParam &param, const QVTONE_TILE_GEOMETRY &g, const std::vector<unsigned char> &mask,
                    double D, int symmetric, std::vector<unsigned char> &tile) {
  const int W = g.width;
  tile.assign(size_t(g.size), 255);
  if (param.screeningType == 7) return;
  BuildParam shape = param;
  bool invert = false;
  if (param.screeningType == 5) {
    shape.screeningType = 2;
    // Type 5 is the square of type 2 with black and white swapped: density 0.7 draws a 0.3 square
    // and inverts the tile at the end.
    D = 1 - D;
    invert = true;
  }
  bool symInvert = false;
  // With symmetry, densities above one half are drawn as their complement and inverted, so 0.8 is
  // the exact negative of 0.2. If type 5 has already asked for an inversion, the two cancel out.
  if (symmetric && D > 0.5) {
    D = 1 - D;
    symInvert = true;
  }
  const ShapeTest test{shape, g};
  const double p = param.pitch;
  const bool polar = IsPolar(shape.screeningType);
  int K = 0;
  for (unsigned char m : mask) K += m != QVTONE_TILE_OUTSIDE;
  // The number of black pixels to reach. Polar dots count against the whole W x W tile, because
  // neighbouring dots are drawn into its corners too; the other types count cell pixels only.
  const int n = polar ? int(D * W * W) : ulDouble2Int(D * K);
  double s;
  switch (shape.screeningType) {
    case 2:
    case 4:
      s = p / 2;
      break;
    case 1:
    case 3:
    case 6:
      s = symmetric ? p / 2 : p;
      break;
    default:
      s = D * p;
      break;
  }
  // The step is halved before each move, so the search can reach sizes from 0 up to twice the
  // starting size.
  double q = s;
  // Moves the sample points slightly off the grid, so that pixels facing each other across the
  // centre do not enter together: -1 and 1 become -1.1 and 0.9.
  const double off = polar ? 0.0 : 0.1;
  auto candidate = [&](size_t i) {
    if (polar) return true;
    // These dots are confined to the diamond, half of the cell, so that the inverted tile fills
    // the other half in the same way.
    if (symmetric && (shape.screeningType == 1 || shape.screeningType == 3 || shape.screeningType == 6))
      return mask[i] == QVTONE_TILE_DIAMOND;
    return mask[i] != QVTONE_TILE_OUTSIDE;
  };
  // One pass; limit stops after that many black pixels (-1: no limit).
  auto pass = [&](double size, int limit) {
    std::fill(tile.begin(), tile.end(), 255);
    int k = 0;
    for (int r = 0; r < W; ++r)
      for (int c = 0; c < W; ++c) {
        const size_t i = size_t(r * W + c);
        if (!candidate(i)) continue;
        if (limit >= 0 && k >= limit) return k;
        const double x = g.left + c - off, y = g.top + r - off;
        if (test.Contains(x, y, size)) tile[i] = 0, ++k;
      }
    // Skipped when the tile is already over the target, since neighbours can only add black and
    // the answer "too many" would stay the same.
    if (polar && (limit < 0 ? k <= n : false)) {
      // The dots of the eight neighbouring cells reach into the tile's corners.
      for (int r = 0; r < W; ++r)
        for (int c = 0; c < W; ++c) {
          const size_t i = size_t(r * W + c);
          if (!tile[i]) continue;
          const double x = g.left + c, y = g.top + r;
          for (int j = 0; j < 8; ++j) {
            const double len = (j % 2) ? p * 1.41421356 : p;
            const double ang = (param.screenAngle + 45 * j) / kDegrees;
            if (test.Contains(x - len * std::cos(ang), y - len * std::sin(ang), size)) {
              tile[i] = 0, ++k;
              break;
            }
          }
        }
    }
    return k;
  };
  int prev = -1, stalls = 0;
  for (int step = 0; step < 20; ++step) {
    const int k = pass(s, -1);
    if (k == n) break;
    // The same count twice above the target means that several pixels enter at once and no size
    // gives exactly n. The shape is then redrawn and stopped after n pixels in row order. Polar
    // shapes keep their surplus, and type 4 goes on until the third repeat.
    if (k == prev && k > n) {
      if (shape.screeningType == 4) {
        if (++stalls >= 3) break;
      } else {
        if (!polar) pass(s, n);
        break;
      }
    }
    prev = k;
    q /= 2;
    s += k < n ? q : -q;
  }
  if (invert != symInvert)
    for (unsigned char &v : tile) v = static_cast<unsigned char>(255 - v);
}

// count[d] is the total of black pixels wanted at density d, so it needs entries for 0..4096.
// Sizes, marks and the number assigned carry over from one density to the next.
void BuildThreshold(const BuildParam &param, const QVTONE_TILE_GEOMETRY &g, const std::vector<unsigned char> &mask,
                    const std::vector<int32_t> &count, std::vector<int32_t> &threshold) {
  const int W = g.width;
  threshold.assign(size_t(g.size), QVTONE_THRESHOLD_NEVER);
  if (param.screeningType == 7) return;
  BuildParam shape = param;
  if (param.screeningType == 5) shape.screeningType = 2;
  const int type = shape.screeningType;
  const ShapeTest test{shape, g};
  const bool radial = type == 1 || type == 6 || IsPolar(type);
  // The step and limit suit a squared radius: for W = 10 the step is 0.1 and the limit 30.25, the
  // square of 5.5.
  const double step = 0.01 * W, qMax = (W + 1) / 2.0 * ((W + 1) / 2.0);
  std::vector<unsigned char> inside(size_t(g.size), 0);
  // Marks the pixels inside at size s (a squared radius, or a half width) and answers their number. The
  // round shapes grow by their area, so that the outer rings come in as finely as the inner ones.
  auto radialIn = [&](double x, double y, double q) {
    if (type == 1) return x * x + y * y < q;
    if (type == 6) return test.Ellipse(x, y, q);
    return x * x + y * y < q && std::sqrt(x * x + y * y) <= std::sqrt(q) * PolarFactor(type, PolarOffset(type) -
                                                                                          ulDouble2Int(std::atan2(y, x) * kDegrees));
  };
  // Without holes only diamond pixels inside the dot count, and a larger s adds pixels. With holes
  // the diamond is solid, and a smaller s adds pixels, because the white corners shrink.
  auto mark = [&](double s, bool holes) {
    int k = 0;
    for (int r = 0; r < W; ++r)
      for (int c = 0; c < W; ++c) {
        const size_t i = size_t(r * W + c);
        bool in = false;
        const double x = g.left + c - 0.1, y = g.top + r - 0.1;
        if (!radial) {
          in = mask[i] != QVTONE_TILE_OUTSIDE &&
               (type == 3 ? test.Bands(x, y, s, g.diamondSlope1, g.diamondSlope2)
                          : type == 4 ? test.Line(x, y, s) : test.Bands(x, y, s, g.edgeSlope, g.normalSlope));
        } else if (!holes) {
          in = mask[i] == QVTONE_TILE_DIAMOND && radialIn(x, y, s);
        } else if (mask[i] == QVTONE_TILE_DIAMOND) {
          in = true;
        } else if (mask[i] == QVTONE_TILE_CELL) {
          in = true;
          for (const tagPOINTD &corner : g.corners)
            if (radialIn(x - corner.x, y - corner.y, s)) {
              in = false;
              break;
            }
        }
        inside[i] = in;
        k += in;
      }
    return k;
  };
  // Round dots and ellipses hold a pixel once its key is below the squared radius (a hole's pixel once its
  // nearest corner's key is), so the growth counts by search in the sorted keys and marks only where it
  // stops.
  const bool keyed = type == 1 || type == 6;
  std::vector<double> dotKeys, holeKeys;
  int diamondPixels = 0;
  if (keyed) {
    // Must calculate the same value that radialIn compares, or the counts would not agree with
    // what mark finds.
    auto key = [&](double x, double y) { return type == 1 ? x * x + y * y : test.EllipseKey(x, y); };
    for (int r = 0; r < W; ++r)
      for (int c = 0; c < W; ++c) {
        const size_t i = size_t(r * W + c);
        const double x = g.left + c - 0.1, y = g.top + r - 0.1;
        if (mask[i] == QVTONE_TILE_DIAMOND) {
          dotKeys.push_back(key(x, y));
          ++diamondPixels;
        } else if (mask[i] == QVTONE_TILE_CELL) {
          double nearest = key(x - g.corners[0].x, y - g.corners[0].y);
          // The nearest corner decides, as its hole is the last one to let go of the pixel.
          for (const tagPOINTD &corner : g.corners) nearest = std::min(nearest, key(x - corner.x, y - corner.y));
          holeKeys.push_back(nearest);
        }
      }
    std::sort(dotKeys.begin(), dotKeys.end());
    std::sort(holeKeys.begin(), holeKeys.end());
  }
  auto counted = [&](double q, bool inHoles) {
    // lower_bound counts the keys strictly below q, matching the < in radialIn. With keys 1, 2, 2,
    // 5 and q = 2 one pixel is in the dot; as hole keys the same list would leave three pixels
    // black.
    if (!inHoles) return int(std::lower_bound(dotKeys.begin(), dotKeys.end(), q) - dotKeys.begin());
    return diamondPixels + int(holeKeys.end() - std::lower_bound(holeKeys.begin(), holeKeys.end(), q));
  };
  double s = 0.0;
  bool holes = false;
  int assigned = 0;
  for (int d = 0; d <= 4096; ++d) {
    // An unchanged count brings no new black pixel, so the density can be passed over.
    if (d > 0 && count[size_t(d)] == count[size_t(d - 1)]) continue;
    if (d == 0 && count[0] == 0) continue;
    const int want = count[size_t(d)];
    // From half density on, round and polar shapes stop growing a dot and start shrinking the
    // corner holes from their largest size.
    if (radial && d >= 2048 && !holes) {
      holes = true;
      s = qMax;
    }
    int k = mark(s, holes);
    if (keyed) {
      const double from = s;
      if (!holes)
        while (k < want && s <= qMax) k = counted(s += step, false);
      else
        while (k < want && s - step >= 0) k = counted(s -= step, true);
      // The search only counts, so the marks are still those of the old size and have to be
      // renewed before thresholds are handed out.
      if (s != from) k = mark(s, holes);
    } else if (!radial) {
      while (k < want && s <= 2 * W) k = mark(s += step, false);
    } else if (!holes) {
      while (k < want && s <= qMax) k = mark(s += step, false);
    } else {
      while (k < want && s - step >= 0) k = mark(s -= step, true);
    }
    // Growth may overshoot, so pixels are taken in row order until the wanted total is reached.
    // With 7 inside and 5 wanted, two wait for the next density that raises the count. A threshold
    // once set is not overwritten.
    for (size_t i = 0; i < inside.size() && assigned < want; ++i)
      if (inside[i] && threshold[i] == QVTONE_THRESHOLD_NEVER) threshold[i] = d, ++assigned;
  }
  // The square was grown as black but is white in type 5, so the order is reversed: a pixel
  // stamped 1000 gets 3096.
  if (param.screeningType == 5)
    for (int32_t &t : threshold) t = 4096 - t;
}

}  // namespace QVToneDotShape
