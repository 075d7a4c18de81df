// The kit's integer tools for effects: fixed-point trigonometry (angles in turns x 65536, sines x
// 65536), seeded random tables, colour tables from colour codes to pixels, and the mapping between
// layer pixels and a unit square (-32768 to 32767) centred on the filter rectangle, with polar
// mappings on it.
#pragma once

#include <cstdint>

#include "core/plugins/qvfpfiltering.h"
#include "core/plugins/qvfpmemory.h"

class QVFPAngle {
 public:
  virtual ~QVFPAngle() = default;
  // Builds the tables the first time.
  static void Init();
  static int32_t Sin(int32_t angle) { return s_fxSin[angle & 0xFFFF]; }
  static int32_t Cos(int32_t angle) { return s_fxSin[(angle + 0x4000) & 0xFFFF]; }
  // 0 to 65536; callers mask it.
  static int32_t GetRadian(int32_t x, int32_t y);

  static int32_t s_fxSin[65536];
  static int32_t s_fxATan[32768];

 protected:
  // For 0 <= y <= x, x > 0.
  static int32_t ATan(int32_t x, int32_t y) { return s_fxATan[(int64_t(y) * 32768) / x]; }

 private:
  static bool s_built;
};

class QVFPRandom {
 public:
  QVFPRandom() = default;
  virtual ~QVFPRandom() = default;
  // Entries 0 to largest; made again only for another seed or count.
  void Init(int32_t seed, int32_t count, int32_t largest);
  int32_t GetRandom(int32_t index) const { return m_table[index]; }
  int32_t GetCount() const { return m_table.GetCount(); }
  int32_t GetMaxValue() const { return m_largest; }

 private:
  int32_t m_seed = 0;
  QVFPTMemory<int32_t> m_table;
  int32_t m_largest = 0;
};

class QVFPRandomValue {
 public:
  QVFPRandomValue() = default;
  virtual ~QVFPRandomValue() = default;
  void SetRandom(const QVFPRandom *random);
  // Values from low to high, shaped by the exponent.
  void Init1(int32_t low, int32_t high, double exponent);
  int32_t GetValue(int32_t index) const { return m_values[m_random->GetRandom(index)]; }
  void SetValue(int32_t index, int32_t value) { m_values[index] = value; }
  int32_t GetCount() const { return m_random ? m_random->GetCount() : 0; }
  int32_t GetTableCount() const { return m_values.GetCount(); }

 private:
  const QVFPRandom *m_random = nullptr;
  QVFPTMemory<int32_t> m_values;
};

struct SRandomSpace {
  int32_t segment;
  // 16.16 inside the segment.
  int32_t position;
};

// Equal steps along a chain of segments of random lengths.
class QVFPRandomSpace {
 public:
  QVFPRandomSpace() = default;
  virtual ~QVFPRandomSpace() = default;
  void InitSpace(const QVFPRandomValue &lengths, int32_t count);
  const SRandomSpace &GetSpace(int32_t index) const { return m_table[index]; }
  int32_t GetLoopPitch() const { return m_table.GetCount(); }

 private:
  QVFPTMemory<SRandomSpace> m_table;
};

// Source value and colour codes to destination pixels: indexed by source x 2^destination bits +
// destination value, or by the source alone for 32-bit destinations.
class QVFPBitColorTable {
 public:
  QVFPBitColorTable() = default;
  virtual ~QVFPBitColorTable() = default;
  const unsigned char *GetColorTable(int32_t sourceBits, int32_t destinationBits, int32_t fore, int32_t back);
  int32_t GetSrcBitCount() const { return m_sourceBits; }
  int32_t GetDstBitCount() const { return m_destinationBits; }
  int32_t GetForeColor() const { return m_fore; }
  int32_t GetBackColor() const { return m_back; }
  int32_t GetSize() const { return m_table.GetSize(); }

 private:
  QVFPMemory m_table;
  int32_t m_sourceBits = 0;
  int32_t m_destinationBits = 0;
  int32_t m_fore = 0;
  int32_t m_back = 0;
};

class QVFPTransform {
 public:
  QVFPTransform() { QVFPAngle::Init(); }
  virtual ~QVFPTransform() = default;
  void SetFilterImageInfo(const SFilterImageInfo &info, int keepAspect);
  const SFilterImageInfo &GetFilterImageInfo() const { return m_info; }
  int32_t ToUnitX(int32_t x) const { return m_toUnitX[x - m_info.left]; }
  int32_t ToUnitY(int32_t y) const { return m_toUnitY[y - m_info.top]; }
  // 16.16 layer pixels.
  int32_t ToPixelX(int32_t unit) const { return m_toPixelX[unit + 32768]; }
  int32_t ToPixelY(int32_t unit) const { return m_toPixelY[unit + 32768]; }
  void Limit(int32_t &u, int32_t &v) const;
  int IsOut(int32_t u, int32_t v) const;
  const RECT &GetLimit() const { return m_limit; }

 private:
  SFilterImageInfo m_info{};
  QVFPTMemory<int32_t> m_toUnitX;
  QVFPTMemory<int32_t> m_toUnitY;
  QVFPTMemory<int32_t> m_toPixelX;
  QVFPTMemory<int32_t> m_toPixelY;
  RECT m_limit{-32768, -32768, 32767, 32767};
};

enum EQVFPPolarType : int32_t {
  QVFP_POLAR_DIRECT_TO_POLAR = 0,
  QVFP_POLAR_POLAR_TO_DIRECT = 1,
  QVFP_POLAR_SPHERICITY = 2,
};

// Each mapping moves a layer pixel in place.
class QVFPPolarCd {
 public:
  virtual ~QVFPPolarCd() = default;
  void SetFilterImageInfo(const SFilterImageInfo &info) { m_transform.SetFilterImageInfo(info, 0); }
  const QVFPTransform &GetTransform() const { return m_transform; }
  // 1 when it changed the type.
  int SetType(int32_t type);
  int32_t GetType() const { return m_type; }
  void DirectToPolar(int32_t &x, int32_t &y) const;
  void PolarToDirect(int32_t &x, int32_t &y) const;
  // 0, leaving the pixel, outside the ellipse inscribed in the filter rectangle.
  int Sphericity(int32_t &x, int32_t &y) const;

 private:
  QVFPTransform m_transform;
  int32_t m_type = QVFP_POLAR_DIRECT_TO_POLAR;
};
