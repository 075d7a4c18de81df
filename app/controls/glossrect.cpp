#include "app/controls/glossrect.h"

#include "common/window/ucgdi.h"
#include "platform/ulw/ulmath.h"

void DrawGlossRect(UCGdi *gdi, RECT rect, int gradientOnTop, int, int inverted) {
  if (!gdi) return;
  const int height = rect.bottom - rect.top;
  const int middle = rect.top + height / 2;
  const int plainTop = gradientOnTop ? middle : rect.top, plainBottom = gradientOnTop ? rect.bottom : middle;
  const int bandTop = gradientOnTop ? rect.top : middle, bandBottom = gradientOnTop ? middle : rect.bottom;
  const int plain = inverted ? 0 : 255;
  gdi->RectFill(rect.left, plainTop, rect.right, plainBottom, RGB(plain, plain, plain));
  const int g = bandBottom - bandTop;
  for (int i = 0; i < 6; ++i) {
    const int top = bandTop + ulMulDiv(g, i, 6), bottom = bandTop + ulMulDiv(g, i + 1, 6);
    const int grey = inverted ? 255 - (240 + i) : 240 + i;
    if (bottom > top) gdi->RectFill(rect.left, top, rect.right, bottom, RGB(grey, grey, grey));
  }
}
