// What rendering an older vector store into a tiled image is handed.
#pragma once

#include <cstdint>

#include "common/geometry/ucgeomrecords.h"

class QVSelectArea;
class UCVOffscreen;

// What the older engine is handed to draw the packets into a target.
struct _VECTORRENDERINFO {
  RECT targetRect{};
  POINT origin{};
  double offsetResolution = 0;
  QVSelectArea *selectArea = nullptr;
  int32_t erase = 0;  // clears the target rectangle first
  int32_t colorize = 0;
  uint32_t mainColor = 0;  // for black
  uint32_t subColor = 0;   // for white
  int32_t opacity = 256;
};
