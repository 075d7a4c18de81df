// Distortions that move pixels: each transform maps a destination pixel to the source pixel it shows,
// in the units of the filter rectangle's square, and a filtering runs it over the unfiltered image.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/plugins/qvfpfiltering.h"
#include "core/plugins/qvfptools.h"

// Both values carry 14 fraction bits, 16384 being 1.0; QVFPRingTurn::Do shifts them off again.
struct SSinCos {
  int32_t sin;
  int32_t cos;
};

// Settings are 16.16 unless plain; a setter returns 1 when it changed the value.
class QVFPTransformBase {
 public:
  QVFPTransformBase() { QVFPAngle::Init(); }
  virtual ~QVFPTransformBase() = default;
  // KeepAspect is virtual, so this is called on a finished effect, as QVFPTransformFiltering does;
  // a call from this class's constructor would not reach an override.
  void SetFilterImageInfo(const SFilterImageInfo &info) {
    m_transform.SetFilterImageInfo(info, KeepAspect());
    m_changed = 1;
  }
  const QVFPTransform &GetTransform() const { return m_transform; }

 protected:
  // 0 stretches both axes to the full square, so in an oblong rectangle a ring of the square is an
  // ellipse in pixels; 1 gives both axes the same scale.
  virtual int KeepAspect() const { return 0; }
  // An equal value leaves m_changed alone, which spares the next Pre a rebuild.
  int Set(int32_t &field, int32_t value) {
    if (field == value) return 0;
    field = value;
    m_changed = 1;
    return 1;
  }
  // Adding 32768, half a pixel in 16.16, rounds to the nearest: 110.5 becomes 111. The unit value
  // indexes a table, so callers bring it into range first.
  int32_t PixelX(int32_t u) const { return (m_transform.ToPixelX(u) + 32768) >> 16; }
  int32_t PixelY(int32_t v) const { return (m_transform.ToPixelY(v) + 32768) >> 16; }

  QVFPTransform m_transform;
  // Starts at 1 because the tables are empty until the first Pre, which sets it back to 0.
  int m_changed = 1;
};

// Shifts points along one direction by a sine of their position across it.
class QVFPSimpleWave : public QVFPTransformBase {
 public:
  int Pre();
  int Do(int32_t &x, int32_t &y) const;
  int32_t GetDirection() const { return m_direction; }
  int SetDirection(int32_t v) { return Set(m_direction, v); }
  int32_t GetAmplitude() const { return m_amplitude; }
  int SetAmplitude(int32_t v) { return Set(m_amplitude, v); }
  int32_t GetCount() const { return m_count; }
  int SetCount(int32_t v) { return Set(m_count, v); }

 private:
  // Degrees, percent of the square's side, and a number of waves, all 16.16.
  int32_t m_direction = 0, m_amplitude = 0, m_count = 0;
  // The 1 pair turns a point into the wave's axes and the 2 pair turns it back, so all four must
  // come from the same angle.
  int32_t m_c1 = 0, m_s1 = 0, m_c2 = 0, m_s2 = 0;
  // 131072 offsets along the wave's direction, in units x 4096.
  QVFPTMemory<int32_t> m_table;
};

// The spiral and the zigzag turn each ring of the square by an angle of its radius.
class QVFPRingTurn : public QVFPTransformBase {
 public:
  // Reads m_table, which the derived class's Pre must have filled with 65536 rings.
  int Do(int32_t &x, int32_t &y) const;

 protected:
  // The angle is in turns x 65536 and may be negative. The table must be sized before the call.
  void SetRing(int32_t i, int32_t angle);
  QVFPTMemory<SSinCos> m_table;
};

// Supplies only the angle of each ring; the mapping is the inherited Do.
class QVFPSpiral : public QVFPRingTurn {
 public:
  int Pre();
  int32_t GetTwist() const { return m_twist; }
  int SetTwist(int32_t v) { return Set(m_twist, v); }
  int32_t GetPower() const { return m_power; }
  int SetPower(int32_t v) { return Set(m_power, v); }

 private:
  // The twist is the turn at the centre in degrees. The power shapes its fall towards the rim: a
  // higher one keeps the turn closer to the centre.
  int32_t m_twist = 0, m_power = 0;
};

