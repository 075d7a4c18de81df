// The colour reduction of the output preview: the page cache's blocks as a monochrome or gray export would write them.
#pragma once

#include "common/geometry/ucrect.h"

class UCVOffscreen;

// 0 monochrome, 1 gray, 2 colour as drawn (also without a preview).
int qvPreviewColourMode(int previewMode);
// The cache blocks of the requests marked done, each whole block, reduced to the mode's colours.
void qvReducePreviewColours(UCVOffscreen *cache, int colourMode, const UCRect *requests, int count, const int *done);
