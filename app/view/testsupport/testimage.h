/*
 * Gives tests an image that deletes itself: NewTestImage makes it over the shared virtual memory,
 * and the get and put calls lock it, move its cursor to one pixel and copy that pixel's bytes.
 */
#pragma once
// Plain images over the process-wide virtual memory, read and written one pixel at a time.
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

struct TestImageGone {
  void operator()(UCVOffscreen *i) const { UCVOffscreen::DeleteOffscreen(i); }
};
using TestImage = std::unique_ptr<UCVOffscreen, TestImageGone>;

inline TestImage NewTestImage(int bits, int w, int h) {
  // The first image made creates the memory; later ones find it created and share it.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  TestImage image(UCVOffscreen::CreateOffscreen(bits));
  image->Create(ucGetVirtualMemory(), w, h, 600);
  return image;
}

// A missing block reads 0.
inline uint32_t TestImageGet(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  const unsigned char *p = image->GetCurrentAddress();
  if (!p) return 0;
  uint32_t v = 0;
  // Copies the pixel's own bytes only, so the rest of v stays 0: an 8-bit pixel of 0x7F reads as
  // 0x0000007F.
  std::memcpy(&v, p, size_t(image->GetBitCount() / 8));
  return v;
}

inline void TestImagePut(UCVOffscreen *image, int x, int y, uint32_t v) {
  UCVOffscreenAutoLock lock(image, 1);
  image->MoveCursor(x, y);
  std::memcpy(image->GetCurrentAddress(), &v, size_t(image->GetBitCount() / 8));
}
