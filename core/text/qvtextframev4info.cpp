/*
 * Holds the line, fill and tone settings of a text frame and carries them to and from a registry
 * key. RegQueryValueA and RegSetValueA both build their value names through GetKey, so what one
 * writes the other finds. A new setting needs a place in InitMembers, CopyMembers and both
 * registry methods.
 */
#include "core/text/qvtextframev4info.h"

#include <cstring>

#include "common/pref/ucregkey.h"

namespace {
// Part of each stored name; after a change, values saved under the old prefix are no longer found.
constexpr const char *kPrefix = "TextFrameV4";
}  // namespace

QVTextFrameV4Info::QVTextFrameV4Info() { InitMembers(); }

QVTextFrameV4Info::QVTextFrameV4Info(const QVTextFrameV4Info &src) {
  InitMembers();
  CopyMembers(src);
}

QVTextFrameV4Info &QVTextFrameV4Info::operator=(const QVTextFrameV4Info &src) {
  if (this != &src) CopyMembers(src);
  return *this;
}

void QVTextFrameV4Info::InitMembers() {
  m_lineColor = 0xFF000000u;
  m_drawLine = 1;
  m_insideColor = 0xFFFFFFFFu;
  m_fillInside = 1;
  m_fillTone = 0;
  m_lineWidth = UCLength(5, 0, 600);
  m_tailWidth = UCLength(50, 0, 600);
  m_lineDitch = UCLength(20, 0, 600);
}

void QVTextFrameV4Info::CopyMembers(const QVTextFrameV4Info &src) {
  m_lineColor = src.m_lineColor;
  m_drawLine = src.m_drawLine;
  m_insideColor = src.m_insideColor;
  m_fillInside = src.m_fillInside;
  m_fillTone = src.m_fillTone;
  m_lineWidth = src.m_lineWidth;
  m_tailWidth = src.m_tailWidth;
  m_lineDitch = src.m_lineDitch;
  m_tone = src.m_tone;
}

// Joins prefix and name, so "LineColor" gives "TextFrameV4LineColor". The result lives in one
// static buffer that the next call overwrites, so it must be used at once and never from two
// threads together.
const char *QVTextFrameV4Info::GetKey(const char *name, const char *prefix) {
  static char buffer[256];
  // strncat appends to what is there, so the buffer must start out empty.
  buffer[0] = 0;
  if (prefix) std::strncat(buffer, prefix, sizeof buffer - 1);
  // The limit leaves room for the terminator: after the 11-character prefix, 244 characters remain
  // and a longer name is cut. A null name yields the prefix alone.
  std::strncat(buffer, name ? name : "", sizeof buffer - 1 - std::strlen(buffer));
  return buffer;
}

void QVTextFrameV4Info::RegQueryValueA(UCRegKey &key) {
  // Defaults go in first because the plain reads below are not checked; a default stands wherever
  // a read stores nothing.
  InitMembers();
  key.GetValue(m_lineColor, GetKey("LineColor", kPrefix));
  key.GetValue(m_insideColor, GetKey("InsideColor", kPrefix));
  key.GetValue(m_fillInside, GetKey("FillInside", kPrefix));
  key.GetValue(m_fillTone, GetKey("FillTone", kPrefix));
  double line = 0;
  int32_t v = 0;
  // Tone values pass through locals into setters, and only after a successful read. Since v is
  // shared, an unchecked failure could hand one setting's number to the next setter.
  if (key.GetValue(line, GetKey("FillToneLine", kPrefix))) m_tone.SetLine(line);
  if (key.GetValue(v, GetKey("FillToneDensity", kPrefix))) m_tone.SetDensity(v);
  if (key.GetValue(v, GetKey("FillToneType", kPrefix))) m_tone.SetToneType(v);
  if (key.GetValue(v, GetKey("FillToneAngle", kPrefix))) m_tone.SetScreeningAngle(v);
  if (key.GetValue(v, GetKey("FillToneNoiseSize", kPrefix))) m_tone.SetNoiseSize(v);
  if (key.GetValue(v, GetKey("FillToneNoiseDW", kPrefix))) m_tone.SetNoiseDw(v);
  key.GetValue(m_drawLine, GetKey("DrawLine", kPrefix));
  key.GetValue(m_lineWidth, GetKey("LineWidth", kPrefix));
  key.GetValue(m_tailWidth, GetKey("TailWidth", kPrefix));
  key.GetValue(m_lineDitch, GetKey("LineDitch", kPrefix));
}

// Names and value types must match those in RegQueryValueA, or a saved setting will not load
// again.
void QVTextFrameV4Info::RegSetValueA(UCRegKey &key) const {
  key.SetValue(m_lineColor, GetKey("LineColor", kPrefix));
  key.SetValue(m_insideColor, GetKey("InsideColor", kPrefix));
  key.SetValue(m_fillInside, GetKey("FillInside", kPrefix));
  key.SetValue(m_fillTone, GetKey("FillTone", kPrefix));
  key.SetValue(m_tone.GetLine(), GetKey("FillToneLine", kPrefix));
  key.SetValue(m_tone.GetDensity(), GetKey("FillToneDensity", kPrefix));
  key.SetValue(m_tone.GetToneType(), GetKey("FillToneType", kPrefix));
  key.SetValue(m_tone.GetScreeningAngle(), GetKey("FillToneAngle", kPrefix));
  key.SetValue(m_tone.GetNoiseSize(), GetKey("FillToneNoiseSize", kPrefix));
  key.SetValue(m_tone.GetNoiseDw(), GetKey("FillToneNoiseDW", kPrefix));
  key.SetValue(m_drawLine, GetKey("DrawLine", kPrefix));
  key.SetValue(m_lineWidth, GetKey("LineWidth", kPrefix));
  key.SetValue(m_tailWidth, GetKey("TailWidth", kPrefix));
  key.SetValue(m_lineDitch, GetKey("LineDitch", kPrefix));
}