class QVFPZigzag : public QVFPRingTurn {
 public:
  int Pre();
  int32_t GetAngle() const { return m_angle; }
  int SetAngle(int32_t v) { return Set(m_angle, v); }
  int32_t GetCount() const { return m_count; }
  int SetCount(int32_t v) { return Set(m_count, v); }

 private:
  // The largest turn in degrees, and the number of sine periods from the centre to radius 32768.
  int32_t m_angle = 0, m_count = 0;
};

// Shifts rows sideways and columns up or down by the same curve, scaled by a separate ratio for
// each axis.
class QVFPWaveform : public QVFPTransformBase {
 public:
  int Pre();
  int Do(int32_t &x, int32_t &y) const;
  int32_t GetFormType() const { return m_formType; }
  int SetFormType(int32_t v) { return Set(m_formType, v); }
  int32_t GetOutType() const { return m_outType; }
  int SetOutType(int32_t v) { return Set(m_outType, v); }
  int32_t GetCount() const { return m_count; }
  int SetCount(int32_t v) { return Set(m_count, v); }
  int32_t GetMinWidth() const { return m_minWidth; }
  int SetMinWidth(int32_t v) { return Set(m_minWidth, v); }
  int32_t GetMaxWidth() const { return m_maxWidth; }
  int SetMaxWidth(int32_t v) { return Set(m_maxWidth, v); }
  int32_t GetMinAmplitude() const { return m_minAmplitude; }
  int SetMinAmplitude(int32_t v) { return Set(m_minAmplitude, v); }
  int32_t GetMaxAmplitude() const { return m_maxAmplitude; }
  int SetMaxAmplitude(int32_t v) { return Set(m_maxAmplitude, v); }
  int32_t GetHorizonRatio() const { return m_horizonRatio; }
  int SetHorizonRatio(int32_t v) { return Set(m_horizonRatio, v); }
  int32_t GetVerticalRatio() const { return m_verticalRatio; }
  int SetVerticalRatio(int32_t v) { return Set(m_verticalRatio, v); }
  int32_t GetRandomSeed() const { return m_seed; }
  int SetRandomSeed(int32_t v) { return Set(m_seed, v); }

 protected:
  // A unit then covers as many pixels across as down, so equal offsets look equal on both axes.
  int KeepAspect() const override { return 1; }

 private:
  // Out type 1 wraps a point round the square; another value clamps it to the limit. The count is
  // a plain integer.
  int32_t m_formType = 1, m_outType = 1, m_count = 1;
  // Percent of the square's side; each wave's width and amplitude are drawn between these bounds.
  int32_t m_minWidth = 0, m_maxWidth = 0, m_minAmplitude = 0, m_maxAmplitude = 0;
  int32_t m_horizonRatio = 100 << 16, m_verticalRatio = 100 << 16;
  int32_t m_seed = 0;
  // Indexed by v + 32768: the sideways offset of a row, x 4096.
  QVFPTMemory<int32_t> m_xTable;
  // Indexed by u + 32768: the vertical offset of a column, x 4096.
  QVFPTMemory<int32_t> m_yTable;
};

// Runs a mapping over a block: each pixel takes the unfiltered image at the source the mapping gives,
// or 0 where it gives none.
class QVFPMappingFiltering : public QVFPFiltering {
 public:
  using QVFPFiltering::QVFPFiltering;

 protected:
  // The map gets layer coordinates, replaces them with the source's and returns whether there is a
  // source. The backup is read because a source pixel may lie anywhere, including where this loop
  // has already written.
  template <class Map>
  void MapBlock(QVFPBlockImage &destination, QVFPBlockImage *mask, const Map &map) {
    const QVFPRaster &source = GetBackupImage();
    const RECT &r = destination.GetFilterRect();
    // 32-bit pixels are copied whole; other depths are handled as one byte per pixel.
    const bool words = GetImageInfo().bitCount == 32;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) {
        // A mask byte of 0 leaves the destination pixel as it is; another value writes it in full.
        if (!mask || mask->GetBYTE()) {
          int32_t sx = x, sy = y;
          const bool found = map(sx, sy) && !source.IsEmpty();
          if (words) {
            uint32_t v = 0;
            // memcpy reads the four bytes without assuming that they are aligned for a uint32_t.
            if (found) std::memcpy(&v, source.GetLine(sx, sy), 4);
            destination.SetDWORD(v);
          } else {
            destination.SetBYTE(found ? source.GetLine(sy)[sx] : 0);
          }
        }
        // The images keep their own positions, so they step for masked-out pixels too; otherwise
        // they would drift from x and y.
        destination.NextX();
        if (mask) mask->NextX();
      }
      destination.NextY();
      if (mask) mask->NextY();
    }
  }
};

