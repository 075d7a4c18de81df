// The group of the older layer model (kind 0x1001, "qgu"; a frame group 0x2001, "qfg", stands for one
// panel, its frame area the panel): a raster layer whose image holds a ready composite of the group,
// and an owned list of contained layers (index 0 at the bottom), each kept in its own layer file beside
// the group's. It also carries 2D and 3D layout data, eight filter slots and print settings.
//
// Its class section follows the raster layer's: section A (frame area, attribute, the layout sections,
// the colour-revision flag when the document mode has 0x10000000), section B (entry count, then per
// entry the kind word and the file name), and from version 0x400 section C (count 8, eight filter
// records) followed by the print settings.
#pragma once

#include <cstdint>

#include "core/documents/qvprintsettings.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerfilterdata.h"
#include "core/layers/qvlayoutinfo.h"

class QVGroupLayer : public QVBitmapLayer {
 public:
  QVGroupLayer();
  ~QVGroupLayer() override;

  // ---- added operations
  virtual void Create(int width, int height, int bitCount, double resolution, UCString name, int withFrame);
  void Create(int width, int height, int bitCount, double resolution, UCString name) override {
    Create(width, height, bitCount, resolution, name, 0);
  }
  virtual int IsInLayerModified() const;
  // Appends the current-kind folder made from this group (a frame folder for kind 0x2001) and copies
  // of its contents.
  void ConvertV4(uint32_t kind, QVLayerPtrArray &out);
  virtual void SetInLayerDelete(int on) { m_inLayerDelete = on; }
  virtual void PushModifyAllContain();
  virtual void SetOffsetMyself(const UCPoint &p) { QVLayer::SetOffset(p); }
  // Moves the group by the point keeping its image over the whole page (grown where it would leave
  // part of the page uncovered); with rebase the offset first goes into the frame area.
  virtual void OffsetPreview(const UCPoint &point, int rebase);
  // A frame group cuts its contents to its frame.
  virtual void CutOuterFrameArea();
  int SearchAlpha(UCPoint *points, int count) override;
  int SearchPixel(UCPoint *points, int count) override;
  virtual int GetHaveUnknownLayer() const;
  // At the bottom (index 0) or on top; the index the layer took.
  virtual int InsertLayer(QVLayer *layer) { return m_contain.Insert(layer, 0, 0); }
  virtual int AddLayer(QVLayer *layer) { return m_contain.SimpleInsert(layer, m_contain.GetCount()); }
  void ClearLayer() { m_contain.Clear(); }
  int GetLayerCount() const { return m_contain.GetCount(); }
  QVLayer *GetLayer(int i) const { return m_contain.GetLayer(i); }
  QVLayerArray *GetLayerArray() override { return &m_contain; }

  int GetSimpleRender() const override { return m_simpleRender; }
  void SetSimpleRender(int on) override { m_simpleRender = on; }
  uint32_t GetAttribute() const { return m_attribute; }
  QV2DLTInfo &Get2DLTInfo() { return m_info2DLT; }
  QV3DLTInfo &Get3DLTInfo() { return m_info3DLT; }
  void Modify2DLT(const _IMPORT2DLTINFO &info) {
    m_attribute |= 1;
    QV2DLTInfo::CopyMembers(m_info2DLT.info, info);
  }
  void Modify3DLT(const QV3DLTInfo &info) {
    m_attribute |= 2;
    m_info3DLT = info;
  }
  UCVOffscreen *GetTextureImage() const { return (m_attribute & 1) ? m_info2DLT.info.textureImage : nullptr; }
  void GetFilterData(int i, int &enabled, QVLayerFilterData &data) const;
  void SetFilterData(int i, int enabled, const QVLayerFilterData &data);
  int GetPrintSettings(QVPrintSettings &out) const;
  void SetPrintSettings(const QVPrintSettings &settings);
  int GetImageColorRevised() const { return m_imageColorRevised; }
  void ClearPaperSettings() { m_printSettings.ClearPaperSettings(); }
  // The paper of the group's print settings: size, resolution and the name it goes by.
  void ClearPaperSettings(int32_t width, int32_t height, double resolution, const UCString &name) {
    ClearPaperSettings();
    m_printSettings.m_paperWidth = width;
    m_printSettings.m_paperHeight = height;
    m_printSettings.m_paperResolution = resolution;
    m_printSettings.m_printerName = name;
  }

  // ---- overrides
  // Each contained layer as well as the group.
  void PushBackup() override;
  void PopBackup() override;
  void ChangeLayerPath(UCFilePath &pageFolder) override;
  void PushTemporary(UCFilePath &folder) override;
  void PopTemporary() override;
  void DeleteTemporary() override;
  int IsOwnLayerFile(UCFilePath &path) const override;
  void SetOffset(const UCPoint &offset) override;
  void SetOffset(const UCLength &x, const UCLength &y) override;
  uint64_t GetUsedMemory(int inMemoryOnly) const override;
  void CutOuterArea(UCRect area) override;
  int IsEmptyTextLinkIndex(unsigned index) const override;
  void SetSerializeVersion(uint16_t version) override;
  void ClearSerializeVersion() override;
  void SetSaveMode(uint16_t mode) override;
  int IsModified() const override;
  int GetHaveEffectLayer() const override { return m_haveEffectLayer; }
  void SetPageDocument(QVPageDocument *page) override;
  void GetContainLayer(QVLayerPtrArray &out) override;
  void GetContainLayerWithSelf(QVLayerPtrArray &out) override;
  int GetContainLayerCount() const override;
  double GetContainLayerResolution(int forContent) const override;
  int GetContainLayerFrame() const override;
  void GetVisibleContainLayer(QVLayerPtrArray &out, int essential) override;
  void GetExtentRect(RECT &out) override;
  int IsUseSetting() const override { return GetLayerType() == QVKIND_FRAME_GROUP; }
  void OffsetOffset(const UCPoint &delta) override;
  void AdjustOffset(const UCPoint &delta) override;
  void Destroy() override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  // The group's image, or its contents composed when the view edits it, for output, or not drawn simply.
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void RenderWithDummy(QVDummyLayerManager *, UCVOffscreen *dst, QVPageView *view,
                       const _RENDERLAYERINFO &info) override {
    Render(dst, view, info);
  }
  // Contained files that are missing, or whose names are not plain file names, are skipped.
  // The contents' overlays too while the view edits the group or it is not drawn simply.
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 private:
  void ReadEntries(UCArchive &ar);
  void WriteEntries(UCArchive &ar);

  QVLayerArray m_contain;
  // Set while the group moves only its own image.
  int m_offsetSelfOnly = 0;
  int32_t m_simpleRender = 1;
  int32_t m_haveEffectLayer = 0;
  int32_t m_inLayerDelete = 0;
  uint32_t m_attribute = 0;
  QV2DLTInfo m_info2DLT;
  QV3DLTInfo m_info3DLT;
  int32_t m_filterEnabled[8] = {};
  QVLayerFilterData m_filterData[8];
  int32_t m_imageColorRevised = 1;
  int32_t m_havePrintSettings = 0;
  QVPrintSettings m_printSettings;
};
