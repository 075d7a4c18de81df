/*
 * Grows a cloud grid from a seed, samples it into 8-bit rasters and pastes these through a colour
 * table. The setters only raise flags; GetImage does the pending work, so the image information
 * and seed must be in place before it. The grid depends on the seed alone, which lets every block
 * of a layer sample the same texture. The filtering class at the end turns its argument and
 * parameter blocks into that seed.
 */
#include "core/plugins/qvfpcloud.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ulw/ulrand.h"

namespace {

// Four draws, so the noise bunches towards 0.
double Noise() {
  const int32_t sum = ulRand() + ulRand() + ulRand() + ulRand();
  // With draws of 0 to 32767 this spans -1 to 1; a sum of 65534 gives 0.
  return sum * 2.0 / (4.0 * 32767.0) - 1.0;
}

// Cubic interpolation weight by distance: 1 at 0, 0 at 1 and 2, and negative between 1 and 2.
// Halfway between cells the four weights are -0.125, 0.625, 0.625 and -0.125, which add up to 1.
double Kernel(double s) {
  s = std::fabs(s);
  if (s < 1) return s * s * s - 2 * s * s + 1;
  if (s < 2) return -s * s * s + 5 * s * s - 8 * s + 4;
  return 0;
}

}  // namespace

void QVFPCloud::SetFilterImageInfo(const SFilterImageInfo &info) {
  m_info = info;
  m_infoChanged = 1;
}

int QVFPCloud::SetRandomSeed(int32_t seed) {
  if (seed == m_seed) return 0;
  m_seed = seed;
  m_regenerate = 1;
  return 1;
}

void QVFPCloud::Cloud() {
  if (m_grid.GetCount() != 1024 * 1024) m_grid.SetCount(1024 * 1024);
  // The lattice points 64 cells apart are read but not written by the passes below, so they must
  // start at 0 and not at an earlier seed's values.
  std::fill(m_grid.GetData(), m_grid.GetData() + 1024 * 1024, 0.0);
  ulSRand(static_cast<uint32_t>(m_seed));
  // These two draws shift the lattice and come before all noise; another order of draws would give
  // each seed a different texture.
  const int32_t x0 = ulRand(), y0 = ulRand();
  int32_t d = 64;
  double a = 1;
  for (;;) {
    const int32_t h = d / 2;
    for (int32_t k = 0; k * d < 1024; ++k) {
      const int32_t y = y0 + k * d;
      for (int32_t j = 0; j * d < 1024; ++j) {
        const int32_t x = x0 + j * d;
        SetCloud(x + h, y, (GetCloud(x, y) + GetCloud(x + d, y)) / 2 + a * Noise());
        SetCloud(x, y + h, (GetCloud(x, y) + GetCloud(x, y + d)) / 2 + a * Noise());
      }
    }
    // The centres average the edge midpoints, including those of the next cell right and below, so
    // the edge pass must have covered the whole grid first.
    for (int32_t k = 0; k * d < 1024; ++k) {
      const int32_t y = y0 + k * d;
      for (int32_t j = 0; j * d < 1024; ++j) {
        const int32_t x = x0 + j * d;
        SetCloud(x + h, y + h,
                 (GetCloud(x, y + h) + GetCloud(x + d, y + h) + GetCloud(x + h, y) + GetCloud(x + h, y + d)) / 4 +
                     a * Noise());
      }
    }
    // Spacing runs 64, 32, 16, 8, 4, 2; the pass at 2 fills the last odd cells, and the noise is
    // down to 0.6^5, about 0.078, by then.
    if (d < 4) break;
    d = h;
    a *= 0.6;
  }
  double *cells = m_grid.GetData();
  const auto [low, high] = std::minmax_element(cells, cells + 1024 * 1024);
  const double smallest = *low, range = *high - *low;
  for (int32_t i = 0; i < 1024 * 1024; ++i) cells[i] = range > 0 ? 255.0 / range * (cells[i] - smallest) : 0.0;
}

void QVFPCloud::GetImage(QVFPRaster &raster, const RECT &rect) {
  if (m_regenerate) {
    m_regenerate = 0;
    Cloud();
  }
  const double dpi = m_info.resolution / 65536.0;
  if (m_infoChanged) {
    m_infoChanged = 0;
    if (m_info.bitCount != 8) m_halftone.SetParam(HALFTONE_ROUND_DOT, dpi, 85.0, 45.0);
  }
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0 || dpi <= 0) return;
  const double cx = (m_info.left + m_info.right) * 0.5, cy = (m_info.top + m_info.bottom) * 0.5;
  // At 300 dpi k is 0.25, so one cell spans four pixels. Offsets are taken from the centre of the
  // filter area and not of the block, which keeps the texture continuous across blocks.
  const double k = 75.0 / dpi, angle = 0.785398, c = std::cos(angle), s = std::sin(angle);
  for (int32_t y = 0; y < height; ++y) {
    unsigned char *row = raster.GetLine(y);
    const double dy = rect.top + y - cy;
    for (int32_t x = 0; x < width; ++x) {
      const double dx = rect.left + x - cx;
      const double U = (c * dx - s * dy) * k, V = (s * dx + c * dy) * k;
      int32_t ix = static_cast<int32_t>(U), iy = static_cast<int32_t>(V);
      // The cast truncates towards zero, so negatives step down once more: -1.25 gives -2 with
      // fraction 0.75. An exact -2 gives -3 with fraction 1, and the kernel then puts the full
      // weight on cell -2.
      if (U < 0) --ix;
      if (V < 0) --iy;
      const double fx = U - ix, fy = V - iy;
      const double wx[4] = {Kernel(fx + 1), Kernel(fx), Kernel(1 - fx), Kernel(2 - fx)};
      const double wy[4] = {Kernel(fy + 1), Kernel(fy), Kernel(1 - fy), Kernel(2 - fy)};
      double sum = 0;
      for (int32_t j = 0; j < 4; ++j) {
        double line = 0;
        for (int32_t i = 0; i < 4; ++i) line += wx[i] * GetCloud(ix - 1 + i, iy - 1 + j);
        sum += wy[j] * line;
      }
      // The negative weights can push the sum past either end of the byte range.
      row[x] = static_cast<unsigned char>(std::clamp<int64_t>(static_cast<int64_t>(sum), 0, 255));
    }
  }
  if (m_info.bitCount >= 8) return;
  if (m_work.GetWidth() < width || m_work.GetHeight() < height)
    m_work.SetSize(std::max(width, m_work.GetWidth()), std::max(height, m_work.GetHeight()), 8);
  m_halftone.GetMask(m_work.GetOrigin(), m_work.GetPitch(), rect.left, rect.top, width, height);
  for (int32_t y = 0; y < height; ++y) {
    unsigned char *row = raster.GetLine(y);
    const unsigned char *mask = m_work.GetLine(y);
    // The raster turns from tones into table indexes here; a tone equal to its threshold still
    // makes a dot.
    for (int32_t x = 0; x < width; ++x) row[x] = row[x] >= mask[x] ? 1 : 0;
  }
}

