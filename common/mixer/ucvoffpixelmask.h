// Up to four mask images with their offsets; the span operations read entry 0, per pixel, for how much
// of a destination pixel is free to be drawn.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"

class UCVOffscreen;

class UCVOffPixelMask {
 public:
  struct MaskInfo {
    int m_nKind = 0;  // 0: 8-bit values scale the weight; otherwise 1-bit values allow or block
    UCVOffscreen *m_pImage = nullptr;
    uint32_t m_nReserved = 0;
    UCPoint m_ptOffset;  // where the mask image's origin lies in the destination
  };

  UCVOffPixelMask() { Initialize(); }
  UCVOffPixelMask(const UCVOffPixelMask &) = default;
  UCVOffPixelMask &operator=(const UCVOffPixelMask &) = default;

  void Initialize();
  const MaskInfo &GetMaskInfo(int index) const { return m_info[index & 3]; }
  void SetMaskInfo(int index, const MaskInfo &info) { m_info[index & 3] = info; }

  int IsEnableMask() const { return m_info[0].m_pImage != nullptr; }
  int IsNormalMask() const { return m_info[0].m_pImage && m_info[0].m_nKind == 0; }
  int IsExtensionMask() const { return m_info[0].m_pImage && m_info[0].m_nKind != 0; }
  static int IsMaskCompare(int type, uint32_t a, uint32_t b);

  int IsMaskFreeEx(UCVOffscreen *dst, int x, int y) const;
  unsigned char GetMaskFreeValue(UCVOffscreen *dst, int x, int y) const;
  int IsMaskFreeXEx(UCVOffscreen *dst, int x) const;
  unsigned char GetMaskFreeValueX(UCVOffscreen *dst, int x) const;
  void MoveCursorY(UCVOffscreen *dst, int y) const;
  // A copy of image resampled to resolution in the process-wide virtual memory; the caller owns it.
  static UCVOffscreen *CreateMask(UCVOffscreen *image, double resolution);

 private:
  void MoveMask(UCVOffscreen *dst, int x, int y) const;
  void MoveMaskX(UCVOffscreen *dst, int x) const;

  MaskInfo m_info[4];
};
