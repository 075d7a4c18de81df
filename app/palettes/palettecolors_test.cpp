/*
 * Checks against the running system's button face that the caption colour is about 4000 lower in
 * HSV value, which needs a face of value 3700 or more.
 */
#include "app/palettes/palettecolors.h"

#include <gtest/gtest.h>

#include "common/color/uccolor.h"

TEST(CaptionBackColor, IsTheButtonFaceLoweredInValue) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF back = GetCaptionBackColor();
  UCHsvColor a(static_cast<DWORD>(face) | 0xFF000000u), b(static_cast<DWORD>(back) | 0xFF000000u);
  EXPECT_NEAR(a.value - b.value, 4000, 300);  // 8-bit channels round the difference
  EXPECT_LT(GetRValue(back), GetRValue(face) + 1);
  EXPECT_NE(back, face);
}