const unsigned char *QVFPCloud::GetColorTable(int32_t fore, int32_t back) {
  // The source depth has to match what GetImage leaves in the raster: 0/1 below 8 bits, a full
  // byte otherwise.
  return m_table.GetColorTable(m_info.bitCount < 8 ? 1 : 8, m_info.bitCount, fore, back);
}

namespace {

uint32_t Under(uint32_t d, uint32_t t) {
  const int32_t da = int32_t(d >> 24), ta = int32_t(t >> 24);
  // m is the room the drawing leaves and o the part of it the texture covers. Opaque drawing gives
  // 0 for both and stays as it is; 0x80FFFFFF over opaque black has 127 left and becomes
  // 0xFF808080.
  const int32_t m = 255 - da, o = m * ta / 255;
  int32_t channel[3];
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t dc = int32_t((d >> (16 - 8 * i)) & 0xFF), tc = int32_t((t >> (16 - 8 * i)) & 0xFF);
    channel[i] = std::max(0, dc - (255 - tc) * o / 255);
  }
  const int32_t alpha = 255 - (255 - ta) * m / 255;
  if (alpha != 0 && alpha != 255)
    for (int32_t &c : channel) c = std::max(0, static_cast<int32_t>(255 - (255.0 - c) * 255.0 / alpha));
  return uint32_t(alpha) << 24 | uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | uint32_t(channel[2]);
}

}  // namespace

void QVFPPasteBlock(QVFPBlockImage &destination, QVFPBlockImage *mask, const QVFPRaster &texture,
                    const unsigned char *table, int32_t layerBits, int layerClear) {
  if (!table) return;
  const RECT &r = destination.GetFilterRect();
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  uint32_t words[256];
  if (layerBits == 32) std::memcpy(words, table, sizeof words);
  for (int32_t y = 0; y < height; ++y) {
    const unsigned char *source = texture.GetLine(y);
    for (int32_t x = 0; x < width; ++x) {
      if (!mask || mask->GetBYTE()) {
        const uint32_t s = source[x];
        // Below 32 bits the table has one row per texture value and one column per existing pixel:
        // on an 8-bit layer, texture 3 over pixel 5 reads entry 773. A cleared layer uses column
        // 0.
        if (layerBits == 32)
          destination.SetDWORD(layerClear ? words[s] : Under(destination.GetDWORD(), words[s]));
        else
          destination.SetBYTE(table[(s << layerBits) + (layerClear ? 0 : destination.GetBYTE())]);
      }
      // Both cursors move for unselected pixels too, or mask and destination would fall out of
      // step.
      destination.NextX();
      if (mask) mask->NextX();
    }
    destination.NextY();
    if (mask) mask->NextY();
  }
}

QVFPCloudFiltering::QVFPCloudFiltering(int32_t value) : QVFPPasteFiltering<QVFPCloud>(value) {
  SetForeColor(QVFP_COLOR_BLACK);
  SetBackColor(QVFP_COLOR_TRANSPARENT);
  QVFPCloudFiltering::SetFixedParam(1, 50 * 65536);
  FormerParam();
  // The argument is applied last, so it wins over the default 50 and over a seed brought back by
  // FormerParam. 1008 gives seed 7, and a negative argument keeps its sign.
  SetFixedParam(1, (value % 1001) * 65536);
}

void QVFPCloudFiltering::GetMinMax(QVFPParam &block) { QVFPSetParam(block, 0).AddIntMinMax(1, 0, 65536, 50, 10, 0); }

void QVFPCloudFiltering::GetParam(QVFPParam &block) { QVFPSetParam(block, kHeaderId).AddInt(1, GetPaste().GetRandomSeed()); }

void QVFPCloudFiltering::SetFixedParam(int32_t id, int32_t value) {
  // The value is 16.16 fixed point. Setting the seed it already has does not restart the
  // filtering.
  if (id == 1 && GetPaste().SetRandomSeed(value >> 16)) ChangeParam();
}

void QVFPCloudFiltering::SetParam(const QVFPParam &block) {
  QVFPGetParam reader(block);
  // A block under another header must leave both the seed and the progress alone.
  if (reader.GetHeaderID() != kHeaderId) return;
  if (reader.FindParam(1, QVFP_PARAM_INT)) SetFixedParam(1, reader.GetInt() * 65536);
  ChangeParam();
}
