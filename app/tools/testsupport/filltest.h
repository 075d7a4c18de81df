// Small images and pages for the fill engines' tests: native pixel reads and writes, and a page with one
// 8-bit raster layer and a selection.
#pragma once

#include <cstdint>
#include <memory>

#include "app/commands/testsupport/layerpage.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"

namespace filltest {

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

inline void EnsureMemory() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
}

inline Image NewImage(int bits, int w, int h) {
  EnsureMemory();
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), w, h, 600);
  return image;
}

// The native value of a pixel: the bit, the 2-bit value, the byte, or 0xAARRGGBB; -1 without memory.
inline int64_t Native(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  int n = 0;
  const unsigned char *p = image->GetSpan(x, y, n);
  if (!p) return -1;
  switch (image->GetBitCount()) {
    case 1: return (*p >> (7 - (x & 7))) & 1;
    case 2: return (*p >> (6 - 2 * (x & 3))) & 3;
    case 8: return *p;
    default: return int64_t(p[3]) << 24 | int64_t(p[2]) << 16 | int64_t(p[1]) << 8 | p[0];
  }
}

inline void SetNative(UCVOffscreen *image, const UCRect &r, uint32_t v) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      int n = 0;
      unsigned char *p = image->GetSpan(x, y, n);
      switch (image->GetBitCount()) {
        case 1: *p = static_cast<unsigned char>((*p & ~(0x80 >> (x & 7))) | (v & 1) << (7 - (x & 7))); break;
        case 2:
          *p = static_cast<unsigned char>((*p & ~(3 << (6 - 2 * (x & 3)))) | (v & 3) << (6 - 2 * (x & 3)));
          break;
        case 8: *p = static_cast<unsigned char>(v); break;
        default:
          p[0] = static_cast<unsigned char>(v);
          p[1] = static_cast<unsigned char>(v >> 8);
          p[2] = static_cast<unsigned char>(v >> 16);
          p[3] = static_cast<unsigned char>(v >> 24);
      }
    }
}

// Pixels of rect holding the native value.
inline int Count(UCVOffscreen *image, const UCRect &r, int64_t v) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += Native(image, x, y) == v;
  return n;
}

// A page of 300 x 400 pixels (2 x 2 blocks) whose only layer is a raster layer.
struct InkPage {
  LayerPage p;
  QVLayer *ink = nullptr;
  UCVOffscreen *image = nullptr;
  CSelectArea *area = nullptr;
  uint32_t clear = 0;
  explicit InkPage(int bits = 8) {
    EnsureMemory();
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    ink = qvAddLayer(*p.page, QVKIND_RASTER_V3, bits, "ink");
    p.page->SetCurrentLayer(ink);
    image = ink->GetOffscreenImage();
    image->GetClearColor(&clear);
    area = p.handler->GetSelectArea();
    area->CreateMaskLayers(1);
  }
  int Blocks() const {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += image->GetBlockExist(i);
    return n;
  }
};

}  // namespace filltest
