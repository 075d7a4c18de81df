// The balloon layer (kind word 0x800001, "qt4"): a frame-line layer whose rulers and tails outline one
// speech balloon. Its image is the outline (black) and inside (white) as 2 bits at the ruler extent,
// drawn in the line and inside colours; the inside may take a screen tone of its own tone layer. It owns
// the text layer of its words and keeps a fit area (layer pixels) inside the balloon for them. Raster
// frames, when used, stand in for the rulers as the balloon's picture, with untouched copies beside them
// from which every resampling starts.
//
// Sections: qvtextframev4layer.cpp (fields, copies, the file), qvtextframev4layerrender.cpp (drawing),
// qvtextframev4layerfit.cpp (fit area, fitting, transforms).
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerarranger.h"

class QVText;
class QVTextFrameV4Info;
class QVTextLayer;
class QVToneLayer;
class QVVectorizeV4;

class QVTextFrameV4Layer : public QVFrameLineLayer {
 public:
  QVTextFrameV4Layer();
  ~QVTextFrameV4Layer() override;

  // ---- overrides of the layer
  int IsBalloonLayer() const override { return 1; }
  void SetVisibility(int visible) override;
  void OffsetOffset(const UCPoint &delta) override;
  void AdjustOffset(const UCPoint &) override {}
  void SetPageDocument(QVPageDocument *page) override;
  // At most five points.
  int SearchAlpha(UCPoint *points, int count) override;
  int SearchPixel(UCPoint *points, int count) override;
  void GetExtentRect(RECT &out) override;
  void Destroy() override;
  QVLayer *CopyLayer(int withContents, QVPageDocument *page, uint32_t flags, int footer) override;
  void Render(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void RenderWithDummy(QVDummyLayerManager *, UCVOffscreen *image, QVPageView *view,
                       const _RENDERLAYERINFO &info) override {
    Render(image, view, info);
  }
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) override;
  int BitmapBlendRenderImpl(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  void RenderThumbnail(UCVOffscreen *image, int mode) override;
  uint64_t GetUsedMemory(int mode) const override;
  int IsUseSetting() const override { return 1; }
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;
  void GetFrameExtent(RECT &out) override;
  QVLayer *GetTextLayer() const override;
  void ConvertToRasterAndText(CHECKANDCONVERTINFO &info, QVLayerPtrArray &layers) override;

  // ---- life cycle
  using QVFrameLineLayer::Create;
  // With text 1 a new empty text layer; with refresh 1 the image is drawn.
  void Create(UCString name, int withText, int refresh) override;

  // ---- the image
  // Outline, inside and tails (merged into their outlines) into the image, its pixel (0, 0) at origin
  // (image pixels).
  void InternalRender(UCVOffscreen *image, UCPoint origin, int selectedOnly) override;
  void InternalRender(UCVOffscreen *image) override { InternalRender(image, UCPoint(0, 0), 0); }
  int RefreshRulerImage(double resolution) override;
  // Keeps a placed fit area where it is on the page; a hidden frame only notes that it is out of date.
  int RefreshRulerImage() override;
  using QVRulerLayer::LayerRender;
  int LayerRender(QVLayer *target);
  // Frame and text as a new 32-bit image at percent of the page's size; null when nothing shows.
  UCVOffscreen *CreateBalloonImage(double percent);

  // ---- the look
  using QVRulerLayer::GetInsideColor;
  using QVRulerLayer::GetLineColor;
  // 0 when the colour was the same.
  int SetLineColor(uint32_t colour);
  int SetInsideColor(uint32_t colour);
  int IsFrameVisible() const { return m_frameVisible; }
  void SetFrameVisible(int visible);
  int IsRefreshPending() const { return m_refreshPending; }
  // Millimetres at 9600; 0 without an object to average, the length unchanged.
  int GetLineWidthAverage(UCLength &out) const;
  int GetTailWidthAverage(UCLength &out) const;
  using QVRulerFunction::GetLineWidthAverage;
  int SetLineWidth(const UCLength &width);
  int SetTailWidth(const UCLength &width);
  // A new frame takes the record; an existing one fills it.
  void GetTextFrameInfo(QVTextFrameV4Info &info);

  // ---- the text
  QVTextLayer *GetFrameTextLayer() const { return m_text; }
  void SetText(const QVText &text, int refresh);
  int GetTextWordCount() const;
  int GetCharacterPath(UCString &out) const;

  // ---- extents, page pixels
  void GetUnionFrameExtent(RECT &out);
  void GetExtentRectWithoutTail(RECT &out);

  // ---- the fill tone
  QVToneLayer *GetToneLayer() const { return m_tone; }
  int IsUseTone() const { return m_useTone; }
  void SetUseTone(int on) { m_useTone = on; }

  // ---- the fit area, layer pixels
  const UCRectD &GetFitRect() const { return m_fitRect; }
  void SetFitRect(const UCRectD &r) { m_fitRect = r; }
  int IsUseFit() const { return m_useFit; }
  void SetUseFit(int on) { m_useFit = on; }
  int GetUserFit() const { return m_userFit; }
  void SetUserFit(int on) { m_userFit = on; }
  void SetUseUserFitArea(int on) { m_userFit = on; }
  int IsUseUserFitArea() const { return m_userFit == 1 && !m_fitRect.IsRectEmpty(); }
  int CanUseFit() const { return m_useFit != 0 && !m_fitRect.IsRectEmpty(); }
  // Whether the view's text-frame control fits frame and text to each other.
  int GetAutoFit() const { return m_useFit; }
  void CalcFitRect();
  void NormalizeFitRect();
  int FitWork(int fitText, int keepAspect, int apply);
  int FitPosWork(int moveText, int);
  // The four points (ruler units) give the new box of the rulers (index -1: all of them).
  virtual void TransformRuler(const UCPointD *points, int index, int flag);
  virtual void TransformRulerFix(const UCPointD *points, int index, int flag);
  void TransformRasterFrame(const UCPointD *points);

  // ---- raster frames
  int IsUseRasterFrame() const { return m_useRasterFrame; }
  void SetUseRasterFrame(int on) { m_useRasterFrame = on; }
  int GetRasterFrameCount() const { return m_rasterFrames.GetSize(); }
  QVLayer *GetRasterFrame(int index) const { return m_rasterFrames[index]; }
  // List 0 the raster frames, 1 their sources; the balloon owns both.
  QVLayerPtrArray &GetRasterFrames(int list) { return list & 1 ? m_rasterSources : m_rasterFrames; }
  // The balloon owns the layer; keep 1 also keeps a copy of it as its source.
  void AddRasterFrame(QVLayer *layer, int keep);
  // all 1 also deletes the sources.
  void ClearRasterFrame(int all);
  void DeleteRasterFrames(int list);
  // Moves the other frame's lists into this one, when the other uses raster frames.
  void CopyRasterFrame(QVTextFrameV4Layer &other);

  // ---- arrangement patterns
  void GetRulerArrangeData(QVRulerArrangeData &out) const { out = m_arrange; }
  void SetRulerArrangeData(const QVRulerArrangeData &in) {
    m_arrange = in;
    m_arrangeStored = 1;
  }

  // The seed of the fit area: the extent's proportions with a shorter half side of 10 pixels; empty
  // for an extent without width or height.
  static UCRect FitSeed(const UCRect &extent);
  // Black or white of a colour, keeping its top byte, for output without colour.
  static uint32_t GreyRule(uint32_t colour);

 protected:
  int IsTextFrameRuler() const override { return 1; }

 private:
  bool UsesRasterFrames() const { return m_useRasterFrame && m_rasterFrames.GetSize() > 0; }
  double PageResolution() const;
  double OffsetRes() const;
  void MakeTextLayer();
  void MakeToneLayer(uint32_t printability);
  void RenderText(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info, int withClip);
  void RenderTone(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info, bool grey);
  // Aligns the text's centre and the fit area's; fitPos also falls back on the frame extents.
  int AlignCentres(int moveText, bool fitPos);
  void MoveFrame(const UCPoint &shift);
  UCRect RulerExtentInLayer(const UCRect &rulers) const;
  void ReadRasterPart(UCArchive &ar);
  // The frame with its tails merged, for drawing.
  QVTextFrameV4Layer *MergedFrame();

  // While the image is rebuilt the extent is the rulers' alone.
  int m_rulersOnly = 0;
  int32_t m_frameVisible = 1;
  QVTextLayer *m_text = nullptr;
  int32_t m_refreshPending = 0;
  QVRulerArrangeData m_arrange;
  // 0 for a balloon whose file held an empty arrangement section: it writes one again.
  int32_t m_arrangeStored = 1;
  UCRectD m_fitRect;
  int32_t m_useFit = 0;
  int32_t m_userFit = 0;
  int32_t m_useTone = 0;
  QVToneLayer *m_tone = nullptr;
  int32_t m_useRasterFrame = 0;
  QVLayerPtrArray m_rasterFrames;
  QVLayerPtrArray m_rasterSources;
};
