// What the flat render and the print render share.
#pragma once

#include <cstdint>

class IConvertProgress;
class QVLayerArray;
class UCRect;
class UCVOffscreen;

// Renders the array into one block of the image, which was filled with its clear colour.
void qvExportRenderBlock(UCVOffscreen *image, QVLayerArray &array, const UCRect &block, uint32_t flags);
// One progress step and the pause and cancel check.
void qvExportStep(IConvertProgress *progress);
