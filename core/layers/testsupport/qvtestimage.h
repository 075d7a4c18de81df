// Tiled images owned by a test, and their pixels read back through a lock.
#pragma once

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

struct QVTestImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using QVTestImage = std::unique_ptr<UCVOffscreen, QVTestImageDeleter>;

inline QVTestImage qvTestImage(int bits, int w, int h, double res) {
  QVTestImage image(UCVOffscreen::CreateOffscreen(bits));
  image->Create(ucGetVirtualMemory(), w, h, res);
  return image;
}

// The pixel as a 32-bit colour word; 0 where no block holds it.
inline uint32_t qvTestPixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get32BitColor() : 0u;
}
