// A small render target of the rasterizer for tests, compared pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/3d/raster.h"

using RasterPicture = std::vector<std::string>;

// A cleared target of the given depth; the state is reset first and the target freed at the end.
struct RasterTarget {
  RasterTarget(int32_t bits, int32_t width, int32_t height, uint32_t clear = 0) {
    RasterInit();
    EXPECT_EQ(RasterSetDepth(bits), 1);
    EXPECT_EQ(RasterCreateTarget(width, height), 1);
    RasterSetColor(clear);
    RasterClear();
  }
  ~RasterTarget() { RasterFreeTarget(); }
  RasterTarget(const RasterTarget &) = delete;
  RasterTarget &operator=(const RasterTarget &) = delete;

  static RasterState &S() { return RasterGetState(); }
  uint8_t *At(int32_t x, int32_t y) const { return S().pixels + y * S().pitch + x * (S().bits / 8); }
  uint32_t Pixel32(int32_t x, int32_t y) const {
    uint32_t v;
    std::memcpy(&v, At(x, y), 4);
    return v;
  }
  float Depth(int32_t x, int32_t y) const { return S().depth[y * S().width + x]; }
  std::vector<uint8_t> Bytes() const {
    return std::vector<uint8_t>(S().pixels, S().pixels + S().pitch * S().height);
  }
  // '#' where the first byte of a pixel differs from the clear value, '.' elsewhere.
  RasterPicture Drawn(uint8_t clearByte = 0) const {
    RasterPicture p;
    for (int32_t y = 0; y < S().height; ++y) {
      std::string row;
      for (int32_t x = 0; x < S().width; ++x) row += *At(x, y) != clearByte ? '#' : '.';
      p.push_back(row);
    }
    return p;
  }
  bool IsDrawn(int32_t x, int32_t y, uint8_t clearByte = 0) const { return *At(x, y) != clearByte; }
  int Count(uint8_t clearByte = 0) const {
    int n = 0;
    for (const std::string &row : Drawn(clearByte))
      for (char c : row) n += c == '#';
    return n;
  }
};

