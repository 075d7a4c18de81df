// What the material view's parts share: its colours, its drawing helpers and what an item shows.
#pragma once

#include <algorithm>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolders.h"
#include "common/window/ucgdi.h"
#include "core/tones/qvtone.h"

namespace materialview {

// The members take their values when an object is built, so a Colours shows the system settings of
// that moment. Borders, selection and scroll bar sizes come from here.
struct Colours {
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  int barWidth = GetSystemMetrics(SM_CXVSCROLL);
  int barHeight = GetSystemMetrics(SM_CYHSCROLL);
};
// The one shared object is built at the first call and then kept, so later calls cost no system
// query and return the values read at that time.
inline const Colours &colours() {
  static const Colours c;
  return c;
}

inline void Fill(HDC dc, const RECT &r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Draws one-pixel frames inside each other, so the border grows inward: width 2 on {0, 0, 10, 10}
// frames that rectangle and {1, 1, 9, 9}. Width 0 draws nothing.
inline void Frame(HDC dc, const RECT &r, COLORREF colour, int width) {
  for (int i = 0; i < width; ++i) {
    const RECT in{r.left + i, r.top + i, r.right - i, r.bottom - i};
    HBRUSH b = CreateSolidBrush(colour);
    FrameRect(dc, &in, b);
    DeleteObject(b);
  }
}

// The colour with its HSV value lowered by amount of 65535.
inline COLORREF Darker(COLORREF c, int amount) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  const int v = std::max({r, g, b});
  // Black has no value to lower, and the divisions by v below would fail.
  if (v == 0) return c;
  // For RGB(200, 100, 0) and amount 13107, 200 becomes 51400, then 38293, then 149. Scaling by 149
  // / 200 gives RGB(149, 74, 0), which keeps the hue.
  const int nv = std::max(0, v * 65535 / 255 - amount) * 255 / 65535;
  return RGB(r * nv / v, g * nv / v, b * nv / v);
}

inline HFONT InterfaceFont() { return GetSharedUIFont(0); }

inline bool Intersects(const RECT &a, const RECT &b) {
  RECT out;
  return IntersectRect(&out, &a, &b) != 0;
}

inline bool IsDraggable(CBrowseItem &item) { return item.IsTone() || item.IsMaterial() || item.IsPlugInImage(); }

inline int ToneType(CBrowseItem &item) {
  QVTone *tone = item.IsTone() ? item.GetTone() : nullptr;
  return tone ? tone->GetToneType() : 0;
}

inline UCString Description(CBrowseItem &item) {
  if (item.IsTone())
    if (QVTone *tone = item.GetTone()) return tone->GetDescription();
  if (item.IsMaterial())
    if (MATERIALFOLDERINFO *info = item.GetMaterialInfo()) return info->keywords;
  return UCString();
}

// Items without a tone, and tone types to which the key doesn't apply, give 0.
inline double ToneValue(CBrowseItem &item, uint16_t key) {
  QVTone *tone = item.IsTone() ? item.GetTone() : nullptr;
  if (!tone) return 0;
  const int type = tone->GetToneType();
  switch (key) {
    case MATERIALSORT_DENSITY: return type == 1 ? tone->GetDensity() : 0;
    case MATERIALSORT_LINES: return type == 4 || type == 5 ? 0 : tone->GetLine();
    case MATERIALSORT_ANGLE: return type == 4 || type == 5 ? 0 : tone->GetScreeningAngle();
    default: return 0;
  }
}

}  // namespace materialview
