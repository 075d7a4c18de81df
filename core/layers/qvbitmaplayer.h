// The raster layer (kind word 1, "qbt"): a layer whose pixels live in one tiled image, and the base of
// most other kinds. It may carry a page filter and the settings of one filter plug-in, and a panel
// frame area that limits where it is drawn.
//
// Its class section: the filter type, the filter's data, a nested section with the plug-in, the filter
// offset, then the frame area. Older, shorter sections read with defaults for the missing tail.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uchandle.h"
#include "core/layers/qvlayer.h"

class QVColorLUT;
class QVFilter;
class QVLPIModule;

class QVBitmapLayer : public QVLayer {
 public:
  QVBitmapLayer();
  ~QVBitmapLayer() override;

  // ---- added virtual operations
  virtual QVColorLUT *GetColorLUT() const { return nullptr; }
  virtual void SetColorLUT(QVColorLUT *) {}
  virtual void ClearFilterOffset() { m_filterOffset = UCPoint(0, 0); }
  virtual void SetFilterOffset(const UCPoint &offset) { m_filterOffset = offset; }
  virtual void ReadSelfMain(UCArchive &ar);
  virtual void WriteSelfMain(UCArchive &ar);

  // ---- overrides of the layer
  int IsGradationLayer() const override { return GetBitCount() >= 8 && !GetColorLUT(); }
  int IsUseSetting() const override { return m_lpiModule != nullptr; }
  int IsUseSpecialAttribute() const override { return 1; }
  // An empty image of width x height pixels at the resolution; no block is allocated yet.
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Destroy() override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;
  UCRect GetFrameArea() const override { return m_frameArea; }
  // A copy for the page, which may have other resolutions: a layer of another resolution has its
  // frame area and filter offset carried over to the copy's resolution and offset. Conversions of the
  // pixels to another resolution are the resolution converter's.
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  // This layer's filter and plug-in become copies of the source's; the filter offset stays.
  void CopyFilter(const QVBitmapLayer &source);

  // ---- accessors
  int IsValidFilter() const { return m_filter != nullptr; }
  QVFilter *GetFilter() const { return m_filter; }
  QVLPIModule *GetLPIModule() const { return m_lpiModule; }
  UCHandle &GetLPISettingParam() { return m_lpiSettingParam; }
  UCPoint GetFilterOffset() const { return m_filterOffset; }
  void SetFrameArea(const UCRect &area) { m_frameArea = area; }
  void ClearFrameArea() { m_frameArea.SetRectEmpty(); }
  int GetOffsetOnlyMove() const { return m_offsetOnlyMove; }
  void SetOffsetOnlyMove(int on) { m_offsetOnlyMove = on; }

 protected:
  void CreateMipmap() override;
  int NeedRefreshMipmap() override;

  void readQVParameter(UCArchive &ar);
  void writeQVParameter(UCArchive &ar);
  void readLumoraParameter(UCArchive &ar);
  void writeLumoraParameter(UCArchive &ar);
  // Frees what the layer owns beside its image.
  void ReleaseFilter();

  QVFilter *m_filter = nullptr;
  QVLPIModule *m_lpiModule = nullptr;  // not owned
  UCHandle m_lpiSettingParam;
  UCPoint m_filterOffset;
  UCRect m_frameArea;
  int32_t m_offsetOnlyMove = 0;
};
