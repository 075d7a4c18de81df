// The bitmap folder (kind word 3): a folder whose own image is drawing content, drawn like a raster
// layer, and which may hold its rulers and frame lines below it. It is the base of the effect layers and
// of the tone, raster V3 and vector kinds.
//
// Its class section: at serialize versions 0x200 to below 0x400 only the raster layer's section; else
// the folder's section follows it, then one section with int32 layerizeRuler, int32 invisibleRuler.
#pragma once

#include "core/layers/qvfolderlayer.h"

class QVRulerLayer;
class QVRulerVanishV3;

class QVBitmapFolderLayer : public QVFolderLayer {
 public:
  QVBitmapFolderLayer();
  ~QVBitmapFolderLayer() override;

  int GetLayerizeRuler() const override { return m_layerizeRuler; }
  // The folder is open exactly while its rulers are layerized.
  void SetLayerizeRuler(int v) override;
  int GetInvisibleRuler() const override { return m_invisibleRuler; }
  void SetInvisibleRuler(int v) override { m_invisibleRuler = v; }
  int IsInvisibleRuler() const override;
  // The first visible ruler layer (or, with frameToo, frame-line layer) among the folder's members.
  virtual QVLayer *GetRulerLayer(QVLayerArray *array, int frameToo);
  virtual QVLayer *GetFrameLineLayer(QVLayerArray *array);
  // The perspective ruler to use with this layer: one with a marked vanishing point, else with fallback
  // the first perspective ruler, else the first ruler layer without one. 0 when none.
  int GetHaveVanishRuler(int fallback, QVRulerVanishV3 **vanish, QVRulerLayer **rulerLayer);

  // The raster layer's creation: the image offset and extent rectangle are set.
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override {
    QVBitmapLayer::Render(dst, view, info);
  }
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 protected:
  int IsRasterOnlyVersion() const;

  int32_t m_layerizeRuler = 0;
  int32_t m_invisibleRuler = 0;
};
