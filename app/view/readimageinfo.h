// The page handler's image-import state while an image is placed through the free transform: what is
// being placed, the work layers it made, and the render of the placement through the frame.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"

class CTransform;
class QVLayer;

class CReadImageInfo {
 public:
  enum : int32_t { KIND_IMAGE_FILE = 0, KIND_LAYOUT = 1, KIND_LAYOUT2 = 2, KIND_LAYERED_FILE = 3 };

  CReadImageInfo() = default;
  virtual ~CReadImageInfo() { DeleteWorkLayers(); }
  CReadImageInfo(const CReadImageInfo &) = delete;
  CReadImageInfo &operator=(const CReadImageInfo &) = delete;

  // 0 placed, 1 and 2 the two failures the caller reports.
  virtual int Render(CTransform *) {
    ++renders;
    return renderAnswer;
  }
  virtual void DeleteWorkLayers() {
    for (int i = 0; i < workLayers.GetSize(); ++i) delete workLayers[i];
    workLayers.SetSize(0);
  }
  virtual void UpdateImage() { ++imageUpdates; }

  // The placement lays out this layer: a template or folder layer makes it a layout placement that
  // takes the layer's name, depth, resolution and kind.
  void SetTemplateLayer(QVLayer *layer);

  int32_t kind = KIND_IMAGE_FILE;
  QVLayer *targetLayer = nullptr;
  UCString targetName;
  int32_t targetBitCount = 0;
  double targetResolution = 0;
  uint32_t targetKind = 0;
  int32_t renderAnswer = 0;
  int32_t renders = 0;
  int32_t imageUpdates = 0;
  // Owned.
  UCTArray<QVLayer *> workLayers;
};
