#include "app/assistant/buttonface.h"

#include "common/window/ucgdi.h"

int ButtonFaceLevel(int pressed, int hover, int selected) {
  if (selected) return 0x58;
  if (pressed) return 0xA0;
  return hover ? 0xF4 : 0xE4;
}

void DrawButtonFace(UCGdi *gdi, const RECT &rect, int pressed, int hover, int selected) {
  const int height = rect.bottom - rect.top;
  if (!gdi || rect.right <= rect.left || height <= 0) return;
  const int level = ButtonFaceLevel(pressed, hover, selected);
  const int half = rect.top + height / 2;
  gdi->RectFill(rect.left, rect.top, rect.right, half, RGB(level, level, level));
  constexpr int kSteps = 6;
  for (int i = 0; i < kSteps; ++i) {
    const int top = half + (rect.bottom - half) * i / kSteps;
    const int bottom = half + (rect.bottom - half) * (i + 1) / kSteps;
    const int grey = level - 6 * (i + 1);
    if (bottom > top) gdi->RectFill(rect.left, top, rect.right, bottom, RGB(grey, grey, grey));
  }
}
