// Fresh tiled images for the benchmarks, all under one process-wide virtual memory whose budget is large
// enough that nothing swaps unless a benchmark makes a small virtual memory of its own.
#pragma once

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

inline UCVirtualMemory *qvBenchMemory() {
  static UCVirtualMemory *vm = [] {
    UCVirtualMemory *m = ucGetVirtualMemory();
    m->Create(1536u << 20, static_cast<const char *>(nullptr), 0);
    return m;
  }();
  return vm;
}

inline UCVOffscreen *qvBenchImage(int bits, int width, int height) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(qvBenchMemory(), width, height, 600);
  return image;
}

// Every byte of the image's blocks set from its place and the seed: arbitrary bytes, the worst case of a
// merge or mask, and two images of different seeds differ everywhere.
inline void qvBenchFillBytes(UCVOffscreen *image, int seed) {
  UCVOffscreenAutoLock lock(image, 1);
  const int rowBytes = image->GetBlockRowBytes();
  for (int y = 0; y < image->GetHeight(); ++y) {
    image->MoveCursor(0, y);
    unsigned char *p = image->GetCurrentAddress();
    for (int i = 0; i < rowBytes; ++i) p[i] = static_cast<unsigned char>((i * 7 + y * 13 + seed) & 0xFF);
  }
}
