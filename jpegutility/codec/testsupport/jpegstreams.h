// JPEG streams for tests of damaged and oversized files: a declared size swapped in, and arithmetic
// coding, where a flat block costs next to no bits, so that a few hundred bytes declare a huge image.
#pragma once

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// The stream with the size its frame header declares replaced; unchanged when it has no frame header.
inline std::vector<unsigned char> qvJpegDeclaring(std::vector<unsigned char> jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 <= jpeg.size(); ++i) {
    const unsigned char m = jpeg[i + 1];
    if (jpeg[i] == 0xFF && (m == 0xC0 || m == 0xC2 || m == 0xC9 || m == 0xCA)) {
      jpeg[i + 5] = uint8_t(height >> 8);
      jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8);
      jpeg[i + 8] = uint8_t(width);
      break;
    }
  }
  return jpeg;
}

// A progressive, arithmetically coded colour square: flat grey, or a pattern.
inline std::vector<unsigned char> qvJpegArithmetic(int side, bool flat) {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char *out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(side);
  c.image_height = JDIMENSION(side);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  c.arith_code = TRUE;
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(size_t(side) * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side * 3; ++x) row[size_t(x)] = flat ? 128 : uint8_t(x * 7 + y * 13);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<unsigned char> b(out, out + size);
  free(out);
  return b;
}
