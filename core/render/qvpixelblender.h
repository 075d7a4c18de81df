// A pixel blender decides the colour a blend-mode drawing writes: it sees the source pixel, the target
// pixel and the drawing colour (red in bits 0-7, alpha on top) and answers the colour to write.
#pragma once

#include <cstdint>

class QVPixelBlender {
 public:
  virtual ~QVPixelBlender() = default;
  virtual uint32_t GetColor(const unsigned char *source, const unsigned char *target, uint32_t colour) = 0;
};

class QVPixelBlenderNormal : public QVPixelBlender {
 public:
  uint32_t GetColor(const unsigned char *, const unsigned char *, uint32_t colour) override { return colour; }
};
