// Shared helpers of the UCOffscreen member files.
#pragma once

#include "common/offscreen/ucoffscreen.h"

// An image that exists and is locked, so its rows may be addressed.
inline bool ucOffscreenReady(const UCOffscreen *image) {
  return image && image->IsValid() && image->GetLockCount() > 0 && image->GetBaseAddress();
}

inline int ucOffscreenSum(DWORD color) {
  return static_cast<int>((color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF));
}

// Widens [left, right) to whole 32-bit words of a 1-bit row or 4 pixels of an 8-bit row (rows are padded
// to 32 bits, so the widened span stays inside them) and answers the span's byte offset and byte count.
inline void ucOffscreenWidenSpan(int bits, int &left, int &right, int &offset, int &bytes) {
  if (bits == 1) {
    left &= ~31;
    right = (right + 31) & ~31;
  } else if (bits == 8) {
    left &= ~3;
    right = (right + 3) & ~3;
  }
  offset = bits == 1 ? left / 8 : left * (bits / 8);
  bytes = bits == 1 ? (right - left) / 8 : (right - left) * (bits / 8);
}
