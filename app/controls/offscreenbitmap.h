// Pictures of the tiled image kind shown in lists: copied into a 24-bit bitmap of the same size by rows.
#pragma once

#include "platform/win/windows.h"

class UCBitmap;
class UCGdi;
class UCVOffscreen;

// 1 when copied; the bitmap is a 24-bit DIB section of the image's size.
int CopyOffscreenToBitmap(UCBitmap &bitmap, UCVOffscreen *image);
// The image resampled into a new image of the given size (at 72 dpi), copied into the bitmap.
int CopyResampledToBitmap(UCBitmap &bitmap, UCVOffscreen *image, int width, int height);
// The image stretched into the rectangle; nothing when it cannot be copied.
void DrawOffscreenScaled(UCGdi *gdi, HWND window, UCVOffscreen *image, const RECT &to);
