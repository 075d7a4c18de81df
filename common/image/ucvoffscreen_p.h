// Pixel formulas shared by the image kinds and the whole-image operations. Colour values hold red in
// bits 0-7, green 8-15, blue 16-23, alpha 24-31; pixels in memory are blue, green, red(, alpha).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ucvoffscreen_p {

// Rows of a block from its top left: the first row pixel by pixel, then copies of it.
inline void FillPixelRows(unsigned char *block, const unsigned char *pixel, int pixelBytes, size_t rowBytes,
                          size_t stride, int rows) {
  if (pixelBytes == 1) {
    for (int y = 0; y < rows; ++y) std::memset(block + size_t(y) * stride, *pixel, rowBytes);
    return;
  }
  for (size_t i = 0; i < rowBytes; i += size_t(pixelBytes)) std::memcpy(block + i, pixel, size_t(pixelBytes));
  for (int y = 1; y < rows; ++y) std::memcpy(block + size_t(y) * stride, block, rowBytes);
}

inline int Lum(int r, int g, int b) { return (r + 4 * g + 2 * b) / 7; }
inline uint32_t Alpha(uint32_t c) { return c >> 24; }
inline uint32_t Grey16(uint32_t c) { return (c >> 16) & 0xFF; }
inline int LumC(uint32_t c) { return Lum(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// Ink of a colour: its darkness weighted by its opacity.
inline int InkC(uint32_t c) { return ((255 - LumC(c)) * int(Alpha(c) + 1)) >> 8; }
inline int LumP(const unsigned char *p) { return Lum(p[2], p[1], p[0]); }
inline int InkP(const unsigned char *p) { return ((255 - LumP(p)) * (p[3] + 1)) >> 8; }
inline uint32_t ColourP(const unsigned char *p) { return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16; }
inline uint32_t Pixel16(const unsigned char *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) * 0x010101u; }
inline uint32_t Ink8To24(unsigned char d) { return 0xFF000000u | uint32_t(255 - d) * 0x010101u; }
inline uint32_t Premultiplied24(const unsigned char *p) {
  const uint32_t a1 = uint32_t(p[3]) + 1;
  return 0xFF000000u | ((uint32_t(p[2]) * a1) >> 8) | ((uint32_t(p[1]) * a1) >> 8) << 8 | ((uint32_t(p[0]) * a1) >> 8) << 16;
}
inline void PutBGR(unsigned char *p, uint32_t c) {
  p[0] = static_cast<unsigned char>(c >> 16);
  p[1] = static_cast<unsigned char>(c >> 8);
  p[2] = static_cast<unsigned char>(c);
}
inline void PutBGRA(unsigned char *p, uint32_t c) {
  if constexpr (std::endian::native == std::endian::little) {
    // One store instead of four: byte stores kept the row loops from being vectorised.
    const uint32_t v = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    std::memcpy(p, &v, 4);
  } else {
    PutBGR(p, c);
    p[3] = static_cast<unsigned char>(c >> 24);
  }
}

// Content tests over a run [x0, x1) of one block row, with content as for a single pixel: a set bit, the
// high bit of a 2-bit value, a non-zero byte, a non-zero 16-bit coverage or 32-bit alpha; 24 bits always.
// The first pixel with content, or x1; the last, or x0 - 1.
int FirstContent(const unsigned char *row, int bits, int x0, int x1);
int LastContent(const unsigned char *row, int bits, int x0, int x1);

}  // namespace ucvoffscreen_p
