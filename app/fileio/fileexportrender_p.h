// What the flat render and the print render share.
#pragma once

#include <cstdint>

class IConvertProgress;
class QVLayer;
class QVOutputDetails;
class QVLayerArray;
class UCRect;
class UCVOffscreen;

// Renders the array into one block of the image, which was filled with its clear colour. A 2-bit image
// takes the render over the given colour: opaque white for a page, clear for one layer of many.
void qvExportRenderBlock(UCVOffscreen *image, QVLayerArray &array, const UCRect &block, uint32_t flags,
                         uint32_t clear = 0xFFFFFFFF);
// One progress step and the pause and cancel check.
void qvExportStep(IConvertProgress *progress);
// Builds the image a crop-mark or grid layer (and a text folder, when asked) renders from, as the output
// details switch them on.
void qvPrepareOutputImage(QVLayer *layer, UCVOffscreen *work, const QVOutputDetails &details, int side,
                          int textFolder);
