// QVBitmapBlendRenderer draws into a display bitmap the way its own primitives do, except that a pixel
// blender decides every pixel from the matching pixel of a source bitmap of the same geometry, the target
// pixel and the colour. QVLayerBlendModeUtility names the layer blend modes.
#pragma once

#include <cstdint>

class QVBitmap;
class QVPixelBlender;
class UCBitmap;
class UCPoint;
class UCRect;
class UCString;

class QVBitmapBlendRenderer {
 public:
  // Neither is owned; without a blender the colour is written unchanged.
  QVBitmapBlendRenderer(QVBitmap &target, QVPixelBlender *blender);
  ~QVBitmapBlendRenderer() = default;
  QVPixelBlender *GetPixelBlenderHandle() const { return m_blender; }

  // Target depths 8, 24 and 32; pixels outside the source are not drawn.
  void DrawSegment(const QVBitmap &source, int x0, int y0, int x1, int y1, int size, uint32_t colour);
  // Target depths 8, 24 and 32 equal to the source's; unclipped.
  void DrawSimpleSegment(const QVBitmap &source, int vertical, int fixed, int start, int length, uint32_t colour,
                         int = 0);
  void RectFill(const QVBitmap &source, const UCRect &rect, uint32_t colour, int = 0);
  void FillPolygonConvex(const QVBitmap &source, const UCPoint *points, int count, uint32_t colour, int = 0);
  // A 24- or 32-bit window bitmap into a 32-bit target, drawn inverted.
  void Copy(const QVBitmap &source, UCBitmap &window, int dx, int dy, int enable);

 private:
  void Put(const unsigned char *source, unsigned char *target, uint32_t colour);

  QVBitmap &m_target;
  QVPixelBlender *m_blender;
};

class QVLayerBlendModeUtility {
 public:
  QVLayerBlendModeUtility() = default;
  virtual ~QVLayerBlendModeUtility() = default;
  // 1 with the name of a known blend mode; 0 leaves the text alone.
  static int GetLayerBlendModeName(UCString &text, int kind);
};
