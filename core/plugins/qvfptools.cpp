/*
 * Builds lookup tables and coordinate mappings for pixel effects. Angles run 65536 to a turn, and
 * sines and pixel positions are 16.16 fixed point. QVFPRandom supplies the value range that
 * QVFPRandomValue turns into a curve of values, and QVFPRandomSpace lays such values end to end as
 * lengths. QVFPTransform maps the filter rectangle to a unit square of -32768 to 32767 and back.
 * QVFPPolarCd works through those tables, so SetFilterImageInfo has to run before the polar
 * mappings.
 */
#include "core/plugins/qvfptools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The tables' turn, kept as the effects were tuned with it.
constexpr double kTurn = 6.283184;

// The input is 64 bits wide so that large products are cut to the limits before narrowing; low
// must not exceed high.
int32_t Clamp(int64_t v, int64_t low, int64_t high) { return static_cast<int32_t>(std::clamp(v, low, high)); }

// Rounds 16.16 to the nearest pixel, halves upward: 98304 (1.5) gives 2.
int32_t Pixel(int32_t fixed) { return (fixed + 32768) >> 16; }

}  // namespace

int32_t QVFPAngle::s_fxSin[65536];
int32_t QVFPAngle::s_fxATan[32768];
bool QVFPAngle::s_built = false;

void QVFPAngle::Init() {
  if (s_built) return;
  for (int32_t i = 0; i < 65536; ++i) s_fxSin[i] = static_cast<int32_t>(std::sin(i / 65536.0 * kTurn) * 65536.0 + 0.5);
  // Ratios from 0 to 1 cover an eighth of a turn, 0 to 8192; GetRadian mirrors the other octants
  // from it.
  for (int32_t i = 0; i < 32768; ++i) s_fxATan[i] = static_cast<int32_t>(std::atan(i / 32767.0) / kTurn * 65536.0 + 0.5);
  s_built = true;
}

// Finds the angle in the first quadrant from the smaller side over the larger, then mirrors it by
// the signs. (-1, -1) goes 8192, 24576, 40960. Equal sides skip the division, so (0, 0) gives 8192
// too. A zero angle mirrored for negative y gives 65536, so mask the result before indexing a
// table.
int32_t QVFPAngle::GetRadian(int32_t x, int32_t y) {
  Init();
  const int32_t a = x < 0 ? -x : x, b = y < 0 ? -y : y;
  int32_t c = 8192;
  if (a > b)
    c = ATan(a, b);
  else if (a < b)
    c = 16384 - ATan(b, a);
  if (x < 0) c = 32768 - c;
  return y < 0 ? 65536 - c : c;
}

// ---- random tables --------------------------------------------------------------------------------

void QVFPRandom::Init(int32_t seed, int32_t count, int32_t largest) {
  m_largest = largest;
  bool force = false;
  if (count != m_table.GetCount()) {
    m_table.SetCount(count);
    force = true;
  }
  // An unchanged seed and count keep the numbers already made; a new count forces a rebuild even
  // with the same seed.
  if ((!force && seed == m_seed) || count <= 0) return;
  m_seed = seed;
  uint32_t s = static_cast<uint32_t>(seed);
  int32_t low = 0x7FFF, high = 0;
  for (int32_t i = 0; i < count; ++i) {
    s = s * 1103515245u + 12345u;
    const int32_t raw = static_cast<int32_t>((s >> 16) & 0x7FFF);
    m_table[i] = raw;
    low = std::min(low, raw);
    high = std::max(high, raw);
  }
  // Stretches the raw numbers so that the lowest becomes 0 and the highest becomes largest: with
  // raw 100 to 300 and largest 10, 200 becomes 5.
  for (int32_t i = 0; i < count; ++i) {
    // A single entry, or all entries equal, would otherwise divide by zero.
    if (high == low) {
      m_table[i] = 0;
      continue;
    }
    const double v = double(m_table[i] - low) / double(high - low) * largest;
    m_table[i] = Clamp(static_cast<int64_t>(v), 0, std::max(largest, 0));
  }
}

