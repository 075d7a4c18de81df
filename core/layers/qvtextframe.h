// The balloon layer (kind word 0x800001) as far as the page views and the layer commands ask about it:
// the extent of its frame and the text layer it holds. The text frame model replaces it; until then it
// answers from what was set on it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvlayer.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

class QVTextFrameV4Layer : public QVLayer {
 public:
  QVTextFrameV4Layer() { SetLayerType(QVKIND_TEXT_FRAME_V4); }
  int IsBalloonLayer() const override { return 1; }
  // A balloon stands among the page's ordinary layers, beside the texts split from it, though its class
  // is the rulers'.
  uint32_t GetLayerCategory() const override { return m_category; }
  void SetLayerCategory(uint32_t category) override { m_category = category; }
  // In page pixels.
  void GetFrameExtent(RECT &out) const { out = m_frameExtent; }
  void SetFrameExtent(const RECT &r) { m_frameExtent = r; }
  void GetExtentRect(RECT &out) override { out = m_extent; }
  void SetExtentRect(const RECT &r) { m_extent = r; }
  // Whether the balloon follows its text's size.
  int GetAutoFit() const { return m_autoFit; }
  void SetAutoFit(int on) { m_autoFit = on; }

  // ---- the balloon's outline, colours, fit area, text, tone fill and raster frames
  QVRulerDataBase *GetRulerData() override { return &m_rulerData; }
  uint32_t GetLineColor() const { return m_lineColor; }
  // The mean line width of the balloon's rulers, in millimetres; 0 mm without any.
  UCLength GetLineWidthAverage() const {
    double sum = 0;
    const int n = m_rulerData.GetObjectCount();
    for (int i = 0; i < n; ++i) sum += m_rulerData.GetObjectA(i)->GetLineWidth().GetAs(2);
    return UCLength(n ? sum / n : 0, 2, 9600);
  }
  void SetLineColor(uint32_t c) { m_lineColor = c; }
  uint32_t GetInsideColor() const { return m_insideColor; }
  void SetInsideColor(uint32_t c) { m_insideColor = c; }
  const UCRectD &GetFitRect() const { return m_fitRect; }
  // Brings the fit rectangle into its normal form; the text frame model does it, nothing until then.
  void NormalizeFitRect() {}
  void SetFitRect(const UCRectD &r) { m_fitRect = r; }
  int IsUseFit() const { return m_useFit; }
  void SetUseFit(int on) { m_useFit = on; }
  int IsUseUserFitArea() const { return m_userFit; }
  void SetUseUserFitArea(int on) { m_userFit = on; }
  int IsUseRasterFrame() const { return m_useRasterFrame; }
  void SetUseRasterFrame(int on) { m_useRasterFrame = on; }
  int IsUseTone() const { return m_useTone; }
  void SetUseTone(int on) { m_useTone = on; }
  // The balloon owns its text and tone layers; null when it has none.
  QVLayer *GetTextLayer() const override { return m_text.get(); }
  void SetTextLayer(QVTextLayer *text) { m_text.reset(text); }
  QVToneLayer *GetToneLayer() const { return m_tone.get(); }
  void SetToneLayer(QVToneLayer *tone) { m_tone.reset(tone); }
  // The text goes into the text layer; the second word asks to lay it out again, which the text model does.
  void SetText(const QVText &text, int) {
    if (m_text) m_text->SetText(text);
  }
  // The two raster-frame lists; the balloon owns their layers.
  QVLayerPtrArray &GetRasterFrames(int list) { return m_rasterFrames[list & 1]; }
  void DeleteRasterFrames(int list);
  ~QVTextFrameV4Layer() override {
    DeleteRasterFrames(0);
    DeleteRasterFrames(1);
  }

  // A copy carries the text and tone layers, the outline and the balloon's words; not the raster frames.
  QVLayer *CopyLayer(int full, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  // The class section holds the balloon's words and its text layer whole (a layer file of its own
  // inside the section); an untagged section is kept as it was read.
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 private:
  uint32_t m_category = QVCATEGORY_ORDINARY;
  int32_t m_autoFit = 0;
  RECT m_frameExtent{0, 0, 0, 0};
  RECT m_extent{0, 0, 0, 0};
  QVRulerDataBase m_rulerData;
  uint32_t m_lineColor = 0;
  uint32_t m_insideColor = 0x00FFFFFF;
  UCRectD m_fitRect;
  int m_useFit = 0, m_userFit = 0, m_useRasterFrame = 0, m_useTone = 0;
  std::unique_ptr<QVTextLayer> m_text;
  std::unique_ptr<QVToneLayer> m_tone;
  QVLayerPtrArray m_rasterFrames[2];
  std::vector<uint8_t> m_stored;
  uint32_t m_storedEndian = 0;
};

inline void QVTextFrameV4Layer::DeleteRasterFrames(int list) {
  QVLayerPtrArray &frames = m_rasterFrames[list & 1];
  for (int i = 0; i < frames.GetSize(); ++i) delete frames[i];
  frames.SetSize(0);
}
