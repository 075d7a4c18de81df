// The index-colour layer (kind word 0x8001, "qcr"): an 8-bit image of palette indices with its own
// colour table of 256 colours, through which it is drawn.
//
// Its class section is the raster layer's with one section appended: a 16-bit entry count and the
// entries. It is always written and read only from files above version 0x200.
#pragma once

#include <cstdint>

#include "core/layers/qvbitmaplayer.h"
#include "core/render/qvclut.h"

class QVColorLayer : public QVBitmapLayer {
 public:
  QVColorLayer();
  ~QVColorLayer() override = default;

  QVColorLUT *GetColorLUT() const override { return const_cast<QVColorLUT *>(&m_lut); }
  void SetColorLUT(QVColorLUT *lut) override {
    if (lut) m_lut = *lut;
  }
  int IsIndexColorLayer() const override { return 1; }
  // The copy keeps the palette, without which its indices mean nothing.
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void BitmapRender(QVBitmap *, QVPageView *, const UCRect &) override {}

  // The colour as an index word (index in bits 24-31) of the colour layer's palette: fully
  // transparent colours give 0, so do colours neither found nor storable. 0 when the layer is of
  // another kind, else 1.
  static int GetColorfromIndexColorLayer(QVLayer *layer, uint32_t *colour, int addIfMissing);
  // The default palette: 16 colours, their halves, then 0.
  static void InitColorLUT(QVColorLUT &table);
  // Every pixel of index from becomes to; changed receives their bounding rectangle. 1 when any did.
  int ReplaceColorIndex(UCRect &changed, BYTE from, BYTE to);

 protected:
  void ReadSelfMain(UCArchive &ar) override;
  void WriteSelfMain(UCArchive &ar) override;
  void readColorLayerParameter(UCArchive &ar);
  void writeColorLayerParameter(UCArchive &ar);
  void CreateMipmap() override;
  int NeedRefreshMipmap() override;
  void LayerMergeFullColor() {}
  void LayerMergeIndexColor() {}

 private:
  QVColorLUT m_lut;
};
