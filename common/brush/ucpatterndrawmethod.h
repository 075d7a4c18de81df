// What a brush's drawing method means for the pixels: which pixel mixer a dab uses, which images take
// part (the destination; for drawing through a stroke buffer, the composite image that shows the
// destination as it was and an 8-bit coverage cache owned here; a clone source), their locks for the
// length of a stroke, and the colour pick-up of smudging.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucpixelmixer.h"

class UCVOffscreen;
class UCVOffPixelMixer;

class UCPatternDrawMethod {
 public:
  // Drawing methods.
  enum METHOD {
    METHOD_NORMAL = 0,
    METHOD_REPLACE = 1,
    METHOD_WEIGHT_COPY = 2,
    METHOD_ERASE = 3,
    METHOD_DARKER = 4,
    METHOD_LIGHTER = 5,
    METHOD_MAX = 6,
    METHOD_MIN = 7,
    METHOD_ADD = 8,
    METHOD_SUBTRACT = 9,
    METHOD_ADD_ALPHA = 10,
    METHOD_SUBTRACT_ALPHA = 11,
    METHOD_SMUDGE = 12,
  };

  UCPatternDrawMethod(int method, int cacheMethod);
  UCPatternDrawMethod(const UCPatternDrawMethod &) = delete;
  UCPatternDrawMethod &operator=(const UCPatternDrawMethod &) = delete;
  virtual ~UCPatternDrawMethod();

  // Without useComposite or a composite image the dabs go straight into dst and the cache is deleted;
  // otherwise the cache matches the composite image and starts empty.
  void SetOffscreen(UCVOffscreen *dst, int useComposite, UCVOffscreen *composite, int dither);
  void SetCloneSrcOffscreen(UCVOffscreen *source, const UCPoint &origin) {
    m_pClone = source;
    m_ptCloneOrigin = origin;
  }
  const UCPoint &GetCloneSrcOrigin() const { return m_ptCloneOrigin; }
  UCVOffscreen *GetCloneSrcOffscreen() const { return m_pClone; }
  int BeginMethod();
  void EndMethod();
  void ReleaseOffscreen();

  int GetMethod() const { return m_nMethod; }
  int GetCacheMethod() const { return m_nCacheMethod; }
  int GetDitherFlag() const { return m_bDither; }
  int GetDrawComposition() const { return MethodToComposit(m_nMethod); }
  UCVOffscreen *GetDstOffscreen() const { return m_pDst; }
  UCVOffscreen *GetCompositeOffscreen() const { return m_pComposite; }
  UCVOffscreen *GetOpacityOffscreen() const { return m_pCache; }
  int IsNeedComposit() const { return m_pComposite != nullptr; }

  // Fills the scan-line mixer of an image dab; 0 when the opacity is 0.
  int GetDrawPixelMixer(UCVOffPixelMixer &mixer, int forceBlend, uint32_t colour, uint32_t subColour, int opacity,
                        float opacityScale, int notChangeAlpha);
  // Merges the stroke's cache into the destination over rect; 0 without a composite image.
  int Composit(const UCRect &rect, uint32_t colour, int opacity, int dither);
  // Points the mixer's clone source at the dab; 0 without a clone source.
  int GetCloneSrcInfo(UCVOffPixelMixer &mixer, const UCPointD &centre, double size) const;
  // The smudge pick-up for image dabs.
  uint32_t ConvertMethodColor(uint32_t colour, const UCPointD &point, int reserved);

 protected:
  static int MethodToComposit(int method);
  UCPixelMixer *CompositToPixelMixer(int composite, int lower, int upper, int reserved, int notChangeAlpha);
  void GetOffscreenFixColor(uint32_t &colour, int &opacity, float &opacityScale) const;

 private:
  void DeleteCache();

  int m_nMethod;
  int m_nCacheMethod;
  int m_bDither = 1;
  UCVOffscreen *m_pDst = nullptr;
  UCVOffscreenAutoLock m_dstLock;
  UCVOffscreen *m_pComposite = nullptr;
  UCVOffscreenAutoLock m_compositeLock;
  UCVOffscreen *m_pCache = nullptr;  // owned
  UCVOffscreenAutoLock m_cacheLock;
  UCVOffscreen *m_pClone = nullptr;
  UCVOffscreenAutoLock m_cloneLock;
  UCPoint m_ptCloneOrigin;
  int m_nReserved = 0;
  uint32_t m_crLastSmudge = 0x00FFFFFFu;

  UCPixelMixer m_plain;
  UCPixelMixerBlend m_blend;
  UCPixelMixerWeightCopy m_weightCopy;
  UCPixelMixerDarkenAndLighten m_darkenLighten;
  UCPixelMixerAddAndSubtract m_addSubtract;
  UCPixelMixerSmudge m_smudge;
  UCPixelMixerCorrect m_correct;
  UCPixelMixerAlphaEdit m_alphaEdit;
  UCPixelMixerDither m_dither;
};
