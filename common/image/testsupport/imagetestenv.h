/*
 * Gives image tests a common memory budget, a list of bit depths, an image factory and an owning
 * pointer that releases through UCVOffscreen::DeleteOffscreen.
 */
#pragma once

#include <memory>

#include "common/image/ucvoffscreen.h"

inline constexpr unsigned kImageTestBudget = 6u << 20;

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// A created image over the process-wide virtual memory.
UCVOffscreen *NewImage(int bits, int width, int height, double resolution = 600);

inline constexpr int kAllDepths[] = {1, 2, 8, 16, 24, 32};
