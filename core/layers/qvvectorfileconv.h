// The converter of the older vector data that legacy layer-image files of kind 5 carry. Until the
// older vector engine arrives it reads its data and draws nothing.
#pragma once

#include <cstdint>

#include "common/geometry/ucgeomrecords.h"
#include "common/geometry/ucrect.h"

class QVBitmapLayer;

class QVVectorFileConv {
 public:
  QVVectorFileConv() = default;
  virtual ~QVVectorFileConv() = default;
  void Init() {}
  // Draws the data into the rectangle (image pixels) of the layer's image.
  void FileConvertToRaster(const unsigned char *, uint32_t, const UCRect &, QVBitmapLayer *, int) {}

  // Little-endian readers over the data: each moves the cursor past its value and raises 0x2001000B
  // instead of reading past the end.
  static int16_t ReadINT16(const unsigned char *&cursor, const unsigned char *end);
  static uint16_t ReadUINT16(const unsigned char *&cursor, const unsigned char *end);
  static char ReadCHAR(const unsigned char *&cursor, const unsigned char *end);
  static uint32_t ReadUINT32(const unsigned char *&cursor, const unsigned char *end);
  static float ReadFLOAT(const unsigned char *&cursor, const unsigned char *end);
  static tagPOINTF ReadPointF(const unsigned char *&cursor, const unsigned char *end);
  static tagRECTF ReadRectF(const unsigned char *&cursor, const unsigned char *end);
  static void ReadBlk(const unsigned char *&cursor, const unsigned char *end, void *to, uint32_t n);
};
