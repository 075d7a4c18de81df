// Mixes colours into the pixel under a tiled image's cursor through a chain of pixel mixers, with
// routines chosen by the destination's depth. The caller positions the cursor and holds the image
// locked for writing; the mixer owns neither its images nor its chain.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/mixer/uccomplexcolor.h"

class UCVOffscreen;
class UCPixelMixer;
class UCVOffPixelMask;

class UCVOffPixelMixer {
 public:
  using ColorFunc = void (*)(UCVOffPixelMixer &, const UCComplexColor &);
  using ColorAlphaFunc = void (*)(UCVOffPixelMixer &, const UCComplexColor &, int);
  using TwoColorFunc = void (*)(UCVOffPixelMixer &, const UCComplexColor &, const UCComplexColor &, int);

  UCVOffPixelMixer();
  UCVOffPixelMixer(const UCVOffPixelMixer &) = default;
  UCVOffPixelMixer &operator=(const UCVOffPixelMixer &) = default;
  ~UCVOffPixelMixer() = default;

  void SetDstOffscreen(UCVOffscreen *image);
  void SetDstOffscreen(int bitCount, UCVOffscreen *image);
  UCVOffscreen *GetDstOffscreen() const { return m_pDst; }
  int GetMixerBitCount() const;

  UCPixelMixer *GetMixer() const { return m_pHead; }
  UCPixelMixer *SetNode(UCPixelMixer *mixer);
  UCPixelMixer *PushNode(UCPixelMixer *mixer);
  void FrontNode(UCPixelMixer *mixer);

  void GetColor(UCComplexColor &c) const { c = m_color; }
  const UCComplexColor &GetColor() const { return m_color; }
  void SetColor(const UCComplexColor &c) { m_color = c; }
  void GetSubColor(UCComplexColor &c) const { c = m_subColor; }
  const UCComplexColor &GetSubColor() const { return m_subColor; }
  void SetSubColor(const UCComplexColor &c) { m_subColor = c; }
  void SetAlpha(int a) {
    m_nAlpha = a;
    m_nAlpha16 = a * 257;
  }
  int GetAlpha() const { return m_nAlpha; }
  int GetAlpha64() const { return m_nAlpha16; }
  void Use8BitColorBrightness(int on) { m_bUse8BitBrightness = on; }
  int IsUse8BitColorBrightness() const { return m_bUse8BitBrightness; }

  void SetCloneOffscreen(UCVOffscreen *source, const UCPoint &origin) {
    m_pClone = source;
    m_ptCloneOrigin = origin;
  }
  void SetCloneLeftTopOffset(const UCPoint &p) { m_ptCloneLeftTop = p; }
  UCVOffscreen *GetCloneOffscreen() const { return m_pClone; }
  void RelativeCloneCursor(int x, int y);
  void RelativeCloneCursorX(int x);
  void RelativeCloneCursorY(int y);
  void NextCloneCursorX();
  void NextCloneCursorY();

  void Do() { Do(m_color); }
  void Do(int alpha) { Do(m_color, alpha); }
  void Do(const UCComplexColor &c) {
    if (m_pfnColor) m_pfnColor(*this, c);
  }
  void Do(const UCComplexColor &c, int alpha) {
    if (m_pfnColorAlpha) m_pfnColorAlpha(*this, c, alpha);
  }
  void Do(const UCComplexColor &c, const UCComplexColor &sub, int alpha) {
    if (m_pfnTwoColor) m_pfnTwoColor(*this, c, sub, alpha);
  }
  // The blend head when the two-colour step is exactly the blend's 32-bit rule into a 32-bit
  // destination, so that a caller may run it over whole rows; null otherwise.
  const UCPixelMixer *GetBlend32Head() const;
  void DoClone();
  void DoClone(int alpha);

  // Spans are inclusive of both ends; offset shifts the clone source.
  void DoLineRow(int start, int end, int y, const UCVOffPixelMask *mask, const UCComplexColor *colour,
                 const UCPoint &offset);
  void DoLineRowBuffer(const unsigned char *weights, int start, int end, int y, const UCVOffPixelMask *mask,
                       const UCComplexColor *colour, const UCPoint &offset);
  // end exclusive; the destination row and the mask row are the caller's.
  void DoLineRowCopy(int start, int end, UCVOffscreen *source, double sx, double sy, double dx, double dy,
                     const UCVOffPixelMask *mask);

 private:
  friend struct UCVOffPixelMixerKernels;
  UCComplexColor CloneColor() const;

  ColorFunc m_pfnColor = nullptr;
  ColorAlphaFunc m_pfnColorAlpha = nullptr;
  TwoColorFunc m_pfnTwoColor = nullptr;
  UCPixelMixer *m_pHead = nullptr;
  UCVOffscreen *m_pDst = nullptr;
  UCComplexColor m_color;
  UCComplexColor m_subColor;
  int m_nAlpha = 255;
  int m_nAlpha16 = 65535;
  int m_bUse8BitBrightness = 0;
  UCVOffscreen *m_pClone = nullptr;
  UCPoint m_ptCloneOrigin;
  UCPoint m_ptCloneLeftTop;
};
