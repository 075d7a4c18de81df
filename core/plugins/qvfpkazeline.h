// Tools for plug-ins that draw: a point mapping that smears an image along one direction in random
// bands (wind and motion streaks), and over-sampled drawing turned back into grey coverage or dots.
#pragma once

#include <cstdint>

#include "core/plugins/qvfpfiltering.h"
#include "core/plugins/qvfpraster.h"
#include "core/plugins/qvfptools.h"

class QVFPKazeLine {
 public:
  QVFPKazeLine() { QVFPAngle::Init(); }
  virtual ~QVFPKazeLine() = default;

  void SetFilterImageInfo(const SFilterImageInfo &info);
  // Millimetres from the page's top left, 16.16.
  int SetCenter(int32_t x, int32_t y);
  int SetDirection(int32_t degrees) { return Set(m_direction, degrees); }
  int SetRandomSeed(int32_t seed) { return Set(m_seed, seed); }
  int SetLength(int32_t millimetres) { return Set(m_length, millimetres); }
  int SetLengthDisorder(int32_t percent) { return Set(m_lengthDisorder, percent); }
  // A negative space reverses the streaks.
  int SetSpace(int32_t millimetres) { return Set(m_space, millimetres); }
  int SetSpaceDisorder(int32_t percent) { return Set(m_spaceDisorder, percent); }
  int32_t GetCenterX() const { return m_centerX; }
  int32_t GetCenterY() const { return m_centerY; }
  int32_t GetDirection() const { return m_direction; }
  int32_t GetRandomSeed() const { return m_seed; }
  int32_t GetLength() const { return m_length; }
  int32_t GetLengthDisorder() const { return m_lengthDisorder; }
  int32_t GetSpace() const { return m_space; }
  int32_t GetSpaceDisorder() const { return m_spaceDisorder; }
  int Pre();
  // 1 when the source lies inside the image.
  int Do(int32_t &x, int32_t &y) const;
  const QVFPTMemory<int32_t> &GetStreakTable() const { return m_table; }

 private:
  int Set(int32_t &field, int32_t value) {
    if (field == value) return 0;
    field = value;
    m_changed = 1;
    return 1;
  }

  SFilterImageInfo m_info{};
  int m_changed = 1;
  int32_t m_centerX = 0, m_centerY = 0;
  int32_t m_pixelX = 0, m_pixelY = 0;
  int32_t m_direction = 0;
  int32_t m_cos16 = 0, m_minusSin16 = 0, m_cos10 = 0, m_sin10 = 0;
  int32_t m_seed = 0, m_length = 0, m_lengthDisorder = 0, m_space = 0, m_spaceDisorder = 0;
  QVFPTMemory<int32_t> m_table;
};

class QVFPOverSampling {
 public:
  virtual ~QVFPOverSampling() = default;
  // 16.16 dots per inch.
  void SetSamplingImageRes(int32_t resolution);
  int32_t GetSamplingRate() const { return m_factor; }
  // Samples for a layer rectangle, 1 covered and 0 not, its top left at the image's origin; all 0.
  QVFPRasterImage &SamplingImage(RECT &out, const RECT &rect);
  // Coverage 0-255, or 0/1 dots with halftone, into an 8-bit raster whose first row is the rectangle's
  // top. At factor 1 the raster is only cleared.
  void GetImage(QVFPRaster &raster, const RECT &rect, int halftone);

 private:
  int32_t m_resolution = 0;
  int32_t m_factor = 1;
  QVFPRasterImage m_samples;
  QVFPHalfToneSel m_halftone;
  QVFPRasterImage m_mask;
};
