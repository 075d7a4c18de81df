/*
 * Computes which source pixel an effect shows at each destination pixel, and moves the effects'
 * settings in and out of parameter blocks. Pre turns the settings into integer tables, but only
 * when m_changed says they are stale; Do then maps one pixel through them, so Pre has to run
 * first. Do takes the pixel into the unit square, moves the point there and converts it back.
 * Settings read from a block go through SetFixedParam and SetEnumParam, which call ChangeParam
 * when a value differs. The polar filtering has no tables here and passes its pixels to m_polar.
 */
#include "core/plugins/qvfptransform.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/ulw/ulrand.h"

namespace {

// The raw table skips the masking that QVFPAngle::Sin does, so callers keep the index within 0 to
// 65535.
const int32_t *Sines() { return QVFPAngle::s_fxSin; }

// Both ends count as inside. The value is 64-bit so that a far-off point is rejected before it is
// narrowed.
bool Inside(int64_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

}  // namespace

// ---- simple wave ----------------------------------------------------------------------------------

int QVFPSimpleWave::Pre() {
  if (!m_changed) return 1;
  m_changed = 0;
  // The direction is in 16.16 degrees, so this gives turns x 65536: 90 degrees is 5898240, and /
  // 360 that is 16384, a quarter turn.
  const int32_t theta = m_direction / 360;
  // Shifting by 4 leaves 12 fraction bits, 1.0 being 4096, which the >> 12 in Do takes off again.
  m_c1 = m_c2 = QVFPAngle::Cos(theta) >> 4;
  m_s1 = -(QVFPAngle::Sin(theta) >> 4);
  m_s2 = QVFPAngle::Sin(theta) >> 4;
  // e is the number of table entries per counted wave and g the amplitude as a fraction: a count
  // of 5 gives e = 13107, and 10 percent gives g = 0.1.
  const double e = 65535.0 / (m_count / 65536.0), g = m_amplitude / 65536.0 / 100.0;
  m_table.SetCount(131072);
  // Entry i belongs to w = i - 65536. The table spans twice the side of the square because a
  // rotated point can lie about 46340 from the centre.
  for (int32_t i = 0; i < 131072; ++i) {
    // f is the position within the current step of e, and the factor 2 below runs the sine twice
    // over that step. At g = 0.1 a peak is 6553 units, stored x 4096 to match the products in Do.
    const double phase = std::trunc(i / e), f = (i - phase * e) / e;
    m_table[i] = static_cast<int32_t>(Sines()[static_cast<int64_t>(f * 65536 * 2) & 0xFFFF] * g * 4096);
  }
  return 1;
}

// Turns the point into the wave's axes, shifts it along t by the offset for w, and turns it back.
// With direction 0, w is v and t is u, so each row slides sideways. Returns 0 with x and y
// untouched when the result falls outside the limit.
int QVFPSimpleWave::Do(int32_t &x, int32_t &y) const {
  const int64_t u = m_transform.ToUnitX(x), v = m_transform.ToUnitY(y);
  const int64_t w = (u * m_s1 + v * m_c1) >> 12;
  // Subtracting 65536 and masking to 17 bits equals adding 65536, so w = 0 reads entry 65536.
  const int64_t t = (m_table[static_cast<int32_t>((w - 65536) & 0x1FFFF)] + u * m_c1 - v * m_s1) >> 12;
  const int64_t u2 = (m_c2 * t - m_s2 * w) >> 12, v2 = (m_s2 * t + m_c2 * w) >> 12;
  const RECT &limit = m_transform.GetLimit();
  if (!Inside(u2, limit.left, limit.right) || !Inside(v2, limit.top, limit.bottom)) return 0;
  x = PixelX(static_cast<int32_t>(u2));
  y = PixelY(static_cast<int32_t>(v2));
  return 1;
}

// ---- spiral and zigzag ----------------------------------------------------------------------------

void QVFPRingTurn::SetRing(int32_t i, int32_t angle) {
  // Masking puts a negative angle in its place in the turn, -16384 reading entry 49152. A quarter
  // turn further on in the sine table is the cosine.
  m_table[i] = {Sines()[angle & 0xFFFF] >> 2, Sines()[(angle + 16384) & 0xFFFF] >> 2};
}

// The radius in whole units picks the entry whose sine and cosine rotate the point. A corner of
// the square is about 46340 from the centre, so the table reaches it. A result past the limit
// returns 0 and leaves the pixel as it was.
int QVFPRingTurn::Do(int32_t &x, int32_t &y) const {
  const int64_t u = m_transform.ToUnitX(x), v = m_transform.ToUnitY(y);
  const int32_t i = static_cast<int32_t>(std::sqrt(double(u * u + v * v)));
  const SSinCos &turn = m_table[std::min(i, 65535)];
  const RECT &limit = m_transform.GetLimit();
  const int64_t u2 = (u * turn.cos - v * turn.sin) >> 14;
  if (!Inside(u2, limit.left, limit.right)) return 0;
  const int64_t v2 = (v * turn.cos + u * turn.sin) >> 14;
  if (!Inside(v2, limit.top, limit.bottom)) return 0;
  x = PixelX(static_cast<int32_t>(u2));
  y = PixelY(static_cast<int32_t>(v2));
  return 1;
}

// The turn is strongest at the centre and falls to none at radius 32768. With a twist of 180
// degrees and a power of 2, ring 16384 has r of about 0.25 and turns by 8192, an eighth of a turn.
int QVFPSpiral::Pre() {
  if (!m_changed) return 1;
  m_changed = 0;
  m_table.SetCount(65536);
  const double power = m_power / 65536.0;
  for (int32_t i = 0; i < 65536; ++i) {
    const int32_t n = 32768 - i;
    // Rings from radius 32768 outwards get no turn, and pow is kept from a negative base.
    const double r = n > 0 ? std::pow(n / 32767.0, power) : 0.0;
    // Do maps from destination to source, so the picture appears to turn opposite to the stored
    // angle.
    SetRing(i, -static_cast<int32_t>(r * m_twist / 360.0));
  }
  return 1;
}

// The turn swings with the radius as a sine, and carries on past radius 32768 into the corners.
// With a count of 5 a period is 6553.6 units; an angle of 5 degrees peaks at 910 on the scale of
// 65536 to a turn.
int QVFPZigzag::Pre() {
  if (!m_changed) return 1;
  m_changed = 0;
  m_table.SetCount(65536);
  const double count = m_count / 65536.0;
  for (int32_t i = 0; i < 65536; ++i) {
    // A count of 0 or less takes entry 0, where the sine is 0, so no ring turns and nothing is
    // divided by zero.
    const int32_t p = count > 0 ? static_cast<int32_t>(static_cast<int64_t>(i / (32768.0 / count) * 65536) & 0xFFFF) : 0;
    SetRing(i, -static_cast<int32_t>(m_angle / 360.0 * Sines()[p] / 65536.0));
  }
  return 1;
}

// ---- waveform -------------------------------------------------------------------------------------

namespace {

// x is measured in periods. Type 1 is a sine, 2 a triangle and 3 a square wave; another type adds
// nothing.
double Form(int32_t type, double x) {
  const int32_t q = static_cast<int32_t>(static_cast<int64_t>(x * 65536) & 0xFFFF);
  switch (type) {
    case 1:
      return std::sin(x * 2 * 3.141592);
    case 2:
      // The triangle peaks at a quarter and bottoms at three quarters: q = 24576 gives 8192 /
      // 16384 = 0.5, and q = 57344 gives -0.5.
      if (q <= 16384) return q / 16384.0;
      if (q > 49152) return (q - 65536) / 16384.0;
      return (32768 - q) / 16384.0;
    case 3:
      // High in the first and third quarters, so this form repeats twice in each period.
      return q <= 16384 || (q > 32768 && q <= 49152) ? 1.0 : -1.0;
    default:
      return 0.0;
  }
}

}  // namespace

int QVFPWaveform::Pre() {
  if (!m_changed) return 1;
  m_changed = 0;
  // Reseeding makes the same settings rebuild the same curve, whatever was drawn before.
  ulSRand(static_cast<uint32_t>(m_seed));
  std::vector<double> wave(65536, 0.0);
  // Percent in 16.16 divided by 100 comes out in units of the square, whose side is 65536: 10 <<
  // 16 gives 6553.6, a tenth of it.
  const double minW = m_minWidth / 100.0, maxW = m_maxWidth / 100.0;
  const double minA = m_minAmplitude / 100.0, maxA = m_maxAmplitude / 100.0;
  for (int32_t k = 0; k < m_count; ++k) {
    // One draw sets both width and amplitude. It is taken before the width test, so a skipped wave
    // still uses up its draw.
    const double o = ulRand() / 32767.0;
    // Dividing by the count makes the sum an average, so adding waves does not by itself make the
    // curve taller.
    const double width = o * (maxW - minW) + minW, amplitude = (o * (maxA - minA) + minA) / m_count;
    // A wave of no width has no shape to add.
    if (width <= 0) continue;
    for (int32_t s = 0; s < 65536; ++s) wave[size_t(s)] += amplitude * Form(m_formType, s / width);
  }
  m_xTable.SetCount(65536);
  m_yTable.SetCount(65536);
  const double h = m_horizonRatio / 65536.0 / 100.0, v = m_verticalRatio / 65536.0 / 100.0;
  for (int32_t s = 0; s < 65536; ++s) {
    m_xTable[s] = static_cast<int32_t>(h * wave[size_t(s)] * 4096);
    m_yTable[s] = static_cast<int32_t>(v * wave[size_t(s)] * 4096);
  }
  return 1;
}

// The row picks the sideways offset and the column the vertical one. Either out type yields a
// source for the pixel, so the result is 1.
int QVFPWaveform::Do(int32_t &x, int32_t &y) const {
  const int64_t u = m_transform.ToUnitX(x), v = m_transform.ToUnitY(y);
  int64_t u2 = (m_xTable[static_cast<int32_t>(v + 32768)] + u * 4096) >> 12;
  int64_t v2 = (m_yTable[static_cast<int32_t>(u + 32768)] + v * 4096) >> 12;
  if (m_outType == 1) {
    // The cast keeps the low 16 bits, so a point past one side of the square comes in at the
    // other: 32768 becomes -32768.
    u2 = static_cast<int16_t>(u2);
    v2 = static_cast<int16_t>(v2);
  } else {
    const RECT &limit = m_transform.GetLimit();
    u2 = std::clamp<int64_t>(u2, limit.left, limit.right);
    v2 = std::clamp<int64_t>(v2, limit.top, limit.bottom);
  }
  x = PixelX(static_cast<int32_t>(u2));
  y = PixelY(static_cast<int32_t>(v2));
  return 1;
}

// ---- parameters -----------------------------------------------------------------------------------

namespace {

// The bounds are plain numbers, such as 0 to 180 degrees, while the settings themselves are 16.16.
struct FixedEntry {
  uint16_t id;
  double lower, upper, third;
  int16_t s1, s2;
};

// The reader stands on a block of this plug-in, or nothing is read.
bool Ours(const QVFPGetParam &reader, uint32_t id) { return reader.GetHeaderID() == id; }

// Sign-extends the low 16 bits, 65535 becoming -1, so that the caller's x 65536 fits in 32 bits.
int32_t Low16(int32_t v) { return static_cast<int16_t>(v); }

void MinMax(QVFPParam &block, std::initializer_list<FixedEntry> entries) {
  QVFPSetParam writer(block, 0);
  for (const FixedEntry &e : entries) writer.AddFloatMinMax(e.id, e.lower, e.upper, e.third, e.s1, e.s2);
}

// Each fixed entry the block has, through SetFixedParam.
void ReadFixed(QVFPFiltering &filtering, const QVFPParam &block, std::initializer_list<uint16_t> ids) {
  QVFPGetParam reader(block);
  // A block of another plug-in changes nothing, and an id the block lacks keeps its setting.
  if (!Ours(reader, filtering.GetPlugInID())) return;
  for (uint16_t id : ids)
    if (reader.FindParam(id, QVFP_PARAM_FIXED)) filtering.SetFixedParam(id, reader.GetFixed());
}

}  // namespace

// The defaults go straight to the effect, without Changed, and are in place before FormerParam
// runs.
QVFPSimpleWaveFiltering::QVFPSimpleWaveFiltering() : QVFPTransformFiltering<QVFPSimpleWave>(75) {
  m_effect.SetDirection(0);
  m_effect.SetAmplitude(10 << 16);
  m_effect.SetCount(5 << 16);
  FormerParam();
}

// These ids are the ones SetParam reads and SetFixedParam tests, so the three have to agree.
void QVFPSimpleWaveFiltering::GetParam(QVFPParam &block) {
  QVFPSetParam writer(block, GetPlugInID());
  writer.AddFixed(1, m_effect.GetDirection());
  writer.AddFixed(2, m_effect.GetAmplitude());
  writer.AddFixed(3, m_effect.GetCount());
}

void QVFPSimpleWaveFiltering::SetParam(const QVFPParam &block, int) { ReadFixed(*this, block, {1, 2, 3}); }

void QVFPSimpleWaveFiltering::GetMinMax(QVFPParam &block) {
  MinMax(block, {{1, 0, 180, 0, 100, 513}, {2, 0.1, 200, 0, 100, 1281}, {3, 1, 20, 4, 10, 0}});
}

void QVFPSimpleWaveFiltering::SetFixedParam(int32_t id, int32_t value) {
  if (id == 1) Changed(m_effect.SetDirection(value));
  if (id == 2) Changed(m_effect.SetAmplitude(value));
  if (id == 3) Changed(m_effect.SetCount(value));
}

// if constexpr drops the other branch for each T, which is needed because QVFPZigzag has no
// GetTwist and QVFPSpiral no GetAngle.
template <class T>
int32_t QVFPRingFiltering<T>::First() const {
  if constexpr (std::is_same_v<T, QVFPSpiral>)
    return this->m_effect.GetTwist();
  else
    return this->m_effect.GetAngle();
}

template <class T>
int32_t QVFPRingFiltering<T>::Second() const {
  if constexpr (std::is_same_v<T, QVFPSpiral>)
    return this->m_effect.GetPower();
  else
    return this->m_effect.GetCount();
}

template <class T>
void QVFPRingFiltering<T>::GetParam(QVFPParam &block) {
  QVFPSetParam writer(block, this->GetPlugInID());
  writer.AddFixed(1, First());
  writer.AddFixed(2, Second());
}

template <class T>
void QVFPRingFiltering<T>::SetParam(const QVFPParam &block, int) {
  ReadFixed(*this, block, {1, 2});
}

template <class T>
void QVFPRingFiltering<T>::SetFixedParam(int32_t id, int32_t value) {
  if constexpr (std::is_same_v<T, QVFPSpiral>) {
    if (id == 1) this->Changed(this->m_effect.SetTwist(value));
    if (id == 2) this->Changed(this->m_effect.SetPower(value));
  } else {
    if (id == 1) this->Changed(this->m_effect.SetAngle(value));
    if (id == 2) this->Changed(this->m_effect.SetCount(value));
  }
}

// The member bodies are in this source file, so both uses of the template are instantiated here
// for other files to link with.
template class QVFPRingFiltering<QVFPSpiral>;
template class QVFPRingFiltering<QVFPZigzag>;

QVFPSpiralFiltering::QVFPSpiralFiltering() {
  m_effect.SetTwist(180 << 16);
  m_effect.SetPower(2 << 16);
  FormerParam();
}

void QVFPSpiralFiltering::GetMinMax(QVFPParam &block) {
  MinMax(block, {{1, -900, 900, 0, 100, 513}, {2, 0.1, 4, 1, 10, 0}});
}

QVFPZigzagFiltering::QVFPZigzagFiltering() {
  m_effect.SetAngle(5 << 16);
  m_effect.SetCount(5 << 16);
  FormerParam();
}

void QVFPZigzagFiltering::GetMinMax(QVFPParam &block) {
  MinMax(block, {{1, 0, 180, 0, 100, 513}, {2, 0.1, 30, 4, 10, 0}});
}

QVFPWaveformFiltering::QVFPWaveformFiltering() : QVFPTransformFiltering<QVFPWaveform>(75) {
  m_effect.SetFormType(1);
  m_effect.SetOutType(1);
  m_effect.SetCount(1);
  m_effect.SetMinWidth(10 << 16);
  m_effect.SetMaxWidth(40 << 16);
  m_effect.SetMinAmplitude(10 << 16);
  m_effect.SetMaxAmplitude(40 << 16);
  m_effect.SetHorizonRatio(100 << 16);
  m_effect.SetVerticalRatio(100 << 16);
  m_effect.SetRandomSeed(0);
  FormerParam();
}

void QVFPWaveformFiltering::GetParam(QVFPParam &block) {
  QVFPSetParam writer(block, GetPlugInID());
  writer.AddEnum(1, 1, m_effect.GetFormType());
  writer.AddEnum(2, 2, m_effect.GetOutType());
  writer.AddInt(3, m_effect.GetCount());
  writer.AddFixed(4, m_effect.GetMinWidth());
  writer.AddFixed(5, m_effect.GetMaxWidth());
  writer.AddFixed(6, m_effect.GetMinAmplitude());
  writer.AddFixed(7, m_effect.GetMaxAmplitude());
  writer.AddFixed(8, m_effect.GetHorizonRatio());
  writer.AddFixed(9, m_effect.GetVerticalRatio());
  writer.AddInt(10, m_effect.GetRandomSeed());
}

void QVFPWaveformFiltering::SetParam(const QVFPParam &block, int) {
  QVFPGetParam reader(block);
  if (!Ours(reader, GetPlugInID())) return;
  int32_t number = 0, value = 0;
  for (uint16_t id : {1, 2})
    if (reader.FindParam(id, QVFP_PARAM_ENUM)) {
      reader.GetEnum(number, value);
      SetEnumParam(id, number, value);
    }
  // The count and the seed are stored as plain integers but SetFixedParam expects 16.16, so a
  // count of 5 goes in as 327680 and is shifted back to 5 there.
  for (uint16_t id : {3, 10})
    if (reader.FindParam(id, QVFP_PARAM_INT)) SetFixedParam(id, Low16(reader.GetInt()) * 65536);
  ReadFixed(*this, block, {4, 5, 6, 7, 8, 9});
}

void QVFPWaveformFiltering::GetMinMax(QVFPParam &block) {
  MinMax(block, {{4, 0.1, 100, 1, 10, 1281},
                 {5, 0.1, 100, 100, 10, 1281},
                 {6, 0.1, 100, 1, 10, 1281},
                 {7, 0.1, 100, 100, 10, 1281},
                 {8, 0, 100, 100, 100, 1281},
                 {9, 0, 100, 100, 100, 1281}});
  QVFPResetParam more(block);
  more.AddIntMinMax(3, 1, 20, 1, 10, 0);
  more.AddIntMinMax(10, 0, 10000, 0, 10, 0);
}

void QVFPWaveformFiltering::SetFixedParam(int32_t id, int32_t value) {
  switch (id) {
    case 3: Changed(m_effect.SetCount(value >> 16)); break;
    case 4: Changed(m_effect.SetMinWidth(value)); break;
    case 5: Changed(m_effect.SetMaxWidth(value)); break;
    case 6: Changed(m_effect.SetMinAmplitude(value)); break;
    case 7: Changed(m_effect.SetMaxAmplitude(value)); break;
    case 8: Changed(m_effect.SetHorizonRatio(value)); break;
    case 9: Changed(m_effect.SetVerticalRatio(value)); break;
    case 10: Changed(m_effect.SetRandomSeed(value >> 16)); break;
    default: break;
  }
}

void QVFPWaveformFiltering::SetEnumParam(int32_t id, int32_t number, int32_t value) {
  // GetParam writes each enum with a number equal to its id, so a pair that disagrees is ignored.
  if (number != id) return;
  if (id == 1) Changed(m_effect.SetFormType(value));
  if (id == 2) Changed(m_effect.SetOutType(value));
}

// ---- polar ----------------------------------------------------------------------------------------

QVFPPolarCdFiltering::QVFPPolarCdFiltering() : QVFPMappingFiltering(75) {
  m_polar.SetFilterImageInfo(GetImageInfo());
  m_polar.SetType(QVFP_POLAR_DIRECT_TO_POLAR);
  FormerParam();
}

void QVFPPolarCdFiltering::GetParam(QVFPParam &block) {
  QVFPSetParam(block, GetPlugInID()).AddEnum(1, 1, m_polar.GetType());
}

void QVFPPolarCdFiltering::SetParam(const QVFPParam &block, int) {
  QVFPGetParam reader(block);
  if (!Ours(reader, GetPlugInID()) || !reader.FindParam(1, QVFP_PARAM_ENUM)) return;
  int32_t number = 0, value = 0;
  reader.GetEnum(number, value);
  SetEnumParam(1, number, value);
}

void QVFPPolarCdFiltering::SetEnumParam(int32_t id, int32_t number, int32_t value) {
  // SetType stands last so that it runs only for the right id and number.
  if (id == 1 && number == 1 && m_polar.SetType(value)) ChangeParam();
}

void QVFPPolarCdFiltering::Run(QVFPBlockImage &destination, QVFPBlockImage *mask) {
  switch (m_polar.GetType()) {
    case QVFP_POLAR_DIRECT_TO_POLAR:
      // DirectToPolar returns nothing, so the comma expression supplies the true that tells
      // MapBlock there is a source.
      MapBlock(destination, mask, [this](int32_t &x, int32_t &y) { return m_polar.DirectToPolar(x, y), true; });
      break;
    case QVFP_POLAR_POLAR_TO_DIRECT:
      MapBlock(destination, mask, [this](int32_t &x, int32_t &y) { return m_polar.PolarToDirect(x, y), true; });
      break;
    default:
      // Outside the ellipse Sphericity returns 0 and MapBlock writes 0. A type other than the two
      // above also lands here.
      MapBlock(destination, mask, [this](int32_t &x, int32_t &y) { return m_polar.Sphericity(x, y) != 0; });
      break;
  }
}
