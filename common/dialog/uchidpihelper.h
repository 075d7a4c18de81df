// The rule by which the user interface keeps its 96-DPI pixel sizes on screens of higher resolution.
#pragma once

#include "platform/win/windows.h"

class CHiDpiHelper {
 public:
  // Base and screen resolutions; a screen below the base counts as the base.
  constexpr CHiDpiHelper(int screenX = 96, int screenY = 96)
      : baseX_(96), baseY_(96), screenX_(screenX < 96 ? 96 : screenX), screenY_(screenY < 96 ? 96 : screenY) {}
  // The resolutions the screen device context reports.
  static CHiDpiHelper FromScreen();

  int IsHiDpiIgnoreUI() { return screenX_ > baseX_ || screenY_ > baseY_ ? 1 : 0; }
  double ScaleX(double v) { return DpiMulDiv(v, screenX_, baseX_); }
  double ScaleY(double v) { return DpiMulDiv(v, screenY_, baseY_); }
  double UnscaleX(double v) { return DpiMulDiv(v, baseX_, screenX_); }
  double UnscaleY(double v) { return DpiMulDiv(v, baseY_, screenY_); }
  int ScaleXAround(double v);
  int ScaleYAround(double v);
  int UnscaleXAround(double v);
  int UnscaleYAround(double v);
  RECT ScaleRectAround(RECT &r);
  POINT ScalePtAround(POINT &p);
  short ConvDialogFontLogSizeX(short v);
  short ConvDialogFontLogSizeY(short v);
  unsigned short ConvDialogFontPoint(unsigned short points);
  int GetSystemMetrics(int index);

 protected:
  static double DpiMulDiv(double value, int multiplier, int divisor);

 private:
  int baseX_;
  int baseY_;
  int screenX_;
  int screenY_;
};
