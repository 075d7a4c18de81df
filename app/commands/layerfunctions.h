// Layer changes with undo that the page edit view, the palettes, the text property view and the
// material library call, and the two collections the layer commands share.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "core/layers/qvlayer.h"

class CPageView;
class QVTone;
class QVTextLayer;
class QVText;

// 0 when the current layer is no tone layer.
int SwapToneOfCurrentLayer(CPageView *view, const QVTone &tone, int withUndo);
// The new tone layer, or null.
QVLayer *AddToneLayerFromMaterial(CPageView *view, const QVTone &tone, QVLayer *aboveLayer, int insert,
                                  int withUndo);
// After the text property view changed the layer; 0 when the view shows no document.
int RecordTextLayerSettingWithUndo(CPageView *view, const QVText &oldText, const UCPoint &oldOffset,
                                   QVTextLayer *layer);
// Moves a new text layer into the text folder of its frame (made when there is none); a null reference
// layer is the page's current layer.
int PlaceLayerInTextFolder(CPageView *view, QVLayer *layer, QVLayer *referenceLayer, int place);
// QVLayerArray::ChangeOrder with a layer-order undo item; 0 after a failure.
int ChangeLayerOrderWithUndo(CPageView *view, int mode, int from, int to);
// The selected layers of the category into the folder, or out of it when all are in it already.
int MoveLayersIntoFolder(CPageView *view, uint32_t category, QVLayer *folder);
// The line and free rulers of the selected ruler layers become 3D objects of the 3D layout layer, as one
// undo step; answers 0.
int HandRulersTo3DLayout(CPageView *view, QVLayer *layer, const QVLayerPtrArray &layers);
// The layer drags of the layer palette: the selected layers of the category to the target position
// (positions count the category's layers from the bottom; the source decides the direction), into the
// folder, and the rulers of dragged ruler layers to a 3D layout layer. Each is one undo step.
inline int MoveSelectedLayers(CPageView *view, uint32_t category, int target, int source) {
  return ChangeLayerOrderWithUndo(view, static_cast<int>(category), target, source);
}
inline int MoveSelectedLayersIntoFolder(CPageView *view, uint32_t category, QVLayer *folder) {
  return MoveLayersIntoFolder(view, category, folder);
}
inline int GiveRulersToLayer(CPageView *view, QVLayer *target, const QVLayerPtrArray &layers) {
  return HandRulersTo3DLayout(view, target, layers);
}
// The layers whose pixels or shapes can be traced, groups entered, with their extents united into rect
// (page pixels).
void CollectTraceLayers(const QVLayerPtrArray &layers, QVLayerPtrArray &out, UCRect &rect, int insideGroup);
// The source's pixels as selection values, each source pixel on k x k mask pixels where k is the
// resolution ratio. The caller refuses sources finer than the mask.
void CopyLayerToSelectionMask(QVLayer *maskLayer, QVLayer *sourceLayer);
