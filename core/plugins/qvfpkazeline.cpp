/*
 * Maps points along random directional streaks, and turns over-sampled drawing into grey coverage
 * or halftone dots. The streak setters store their values and mark a change; Pre then rebuilds the
 * rotation factors and the table of shifts, which Do reads without altering them. Pre therefore
 * has to run after the last setter and before Do. For over-sampling the resolution comes first,
 * since it fixes the factor; SamplingImage then hands out a cleared raster to draw into, and
 * GetImage sums its groups for the same rectangle.
 */
#include "core/plugins/qvfpkazeline.h"

#include <algorithm>
#include <cmath>

namespace {

// One pattern period in sixteenths of a pixel at 300 dpi, as millimetres x 1024.
constexpr double kPeriod = 25.4 * 1024 / 300;
constexpr int32_t kStreaks = 65536;

}  // namespace

void QVFPKazeLine::SetFilterImageInfo(const SFilterImageInfo &info) {
  m_info = info;
  m_changed = 1;
}

int QVFPKazeLine::SetCenter(int32_t x, int32_t y) {
  if (x == m_centerX && y == m_centerY) return 0;
  m_centerX = x;
  m_centerY = y;
  m_changed = 1;
  return 1;
}

int QVFPKazeLine::Pre() {
  if (!m_changed) return 1;
  m_changed = 0;
  // Pixels per centimetre, hence the divisions by 10 below. At 600 dpi k is 236.2, so a centre at
  // 50 mm lies at pixel 1181 plus the origin.
  const double k = m_info.resolution / 65536.0 / 2.54;
  m_pixelX = static_cast<int32_t>(k * m_centerX / 65536.0 / 10 + m_info.originX);
  m_pixelY = static_cast<int32_t>(k * m_centerY / 65536.0 / 10 + m_info.originY);
  // 16.16 degrees become 65536 steps to a turn: 90 degrees, stored as 5898240, give 16384.
  const int32_t theta = m_direction / 360;
  m_cos16 = QVFPAngle::Cos(theta) >> 2;
  m_minusSin16 = -(QVFPAngle::Sin(theta) >> 2);
  m_cos10 = QVFPAngle::Cos(theta) >> 6;
  m_sin10 = QVFPAngle::Sin(theta) >> 6;
  const bool reversed = m_space < 0;
  // The floor of 0.1 mm keeps a zero space from dividing by zero below; a 5 mm space gives 17 for
  // the period.
  const double f = std::max(std::fabs(m_space / 65536.0), 0.1);

  QVFPRandom random;
  random.Init(m_seed, static_cast<int32_t>(kPeriod / f), 255);
  QVFPRandomValue lengths, widths;
  lengths.SetRandom(&random);
  widths.SetRandom(&random);
  const double g = m_lengthDisorder / 65536.0 / 100.0, l = k * (m_length / 65536.0 / 10) * 16;
  // Lengths are in sixteenths of a pixel. Disorder shortens more than it lengthens: at 30 percent
  // they run from 0.73 to 1.06 of l.
  lengths.Init1(static_cast<int32_t>(l - g * l * 0.9), static_cast<int32_t>(l + g * l * 0.2), std::max(1.0, 6 * g));
  const double r = m_spaceDisorder / 65536.0 / 100.0 * 819.2;
  widths.Init1(std::max(1, static_cast<int32_t>(1024 - r)), std::max(1, static_cast<int32_t>(1024 + r)), 1.0);

  // Above 1200 dpi the pattern would not fit the table: it is cut to the table.
  const int32_t count = std::min(m_info.resolution / 1200, kStreaks);
  QVFPRandomSpace space;
  space.InitSpace(widths, count);
  m_table.SetCount(kStreaks);
  for (int32_t i = 0; i < kStreaks; ++i) {
    // A resolution too low for one entry gives a table without shifts, and also keeps the modulo
    // below from dividing by zero.
    if (count <= 0) {
      m_table[i] = 0;
    } else if (i < count) {
      const SRandomSpace &band = space.GetSpace(i);
      // 64 bits, as the product with a length above 32768 would overflow 32.
      const int64_t p = reversed ? 65535 - band.position : band.position;
      m_table[i] = static_cast<int32_t>((p * lengths.GetValue(band.segment)) >> 6);
    } else {
      m_table[i] = m_table[i % count];
    }
  }
  return 1;
}