void QVFPRandomValue::SetRandom(const QVFPRandom *random) {
  m_random = random;
  // One slot for every value from 0 to the maximum. Init1 takes its range from this count, so it
  // has to come after.
  m_values.SetCount(random ? random->GetMaxValue() + 1 : 0);
}

// Fills a power curve from low to high: for 10 to 20, exponent 2 and five slots, slot 2 has t =
// 0.5 and gets 10 + 2 = 12, the fraction being dropped.
void QVFPRandomValue::Init1(int32_t low, int32_t high, double exponent) {
  const int32_t largest = m_values.GetCount() - 1;
  for (int32_t i = 0; i <= largest; ++i) {
    const double t = largest > 0 ? double(i) / largest : 0.0;
    m_values[i] = low + static_cast<int32_t>((high - low) * std::pow(t, exponent));
  }
}

// Spreads count positions evenly over the lengths laid end to end, and stores for each the length
// it falls in and how far into it, in 65536ths. Lengths 10 and 30 with count 4 give {0, 0}, {1,
// 0}, {1, 21845}, {1, 43690}.
void QVFPRandomSpace::InitSpace(const QVFPRandomValue &lengths, int32_t count) {
  m_table.SetCount(std::max(count, 0));
  const int32_t n = lengths.GetCount();
  int64_t total = 0;
  for (int32_t k = 0; k < n; ++k) total += lengths.GetValue(k);
  int32_t k = 0;
  int64_t start = 0;
  // b never decreases, so k and start carry over between positions. Zero lengths are stepped over,
  // which also keeps them out of the division below.
  for (int32_t j = 0; j < m_table.GetCount(); ++j) {
    const int64_t b = total * j / count;
    while (k < n && b - start >= lengths.GetValue(k)) start += lengths.GetValue(k++);
    m_table[j] = k < n ? SRandomSpace{k, static_cast<int32_t>((b - start) * 65536 / lengths.GetValue(k))}
                       : SRandomSpace{0, 0};
  }
}

// ---- colour tables --------------------------------------------------------------------------------

namespace {

// For a 1-bit source: the destination a code makes of destination value d (max the ink value).
int32_t ByCode(int32_t code, int32_t d, int32_t ink, int32_t second) {
  switch (code) {
    case QVFP_COLOR_TRANSPARENT:
      return d;
    case QVFP_COLOR_BLACK:
      return ink;
    case QVFP_COLOR_SECOND:
      return second;
    default:
      return 0;
  }
}

// Alpha is the top byte: opaque black, opaque white, or white with zero alpha, the same value a
// cleared 32-bit raster holds.
uint32_t Alpha32(int32_t code) {
  if (code == QVFP_COLOR_BLACK) return 0xFF000000u;
  if (code == QVFP_COLOR_SECOND) return 0xFFFFFFFFu;
  return 0x00FFFFFFu;
}

void GreyAlpha(int32_t code, int32_t &grey, int32_t &alpha) {
  grey = code == QVFP_COLOR_SECOND ? 255 : 0;
  alpha = code == QVFP_COLOR_BLACK || code == QVFP_COLOR_SECOND ? 255 : 0;
}

}  // namespace

