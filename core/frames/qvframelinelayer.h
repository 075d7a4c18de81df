// The panel frame-line layer (kind word 0x400001, "qfl"): a ruler layer whose closed objects are the
// page's panels. Its own image is a 2-bit picture of the whole page with every frame drawn black, the
// outside of the panels white when the fill-white switch is on; it shows that image on the page, draws
// the frames straight onto the display bitmap while a view edits them, and copies them into other
// layers and masks.
#pragma once

#include <cstdint>

#include "core/frames/qvrulerlayer.h"

class QVBitmap;

class QVFrameLineLayer : public QVRulerLayer {
 public:
  QVFrameLineLayer();
  ~QVFrameLineLayer() override;

  using QVRulerLayer::Create;
  void Create(UCString name) override { Create(name, 1, 1); }
  void Create(int, int, int, double, UCString name) override { Create(name, 1, 1); }
  // With baseFrame 1 the page's base frame is the first panel; with refresh 1 the image is drawn.
  virtual void Create(UCString name, int baseFrame, int refresh);

  int GetFillWhite() const;
  // Rebuilds the image only when the switch changes.
  void SetFillWhite(int on);

  int RefreshRulerImage(double resolution) override;
  int RefreshRulerImage() override;
  // The frames into the image, whitening outside them when the switch is on.
  virtual void InternalRender(UCVOffscreen *image);
  using QVRulerLayer::InternalRender;
  using QVRulerLayer::DrawRuler;
  // The closed frames (all with index -1) into an image, or as strokes of the vector layer.
  virtual void DrawRuler(UCVOffscreen *image, uint32_t lineColour, uint32_t fillColour, int index,
                         QVVectorV4Layer *vector);

  // Frames drawn over whatever the target holds already.
  virtual int FrameLineRender(QVLayer *target, int index);
  int FrameLineRenderForVector(QVLayer *target);
  // The frame image copied into a raster layer, whole when the layer is empty and alike.
  int FrameLineRenderForRaster(QVLayer *target);
  // Inside the rectangle (enlarged by 4 pixels; the whole mask without one) the frames leave the mask
  // transparent and everything else becomes set.
  virtual void FrameMaskRender(UCVOffscreen *mask, int index, const UCRect *rect);

  virtual int SeparateRuler(int columns, int rows, int parallel);
  virtual int ExpandRuler(int left, int top, int right, int bottom, int parallel);

  void SetLayerCategory(uint32_t category) override;
  void OffsetOffset(const UCPoint &delta) override;
  // Marks the image out of date while the frames are dragged.
  virtual void SelectOffset(QVPageView *view, const UCPoint &delta, int whole);
  QVLayer *CopyLayer(int copyRulers, QVPageDocument *target, uint32_t kind, int footer) override;
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void RenderWithDummy(QVDummyLayerManager *, UCVOffscreen *dst, QVPageView *view,
                       const _RENDERLAYERINFO &info) override {
    Render(dst, view, info);
  }
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) override;

  // Frames drawn straight onto a view's display bitmap, at the screen's line widths.
  virtual void InternalRenderForBitmap(QVBitmap *bitmap, QVPageView *view, const UCRect &area);
  virtual void DrawRulerForBitmap(QVBitmap *bitmap, QVPageView *view, const UCRect &area);
  virtual void DrawSingleLineForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                       QVBitmap *bitmap, QVPageView *view, uint32_t colour, int fillPass);
  virtual void DrawSingleLineStraightForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                               QVBitmap *bitmap, QVPageView *view, uint32_t colour, int);
  virtual void DrawSingleLineCurveForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                            QVBitmap *bitmap, QVPageView *view, uint32_t colour, int fill);
  virtual void DrawDoubleLineForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                       QVBitmap *bitmap, QVPageView *view, uint32_t colour);
  virtual void DrawDoubleLineStraightForBitmap(const QVRulerObject *object, const UCPointD *frame,
                                               const UCPointD *offset, int count, QVBitmap *bitmap,
                                               QVPageView *view, uint32_t colour);
  virtual void DrawDoubleLineCurveForBitmap(const QVRulerObject *object, const UCPointD *frame,
                                            const UCPointD *offset, int count, QVBitmap *bitmap,
                                            QVPageView *view, uint32_t colour);
  virtual void DrawPolygonLineForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                        QVBitmap *bitmap, QVPageView *view, uint32_t colour);

  // The guide colour of the display: the top byte min(transparency x opacity / 100, 255).
  uint32_t GuideColour() const;

 private:
  int ScreenLineWidth(const QVRulerObject *object, QVPageView *view) const;
  int m_rendered = 1;
};
