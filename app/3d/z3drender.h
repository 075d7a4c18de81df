// The software renderer of the 3D preview: one object per rendering run draws a scene's dirty rectangle
// into the process-wide rasterizer target, holding the preview lock for its whole life.
#pragma once

#include <cstdint>

#include "app/3d/z3dmath.h"
#include "common/geometry/ucrect.h"

class TZ3DScene;
struct TZ3DPreviewSettings;
class UCLookUpTable;
class UCVOffscreen;

// The draw modes of DrawScene.
enum PreviewDrawMode : int32_t {
  PREVIEW_DRAW_SHADED = 3,  // grey from the light, textured where the object has textures
  PREVIEW_DRAW_WHITE = 4,   // white, textured where the object has textures
};

// Grey 0xFF3F3F3F for light from behind, up to white for light straight on.
uint32_t ShadeFromLight(double intensity);

class C3DPreviewRender {
 public:
  C3DPreviewRender();
  C3DPreviewRender(const C3DPreviewRender &) = delete;
  C3DPreviewRender &operator=(const C3DPreviewRender &) = delete;
  virtual ~C3DPreviewRender();

  // depthBits keeps the asked value even when the rasterizer refuses it.
  void SetDepth(int32_t bits);
  void SetSize(int32_t w, int32_t h);
  // A target at least as large in both sides is kept; otherwise it is replaced by one of w x h. A target
  // that cannot be made leaves width and height 0.
  void EnsureSize(int32_t w, int32_t h);
  // rect is in the scene's screen pixels; its top-left corner lands on the target's pixel (0, 0). Only
  // faces whose screen bounds meet rect are drawn.
  void DrawScene(TZ3DScene &scene, const UCRect &rect, const TZ3DVector &light, int32_t mode, int32_t outlineWidth,
                 const UCLookUpTable &toneTable, int32_t drawGrids);
  // Copy w x h target pixels from (srcX, srcY) to the image at (dstX, dstY) in the image's depth: grey
  // runs from color0 to color255 in 32-bit images, pixels nothing was drawn on become transparent white.
  void CopyGrayToOffscreen(UCVOffscreen &image, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t w,
                           int32_t h, uint32_t color0, uint32_t color255);
  void CopyColorToOffscreen(UCVOffscreen &image, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t w,
                            int32_t h, uint32_t color0, uint32_t color255);

  int32_t width = 0;
  int32_t height = 0;
  int32_t depthBits = 0;
};

// Renders work (preview-layer pixels) of the scene into the layer's image as the settings ask: colour or
// grey, shaded or white, tone steps, outlines of outlineWidth pixels when they are on, grids when
// showGrids is set. Parts beyond the rasterizer's limits, or too large for a target, go in tiles; 0 when
// even a small tile's target could not be made, the run then stopping before that tile.
int RenderPreviewRect(TZ3DScene &scene, const TZ3DPreviewSettings &settings, const UCRect &work,
                      int32_t outlineWidth, int32_t showGrids, UCVOffscreen &image);
