// The displacement map of a distorted tone: a 32-bit tiled image whose pixels hold a signed 16-bit x
// displacement in the high half and a signed 16-bit y displacement in the low half. A pixel of 0 (and
// every pixel of a block without memory) displaces nothing, so extents and optimising look for non-zero
// words, and resizing averages displacements instead of colours.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/image/ucvoffscreenkinds.h"

class QVDistortionOffscreen : public UCVOffscreen32Bit {
 public:
  QVDistortionOffscreen();
  ~QVDistortionOffscreen() override;
  // A new empty map of that size.
  static QVDistortionOffscreen *CreateMap(UCVirtualMemory *memory, int width, int height, double resolution);

  static uint32_t Pack(int16_t x, int16_t y) { return uint32_t(uint16_t(x)) << 16 | uint16_t(y); }
  static int16_t UnpackX(uint32_t v) { return static_cast<int16_t>(v >> 16); }
  static int16_t UnpackY(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

  // At the cursor; (0, 0) where the block has no memory.
  void GetDistortPixel(int16_t &x, int16_t &y) const;
  int16_t GetDistortPixelX() const;
  int16_t GetDistortPixelY() const;
  // At the cursor of a map locked for writing.
  void SetDistortPixel(int16_t x, int16_t y);
  void SetDistortPixelX(int16_t x);
  void SetDistortPixelY(int16_t y);
  void SetDistortPixelRangeCheck(int x, int y);
  // values (1024 words): the column left of, the row above, the column right of and the row below the
  // block under the cursor, at 0, 256, 512 and 768.
  void SetupAroundBlockBuffer(uint32_t *values);
  // Left, above, right and below neighbour of the cursor's pixel.
  void GetAroundDistortPixel(UCPoint *points, const uint32_t *values) const;
  // Adds the source's displacements, saturated.
  void MergeCopy(int x, int y, int width, int height, QVDistortionOffscreen *source, int sourceX, int sourceY);

  int GetExtentRect(tagRECT &out, tagRECT *clip) override;
  void Optimize() override;
  void OptimizeBlock(tagRECT area) override;
  void ChangeResolutionLow(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw, int sh,
                           int mode) override;
  void ChangeResolutionHalf(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int mode) override;
  void ChangeResolutionQuarter(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                               int mode) override;
  void ChangeResolutionOctantal(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                int mode) override;
  void ChangeResolutionHalfAll(UCVOffscreen *source) override;
  void ChangeResolutionQuarterAll(UCVOffscreen *source) override;
  void ChangeResolutionOctantalAll(UCVOffscreen *source) override;
  void CalcPixelValue(const _UCRESOLUTIONTABLE *column, const _UCRESOLUTIONTABLE *row, int left, int top,
                      double factor, uint32_t &result) override;

  // The raw word of (x, y) of a locked image; 0 outside it or where its block has no memory.
  static uint32_t ReadWord(UCVOffscreen *image, int x, int y);

 private:
  void Reduce(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int factor);
  int IsBlockZero(int index, const UCRect &piece);
};
