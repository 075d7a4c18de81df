#pragma once

#include <memory>

#include "common/image/ucvoffscreen.h"

struct MixerImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using MixerImage = std::unique_ptr<UCVOffscreen, MixerImageDeleter>;

// A created image over the process-wide virtual memory.
MixerImage NewMixerImage(int bits, int width, int height, double resolution = 600);
