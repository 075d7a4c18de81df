#include "app/controls/colorchip.h"

#include <algorithm>

#include "app/controls/cachedctrl.h"
#include "app/windows/basewindow.h"
#include "common/window/ucgdi.h"

void CompositeInk(uint8_t dest[4], const uint8_t source[4]) {
  const int r = 255 - dest[3];
  const int k = ((source[3] + 1) * r) >> 8;
  for (int j = 2; j >= 0; --j) dest[j] = static_cast<uint8_t>(std::max(0, dest[j] - ((source[j] * k) >> 8)));
  dest[3] = static_cast<uint8_t>(255 - (((255 - source[3]) * r) >> 8));
}

void ChipCheckerColors(uint32_t color, COLORREF *light, COLORREF *dark) {
  const uint8_t s[4] = {static_cast<uint8_t>(255 - ((color >> 16) & 0xFF)),
                        static_cast<uint8_t>(255 - ((color >> 8) & 0xFF)), static_cast<uint8_t>(255 - (color & 0xFF)),
                        static_cast<uint8_t>(color >> 24)};
  static const uint8_t gray[4] = {192, 192, 192, 64};
  uint8_t l[4] = {255, 255, 255, 0};
  CompositeInk(l, s);
  uint8_t d[4] = {255, 255, 255, 0};
  CompositeInk(d, s);
  CompositeInk(d, gray);
  *light = RGB(l[2], l[1], l[0]);
  *dark = RGB(d[2], d[1], d[0]);
}

namespace {
// Floor division, so that cells before the origin keep the pattern.
int CellOf(int v, int cell) { return v >= 0 ? v / cell : -((-v + cell - 1) / cell); }
}  // namespace

void FillChecker(UCGdi *gdi, const RECT &rect, POINT origin, int cell, COLORREF light, COLORREF dark) {
  if (cell < 1) cell = 1;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  const int firstX = CellOf(rect.left - origin.x, cell), firstY = CellOf(rect.top - origin.y, cell);
  for (int cy = firstY;; ++cy) {
    const int top = origin.y + cy * cell;
    if (top >= rect.bottom) break;
    for (int cx = firstX;; ++cx) {
      const int left = origin.x + cx * cell;
      if (left >= rect.right) break;
      const RECT r{std::max<int>(left, rect.left), std::max<int>(top, rect.top),
                   std::min<int>(left + cell, rect.right), std::min<int>(top + cell, rect.bottom)};
      gdi->RectFill(r, ((cx + cy) & 1) ? light : dark);
    }
  }
}

void DrawColorChip(UCGdi *gdi, const RECT &rect, uint32_t color, int enabled, int checked) {
  if (!enabled) {
    RECT edge{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    DrawEdge(*gdi, &edge, EDGE_ETCHED, BF_RECT);
    return;
  }
  COLORREF light, dark;
  ChipCheckerColors(color, &light, &dark);
  FillChecker(gdi, rect, POINT{rect.left + 1, rect.top + 1}, 5, light, dark);
  gdi->FrameRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1, 1, RGB(255, 255, 255));
  gdi->FrameRect(rect.left, rect.top, rect.right, rect.bottom, 1, RGB(0x64, 0x64, 0x64));
  if (checked) gdi->FrameRect(rect.left + 1, rect.top + 1, rect.right, rect.bottom, 2, RGB(255, 0, 0));
}

CColorIcon::CColorIcon() : CBaseControl(CONTROL_STYLE_VISIBLE | CONTROL_STYLE_ENABLED) {}

CColorIcon::~CColorIcon() = default;

void CColorIcon::Draw(UCGdi *gdi, const RECT *clip) {
  // The first paint comes before any Update.
  if (!m_cache.IsValid()) UpdateCache();
  PresentControlImage(*this, gdi, clip, m_cache);
}

int CColorIcon::OnLButtonDown(POINT, int doubleClick) {
  if (!IsEnabled()) return 1;
  // The owner repaints the chips it unchecks and this one together.
  m_checked = 1;
  PostNotify(doubleClick ? 1 : 0);
  return 1;
}

void CColorIcon::Update() {
  if (!IsVisible()) return;
  UpdateCache();
  PresentControlImage(*this, nullptr, nullptr, m_cache);
}

void CColorIcon::SetCheck(int checked, int redraw) {
  m_checked = checked;
  if (redraw) Update();
}

void CColorIcon::SetColor(uint32_t color, int redraw) {
  m_color = color;
  if (redraw) Update();
}

void CColorIcon::UpdateCache() {
  if (!PrepareControlImage(m_cache, m_rect)) return;
  UCAutoGDI gdi(m_owner, m_cache);
  if (!gdi) return;
  const RECT all{0, 0, m_rect.Width(), m_rect.Height()};
  gdi->RectFill(all, GetSysColor(COLOR_BTNFACE));
  DrawContent(gdi, all, IsAttached() && (m_style & CONTROL_STYLE_ENABLED) ? 1 : 0);
}

void CColorIcon::DrawContent(UCGdi *gdi, const RECT &rect, int enabled) {
  DrawColorChip(gdi, rect, m_color, enabled, m_checked);
}
