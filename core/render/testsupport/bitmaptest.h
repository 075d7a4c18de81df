// Small display bitmaps for tests: filled with one byte, and their pixels by position.
#pragma once

#include <cstring>
#include <vector>

#include "core/render/qvbitmap.h"

inline QVBitmap qvFilledBitmap(int w, int h, int bits, unsigned char byte) {
  QVBitmap b;
  b.Create(w, h, bits);
  std::memset(b.GetBaseAddress(), byte, size_t(b.GetRowBytes()) * size_t(h));
  return b;
}

// The first byte of pixel (x, y) of an 8-bit or deeper bitmap.
inline unsigned char *qvPixelAt(const QVBitmap &b, int x, int y) {
  return b.GetBaseAddress() + y * b.GetRowBytes() + x * (b.GetBitCount() / 8);
}

inline bool qvBitAt(const QVBitmap &b, int x, int y) {
  return (b.GetBaseAddress()[y * b.GetRowBytes() + x / 8] >> (7 - x % 8)) & 1;
}

inline std::vector<int> qvPixelBytes(const QVBitmap &b, int x, int y) {
  return std::vector<int>(qvPixelAt(b, x, y), qvPixelAt(b, x, y) + b.GetBitCount() / 8);
}
