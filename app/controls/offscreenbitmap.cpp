/*
 * Copies a tiled image's pixels into a locked 24-bit bitmap of equal size. The other two functions
 * rest on that copy: one resamples into a temporary image first, the other copies at full size and
 * lets GDI stretch the bitmap.
 */
#include "app/controls/offscreenbitmap.h"

#include "common/bitmap/ucbitmap.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"

int CopyOffscreenToBitmap(UCBitmap &bitmap, UCVOffscreen *image) {
  const int width = image->GetWidth(), height = image->GetHeight();
  if (bitmap.GetWidth() != width || bitmap.GetHeight() != height || bitmap.GetBitCount() != 24) return 0;
  bitmap.Lock();
  BYTE *base = bitmap.GetBaseAddress();
  if (!base) {
    bitmap.Unlock();
    return 0;
  }
  const int rowBytes = bitmap.GetRowBytes();
  const bool topDown = bitmap.IsTopDown() != 0;
  {
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < height; ++y) {
      // A bottom-up bitmap holds its last row first: with height 100, image row 0 goes to row 99.
      // The offset is computed at pointer width, not as an int.
      BYTE *row = base + static_cast<intptr_t>(topDown ? y : height - 1 - y) * rowBytes;
      image->MoveCursor(0, y);
      for (int x = 0; x < width; ++x, row += 3) {
        const uint32_t c = image->Get32BitColor();
        // The bitmap wants blue, green, red, and c has red lowest: 0x112233 is stored as 0x11,
        // 0x22, 0x33.
        row[0] = static_cast<BYTE>(c >> 16);
        row[1] = static_cast<BYTE>(c >> 8);
        row[2] = static_cast<BYTE>(c);
        image->NextCursorX();
      }
    }
  }
  bitmap.Unlock();
  return 1;
}

// The bitmap must already be width by height with 24 bits, or the final copy answers 0.
int CopyResampledToBitmap(UCBitmap &bitmap, UCVOffscreen *image, int width, int height) {
  UCVOffscreen24Bit temp;
  temp.Create(ucGetVirtualMemory(), width, height, 72.0);
  temp.ChangeResolution2(0, 0, width, height, image, 0, 0, image->GetWidth(), image->GetHeight(),
                         UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  return CopyOffscreenToBitmap(bitmap, &temp);
}

void DrawOffscreenScaled(UCGdi *gdi, HWND window, UCVOffscreen *image, const RECT &to) {
  const int w = to.right - to.left, h = to.bottom - to.top;
  if (!image || w <= 0 || h <= 0) return;
  UCBitmap picture;
  try {
    picture.Create(window, image->GetWidth(), image->GetHeight(), 24, 1);
    if (!CopyOffscreenToBitmap(picture, image)) return;
  } catch (...) {
    return;
  }
  UCGdi *src = picture.GetGDI(window);
  if (!src) return;
  gdi->StretchDrawGDI(to.left, to.top, w, h, src, 0, 0, image->GetWidth(), image->GetHeight(), 0);
  picture.ReleaseGDI(src);
}
