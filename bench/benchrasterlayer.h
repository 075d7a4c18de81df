// A raster layer of a 600 dpi page, every byte of its blocks arbitrary, under the benchmarks' one virtual
// memory: whichever benchmark runs first, the later ones get the same budget.
#pragma once

#include <cstdint>
#include <random>

#include "bench/benchimage.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"

struct QvBenchRasterLayer {
  QvBenchRasterLayer(int bits, int width, int height, double dpi) {
    qvBenchMemory();
    page.GetPageInfo()->SetBaseResolution(600);
    layer.SetPageDocument(&page);
    layer.Create(width, height, bits, dpi, "bench");
    UCVOffscreen *image = layer.GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 1);
    std::mt19937 rng(9);
    UCBlockGetter blocks(image, image->GetRect(), 1);
    UCRect b;
    while (blocks.GetNextBlock(b)) {
      image->MoveCursor(b.left, b.top);
      unsigned char *p = image->GetCurrentAddress();
      for (int i = 0; i < image->GetBlockBytes(); ++i) p[i] = static_cast<uint8_t>(rng());
    }
  }
  QVPageDocument page;
  QVBitmapLayer layer;
};
