// The third-generation raster layer (kind word 5, "qra"). An 8-bit image shows as a gray tone, in
// black and white by a threshold or by dithering, or as plain gray; other bit counts behave as raster
// layers. It converts itself down for saves at 0x400 (32 bits become 2) and 0x200 (raster or tone).
#pragma once

#include <cstdint>

#include "core/tones/qvtonelayer.h"

class QVFrameFolderLayer;
class UCLookUpTable;

inline constexpr uint32_t QVTRACE_GRAY = 0;
inline constexpr uint32_t QVTRACE_THRESHOLD = 1;
inline constexpr uint32_t QVTRACE_DITHER = 2;
inline constexpr uint32_t QVTRACE_TONE = 3;

class QVRasterV3Layer : public QVToneLayer {
 public:
  QVRasterV3Layer();

  int IsToneFunction() const override { return GetBitCount() == 8 && m_monoTraceType == QVTRACE_TONE; }
  int CanColorize() const override { return m_canColorize == 1 && GetBitCount() != 32; }
  int CanBlendMode() const override { return GetBitCount() == 32; }
  uint32_t GetLumoraAttribute() const override;
  int IsUseSetting() const override;
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) override;
  // The gray tone's mask as plain gray.
  void MaskRender(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  void GetMonoTraceType(int &type, int &threshold) const override {
    type = static_cast<int>(m_monoTraceType);
    threshold = m_threshold;
  }
  uint32_t GetMonoTraceType() const { return m_monoTraceType; }
  // Only an 8-bit layer has a trace type; type 3 makes it a gray tone, threshold -1 keeps the old one.
  void SetMonoTraceType(int type, int threshold) override;
  int GetThreshold() const { return m_threshold; }
  void SetThreshold(int threshold) { m_threshold = threshold; }

  // Fills this new layer from a gray-tone layer: size, settings, tone and pixels.
  void ConvertFromGrayTone(QVLayer &tone);
  // The 0x400 form: a 2-bit copy of a 32-bit layer, null for other bit counts. Failures pass on.
  QVLayer *ConvertV3Layer() override;
  // The 0x200 form: a tone layer for a gray tone, else a raster layer whose depth and pixels follow the
  // trace type; null for bit counts the older reader has no form for.
  QVLayer *ConvertV2Layer() override;

  // The frame folder whose separated panel lines this layer stands for, or null.
  QVLayer *GetParentFrameLayer() const;
  // Makes this layer the separated frame layer of the frame folder it is in; 0 when that folder does not
  // separate its frame or hides its panels.
  int AttachFrameFolder();

  // 256 entries: 0 to threshold transparent, the rest opaque.
  static void MakeThresholdTable(UCLookUpTable &table, int threshold);

 protected:
  // 8-bit display by trace type: plain (also a gray tone's gray), threshold or dither kernels.
#define QV_V3_CALLER(model, zoom)                                                                              \
  void Render##model##zoom##_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst,                \
                                        const unsigned char *src, int32_t dstStride, int32_t srcStride,       \
                                        uint32_t color, int32_t flag) override;
#define QV_V3_CALLERS(model) \
  QV_V3_CALLER(model, 100)   \
  QV_V3_CALLER(model, 050)   \
  QV_V3_CALLER(model, 025)   \
  QV_V3_CALLER(model, 012_5) \
  QV_V3_CALLER(model, 006_25) QV_V3_CALLER(model, 003_125)
  QV_V3_CALLERS(RGB)
  QV_V3_CALLERS(GRAY)
#undef QV_V3_CALLERS
#undef QV_V3_CALLER
  void RenderRGBX00_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                               int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom,
                               int32_t flag) override;
  void RenderGRAYX00_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom,
                                int32_t flag) override;

  // Reduced images of the pixels, also for a gray tone.
  void CreateMipmap() override;
  int NeedRefreshMipmap() override;

  // Maps source pixels through the table into the destination over (x, y, width, height).
  static void ApplyLookUpTable(UCVOffscreen *destination, int x, int y, int width, int height, UCVOffscreen *source,
                               const UCLookUpTable &table);
  // Black and white by error diffusion over the source's drawn extent; into the source when no
  // destination is given.
  static void ErrorDiffusion(UCVOffscreen *source, UCVOffscreen *destination);

 private:
  // An 8-bit image by its trace type; the gray tone through the tone layer.
  void Render8Bit(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info);
  void CopySettingsTo(QVLayer &to) const;
  // Runs draw with the trace type set for the call, put back also when drawing fails.
  template <class F>
  void WithTraceType(uint32_t type, F &&draw);

  uint32_t m_monoTraceType = QVTRACE_TONE;
  int32_t m_threshold = 127;
};
