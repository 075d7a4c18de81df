// The frame folder (kind word 0x40000001, "qff"): a folder whose contents show only inside its closed
// panels, with the panel outlines drawn over them. It keeps a 2-bit frame image (the outlines) and a
// 1-bit mask (set outside the closed panels) and lends them to a raster and a mask layer to draw.
//
// Its class section: the folder's section, the ruler section, then one section with int32 hasFrame,
// the frame image stream, int32 hasMask, the mask stream, the frame space, int32 invisibleFrame,
// int32 separateFrame and the frame layer ID (the last three only in newer files).
#pragma once

#include "common/length/uclength.h"
#include "core/documents/qvprintsettings.h"
#include "core/layers/qvaliasid.h"
#include "core/layers/qvfolderlayer.h"
#include "core/frames/qvrulerfunction.h"

class QVFrameFolderLayer : public QVFolderLayer, public QVRulerFunction {
 public:
  using QVLayer::LayerToPage;
  using QVLayer::PageToLayer;
  using QVRulerFunction::GetTypeRuler;
  QVFrameFolderLayer();
  ~QVFrameFolderLayer() override;

  void Create(int width, int height, int bitCount, double resolution, UCString name) override {
    Create(width, height, bitCount, resolution, name, 0);
  }
  virtual void Create(int width, int height, int bitCount, double resolution, UCString name, int makeBase);
  void Destroy() override;
  QVLayer *CopyLayer(int full, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void OffsetOffset(const UCPoint &delta) override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  int IsInvisibleFrame() const override { return m_invisibleFrame; }
  void SetInvisibleFrame(int v) { m_invisibleFrame = v; }
  int IsSeparateFrame() const override { return m_separateFrame; }
  QVRulerDataBase *GetRulerData() override { return GetRuler() ? GetRuler()->GetDataBase() : nullptr; }
  int GetRulerCount() const override { return QVRulerFunction::GetRulerCount(); }
  QVRulerObject *GetRulerObject(int i) const override { return QVRulerFunction::GetRulerObject(i); }
  void SetSeparateFrame(int v) { m_separateFrame = v; }
  const UCLength &GetFrameSpace() const { return m_frameSpace; }
  void SetFrameSpace(const UCLength &v) { m_frameSpace = v; }
  QVAliasID &GetFrameLayerID() { return m_frameLayerID; }
  UCVOffscreen *GetMaskImage() const { return m_maskImage; }
  // The companion layers, lent their image; null while the image is missing.
  QVLayer *GetMaskLayer();
  QVLayer *GetFrameImageLayer();

  // Remakes the frame image and the mask at the resolution over the whole page.
  int RefreshRulerImage(double resolution) override;
  int RefreshRulerImage() override;
  // The panels' bounds with the frame space, in layer pixels, stored as the frame area.
  void CalcFrameArea();
  // At least 10 mm each way, centred, and inside the page (page pixels).
  UCRect CalcFrameAreaSub(const UCRect &rect) const;
  void SetFrameAreaAndClip(const UCRect &rect) { SetFrameArea(CalcFrameAreaSub(rect)); }
  // Distances from the panels to the frame area's sides, in layer pixels, at least the frame space.
  void GetFrameMergin(int &left, int &top, int &right, int &bottom) const;
  // The frame area as the panels widened by the distances, inside the page.
  void SetFrameMergin(int left, int top, int right, int bottom);
  // The frame image's drawn extent in page pixels; empty without one.
  UCRect GetFrameImageExtent() const;
  // The panels' bounds with their lines, in page pixels; empty without panels. A frame area smaller
  // than this cuts the panels' own ink and border.
  UCRect GetPanelsPageRect() const { return PanelPageRect(0); }
  void GetExtentRect(RECT &out) override;
  uint64_t GetUsedMemory(int inMemoryOnly) const override;

  int IsRegistPrintSettings() const { return m_registPrintSettings; }
  int GetPrintSettings(QVPrintSettings &out) const;
  void SetPrintSettings(const QVPrintSettings &settings);
  void ClearPaperSettings() { m_printSettings.ClearPaperSettings(); }
  void ClearPaperSettings(int32_t width, int32_t height, double resolution, const UCString &printerName);

  int SearchPixel(UCPoint *points, int count) override;
  // 1 when the polygon (a point, for count 1) meets a panel.
  virtual int SearchPixelForFrame(const UCPoint *points, int count);

  void Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void FrameRender(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info, int withMask) override;
  void FrameRenderMain(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info, int withMask,
                       QVLayer *layer);
  // The overlay: the panels while the folder is edited or a drag highlights it, then the raster overlay.
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) override;

  // One folder per panel beyond the first, each followed by full copies of the contents, appended to
  // newLayers with the layer each came from in sources. Answers the order decision for two panels.
  int SeparateFrame(QVLayerPtrArray &newLayers, QVLayerPtrArray &sources, int reverse, int direction);
  void CopyFrameImage(const QVFrameFolderLayer &source);
  // The frame group of the older versions: the converted contents, then the mask and the frame lines
  // as layers of their own while the panels show.
  QVLayer *ConvertToFrameGroup(CHECKANDCONVERTINFO &info) override;

 private:
  void InternalRender(UCVOffscreen *frame, UCVOffscreen *mask);
  // The ruler section, or the panel form an older build wrote there.
  void ReadRulerSection(UCArchive &ar);
  void MakeCompanions();
  void Lend(QVLayer *companion, UCVOffscreen *image);
  UCRectD PanelBounds(int withSpace) const;
  // The panel bounds in page pixels, without the frame space.
  UCRect PanelPageRect(int withSpace) const;

  int32_t m_invisibleFrame = 0;
  int32_t m_separateFrame = 0;
  QVAliasID m_frameLayerID;
  UCVOffscreen *m_maskImage = nullptr;
  UCLength m_frameSpace{0, 2, 600};
  QVLayer *m_maskLayer = nullptr;
  QVLayer *m_frameImageLayer = nullptr;
  int32_t m_registPrintSettings = 0;
  QVPrintSettings m_printSettings;
};