// Keeps the last table and returns it while the four arguments stay the same; a call with others
// refills the buffer, so don't hold the pointer across it. Unsupported depth pairs leave the table
// empty.
const unsigned char *QVFPBitColorTable::GetColorTable(int32_t sourceBits, int32_t destinationBits, int32_t fore,
                                                      int32_t back) {
  if (!m_table.IsEmpty() && sourceBits == m_sourceBits && destinationBits == m_destinationBits && fore == m_fore &&
      back == m_back)
    return m_table.GetData();
  m_sourceBits = sourceBits;
  m_destinationBits = destinationBits;
  m_fore = fore;
  m_back = back;
  m_table.Empty();
  if (sourceBits == 1 && (destinationBits == 1 || destinationBits == 2 || destinationBits == 8)) {
    const int32_t values = 1 << destinationBits, ink = values - 1;
    const int32_t second = destinationBits == 1 ? 1 : destinationBits == 2 ? 2 : 255;
    // Indexed by source bit * values + destination. For 2 bits with a transparent back and black
    // fore: 0, 1, 2, 3, then 3 four times.
    m_table.SetSize(2 * values);
    unsigned char *t = m_table.GetData();
    for (int32_t d = 0; d < values; ++d) {
      t[d] = static_cast<unsigned char>(ByCode(back, d, ink, second));
      t[values + d] = static_cast<unsigned char>(ByCode(fore, d, ink, second));
    }
  } else if (sourceBits == 1 && destinationBits == 32) {
    m_table.SetSize(8);
    const uint32_t entries[2] = {Alpha32(back), Alpha32(fore)};
    std::memcpy(m_table.GetData(), entries, 8);
  } else if (sourceBits == 8 && (destinationBits == 1 || destinationBits == 2)) {
    m_table.SetSize(256 << destinationBits);
    m_table.Clear(0);
  } else if (sourceBits == 8 && destinationBits == 8) {
    m_table.SetSize(65536);
    unsigned char *t = m_table.GetData();
    const int32_t k = fore == QVFP_COLOR_BLACK ? 255 : 0;
    // The source is coverage, blending the destination towards k: s = 128, d = 100, k = 255 gives
    // 177.
    for (int32_t s = 0; s < 256; ++s)
      for (int32_t d = 0; d < 256; ++d) t[s * 256 + d] = static_cast<unsigned char>((s * k + d * (255 - s)) / 255);
  } else if (sourceBits == 8 && destinationBits == 32) {
    m_table.SetSize(256 * 4);
    int32_t g0, a0, g1, a1;
    GreyAlpha(back, g0, a0);
    GreyAlpha(fore, g1, a1);
    for (int32_t s = 0; s < 256; ++s) {
      const int32_t alpha = a0 + s * (a1 - a0) / 255, grey = g0 + s * (g1 - g0) / 255;
      // Entries with no alpha all take the one transparent white, whatever grey was interpolated.
      const uint32_t v = alpha == 0 ? 0x00FFFFFFu
                                    : (uint32_t(alpha) << 24) | (uint32_t(grey) << 16) | (uint32_t(grey) << 8) | uint32_t(grey);
      std::memcpy(m_table.GetData() + 4 * s, &v, 4);
    }
  }
  return m_table.GetData();
}

// ---- the unit square ------------------------------------------------------------------------------

void QVFPTransform::SetFilterImageInfo(const SFilterImageInfo &info, int keepAspect) {
  m_info = info;
  m_limit = {-32768, -32768, 32767, 32767};
  const int32_t l = info.left, t = info.top, r = info.right, b = info.bottom;
  const double hw = (r - l) / 2.0, hh = (b - t) / 2.0, cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double sx = hw, sy = hh;
  // Both axes take the longer side's scale, and the limits shrink on the shorter one. A 200 x 100
  // rectangle gets top -16384 and bottom 16383.
  if (keepAspect) {
    if (hh > hw) {
      m_limit.left = static_cast<int32_t>(hw * -32768 / hh);
      m_limit.right = static_cast<int32_t>(hw * 32767 / hh);
      sx = hh;
    } else if (hw > 0) {
      m_limit.top = static_cast<int32_t>(hh * -32768 / hw);
      m_limit.bottom = static_cast<int32_t>(hh * 32767 / hw);
      sy = hw;
    }
  }
  m_toUnitX.SetCount(std::max(r - l, 0));
  m_toUnitY.SetCount(std::max(b - t, 0));
  for (int32_t x = l; x < r; ++x)
    m_toUnitX[x - l] = Clamp(static_cast<int64_t>(32768 * (x - cx) / sx), -32768, 32767);
  for (int32_t y = t; y < b; ++y)
    m_toUnitY[y - t] = Clamp(static_cast<int64_t>(32768 * (y - cy) / sy), -32768, 32767);
  m_toPixelX.SetCount(65537);
  m_toPixelY.SetCount(65537);
  // Both ends are included, hence 65537 entries. Results are clamped to the first and last pixel:
  // for 0 to 200, u = 32768 gives 199, not 200. As 16.16 values, pixel coordinates have to stay
  // below 32768.
  for (int32_t u = -32768; u <= 32768; ++u) {
    m_toPixelX[u + 32768] =
        Clamp(static_cast<int64_t>(65536 * (cx + sx * u / 32768)), int64_t(l) * 65536, int64_t(std::max(r - 1, l)) * 65536);
    m_toPixelY[u + 32768] =
        Clamp(static_cast<int64_t>(65536 * (cy + sy * u / 32768)), int64_t(t) * 65536, int64_t(std::max(b - 1, t)) * 65536);
  }
}

