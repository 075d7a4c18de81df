/*
 * Derives the caption colour by lowering the button face's HSV value by 4000, stopping at 0.
 */
#include "app/palettes/palettecolors.h"

#include "common/color/uccolor.h"

COLORREF GetCaptionBackColor() {
  UCHsvColor hsv(static_cast<DWORD>(GetSysColor(COLOR_BTNFACE)) | 0xFF000000u);
  hsv.value = hsv.value > 4000 ? static_cast<uint16_t>(hsv.value - 4000) : 0;
  return static_cast<COLORREF>(UCColor(hsv).GetColor() & 0x00FFFFFFu);
}
