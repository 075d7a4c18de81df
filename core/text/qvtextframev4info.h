// The look new balloons take: outline and inside colours, whether the inside is filled (with a colour or
// a screen tone), the outline, tail and double-line widths, and the fill tone. The host keeps one record
// in its settings and hands it to a balloon through QVTextFrameV4Layer::GetTextFrameInfo.
#pragma once

#include <cstdint>

#include "common/length/uclength.h"
#include "core/tones/qvtone.h"

class UCRegKey;

class QVTextFrameV4Info {
 public:
  QVTextFrameV4Info();
  QVTextFrameV4Info(const QVTextFrameV4Info &src);
  QVTextFrameV4Info &operator=(const QVTextFrameV4Info &src);
  ~QVTextFrameV4Info() = default;

  // Values the settings do not hold keep the defaults (the tone: what it held before).
  void RegQueryValueA(UCRegKey &key);
  void RegSetValueA(UCRegKey &key) const;

  // Top byte the opacity; 0 means no outline.
  uint32_t m_lineColor;
  int32_t m_drawLine;
  uint32_t m_insideColor;
  int32_t m_fillInside;
  int32_t m_fillTone;
  UCLength m_lineWidth;
  UCLength m_tailWidth;
  UCLength m_lineDitch;
  QVTone m_tone;

 protected:
  // The tone is left as it is.
  void InitMembers();
  void CopyMembers(const QVTextFrameV4Info &src);
  // The prefix and the name in one buffer shared by every caller, overwritten by the next call.
  static const char *GetKey(const char *name, const char *prefix);
};
