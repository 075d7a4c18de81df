// The ruler layer (kind word 0x2000001, "qru"): a page's rulers, stored in its layer file, with a 2-bit
// image of their lines and fills cached as the layer's own image. Rulers are in ruler space (1/9600
// inch); rectangles handed out are layer pixels at the page's base resolution. The base of the
// frame-line and perspective ruler layers, which its kind checks tell apart.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvbitmaplayer.h"

class QVVectorV4Layer;

class QVRulerLayer : public QVBitmapLayer, public QVRulerFunction {
 public:
  QVRulerLayer();
  ~QVRulerLayer() override;

  // Gives the layer its ruler at the page's base resolution.
  virtual void Create(UCString name);
  // A new layer of the page: its image waits for the first refresh.
  void Create(int, int, int, double, UCString name) override { Create(name); }
  // One open ruler per stroke of a vector layer: straight strokes as polylines, others as curves.
  virtual void VectorToRuler(QVLayer *source);
  // Draws the rulers into a new whole-page image of the layer, or into the given image (locked whole);
  // the origin is the image's pixel (0, 0) in page offset units (first form) or image pixels.
  virtual void InternalRender(UCPoint origin, int selectedOnly);
  virtual void InternalRender(UCVOffscreen *image, UCPoint origin, int selectedOnly);
  using QVBitmapLayer::LayerRender;
  // The rulers' lines (and fills) become part of another layer's drawing, in black.
  virtual int LayerRender(QVLayer *target, int selectedOnly);
  // The same with one width for every line; every ruler's width and draw mode come back afterwards.
  virtual int LayerRender(QVLayer *target, const UCLength &lineWidth, int selectedOnly);
  virtual void GetFrameExtent(RECT &out);
  // Fills and lines into a 2-bit image.
  virtual void DrawRuler(UCVOffscreen *image, UCPoint origin, int selectedOnly);
  // Lines into an image, or as strokes of the vector layer when one is given.
  virtual void DrawRuler(UCVOffscreen *image, UCPoint origin, int selectedOnly, QVVectorV4Layer *vector);
  virtual void CopyRuler(QVRulerLayer *target, int refresh);
  virtual void SyncRuler(QVRulerLayer *target, int refresh);
  virtual int IsInsidePage(QVRulerObject *object, int mode);
  virtual void SetAllRulerLineWidth(UCLength width);

  uint32_t GetLayerCategory() const override { return m_category ? m_category : GetLayerClass(); }
  void SetLayerCategory(uint32_t category) override;
  void Lock(int lock) override;
  void UpperLock(int on) override;
  void OffsetOffset(const UCPoint &delta) override;
  void GetExtentRect(RECT &out) override;
  void Destroy() override;
  QVLayer *CopyLayer(int withContents, QVPageDocument *target, uint32_t kind, int footer) override;
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) override;
  // The colours the rulers draw in, from the layer's own.
  void TakeRulerColours();
  void RenderThumbnail(UCVOffscreen *thumbnail, int flag) override;
  uint64_t GetUsedMemory(int which) const override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  // Rebuilds the cached image over the drawn rulers; 1 when an image was made.
  int RefreshRulerImage(double resolution) override;
  int RefreshRulerImage() override;

  int GetRulerCount() const override { return QVRulerFunction::GetRulerCount(); }
  QVRulerObject *GetRulerObject(int i) const override { return QVRulerFunction::GetRulerObject(i); }
  QVRulerDataBase *GetRulerData() override;
  // A layer that was never created or read takes rulers at its page's resolution rather than dropping
  // them; callers go on with the pointer it returns.
  QVRulerObject *AddRulerObject(QVRulerObject *object);
  using QVLayer::GetTypeRuler;

  int GetDrawOption() const { return m_drawOption; }
  void SetDrawOption(int option) { m_drawOption = option; }
  const UCLength &GetDefaultLineWidth() const { return m_defaultLineWidth; }
  // Top byte 0: no lines (no fills).
  uint32_t GetLineColor() const { return m_lineColor; }
  void SetLineColor(uint32_t c) { m_lineColor = c; }
  uint32_t GetInsideColor() const { return m_insideColor; }
  void SetInsideColor(uint32_t c) { m_insideColor = c; }
  int GetProgressFlag() const { return m_progress; }
  void SetProgressFlag(int on) { m_progress = on; }

  // Deletes the rulers on the other page of a spread of the width in pixels: side 8 those whose right
  // edge is below it, side 4 those whose left edge is at or beyond it. 1 when none is left.
  int DeleteFlew(int side, int width);

 protected:
  // Draws the vector layer's strokes that lie in the touched ruler-unit rectangle (16 units a pixel)
  // into image, or into the vector layer's own image; drawMode goes to the stroke drawer.
  static void DrawTouchedStrokes(QVVectorV4Layer *vector, UCVOffscreen *image, const UCRect &touched, int drawMode);

 private:
  double OffsetResolution() const;
  // Which path a ruler line takes into an image: strokes of the vector layer, or the raster form.
  void DrawLines(UCVOffscreen *image, const UCPoint &origin, int selectedOnly, QVVectorV4Layer *vector);

  uint32_t m_category = 0;
  int32_t m_drawOption = 1;
  UCLength m_defaultLineWidth;
  uint32_t m_lineColor = 0xFF000000u;
  uint32_t m_insideColor = 0xFF000000u;
  int32_t m_progress = 1;
};
