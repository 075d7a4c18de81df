// The main program's records for placing an image, as the template layer fills them to edit its
// placement again.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/string/ucstring.h"

class QVPageView;
class UCVOffscreen;

// A placement request.
struct _SETDATAINFO {
  QVPageView *view = nullptr;
  // Borrowed by the placement, which copies it.
  UCVOffscreen *image = nullptr;
  UCString name;
  // Null, four corners or one point, in page pixels; the caller's storage.
  UCPointD *points = nullptr;
  // 4 four corners to place the image on, 1 a point to centre it on.
  int32_t pointKind = 0;
  int32_t opaqueFill = 1;
  int32_t transformOption = 1;
  int32_t immediate = 0;
};

// What to make of the placed image.
struct _IMPORTIMAGEFILE_INFO {
  // User-interface layer kind: 269 a raster layer, 1283 a template layer.
  int32_t layerKind = 269;
  double resolution = 600.0;
  int32_t bitCount = 2;
  int32_t draft = 0;
  // 100 threshold, 101 ordered dither, 102 smart threshold; for 8-bit raster layers the trace type.
  int32_t monoTraceType = 100;
  int32_t threshold = 127;
  int32_t whiteTrans = 1;
};
