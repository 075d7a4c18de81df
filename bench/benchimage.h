// Fresh tiled images for the benchmarks, all under one process-wide virtual memory whose budget is large
// enough that nothing swaps unless a benchmark makes a small virtual memory of its own.
#pragma once

#include "common/image/ucvoffscreen.h"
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
