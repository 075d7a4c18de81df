// The erase engine shared by cut, clear, clear-out and the free transform: erases the selected area, or
// everything outside it, in a list of layers, optionally into an undo group.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "core/layers/qvlayerarray.h"

class CDoItemMulti;
class CPageDocHandler;
class CSelectArea;

// outside 0 erases the selected area, 1 everything outside it. byStrokeMark 1 erases vector strokes by
// their selection mark instead of cutting them. changed grows by the erased rectangle in page pixels;
// vectorTouched (may be null) is set when a vector layer was visited. area null takes the handler's.
// 1 when any layer changed, else 3.
int32_t EraseSelectedArea(CPageDocHandler *handler, const QVLayerPtrArray &layers, int byStrokeMark, int outside,
                          CDoItemMulti *group, UCRect &changed, int *vectorTouched, CSelectArea *area = nullptr);

// A rectangle in 1/16-pixel stroke units as the pixel rectangle to redraw.
UCRect DivideRect16(const UCRect &rect);

// The vector-selection preference: 1 when strokes are selected by mark rather than cut.
int GetVectorSelectPreference();
