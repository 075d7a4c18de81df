// The folder (kind word 0x10001, "qlf"): it gathers the layers below it with a deeper palette indent.
// Its own image is its preview, a merged picture of the contents, which the page renderer draws in
// place of them while the folder is closed, not edited and the preview is on. It also carries the data
// of 2D and 3D layouts and eight filter slots. Bitmap folders, frame folders and text folders derive
// from it.
//
// Its class section follows the raster layer's: int32 open, int32 canInOut, a nested section with the
// folder block, int32 usePreview, a nested section with the extra data type and the layout data, a
// nested section with the filter slots (count 8, then eight records), int32 brOptimize, int32
// clippingMask. Older, shorter sections read with defaults for the missing tail.
#pragma once

#include <cstdint>

#include "common/memory/uchandle.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerfilterdata.h"
#include "core/layers/qvlayoutinfo.h"

class QVFolderLayer : public QVBitmapLayer {
 public:
  struct _LOWERSETTINGS {
    int32_t layerId;
    int32_t visibility;
    int32_t modifyCount;
  };
  enum : uint32_t { EXTRA_3DLT = 0x01, EXTRA_2DLT = 0x10 };

  QVFolderLayer();
  ~QVFolderLayer() override;

  // ---- palette state
  int IsOpen() const override { return m_open; }
  void SetOpen(int open) override { m_open = open; }
  int IsEdit() const override { return m_editCount > 0; }
  // Nested: only the outermost end makes the preview again.
  virtual void SetEdit(int on);
  virtual int CanInOut() const { return m_canInOut; }
  virtual void SetCanInOut(int on) { m_canInOut = on; }
  int IsUsePreview() const override { return m_usePreview; }
  virtual void SetUsePreview(int on) { m_usePreview = on; }
  virtual int IsBROptimize() const { return m_brOptimize; }
  virtual void SetBROptimize(int on) { m_brOptimize = on; }
  // Whether the preview stands for the contents under the render flags.
  virtual int CanUsePreview(uint32_t flags) const;
  int CanUsePreview(QVPageView *view, uint32_t flags) const override;
  void OpenClose(int refresh) override;
  virtual void FolderOpen(int refresh) {
    if (!m_open) OpenClose(refresh);
  }
  virtual void FolderClose(int refresh) {
    if (m_open) OpenClose(refresh);
  }
  int IsClippingMask() const override { return m_clippingMask; }
  void SetClippingMask(int on) { m_clippingMask = on; }
  uint32_t GetExtraDataType() const override { return m_extraDataType; }
  void SetExtraDataType(uint32_t type) { m_extraDataType = type; }
  int GetEditCount() const { return m_editCount; }

  // ---- preview and cache
  // Rebuilds the preview when the contents changed since the last one, or with force.
  void RefreshPreview(int force);
  // The cache the page renderer draws the contents into, of the target's size and depth.
  UCVOffscreen *GetRenderCache(UCVOffscreen *target) override;
  const UCTArray<_LOWERSETTINGS> &GetLowerSettings() const { return m_lowerSettings; }
  // Follow-ups after layers were removed from, and before, a save of the page.
  static void ClearLayerFinish(const QVLayerPtrArray &layers);
  static void UpdatePreviewForSave(const QVLayerPtrArray &layers);

