// Outline edges of the 3D preview wider than one pixel: a depth-tested band with rounded ends drawn as
// flat triangles in the rasterizer's current colour.
#pragma once

#include <cstdint>

void DrawThickLine(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1, int32_t width);

// The direction of the line from (0, 0) to (dx, dy) plus a quarter turn, in radians.
float ThickLineAngle(int32_t dx, int32_t dy);
