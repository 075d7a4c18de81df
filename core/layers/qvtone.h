// A screen tone as far as the tone layers compare and keep it: its type, its screening, two further
// words, its line count and its noise. The screen-tone classes replace it.
#pragma once

#include <cstdint>

class QVTone {
 public:
  int32_t GetToneType() const { return m_toneType; }
  void SetToneType(int32_t type) { m_toneType = type; }
  int32_t GetScreeningType() const { return m_screeningType; }
  void SetScreeningType(int32_t type) { m_screeningType = type; }
  int32_t GetAngle() const { return m_angle; }
  void SetAngle(int32_t angle) { m_angle = angle; }
  int32_t GetDensity() const { return m_density; }
  void SetDensity(int32_t density) { m_density = density; }
  double GetLine() const { return m_line; }
  void SetLine(double line) { m_line = line; }
  int32_t GetNoiseSize() const { return m_noiseSize; }
  uint32_t GetNoiseDw() const { return m_noiseDw; }
  void SetNoise(int32_t size, uint32_t value) {
    m_noiseSize = size;
    m_noiseDw = value;
  }

  // The same tone type, screening and further words; the same line count, or for a noise screening
  // (7) the same noise.
  int IsEqualTone(const QVTone &other) const {
    if (m_toneType != other.m_toneType || m_screeningType != other.m_screeningType || m_angle != other.m_angle ||
        m_density != other.m_density)
      return 0;
    if (m_screeningType == 7) return m_noiseSize == other.m_noiseSize && m_noiseDw == other.m_noiseDw;
    return m_line == other.m_line;
  }

 private:
  int32_t m_toneType = 1;
  int32_t m_screeningType = 0;
  int32_t m_angle = 45;
  int32_t m_density = 10;
  double m_line = 60.0;
  int32_t m_noiseSize = 0;
  uint32_t m_noiseDw = 0;
};
