// Effect layers: their 1-bit image marks where they act on what the layers beneath have already drawn
// into the target. A mask layer (kind 0x100001, "qmk") erases it, a reverse layer (kind 0x200001,
// "qre") inverts it. Their class section is the bitmap folder's.
#pragma once

#include "core/layers/qvbitmapfolderlayer.h"

class QVEffectLayer : public QVBitmapFolderLayer {
 public:
  QVEffectLayer();
  ~QVEffectLayer() override;

  // The image's offset (0, 0) and the extent rectangle the whole image.
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  // A folder's overlay drawing is not used.
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) override {
    QVBitmapLayer::BitmapRender(bitmap, view, rect);
  }
  int GetRenderAsImage() const { return m_renderAsImage; }
  void SetRenderAsImage(int on) { m_renderAsImage = on; }

 protected:
  // The display kernels: scale 0 at 1:1, 1 to 3 enlarged 2, 4, 8 times, -1 to -5 reduced 2 to 32 times.
  void RenderKernel(UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &offset, int scale);
  void RenderEqual2Bit(UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &offset);
  void RenderGeneral(UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &offset);
  // Low 24 bits the main colour when colorized; high byte (opacity - 1) when the main colour is used.
  uint32_t EffectColor() const;
  bool IsReverse() const { return GetLayerType() == QVKIND_REVERSE; }

  int32_t m_renderAsImage = 0;
};

class QVMaskLayer : public QVEffectLayer {
 public:
  QVMaskLayer();
  int GetHaveEffectLayer() const override { return 1; }
  // Acts at full opacity, unless drawn as an ordinary image (render flag 0x200000 or renderAsImage).
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
};

class QVReverseLayer : public QVEffectLayer {
 public:
  QVReverseLayer();
  int GetHaveEffectLayer() const override { return 1; }
  virtual void Create(int width, int height, double resolution, UCString name) {
    QVEffectLayer::Create(width, height, 1, resolution, name);
  }
  using QVEffectLayer::Create;
};
