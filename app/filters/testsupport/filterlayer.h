// A 300 x 300 page with one current raster layer of a chosen depth, backed up as a filter dialog
// leaves it, and helpers that fill and read its pixels at the layer's own depth.
#pragma once

#include <cstdint>
#include <functional>

#include "app/history/domanager.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

struct OwnedImage {
  UCVOffscreen *image;
  explicit OwnedImage(UCVOffscreen *i) : image(i) {}
  ~OwnedImage() { UCVOffscreen::DeleteOffscreen(image); }
  OwnedImage(const OwnedImage &) = delete;
  OwnedImage &operator=(const OwnedImage &) = delete;
};

inline void FillImage(UCVOffscreen *image, const std::function<uint32_t(int, int)> &f) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      const uint32_t v = f(x, y);
      switch (image->GetBitCount()) {
        case 1: image->Set1BitColor(static_cast<unsigned char>(v)); break;
        case 2: image->Set2BitColor(static_cast<unsigned char>(v)); break;
        case 8: image->Set8BitColor(static_cast<unsigned char>(v)); break;
        case 24: image->Set24BitColor(v); break;
        default: image->Set32BitColor(v);
      }
    }
}

// The depth's own value: a bit, a 2-bit index, a density, or the packed 24- or 32-bit colour.
inline uint32_t PixelAt(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  switch (image->GetBitCount()) {
    case 1: return image->Get1BitColor();
    case 2: return image->Get2BitColor();
    case 8: return image->Get8BitColor();
    case 24: return image->Get24BitColor();
    default: return image->Get32BitColor();
  }
}

inline int EnsureVirtualMemory() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  return 1;
}

struct FilterLayerPage {
  int memory = EnsureVirtualMemory();
  TestPage page{300, 300};
  QVLayer *layer = nullptr;

  // Filled by f, then backed up: the untouched pixels a pass reads.
  UCVOffscreen *Layer(int bits, const std::function<uint32_t(int, int)> &f) {
    layer = page.Add(QVKIND_RASTER_V3, -1, 0, bits);
    page.Layers().SetCurrentLayer(layer, 0, 1);
    FillImage(layer->GetOffscreenImage(), f);
    page.handler->BackupLayer(layer, 1);
    return layer->GetOffscreenImage();
  }
  int UndoCount() { return page.handler->GetDoManager()->GetCount(); }
  void Undo() { page.handler->GetDoManager()->Undo(&page.view, 1); }
};