// Turns the point into s along the streaks and w across them, both in sixteenths of a pixel, adds
// the shift for w to s and turns back. The mask wraps w, negative too, every 2048 pixels. x and y
// are overwritten even when the result is 0.
int QVFPKazeLine::Do(int32_t &x, int32_t &y) const {
  const int64_t dx = x - m_pixelX, dy = y - m_pixelY;
  const int64_t w = (dy * m_cos16 + dx * m_minusSin16) >> 10;
  const int64_t s = (m_table[static_cast<int32_t>(w & 0x7FFF)] + dx * m_cos16 - dy * m_minusSin16) >> 10;
  const int64_t nx = ((m_cos10 * s - m_sin10 * w) >> 14) + m_pixelX;
  const int64_t ny = m_pixelY + ((s * m_sin10 + w * m_cos10) >> 14);
  x = static_cast<int32_t>(nx);
  y = static_cast<int32_t>(ny);
  return nx >= 0 && nx < m_info.width && ny >= 0 && ny < m_info.height;
}

// ---- over-sampling --------------------------------------------------------------------------------

void QVFPOverSampling::SetSamplingImageRes(int32_t resolution) {
  m_resolution = resolution;
  // 78643200 is 1200 in 16.16, so the factor is the largest that keeps the samples within 1200
  // dpi: 76 dpi allows 15 and gets 8.
  const int32_t most = resolution > 0 ? 78643200 / resolution : 16;
  m_factor = 1;
  for (int32_t f : {16, 8, 4, 2})
    if (f <= most) {
      m_factor = f;
      break;
    }
}

// The raster only grows and is shared by all calls, so the next call wipes what the caller drew
// through an earlier reference.
QVFPRasterImage &QVFPOverSampling::SamplingImage(RECT &out, const RECT &rect) {
  out = {rect.left * m_factor, rect.top * m_factor, rect.right * m_factor, rect.bottom * m_factor};
  const int32_t w = out.right - out.left, h = out.bottom - out.top;
  if (m_samples.GetWidth() < w || m_samples.GetHeight() < h)
    m_samples.SetSize(std::max(w, m_samples.GetWidth()), std::max(h, m_samples.GetHeight()), 8);
  // Samples of the previous rectangle must not show in this one.
  for (int32_t y = 0; y < h; ++y) std::fill_n(m_samples.GetLine(y), w, 0);
  return m_samples;
}

namespace {

template <int32_t F>
int32_t GroupSum(const QVFPRaster &samples, int32_t i, int32_t j) {
  int32_t sum = 0;
  for (int32_t r = 0; r < F; ++r) {
    const unsigned char *row = samples.GetLine(j * F + r) + i * F;
    for (int32_t c = 0; c < F; ++c) sum += row[c];
  }
  return sum;
}

template <int32_t F>
void Coverage(QVFPRaster &raster, const QVFPRaster &samples, int32_t width, int32_t height, const QVFPRaster *mask) {
  constexpr int32_t n = F * F;
  // The shift divides by the F * F samples of a group. With F = 4 and 8 samples set, grey gives
  // 2040 >> 4 = 127, while the rounded halftone value is 2048 >> 4 = 128.
  constexpr int32_t shift = F == 2 ? 2 : F == 4 ? 4 : F == 8 ? 6 : 8;
  for (int32_t j = 0; j < height; ++j) {
    unsigned char *out = raster.GetLine(j);
    const unsigned char *threshold = mask ? mask->GetLine(j) : nullptr;
    for (int32_t i = 0; i < width; ++i) {
      const int32_t sum = GroupSum<F>(samples, i, j);
      if (threshold)
        out[i] = ((sum * 255 + n / 2) >> shift) >= threshold[i] ? 1 : 0;
      else
        out[i] = static_cast<unsigned char>((sum * 255) >> shift);
    }
  }
}

}  // namespace

// The rectangle must be the one last given to SamplingImage, and the raster at least as large.
void QVFPOverSampling::GetImage(QVFPRaster &raster, const RECT &rect, int halftone) {
  raster.Clear();
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (m_factor == 1 || width <= 0 || height <= 0 || m_samples.IsEmpty()) return;
  const QVFPRaster *mask = nullptr;
  if (halftone) {
    m_halftone.SetParam(HALFTONE_ROUND_DOT, m_resolution / 65536.0, 85.0, 45.0);
    if (m_mask.GetWidth() < width || m_mask.GetHeight() < height)
      m_mask.SetSize(std::max(width, m_mask.GetWidth()), std::max(height, m_mask.GetHeight()), 8);
    m_halftone.GetMask(m_mask.GetOrigin(), m_mask.GetPitch(), rect.left, rect.top, width, height);
    mask = &m_mask;
  }
  switch (m_factor) {
    case 2: Coverage<2>(raster, m_samples, width, height, mask); break;
    case 4: Coverage<4>(raster, m_samples, width, height, mask); break;
    case 8: Coverage<8>(raster, m_samples, width, height, mask); break;
    // Only 16 is left here, since factor 1 has returned above.
    default: Coverage<16>(raster, m_samples, width, height, mask); break;
  }
}
