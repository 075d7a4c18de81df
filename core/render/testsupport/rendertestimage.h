// Tiled images for render tests, over the process-wide virtual memory.
#pragma once

#include <cstdint>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

namespace rendertest {

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, ImageDeleter>;

inline void EnsureMemory() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
}

inline Image MakeImage(int bits, int width, int height, double resolution) {
  EnsureMemory();
  Image image(UCVOffscreen::CreateOffscreen(bits));
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// The raw bytes of a pixel, little end first (blue, green, red, coverage for 32 bits; coverage, gray for
// 16); 0 where no block exists.
inline uint32_t Raw(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  const unsigned char *p = image->GetCurrentAddress();
  if (!p) return 0;
  const int bytes = image->GetBitCount() / 8;
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

inline void SetRaw(UCVOffscreen *image, int x, int y, uint32_t v) {
  UCVOffscreenAutoLock lock(image, 1);
  image->MoveCursor(x, y);
  unsigned char *p = image->GetCurrentAddress();
  const int bytes = image->GetBitCount() / 8;
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void FillRaw(UCVOffscreen *image, const UCRect &r, uint32_t v) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) SetRaw(image, x, y, v);
}

}  // namespace rendertest
