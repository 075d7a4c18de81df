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
