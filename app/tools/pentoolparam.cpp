/*
 * Keeps the pen tool's settings through their whole life: defaults, stored values, corrections,
 * commands and the tables used while drawing. ReadValues takes numbers as they are stored, and
 * CorrectWrongValue is the step that forces them into range. The pressure and tilt curves travel
 * apart from the other values, through ReadExtra and WriteExtra. Activate turns the curves into
 * the tables, so a changed curve has no effect on them until it runs again.
 */
#include <algorithm>

#include "app/tools/brushcurve.h"
#include "app/tools/brushparam.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "common/pref/ucpreferencefile.h"

namespace {
void readInt(UCPreferenceFile &f, const char *key, int32_t &v, int32_t missing) {
  if (!f.GetPreferenceFile(key, v)) v = missing;
}
}  // namespace

CPenToolParamBase::CPenToolParamBase() : CPenToolParamBase(nullptr) {}

CPenToolParamBase::CPenToolParamBase(const TOOLKINDINFO *descriptor) : CShapeToolParamBase(descriptor) {
  m_sizeRange = GetToolValueRanges().brushSize;
  m_general.SetDefault();
  m_sampling.SetDefault();
  m_pressureCurve.count = SetDefaultPressureCurve(m_pressureCurve.points, BRUSH_CURVE_CAPACITY);
  m_tiltCurve.count = SetDefaultTiltCurve(m_tiltCurve.points, BRUSH_CURVE_CAPACITY);
}

// The pen operations read pressure and tilt through the tables of the current block.
int CPenToolParamBase::Activate() {
  CToolParam::Activate();
  BuildPressureTable(m_pressureCurve.points, m_pressureCurve.count);
  BuildTiltTable(m_tiltCurve.points, m_tiltCurve.count);
  return 1;
}

// The qualified name fixes the call to this class's version, so resuming rebuilds both tables
// without entering a derived class's Activate.
int CPenToolParamBase::Resume() { return CPenToolParamBase::Activate(); }

int CPenToolParamBase::ReadExtra(UCPreferenceFile &file) {
  m_pressureCurve.count = ReadPressureCurve(file, m_pressureCurve.points, BRUSH_CURVE_CAPACITY);
  m_tiltCurve.count = ReadTiltCurve(file, m_tiltCurve.points, BRUSH_CURVE_CAPACITY);
  return 1;
}

void CPenToolParamBase::WriteExtra(UCPreferenceFile &file) {
  WritePressureCurve(file, m_pressureCurve.points, m_pressureCurve.count);
  WriteTiltCurve(file, m_tiltCurve.points, m_tiltCurve.count);
}

// A distance of 0 means no magnet, whether it is switched off or its power is outside 1..3.
int CPenToolParamBase::GetMagnetDistance() const {
  if (!m_magnetOn) return 0;
  switch (m_magnetPower) {
    case 1: return 8;
    case 2: return 12;
    case 3: return 20;
    default: return 0;
  }
}

// The first part that accepts the command ends the search, so the order decides who gets a command
// that two parts would take.
int CPenToolParamBase::DoCommand(PARAM_COMMAND &command) {
  if (m_general.DoCommand(command)) return 1;
  if (m_shape.DoCommand(command)) return 1;
  if (m_color.DoCommand(command)) return 1;
  return m_sampling.DoCommand(command);
}

int CPenToolParamBase::CorrectWrongValue() {
  // Joined with |= rather than ||, so that a correction in one part does not keep the later parts
  // from being checked.
  int n = m_general.CorrectWrongValue();
  n |= CorrectBool(m_syncViewScale);
  n |= m_color.CorrectWrongValue();
  n |= m_shape.CorrectWrongValue();
  n |= m_sampling.CorrectWrongValue();
  // A stray value switches the option off rather than on: joining or deleting lines is never a surprise.
  for (int32_t *b : {&m_magnetOn, &m_removeOverlap})
    if (*b != 0 && *b != 1) {
      *b = 0;
      n = 1;
    }
  // A stored 7 becomes 3, which gives distance 20; a stored -1 becomes 0, which gives distance 0
  // even with the magnet on.
  const int32_t power = std::clamp<int32_t>(m_magnetPower, 0, 3);
  if (power != m_magnetPower) {
    m_magnetPower = power;
    n = 1;
  }
  return n;
}

void CPenToolParamBase::ReadValues(UCPreferenceFile &file) {
  m_general.Load(file);
  readInt(file, "SyncViewScale", m_syncViewScale, 0);
  m_color.Load(file);
  m_shape.Load(file);
  m_sampling.Load(file);
  readInt(file, "MagnetOn", m_magnetOn, 0);
  // Without stored values the magnet is off but its power is 2, so switching it on gives distance
  // 12.
  readInt(file, "MagnetPower", m_magnetPower, 2);
  readInt(file, "RemoveOverlapLine", m_removeOverlap, 0);
}

void CPenToolParamBase::WriteValues(UCPreferenceFile &file) {
  m_general.Save(file);
  file.SetPreferenceFile("SyncViewScale", m_syncViewScale);
  m_color.Save(file);
  m_shape.Save(file);
  m_sampling.Save(file);
  file.SetPreferenceFile("MagnetOn", m_magnetOn);
  file.SetPreferenceFile("MagnetPower", m_magnetPower);
  file.SetPreferenceFile("RemoveOverlapLine", m_removeOverlap);
}
