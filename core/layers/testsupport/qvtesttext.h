// A text of the core table as the layer tests compare it.
#pragma once

#include <string>

#include "common/string/ucstring.h"
#include "core/layers/qvlayerkind.h"

inline std::string qvCoreText(int id) {
  UCString s;
  qvLoadCoreText(s, static_cast<uint32_t>(id));
  return s.GetStr();
}
