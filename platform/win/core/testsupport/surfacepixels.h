// Reading back a top-level window's surface in tests, as 0xRRGGBB words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win/windriver.h"

// Rows lie stride words apart, which may exceed the width. The copy is packed: pixel (x, y) ends
// up at y * width + x.
inline std::vector<uint32_t> surfaceCopy(HWND top) {
  WinSurfacePixels s{};
  EXPECT_TRUE(winDriverSurface(top, &s));
  std::vector<uint32_t> out;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) out.push_back(s.pixels[y * s.stride + x] & 0xFFFFFF);
  return out;
}

// x and y must lie inside the surface; the mask drops the top byte.
inline uint32_t surfacePixel(HWND top, int x, int y) {
  WinSurfacePixels s{};
  EXPECT_TRUE(winDriverSurface(top, &s));
  return s.pixels[y * s.stride + x] & 0xFFFFFF;
}
