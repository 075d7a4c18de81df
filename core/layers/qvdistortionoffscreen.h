// A tone's distortion map: per pixel two signed 16-bit displacements (x in the low half, y in the high
// half) over a 32-bit tiled image. The screen-tone classes replace it.
#pragma once

#include <cstdint>

class UCVirtualMemory;
class UCVOffscreen;

class QVDistortionOffscreen {
 public:
  // Over an existing 32-bit image; not owned.
  explicit QVDistortionOffscreen(UCVOffscreen *image) : m_image(image) {}
  UCVOffscreen *GetImage() const { return m_image; }
  static UCVOffscreen *CreateMap(UCVirtualMemory *memory, int width, int height, double resolution);

  // At the image's cursor; the caller holds the lock. A pixel without storage reads (0, 0).
  void GetDistortPixel(int16_t &dx, int16_t &dy) const;
  // Values beyond 16 bits are clamped.
  void SetDistortPixelRangeCheck(int dx, int dy);
  // Adds the source's pairs over the rectangle (x, y, w, h) from (sx, sy), clamped.
  void MergeCopy(int x, int y, int w, int h, QVDistortionOffscreen *source, int sx, int sy);

 private:
  UCVOffscreen *m_image;
};
