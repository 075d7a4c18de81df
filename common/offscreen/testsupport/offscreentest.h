// Small helpers of the contiguous image tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/offscreen/ucoffscreen.h"

// A locked image of the given size and depth, filled with colour.
struct LockedImage {
  LockedImage(int width, int height, int bits, DWORD color = 0xFFFFFFFF) {
    image.Create(width, height, bits, color, 1);
    image.Lock();
  }
  ~LockedImage() { image.Unlock(); }
  UCOffscreen *operator->() { return &image; }
  UCOffscreen image;
};

// The error code a call throws, 0 when it throws none.
int ErrorOf(const std::function<void()> &fn);

// Rows of an image as text: '#' for a 1-bit or 8-bit-above-127 pixel, '.' otherwise.
std::vector<std::string> Picture(UCOffscreen &image);