void QVFPTransform::Limit(int32_t &u, int32_t &v) const {
  u = std::clamp<int32_t>(u, m_limit.left, m_limit.right);
  v = std::clamp<int32_t>(v, m_limit.top, m_limit.bottom);
}

// Points on the limits count as inside, matching what Limit produces.
int QVFPTransform::IsOut(int32_t u, int32_t v) const {
  return u < m_limit.left || u > m_limit.right || v < m_limit.top || v > m_limit.bottom;
}

// ---- polar mappings -------------------------------------------------------------------------------

int QVFPPolarCd::SetType(int32_t type) {
  // Returns 1 only when the type changed.
  if (type == m_type) return 0;
  m_type = type;
  return 1;
}

namespace {

// Twice the distance from the centre, so the unit circle's rim is near 65535 and corners exceed
// it. The squares need 64 bits, since two of 32768 already sum to 2^31.
int32_t Radius2(int32_t u, int32_t v) {
  const double rho = std::sqrt(double(int64_t(u) * u + int64_t(v) * v));
  return static_cast<int32_t>(2 * rho);
}

}  // namespace

// Turns angle into x and radius into y, in place. The centre goes to the top row, and points
// beyond the circle stay on the bottom row. Straight down lands mid-width, right at three
// quarters, and the seam at the left edge is straight up.
void QVFPPolarCd::DirectToPolar(int32_t &x, int32_t &y) const {
  const int32_t u = m_transform.ToUnitX(x), v = m_transform.ToUnitY(y);
  const int32_t a = QVFPAngle::GetRadian(u, v);
  const int32_t rho2 = std::min(Radius2(u, v), 65535);
  x = Pixel(m_transform.ToPixelX(((-a - 16384) & 0xFFFF) - 32768));
  y = Pixel(m_transform.ToPixelY(rho2 - 32768));
}

// The reverse of DirectToPolar: s and c are the sine and cosine of u, and halving them scales the
// radius to the unit square. u = 0, v = 32767 gives the bottom centre.
void QVFPPolarCd::PolarToDirect(int32_t &x, int32_t &y) const {
  const int32_t v = m_transform.ToUnitY(y), u = m_transform.ToUnitX(x);
  const int32_t s = QVFPAngle::s_fxSin[static_cast<int16_t>(-u) + 32768];
  const int32_t c = QVFPAngle::s_fxSin[(16384 - u) & 0xFFFF];
  const int64_t i = ((int64_t(s >> 1) * (v + 32768)) >> 16) + 32768;
  const int64_t j = ((int64_t(v + 32768) * (c >> 1)) >> 16) + 32768;
  x = Pixel(m_transform.ToPixelX(static_cast<int32_t>(i) - 32768));
  y = Pixel(m_transform.ToPixelY(static_cast<int32_t>(j) - 32768));
}

// Turns the circle inside out along each ray: the rim goes to the centre, and a quarter radius to
// three quarters. Outside the circle it returns 0 and leaves x and y alone.
int QVFPPolarCd::Sphericity(int32_t &x, int32_t &y) const {
  const int32_t u = m_transform.ToUnitX(x), v = m_transform.ToUnitY(y);
  const int32_t rho2 = Radius2(u, v);
  if (rho2 > 65535) return 0;
  const int32_t a = QVFPAngle::GetRadian(u, v);
  const int64_t d = 65535 - rho2;
  const int32_t cosA = QVFPAngle::s_fxSin[(a + 16384) & 0xFFFF], sinA = QVFPAngle::s_fxSin[a & 0xFFFF];
  x = Pixel(m_transform.ToPixelX(static_cast<int32_t>(((int64_t(cosA >> 1) * d) >> 16) + 32768) - 32768));
  y = Pixel(m_transform.ToPixelY(static_cast<int32_t>(((int64_t(sinA >> 1) * d) >> 16) + 32768) - 32768));
  return 1;
}
