// Pixel sets for tests of shapes drawn into 8-bit tiled images.
#pragma once

#include <set>
#include <utility>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"

using Pixels = std::set<std::pair<int, int>>;

// The pixels whose value differs from a fresh image's.
inline Pixels Drawn(UCVOffscreen *img) {
  Pixels out;
  UCVOffscreenAutoLock lock(img, 0);
  for (int y = 0; y < img->GetHeight(); ++y)
    for (int x = 0; x < img->GetWidth(); ++x) {
      img->MoveCursor(x, y);
      if (img->Get8BitColor()) out.insert({x, y});
    }
  return out;
}

// Every pixel of the rectangle, both corners included.
inline Pixels Box(int x0, int y0, int x1, int y1) {
  Pixels out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}
