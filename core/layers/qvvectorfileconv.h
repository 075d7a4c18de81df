// The converter of the older vector data that legacy layer-image files of kind 5 carry. Until the
// older vector engine arrives it reads its data and draws nothing.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class QVBitmapLayer;

class QVVectorFileConv {
 public:
  QVVectorFileConv() = default;
  virtual ~QVVectorFileConv() = default;
  void Init() {}
  // Draws the data into the rectangle (image pixels) of the layer's image.
  void FileConvertToRaster(const unsigned char *, uint32_t, const UCRect &, QVBitmapLayer *, int) {}
};
