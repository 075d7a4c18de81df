// The edge smoother of the image filters. For now it leaves the image as it is and keeps the rectangles
// it was given, so that its callers can be checked.
#pragma once

#include <vector>

#include "common/geometry/ucrect.h"

class UCVOffscreen;

void SmoothImageEdges(UCVOffscreen *image, const UCRect &rect);
// The rectangles given since the last clear.
const std::vector<UCRect> &SmoothImageEdgesCalls();
void ClearSmoothImageEdgesCalls();
