// The older-generation vector layer (kind word 0x201, "qvt"): the older engine's packet store, and a
// rendering of it in the layer image. Display and output show that stored rendering, unless a render
// asks for direct drawing or, with simple rendering off, draws finer than the page's base resolution:
// then the packets are drawn again at the target's resolution.
//
// Its class section: the store's section only.
#pragma once

#include <cstdint>

#include "core/documents/qvlegacyvector.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/legacy/qvvectordata.h"

class QVSelectArea;
struct _RENDERLAYERINFO;

class QVVectorLayer : public QVBitmapFolderLayer, public QVLegacyVectorData {
 public:
  QVVectorLayer();
  ~QVVectorLayer() override;

  void OffsetOffset(const UCPoint &delta) override { QVFolderLayer::OffsetOffset(delta); }
  void AdjustOffset(const UCPoint &delta) override;
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Destroy() override;
  void CreateVectorObject() override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  // The output shows the stored rendering or draws the packets itself: no output image to prepare.
  virtual void InternalRender(UCVOffscreen *) {}
  // Cuts the strokes at the rectangle (page pixels at the base resolution), store and image together.
  void CutOuterArea(UCRect rect) override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  void MoveDB(const UCPoint &delta) override;
  void DelPacket(const UCRect &rect) override;
  void InflateRectPacket(int32_t packet, UCRect &rect) override;

  _VECTORRENDERINFO MakeRenderInfo(const POINT &origin, const RECT &rect, QVSelectArea *area, int erase,
                                   int useArea) const;
  _VECTORRENDERINFO MakeRenderInfo(const _RENDERLAYERINFO &info, int erase) const;
  // Copies the stores' packets into the first layer, starting new layers in the array when a store
  // fills up. Without an array, 0 when the first layer filled up.
  static int CopyToMultiLayer(UCTArray<QVVectorDataBase *> &stores, QVLayer *first, QVLayerPtrArray *extra);

  QVVector *GetVectorObject() const { return m_vectorObject; }
  QVVectorDataBase *GetDataBase() const { return m_vectorObject ? m_vectorObject->GetDataBaseObject() : nullptr; }
  int32_t GetSimpleRender() const { return m_simpleRender; }
  void SetSimpleRender(int32_t v) { m_simpleRender = v; }

 private:
  QVVector *m_vectorObject = nullptr;
  int32_t m_simpleRender = 1;
};