template <class T>
class QVFPTransformFiltering : public QVFPMappingFiltering {
 public:
  explicit QVFPTransformFiltering(int32_t value) : QVFPMappingFiltering(value) {
    m_effect.SetFilterImageInfo(GetImageInfo());
  }
  void DoFilterNoMask(QVFPBlockImage &destination) override { Run(destination, nullptr); }
  void DoFilterHaveMask(QVFPBlockImage &destination, QVFPBlockImage &mask) override { Run(destination, &mask); }
  // A setter called through this reference marks the tables stale but does not call ChangeParam,
  // as SetFixedParam does.
  T &GetEffect() { return m_effect; }

 protected:
  // Reports a change to the filtering.
  void Changed(int changed) {
    if (changed) ChangeParam();
  }
  T m_effect;

 private:
  void Run(QVFPBlockImage &destination, QVFPBlockImage *mask) {
    // Called for each block, but rebuilds the tables only after a change.
    m_effect.Pre();
    MapBlock(destination, mask, [this](int32_t &x, int32_t &y) { return m_effect.Do(x, y) != 0; });
  }
};

class QVFPSimpleWaveFiltering : public QVFPTransformFiltering<QVFPSimpleWave> {
 public:
  QVFPSimpleWaveFiltering();
  void GetParam(QVFPParam &block) override;
  void SetParam(const QVFPParam &block, int fromFile) override;
  void GetMinMax(QVFPParam &block) override;
  void SetFixedParam(int32_t id, int32_t value) override;
};

// The spiral and the zigzag: id 1 the first setting (twist or angle), id 2 the second (power or count).
template <class T>
class QVFPRingFiltering : public QVFPTransformFiltering<T> {
 public:
  QVFPRingFiltering() : QVFPTransformFiltering<T>(75) {}
  void GetParam(QVFPParam &block) override;
  void SetParam(const QVFPParam &block, int fromFile) override;
  void SetFixedParam(int32_t id, int32_t value) override;

 protected:
  int32_t First() const;
  int32_t Second() const;
};

class QVFPSpiralFiltering : public QVFPRingFiltering<QVFPSpiral> {
 public:
  QVFPSpiralFiltering();
  void GetMinMax(QVFPParam &block) override;
};

class QVFPZigzagFiltering : public QVFPRingFiltering<QVFPZigzag> {
 public:
  QVFPZigzagFiltering();
  void GetMinMax(QVFPParam &block) override;
};

// Ids 1 and 2 are enums, 3 and 10 integers, and 4 to 9 fixed values.
class QVFPWaveformFiltering : public QVFPTransformFiltering<QVFPWaveform> {
 public:
  QVFPWaveformFiltering();
  void GetParam(QVFPParam &block) override;
  void SetParam(const QVFPParam &block, int fromFile) override;
  void GetMinMax(QVFPParam &block) override;
  void SetFixedParam(int32_t id, int32_t value) override;
  void SetEnumParam(int32_t id, int32_t number, int32_t value) override;
};

// Needs no Pre step, since its one setting, the type, just picks the mapping in Run.
class QVFPPolarCdFiltering : public QVFPMappingFiltering {
 public:
  QVFPPolarCdFiltering();
  void DoFilterNoMask(QVFPBlockImage &destination) override { Run(destination, nullptr); }
  void DoFilterHaveMask(QVFPBlockImage &destination, QVFPBlockImage &mask) override { Run(destination, &mask); }
  void GetParam(QVFPParam &block) override;
  void SetParam(const QVFPParam &block, int fromFile) override;
  void SetEnumParam(int32_t id, int32_t number, int32_t value) override;
  // Const, so the type is changed through SetEnumParam, which also calls ChangeParam.
  const QVFPPolarCd &GetPolar() const { return m_polar; }

 private:
  void Run(QVFPBlockImage &destination, QVFPBlockImage *mask);
  QVFPPolarCd m_polar;
};
