// Lays a screen tone into one rectangle of an image: clips the request to the mask, makes sure the work
// tables fit it, picks the drawing routine of the rendering mode and writes every pixel through one
// writer for 2-, 8-, 16-, 24- and 32-bit targets. Callers make one on the stack per rectangle (usually
// per 256 x 256 block) and keep the work tables between calls.
#pragma once

#include <cstdint>
#include <functional>

#include "common/geometry/ucrect.h"
#include "core/tones/qvtone.h"

class QVDistortionOffscreen;
class QVToneWorkData;
class UCVOffscreen;
class UCVOffscreenBlockPins;

// The images a draw on a pool's thread reaches, each through the blocks pinned for it.
struct QVTonePinnedImages {
  static constexpr int kImages = 3;
  const UCVOffscreen *image[kImages] = {};
  const UCVOffscreenBlockPins *pins[kImages] = {};
  const UCVOffscreenBlockPins *Of(const UCVOffscreen *i) const {
    for (int k = 0; k < kImages; ++k)
      if (image[k] == i) return pins[k];
    return nullptr;
  }
};

// Pixel-writer flags.
enum : int {
  QVTONE_WRITE_PREVIEW = 1,
  QVTONE_WRITE_MOSAIC_WHITE = 2,
  QVTONE_WRITE_BILEVEL = 4,
  QVTONE_WRITE_PREMULTIPLIED = 8,
};

class QVToneDraw {
 public:
  QVToneDraw() = default;
  QVToneDraw(const QVToneDraw &) = default;
  QVToneDraw &operator=(const QVToneDraw &) = default;
  virtual ~QVToneDraw();

  // 1 when handled (also when nothing needed drawing); 0 when a gray request finds the screen too fine,
  // so that the caller paints the mask in the tone colour itself.
  int Draw(QVTone::_DRAWPARAM *param, QVTone *tone, QVToneWorkData *work, int grayRequest, int usePatternCache);

  // Drawing on a pool's thread, in three steps. Prepare, on the thread that owns the images, builds the
  // work tables of the request: 0 where Draw answers 0, 1 when DrawPinned can draw it, 2 when only Draw
  // can (the kinds whose walk moves an image's cursor or changes the tables).
  int Prepare(QVTone::_DRAWPARAM *param, QVTone *tone, QVToneWorkData *work, int grayRequest);
  // Whether Prepare built the tables anew.
  int Built() const { return m_built; }
  // After Prepare gave 1, on the same thread: pins, through pins(image, write), every block DrawPinned
  // reads or writes; 0 when the request draws nothing.
  int PinBlocks(const std::function<UCVOffscreenBlockPins &(UCVOffscreen *, int)> &pins, QVTonePinnedImages &out);
  // The prepared request, on any thread: pixels are reached only through the pinned blocks, and the tone
  // and the work tables are only read.
  void DrawPinned(const QVTone::_DRAWPARAM &param, const QVTone *tone, const QVToneWorkData *work,
                  const QVTonePinnedImages &pinned);
  // Wraps a sample position into an extent whose left and top are 0.
  static void GetTilingPoint(int &x, int &y, const UCRect &rect, int repeatType);
  // One pixel at coverage c (255 and above is full) in colour 0x00BBGGRR.
  static void WritePixel(UCVOffscreen *target, int x, int y, int coverage, uint32_t colour, int flags);

  int GetReduction() const { return m_reduction; }
  const tagRECT &GetDrawingRect() const { return m_drawRect; }

