// The ruler and panel frame-line layers, for the layer model's users.
#pragma once

#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerlayer.h"
