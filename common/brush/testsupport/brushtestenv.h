// Images over the process-wide virtual memory and readers of their pixels for the brush tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/brush/ucstroke.h"
#include "common/image/ucvoffscreen.h"

struct BrushImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using BrushImagePtr = std::unique_ptr<UCVOffscreen, BrushImageDeleter>;

UCVOffscreen *NewBrushImage(int bits, int width, int height, double resolution = 600);
// An 8-bit image with every pixel at value.
UCVOffscreen *SolidImage8(int width, int height, unsigned char value);
// A pen point with neutral channels but the pressure.
UCStrokePoint StrokeAt(double x, double y, float pressure = 1.0f);
// 8-bit value, or the 32-bit colour; pixels of missing blocks read as their clear value.
unsigned char Pixel8(UCVOffscreen *image, int x, int y);
uint32_t Pixel32(UCVOffscreen *image, int x, int y);
// Number of pixels of an 8-bit image whose value is non-zero.
int CountInked(UCVOffscreen *image);
// A 64-bit FNV-1a hash of every pixel, row by row, as 32-bit colours.
uint64_t HashPixels(UCVOffscreen *image);
// A portable grey map of an 8-bit image, for looking at a failing case.
std::string ToPgm(UCVOffscreen *image);
