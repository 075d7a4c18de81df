// The text group (kind word 0x4001): the older form of a speech balloon. A group holding one text layer
// and the balloon's material (raster layers, or a ruler layer outlining it), with the balloon's colours,
// widths, tails, fitting and zoom, and optionally a complete second group kept as its backup.
// Lengths of tails and control points are millimetres.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "core/layers/qvgrouplayer.h"

class QVTextLayer;

struct _TAILINFO {
  UCPointD point[3];
};

struct _INSERTTEXTFRAMEINFO {
  QVTextLayer *text = nullptr;
  class QVTextGroupLayer *backup = nullptr;
  uint32_t materialType = 0;
  int32_t openFrame = 1;
  int32_t reserved = 0;
  int32_t fit = 0;
  int32_t fixImageRatio = 0;
  int32_t textFrameOffsetX = 0, textFrameOffsetY = 0;
  double zoomX = 1.0, zoomY = 1.0;
  double lineWidthMM = 0, tailWidthMM = 0;
  uint32_t lineColor = 0;
  int32_t fill = 0;
  uint32_t insideColor = 0;
  // In whole pixels at 9,600 pixels per inch.
  UCTArray<_TAILINFO> tails;
};

inline constexpr uint32_t QVTEXTGROUP_MATERIAL_RASTER = 1;
inline constexpr uint32_t QVTEXTGROUP_MATERIAL_RULER = 0x2000001;

class QVTextGroupLayer : public QVGroupLayer {
 public:
  QVTextGroupLayer();
  ~QVTextGroupLayer() override;

  // ---- overrides of the group
  void SetSerializeVersion(uint16_t version) override;
  void ClearSerializeVersion() override;
  void SetSaveMode(uint16_t mode) override;
  void PushBackup() override;
  void PopBackup() override;
  void OffsetOffset(const UCPoint &delta) override;
  void SetPageDocument(QVPageDocument *page) override;
  int SearchAlpha(UCPoint *points, int count) override;
  int SearchPixel(UCPoint *points, int count) override;
  void Destroy() override;
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void RenderWithDummy(QVDummyLayerManager *, UCVOffscreen *dst, QVPageView *view,
                       const _RENDERLAYERINFO &info) override {
    Render(dst, view, info);
  }
  // The contained layers' overlays as a group's, then the outline of the union frame area.
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) override;
  void RenderThumbnail(UCVOffscreen *thumbnail, int mode) override;
  int IsUseSetting() const override { return 0; }
  void ChangeLayerPath(UCFilePath &pageFolder) override;
  int IsOwnLayerFile(UCFilePath &path) const override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;
  int IsInLayerModified() const override;
  void PushModifyAllContain() override;

  // ---- contents
  // Appended at the end.
  void SetTextLayer(QVTextLayer *text);
  // The last contained text layer; null for a group without one.
  QVTextLayer *GetHaveTextLayer() const;
  void DeleteHaveTextLayer();
  uint32_t GetMaterialType() const;
  QVLayer *GetMaterialLayer(int n) const;
  int GetMaterialLayerCount() const;

  // ---- the balloon
  int GetFit() const { return m_fit; }
  void SetFit(int on) { m_fit = on; }
  int GetFixImageRatio() const { return m_fixImageRatio; }
  void SetFixImageRatio(int on) { m_fixImageRatio = on; }
  void GetZoom(double &x, double &y) const { x = m_zoomX, y = m_zoomY; }
  void SetZoom(double x, double y) { m_zoomX = x, m_zoomY = y; }
  void GetOldZoom(double &x, double &y) const { x = m_oldZoomX, y = m_oldZoomY; }
  void SetOldZoom(double x, double y) { m_oldZoomX = x, m_oldZoomY = y; }
  const UCRect &GetFittingArea() const { return m_fittingArea; }
  // Any second word but 1 takes the area relative to the frame area's origin.
  void SetFittingArea(const UCRect &area, int asIs);
  const UCPoint &GetTextFrameOffset() const { return m_textFrameOffset; }
  void SetTextFrameOffset(const UCPoint &p) { m_textFrameOffset = p; }
  int GetTailInfoCount() const { return m_tails.GetSize(); }
  const _TAILINFO &GetTailInfo(int i) const { return m_tails[i]; }
  void SetTailInfo(const UCTArray<_TAILINFO> &tails) { m_tails = tails; }
  const UCLength &GetLineWidth() const { return m_lineWidth; }
  void SetLineWidth(const UCLength &w) { m_lineWidth = w; }
  const UCLength &GetTailWidth() const { return m_tailWidth; }
  void SetTailWidth(const UCLength &w) { m_tailWidth = w; }
  uint32_t GetLineColor() const { return m_lineColor; }
  void SetLineColor(uint32_t c) { m_lineColor = c; }
  uint32_t GetInsideColor() const { return m_insideColor; }
  void SetInsideColor(uint32_t c) { m_insideColor = c; }
  const UCPointD &GetCtrlPos(int i) const { return m_ctrl[i & 3]; }
  void SetCtrlPos(int i, const UCPointD &p) { m_ctrl[i & 3] = p; }
  QVTextGroupLayer *GetBackupTextFrame() const { return m_backup; }
  // The group owns the backup; a former one is deleted.
  void SetBackupTextFrame(QVTextGroupLayer *backup);

  // Corners from the frame area and the offset: top-left, bottom-left, bottom-right, top-right.
  void RefreshControl();
  // In group pixels, relative to the group's offset.
  UCRect GetUnionFrameArea() const;
  // In pixels of the page's base resolution.
  UCRect GetUnionFrameAreaForPage() const;
  // 0, and nothing filled, for a group without a backup.
  int GetTextFrameInfo(_INSERTTEXTFRAMEINFO &out) const;
  // Copies of the material layers, each cropped to their united extent, appended to out; keepOrigin 0
  // places them where the extent lies on the page, 1 leaves them at the origin.
  void ConvertRaster(QVLayerPtrArray &out, int keepOrigin);
  // The group as a balloon of the current kind (0x800001; 0x10001 takes the raster form); null for any
  // other kind. depth counts the nested calls of a backup's conversion.
  QVLayer *ConvertV4(uint32_t kind, int depth);
  // The balloon's fit area from the group's fitting area.
  void ConvertFittingArea(class QVTextFrameV4Layer *frame);

 private:
  double PixelsToMM(double pixels) const;
  void PrepareRulerMaterial();

  int32_t m_fit = 0;
  int32_t m_fixImageRatio = 0;
  double m_zoomX = 1.0, m_zoomY = 1.0;
  double m_oldZoomX = 0.0, m_oldZoomY = 0.0;
  UCRect m_fittingArea;
  UCPoint m_textFrameOffset;
  UCTArray<_TAILINFO> m_tails;
  UCLength m_lineWidth;
  UCLength m_tailWidth;
  uint32_t m_lineColor = 0xFF000000u;
  uint32_t m_insideColor = 0xFFFFFFFFu;
  UCPointD m_ctrl[4];
  QVTextGroupLayer *m_backup = nullptr;
};
