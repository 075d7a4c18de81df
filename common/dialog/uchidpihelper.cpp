#include "common/dialog/uchidpihelper.h"

#include "platform/ulw/ulmath.h"

CHiDpiHelper CHiDpiHelper::FromScreen() {
  HDC dc = GetDC(nullptr);
  CHiDpiHelper h(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
  ReleaseDC(nullptr, dc);
  return h;
}

double CHiDpiHelper::DpiMulDiv(double value, int multiplier, int divisor) {
  if (value == 0 || multiplier == divisor) return value;
  const double magnitude = ((value < 0 ? -value : value) * multiplier + (divisor >> 1)) / divisor;
  return value < 0 ? -magnitude : magnitude;
}

int CHiDpiHelper::ScaleXAround(double v) { return ulDouble2Int(ScaleX(v)); }
int CHiDpiHelper::ScaleYAround(double v) { return ulDouble2Int(ScaleY(v)); }
int CHiDpiHelper::UnscaleXAround(double v) { return ulDouble2Int(UnscaleX(v)); }
int CHiDpiHelper::UnscaleYAround(double v) { return ulDouble2Int(UnscaleY(v)); }

RECT CHiDpiHelper::ScaleRectAround(RECT &r) {
  return RECT{ScaleXAround(r.left), ScaleYAround(r.top), ScaleXAround(r.right), ScaleYAround(r.bottom)};
}

POINT CHiDpiHelper::ScalePtAround(POINT &p) { return POINT{ScaleXAround(p.x), ScaleYAround(p.y)}; }

short CHiDpiHelper::ConvDialogFontLogSizeX(short v) {
  return IsHiDpiIgnoreUI() ? static_cast<short>(static_cast<int>(UnscaleX(v))) : v;
}

short CHiDpiHelper::ConvDialogFontLogSizeY(short v) {
  return IsHiDpiIgnoreUI() ? static_cast<short>(static_cast<int>(UnscaleY(v))) : v;
}

unsigned short CHiDpiHelper::ConvDialogFontPoint(unsigned short points) {
  return IsHiDpiIgnoreUI() ? static_cast<unsigned short>(UnscaleYAround(points)) : points;
}

int CHiDpiHelper::GetSystemMetrics(int index) {
  const int value = ::GetSystemMetrics(index);
  if (!IsHiDpiIgnoreUI()) return value;
  auto even = [](int v) { return v % 2 ? v + 1 : v; };
  auto atLeast16 = [](int v) { return v < 16 ? 16 : v; };
  switch (index) {
    case SM_CXVSCROLL: return even(static_cast<int>(UnscaleX(value)));
    case SM_CYHSCROLL: return even(static_cast<int>(UnscaleY(value)));
    case SM_CXICON:
    case SM_CXSMICON: return atLeast16(static_cast<int>(UnscaleX(value)));
    case SM_CYICON:
    case SM_CYSMICON: return atLeast16(static_cast<int>(UnscaleY(value)));
  }
  return value;
}