 protected:
  int CalcDrawingRect();
  static void GetLineStartEndCount(const tagRECT &rect, double pitch, double sine, double cosine, double ox, double oy,
                                   tagRECT &out);
  static void ExpandRectByTilingCount(tagRECT &rect, int n);
  void CalcDistortRect(QVDistortionOffscreen *map, int dx, int dy, tagRECT &rect, const uint32_t *buffer) const;
  int CheckMask(UCVOffscreen *mask, int x, int y, QVDistortionOffscreen *map, int &dx, int &dy, tagRECT *spread,
                uint32_t *buffer);
  int CheckMask(UCVOffscreen *mask, int x, int y, int left, int right, QVDistortionOffscreen *map, int &dx, int &dy,
                tagRECT *spread, uint32_t *buffer);
  // Mask coverage 0..255 at a target pixel.
  int CheckMaskAlpha(UCVOffscreen *mask, int x, int y);
  int CheckMaskAlpha(UCVOffscreen *mask, int x, int y, int left, int right);
  // Each pixel of the drawing rectangle the mask lets through, with its distortion offset and the spread
  // that closes the gaps the distortion opens.
  template <class Visit>
  void ForEachDistortedPixel(Visit &&visit);
  const int32_t *PrepareGradationParam(double &imageStep, double &flatness) const;
  // An upright linear gradation: a pixel's density depends on its column only.
  bool UprightLinearGradation() const;
  int DrawPointTone(int grayRequest);

  void DrawGray();
  void DrawSandTone();
  void DrawPatternTone(int usePatternCache);
  void DrawHalfToneNormalEx();
  void DrawHalfToneNormalDistorted();
  void DrawHalfToneGradation();
  void DrawHalfToneGradationEx();
  void DrawHalfToneGradationDistorted();

 private:
  struct Context;
  struct PatternSample;
  // The mask's answer for one target row of the drawing rectangle: 0 nothing set, 1 all set, -1 mixed,
  // with the mask columns to test in left and right; deepMaskMixed makes a full row of an 8-bit or deeper
  // mask count as mixed.
  int MaskRowState(int y, int &left, int &right, int deepMaskMixed) const;
  // MaskRowState's answer for a 1-bit mask, read a block row at a time (through the pins on a pool's
  // thread), without the columns.
  int BitMaskRowState(int y) const;
  // Whether a pixel of a mixed row (or one that needs its displacement) is inside the mask.
  int TestPixel(int x, int y, int left, int right, QVDistortionOffscreen *map, int &dx, int &dy);
  int MaskX(int x) const;
  int MaskY(int y) const;
  int ToTarget(int maskLength) const;
  int WriterFlags() const;
  uint32_t DotColor() const;
  // The density 0..4096 of the tone position (u, v).
  int DensityAt(int u, int v, const int32_t *table, double step, double flatness) const;
  // The density 0..4096 at the target pixel (x, y), from its tone position (by TonePositionDouble when
  // exact); a gray tone drawn from the mask's own pixels reads the pixel the mask reads there.
  int PixelDensity(int x, int y, bool exact, const int32_t *table, double step, double flatness) const;
  // The density 0..4096 of an image's pixel; 0 outside it.
  int ImageDensity(UCVOffscreen *image, int x, int y) const;
  void TonePositionInt(double x, double y, int &u, int &v) const;
  void TonePositionDouble(double x, double y, int &u, int &v) const;
  int DistortionActive() const;

  const UCVOffscreenBlockPins *PinsOf(const UCVOffscreen *image) const {
    return m_pinned ? m_pinned->Of(image) : nullptr;
  }

  QVTone *m_tone = nullptr;
  QVTone::_DRAWPARAM *m_param = nullptr;
  const QVTonePinnedImages *m_pinned = nullptr;
  int32_t m_built = 0;
  // The density image's row last read through the pins.
  mutable const UCVOffscreen *m_densityImage = nullptr;
  mutable const unsigned char *m_densityRow = nullptr;
  mutable int m_densityY = -1, m_densityColumn = -1;
  QVToneWorkData *m_work = nullptr;
  int32_t m_reduction = 0;
  double m_scale = 0;
  double m_inverseScale = 0;
  tagRECT m_drawRect{0, 0, 0, 0};
  tagPOINT m_layerOffset{0, 0};
};