  // ---- layouts and filters
  QV3DLTLayerInfo &Get3DLTLayerInfo() { return m_layerInfo3DLT; }
  QV2DLTLayerInfo &Get2DLTLayerInfo() { return m_layerInfo2DLT; }
  UCVOffscreen *GetTextureImage() const;
  QVRulerObject *Get3DVanishObject() const override {
    return m_layerInfo3DLT.GetRulerInfo().GetVanisihRulerDirect();
  }
  static QVFolderLayer *LayerTo3DLTLayer(QVLayer *layer);
  static QVFolderLayer *LayerTo2DLTLayer(QVLayer *layer);
  // Images of the given record are deep-copied in.
  void Set2DLTLayerInfo(const _IMPORT2DLTINFO &info);
  // New members of a 3D layout folder, placed in the page at the folder's index when insert is 1; null
  // for any other folder or when the page cannot make them.
  QVLayer *Create3DPreviewLayer(int insert);
  QVFolderLayer *Create3DLTRenderingLayer(int insert);
  // The 3D layout's members: the preview (a raster V3 layer) and the rendering folder, one indent deeper.
  QVLayer *Find3DPreviewLayer() const;
  QVFolderLayer *Find3DLTRenderingLayer() const;
  static QVLayer *LayerTo3DPreviewLayer(QVLayer *layer);
  static QVFolderLayer *LayerTo3DLTRenderingLayer(QVLayer *layer);
  // The 3D position relative to the offset, scaled from the offset resolution.
  void Get3DLTAdjustOffset(UCPoint &out, const UCPoint &offset, double scale) const;
  void Get3DLTOffset(UCPoint &out) const { Get3DLTAdjustOffset(out, GetOffset(), GetResolution()); }
  // In the layer's pixels, or the page's when layer is null.
  void Get3DLTFrameRect(UCRect &out, const QVLayer *layer) const;
  void Set3DLTFrameRect(const UCRect &rect);
  // An unset size becomes the page's (2 pixels without a page) and is kept.
  void Get3DLTBaseSize(UCLength &width, UCLength &height);
  void Set3DLTBaseSize(const UCLength &width, const UCLength &height);
  void GetRulerObjectArray(UCTArray<QVRulerObject *> &out);
  // After copying layers: copies of 3D layout folders and frame folders are linked to the copies of their
  // members by new identities.
  static void CopyLayerFinish(const QVLayerPtrArray &copies, const QVLayerPtrArray &sources);
  void GetFilterData(int i, int &enabled, QVLayerFilterData &data) const;
  void SetFilterData(int i, int enabled, const QVLayerFilterData &data);
  UCHandle &GetFolderBlock() { return m_folderBlock; }

  // ---- saving down
  // Whether a folder above the layer becomes a group when saved down: the first enclosing folder that
  // draws a preview or holds a layout decides, unless it is a text folder.
  static int IsExistConvertToGroupInRoot(const QVLayer *layer);
  // A folder that draws a preview, or holds a 2D or 3D layout, becomes a group for the older versions.
  // The group of the older versions holding the converted contents and their merged picture; null
  // when nothing converts.
  QVLayer *ConvertToGroup(CHECKANDCONVERTINFO &info, int) override;
  int CanConvertToGroup() const override {
    return GetLayerType() == QVKIND_FOLDER && (m_usePreview == 1 || (m_extraDataType & 0x11) != 0);
  }

  // ---- overrides
  uint32_t GetLayerCategory() const override { return m_category ? m_category : GetLayerClass(); }
  void SetLayerCategory(uint32_t c) override;
  void OffsetOffset(const UCPoint &delta) override;
  void AdjustOffset(const UCPoint &) override {}
  int IsUseSetting() const override { return m_extraDataType != 0; }
  // Unlike the raster layer's, the image keeps its offset and the extent rectangle stays.
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Destroy() override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  // The preview, when it applies; the contents are the page renderer's.
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 protected:
  void ReadFolderSection(UCArchive &ar);
  void WriteFolderSection(UCArchive &ar);
  void TakeSnapshot(const QVLayerPtrArray &list);
  // The folder's members in list order, from its page.
  void GetLowerLayers(QVLayerPtrArray &out) const;

  int32_t m_open = 1;
  int32_t m_editCount = 0;
  int32_t m_canInOut = 1;
  int32_t m_usePreview = 0;
  UCTArray<_LOWERSETTINGS> m_lowerSettings;
  UCVOffscreen *m_renderCache = nullptr;
  int32_t m_brOptimize = 1;
  int32_t m_clippingMask = 0;
  UCHandle m_folderBlock;
  uint32_t m_extraDataType = 0;
  QV3DLTLayerInfo m_layerInfo3DLT;
  QV2DLTLayerInfo m_layerInfo2DLT;
  int32_t m_filterEnabled[8] = {};
  QVLayerFilterData m_filterData[8];
};
