// Paints horizontal spans of a brush dab or a filled shape into a tiled image by writing its block
// memory, with an optional per-stroke coverage cache (so that a stroke never darkens itself where it
// overlaps), mask, clone source and Gaussian soft edge. The caller holds the destination and the cache
// locked for writing, and the composite, mask and clone images for reading.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"

class UCVOffscreen;
class UCPixelMixer;

class UCFastPixelMixer {
 public:
  enum STYLE : uint32_t {
    STYLE_GAUSS = 0x01,
    STYLE_DITHER = 0x02,
    STYLE_CACHE_MAX = 0x10,
    STYLE_CACHE_UNION = 0x20,
    STYLE_CACHE_ADD = 0x40,
  };

  UCFastPixelMixer() = default;
  UCFastPixelMixer(const UCFastPixelMixer &) = default;
  UCFastPixelMixer &operator=(const UCFastPixelMixer &) = default;
  virtual ~UCFastPixelMixer() = default;

  void SetStyle(uint32_t style) { m_nStyle = style; }
  void SetStyleFlag(uint32_t bits, int on) { m_nStyle = on ? (m_nStyle | bits) : (m_nStyle & ~bits); }
  int GetStyleFlag(uint32_t bits) const { return (m_nStyle & bits) ? 1 : 0; }
  void SetDrawCompositioin(int composition) { m_nComposition = composition; }
  int GetDrawComposition() const { return m_nComposition; }
  void SetDstOffscreen(UCVOffscreen *image) { m_pDst = image; }
  UCVOffscreen *GetDstOffscreen() const { return m_pDst; }
  void SetCacheOffscreen(UCVOffscreen *image) { m_pCache = image; }
  int IsUseCache() const { return m_pCache != nullptr; }
  void SetCompositeOffscreen(UCVOffscreen *image) { m_pComposite = image; }
  // The mask scale is the mask's resolution over the destination's, truncated: set the destination first.
  void SetMask(UCVOffscreen *mask, const UCPoint &offset);
  void SetCloneOffscreen(UCVOffscreen *source, const UCPoint &offset) {
    m_pClone = source;
    m_nCloneOffsetX = offset.x;
    m_nCloneOffsetY = offset.y;
  }
  void SetColor(uint32_t c) {
    SetColor(static_cast<unsigned char>(c >> 24), static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
             static_cast<unsigned char>(c >> 16));
  }
  void SetColor(unsigned char a, unsigned char r, unsigned char g, unsigned char b) {
    m_bA = a;
    m_bR = r;
    m_bG = g;
    m_bB = b;
  }
  unsigned char GetMixA() const { return m_bA; }
  void SetMixAlpha(unsigned char a) { m_bMixAlpha = a; }
  unsigned char GetMixAlpha() const { return m_bMixAlpha; }
  void SetCacheAlpha(unsigned char a) { m_bCacheAlpha = a; }
  unsigned char GetCacheAlpha() const { return m_bCacheAlpha; }
  void SetSubColor(uint32_t c) { m_crSub = c; }
  uint32_t GetSubColor() const { return m_crSub; }
  void SetGaussInfo(unsigned char baseup, const UCPointD &centre, double width, double height);
  void SetNotChangeAlpha(int on) { m_bNotChangeAlpha = on; }
  int IsNotChangeAlpha() const { return m_bNotChangeAlpha; }

  // Mixes pixels start..end of row y; coverage, when given, holds one weight per pixel (index x - start).
  void DoLineRow(int start, int end, int y, const unsigned char *coverage);

  // The same as, for each pixel x of the span in turn, setting the mix alpha (the cache alpha when a
  // cache is set) to alphas[x - start] and mixing pixel x alone; the alphas set stay as they were.
  void DoLineRowAlphas(int start, int end, int y, const unsigned char *alphas);
  // The process-wide smudge accumulator: one smudge stroke at a time.
  static void ClearAverageColor();
  // Moves colour halfway toward what was sampled since the last call; 0 when nothing was sampled.
  static int ConvertSmudgeColor(uint32_t &colour);

 protected:
  void DoLineRowClone(int start, int end, int y, const unsigned char *coverage);

 private:
  using PieceFunc = void (UCFastPixelMixer::*)(int, int, int, const unsigned char *);
  void ForEachPiece(int start, int end, int y, const unsigned char *coverage, PieceFunc piece);
  void DoPiece(int start, int end, int y, const unsigned char *coverage);
  void DoPieceClone(int start, int end, int y, const unsigned char *coverage);
  // A span of one weight, without cache, mask, coverage or Gaussian: the plain store at 8 bits and the
  // blend at 8 and 32 bits.
  void DoCommonPiece(int start, int end, int y, const unsigned char *);
  bool MaskValue(int x, int my, int &m) const;
  bool GaussRow(int y, int &iy) const;
  bool GaussColumn(int x, int &ix) const;
  double GaussProfile(int ix, int iy) const;
  bool Weigh(int x, const unsigned char *coverage, int my, bool gauss, int iy, bool scale, unsigned &w) const;
  // Compositions without a rule of their own go through the pixel mixer of the same number.
  void MixThroughPixelMixer(UCPixelMixer *mixer, int x, int y, int t, const unsigned char *base, bool cacheMode);

  uint32_t m_nStyle = 0;
  int m_nComposition = 0;
  UCVOffscreen *m_pDst = nullptr;
  UCVOffscreen *m_pCache = nullptr;
  UCVOffscreen *m_pComposite = nullptr;
  UCVOffscreen *m_pMask = nullptr;
  int m_nMaskOffsetX = 0, m_nMaskOffsetY = 0;
  int m_nMaskScale = 0;
  UCVOffscreen *m_pClone = nullptr;
  int m_nCloneOffsetX = 0, m_nCloneOffsetY = 0;
  unsigned char m_bA = 0, m_bR = 0, m_bG = 0, m_bB = 0;
  unsigned char m_bMixAlpha = 255;
  unsigned char m_bCacheAlpha = 255;
  uint32_t m_crSub = 0;
  int m_nGaussX = 0, m_nGaussY = 0;
  double m_dGaussScaleX = 0, m_dGaussScaleY = 0, m_dGaussFactor = 0;
  int m_bNotChangeAlpha = 0;
  // Per-pixel alphas of DoLineRowAlphas while it runs, indexed by x - m_nAlphaRowStart.
  const unsigned char *m_pAlphaRow = nullptr;
  int m_nAlphaRowStart = 0;
};
