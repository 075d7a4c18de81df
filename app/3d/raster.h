// The 3D preview's own software rasterizer: free functions over one process-wide RasterState that draw
// rectangles, lines and flat, shaded and textured triangles into a device-independent bitmap with a
// float depth buffer. Nothing here locks: the preview renderer holds the preview lock around a run.
//
//   state and target ........ RasterInit .. RasterSetTexelTable          (rasterstate.cpp)
//   rectangles and lines .... RasterFillRect .. RasterLineDepth          (rasterlines.cpp)
//   triangles and edges ..... RasterDrawTriangle .. RasterEdgeTexturedDepth (rastertriangles.cpp)
//   span fills .............. RasterSpansFlatDepth .. RasterSpansTexturedDepthTable (rasterspans.cpp)
#pragma once

#include <cstdint>

#include "platform/win/winbase.h"
#include "platform/win/wingdi.h"

// The bitmap header with the full colour table of an 8-bit target; its start is a BITMAPINFO.
struct RasterBitmapInfo {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

inline constexpr int32_t RASTER_TABLE_ROWS = 16384;
inline constexpr int32_t RASTER_MAX_HEIGHT = 16383;
inline constexpr int32_t RASTER_MAX_WIDTH = 32766;
// Coordinates beyond this skip the primitive; the row tables' empty marks lie just outside.
inline constexpr int32_t RASTER_MAX_COORD = 32766;
inline constexpr int32_t RASTER_EMPTY_LEFT = 32767;
inline constexpr int32_t RASTER_EMPTY_RIGHT = -32767;

// One side of a row of the triangle fills: the mark and the attributes found there.
struct RasterEdgeSide {
  int32_t x;
  float z;
  float b, g, r;
  float u, v;
};

// One row of the triangle fills: the leftmost and the rightmost mark.
struct RasterEdgeRow {
  RasterEdgeSide left, right;
};

struct RasterEdgeTable {
  RasterEdgeRow rows[RASTER_TABLE_ROWS];
};

struct RasterState {
  RasterBitmapInfo header;
  HGLOBAL pixelHandle;
  uint8_t *pixels;  // top row first
  HGLOBAL depthHandle;
  float *depth;  // one cell per pixel, rows of width cells
  uint32_t color;  // 0xAARRGGBB
  uint8_t value8;  // the pixel of 8-bit targets
  uint16_t value16;  // the pixel of 16-bit targets: the colour as RGB 5-6-5
  int32_t depthBufferOn;
  int32_t depthTestOn;
  int32_t blendOn;
  int32_t bits;
  float clearDepth;
  int32_t width, height;
  int32_t lastColumn, lastRow;
  int32_t pitch;
  int32_t depthActive;
  const uint8_t *texture;
  int32_t textureWidth, textureHeight, texturePitch, textureBits;
  const uint8_t *texelTable;  // 256 entries or null
  RasterEdgeTable edges;
};

// The one state of the process.
RasterState &RasterGetState();
// The built-in texture: one opaque white texel, current while no texture is set.
const uint8_t *RasterBuiltinTexel();
uint16_t RasterPack565(uint32_t blue, uint32_t green, uint32_t red);

// State and render target.
void RasterInit();
int RasterSetDepth(int32_t bits);
// 0, and no target, when an allocation fails or the size is beyond the row tables.
int RasterCreateTarget(int32_t width, int32_t height);
void RasterFreeTarget();
int RasterGetBitmap(BITMAPINFO **header, uint8_t **pixels);
float *RasterGetDepthBuffer();
void RasterSetColor(uint32_t packed);
void RasterSetColorRGBA(float red, float green, float blue, float alpha);
void RasterClear();
void RasterSetTexture(const uint8_t *pixels, int32_t width, int32_t height, int32_t pitch, int32_t bits);
void RasterSetTexelTable(const uint8_t *table);

// Rectangles (corners included) and lines (both ends drawn), clipped to the target.
void RasterFillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float z);
void RasterFillRectFlat(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void RasterDrawLine(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1);
int RasterClipLine(int32_t *x0, int32_t *y0, float *z0, int32_t *x1, int32_t *y1, float *z1);
void RasterLineFlat(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void RasterLineDepth(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1);

// Triangles. A vertex colour is 0xAARRGGBB; u and v are 1.0 for one texture width or height.
void RasterDrawTriangle(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1, int32_t x2, int32_t y2,
                        float z2);
void RasterDrawShadedTriangle(int32_t x0, int32_t y0, float z0, uint32_t c0, int32_t x1, int32_t y1, float z1,
                              uint32_t c1, int32_t x2, int32_t y2, float z2, uint32_t c2);
void RasterDrawTexturedTriangle(int32_t x0, int32_t y0, float z0, uint32_t c0, float u0, float v0, int32_t x1,
                                int32_t y1, float z1, uint32_t c1, float u1, float v1, int32_t x2, int32_t y2,
                                float z2, uint32_t c2, float u2, float v2);
void RasterTriangleFlat(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void RasterTriangleShaded(int32_t x0, int32_t y0, uint32_t c0, int32_t x1, int32_t y1, uint32_t c1, int32_t x2,
                          int32_t y2, uint32_t c2);
void RasterTriangleTextured(int32_t x0, int32_t y0, uint32_t c0, float u0, float v0, int32_t x1, int32_t y1,
                            uint32_t c1, float u1, float v1, int32_t x2, int32_t y2, uint32_t c2, float u2,
                            float v2);

// The values an edge walker carries at one end; the walkers read only those of their kind.
struct RasterVertex {
  int32_t x, y;
  float z;
  float b, g, r;
  float u, v;
};

// Edge walkers: mark the rows an edge crosses in the row tables (upper end first for those without depth).
void RasterEdgeFlat(RasterVertex a, RasterVertex b);
void RasterEdgeShaded(RasterVertex a, RasterVertex b);
void RasterEdgeTextured(RasterVertex a, RasterVertex b);
void RasterEdgeFlatDepth(RasterVertex a, RasterVertex b);
void RasterEdgeShadedDepth(RasterVertex a, RasterVertex b);
void RasterEdgeTexturedDepth(RasterVertex a, RasterVertex b);

// Span fills of the rows first to last (both inside the target) from their left to their right marks.
void RasterSpansFlatDepth(int32_t first, int32_t last);
void RasterSpansShaded(int32_t first, int32_t last);
void RasterSpansShadedDepth(int32_t first, int32_t last);
void RasterSpansTextured(int32_t first, int32_t last);
void RasterSpansTexturedDepth(int32_t first, int32_t last);
void RasterSpansTexturedDepthTable(int32_t first, int32_t last);
// The fill of RasterTriangleFlat.
void RasterSpansFlat(int32_t first, int32_t last);
