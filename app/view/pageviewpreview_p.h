// The output preview in monochrome or gray: the page cache's blocks rendered as the export or the print renders its
// page, at the export's depth, and written as the output file holds them.
#pragma once

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class QVLayerArray;
class UCVOffscreenCache;

// 0 monochrome, 1 gray, 2 colour as drawn (also without a preview).
int qvPreviewColourMode(int previewMode);
// Renders the whole cache block under each request's top-left corner from the array; valid blocks are left
// unless partial. done[i] becomes 1 where request i was rendered; the count rendered is returned. Nothing is
// rendered for colour mode 2.
int qvRenderPreviewBlocks(UCVOffscreenCache *cache, QVLayerArray *array, int previewMode, int colourMode,
                          const UCRect *requests, int count, int *done, const UCPoint &origin, int partial);
