// The text folder (kind word 0x20001, "qtf"): a folder that gathers a page's texts, balloons and the
// pictures that go with them. It keeps a flattened image of everything in it but the text layers (its
// output image), renders that or its members normally, and then the text of its members on top with
// its own opacity. Its section is the folder's.
#pragma once

#include <cstdint>

#include "core/layers/qvfolderlayer.h"

class QVTextFolderLayer : public QVFolderLayer {
 public:
  QVTextFolderLayer();
  ~QVTextFolderLayer() override;

  // Always 1: the folder stands among the page's ordinary layers.
  void SetLayerCategory(uint32_t category) override;
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Render(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void BitmapRender(QVBitmap *, QVPageView *, const UCRect &) override {}
  void BitmapBlendRender(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  int IsUseSetting() const override { return 0; }
  void LowerTextRender(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info) override;

  virtual void DeleteOutputImage();
  // The output image made again for a target: the members but the text layers, at the target's size.
  virtual void InternalRender(UCVOffscreen *target);
  UCVOffscreen *GetOutputImage() const { return m_output; }

  // The layers flattened into a new image (owned by the caller) of the bit count at the resolution, its
  // offset the extent's top-left; balloons and 2-bit pictures over the rest, text layers left out.
  static UCVOffscreen *LayerMerge(QVPageDocument *page, QVLayerPtrArray &layers, int bitCount, double resolution,
                                  int flag);

 private:
  UCVOffscreen *m_output = nullptr;
};
