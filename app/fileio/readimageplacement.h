// The placement of an image brought into a page through the free transform, and the layer it becomes
// when the placement is applied; with the layer-tree steps the page handler's other imports share.
#pragma once

#include <functional>
#include <memory>

#include "core/layers/qvlayerarray.h"

class CPageDocHandler;
class CPageView;
class QVLayer;
class QVPageDocument;
class QVTemplateLayer;
class UCPoint;
class UCPointD;
class UCString;
class UCVOffscreen;
struct IMPORTIMAGE_SETTINGS;

namespace readimage {

using OwnedImage = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// The layer and whatever lies inside it or the page made with it (its lower ruler), the layer first.
void CollectTree(QVPageDocument *page, QVLayer *layer, QVLayerPtrArray &out);
void RemoveTree(QVPageDocument *page, QVLayerPtrArray &tree);
// One undo step that takes the added layers (bottom first) out again, and puts back the layer they
// replace, which leaves the page; on failure the added layers leave the page instead.
void RecordAdded(CPageDocHandler *handler, QVPageDocument *page, QVLayerPtrArray &layers, int nameId,
                 QVLayer *replaced = nullptr);

// Places the image (taken over) through the free transform: dropped on a point, on four corners, or
// over the view's centre; an edited template stands aside until the placement ends. 1 started.
int BeginImagePlacement(CPageDocHandler *handler, CPageView *view, int mode, OwnedImage &owned, const UCString &name,
                        const IMPORTIMAGE_SETTINGS &settings, std::function<void(QVLayer *)> placed,
                        const UCPoint *drop, const UCPointD *corners, QVTemplateLayer *edited);

}  // namespace readimage
