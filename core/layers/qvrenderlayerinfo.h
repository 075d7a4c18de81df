// The record handed to every layer's drawing operations for one call.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class QVRenderBatch;
class QVSelectArea;

// Bits of the render-flags word.
enum : uint32_t {
  QVRENDER_PRINT = 0x1,
  QVRENDER_REBUILD_TONES = 0x10,
  QVRENDER_FULL_OPACITY = 0x20,
  QVRENDER_USE_FOLDER_PREVIEW = 0x40,
  QVRENDER_NO_COLORIZE = 0x80,
  QVRENDER_OUTPUT = 0x100,
  QVRENDER_NO_MAIN_COLOR = 0x1000,
  QVRENDER_NO_SUB_COLOR = 0x2000,
  QVRENDER_SOFT_PROOF = 0x10000,
  QVRENDER_NO_PAGE_VIEW = 0x100000,
  QVRENDER_MASK_AS_IMAGE = 0x200000,
};

struct _RENDERLAYERINFO {
  UCRect targetRect;   // destination pixels
  UCPoint origin;      // page position of the destination's pixel (0, 0), at the page's offset resolution
  uint32_t renderFlags = 0;
  int32_t clipping = 0;
  QVSelectArea *selectArea = nullptr;
  int32_t directRender = 0;
  int32_t suppressOutside = 0;
  // Non-zero: the view's selection mask is drawn over the result of a layer array.
  int32_t drawSelection = 0;
  // Non-null: the target rectangle is whole blocks of a page cache, and the raster kernels' calls may be
  // queued here per block, to be drawn later on the batch's threads.
  QVRenderBatch *batch = nullptr;
};
