// What a drag in the brush tip preview does to the tip's direction and offset.
#pragma once

#include "common/geometry/ucrect.h"

// The direction, in degrees, snapped to a multiple of 45 as the shift key asks.
double SnapBrushDirection(double direction);
// The tip's offset from the centre for a drag point, each coordinate within the half of the largest size.
UCPoint ClampBrushOffset(int x, int y, UCPoint centre, int maximumSize);
