// The merge behind the stroke preview: a layer's image (base) and a stroke image combine into a third
// image over a rectangle, by render type 3-7 and in the draw colour (density in bits 24-31). Every
// supported pair of depths has its own integer arithmetic; other pairs and types write nothing. The
// dummy-layer manager calls this for its merge; the three images must be distinct, the base and the
// output of one depth and size.
#pragma once

#include <cstdint>

#include "common/image/ucvoffscreen.h"

struct QVDummyMergeParam {
  int renderType;
  uint32_t drawColor;
  int keepAlpha;
};

void qvDummyMergeOffscreen(UCVOffscreen *base, UCVOffscreen *stroke, UCVOffscreen *out, const UCRect &rect,
                           const QVDummyMergeParam &param);
