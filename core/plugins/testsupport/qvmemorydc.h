// The test memory device context filled red, read pixel by pixel as 0xRRGGBB.
#pragma once

#include <cstdint>

#include "platform/win/testsupport/goldenimage.h"

namespace qvfptest {

class MemoryDC : public QVTestMemoryDC {
 public:
  MemoryDC(int w, int h) : QVTestMemoryDC(w, h, RGB(255, 0, 0)) {}
  uint32_t At(int x, int y) const { return Read().pixel(x, y) & 0xFFFFFFu; }
};

}  // namespace qvfptest
