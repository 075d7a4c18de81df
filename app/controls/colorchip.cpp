/*
 * Draws colour chips over a checkerboard, handles clicks on them and lets the tone chip be dragged
 * out with a ghost window. Mixing works on bytes in the order blue, green, red, with ink held as
 * the amount taken away from white. CColorIcon draws into a cached image and copies that to the
 * window, so a changed colour or check shows only after UpdateCache has run. CToneIcon spreads a
 * drag over three calls: the press stores the start, moves report once the distance is reached,
 * and the release reports the drop and resets.
 */
#include "app/controls/colorchip.h"

#include <algorithm>
#include <cstdlib>

#include "app/controls/cachedctrl.h"
#include "app/shell/appcolorset.h"
#include "app/shell/shellhooks.h"
#include "app/shell/ghostwindow.h"
#include "app/windows/basewindow.h"
#include "common/window/ucgdi.h"

// Byte 3 of dest is the coverage so far, and new ink acts only on the rest, r. On bare white, an
// amount of 255 at opacity 128 gives k = (129 * 255) >> 8 = 128 and takes 127 away, leaving 128.
// The + 1 lets full opacity reach k = 255 instead of 254.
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
  // Laid on after the ink, the gray only reaches what the ink left uncovered. At opacity 255 that
  // is nothing, so both cells get the same colour and the checker disappears.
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
  // Keeps the divisions in CellOf from dividing by zero and the loops below moving forward.
  if (cell < 1) cell = 1;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Starts at the cell that holds the rectangle's corner, wherever the origin lies. DrawColorChip
  // sets the origin one pixel inside, so its first cell is -1, clipped to a single pixel.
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
  // Drawn last, as the 2-pixel red frame has to cover the white one.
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
  // The check is set before the notice, so an owner that handles it finds this chip already
  // checked. The code is 1 for a double click and 0 for a single one.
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
  // The background is laid first because DrawContent may leave it showing: a disabled chip draws
  // just an edge, and CToneIcon draws nothing at all.
  gdi->RectFill(all, GetSysColor(COLOR_BTNFACE));
  DrawContent(gdi, all, IsAttached() && (m_style & CONTROL_STYLE_ENABLED) ? 1 : 0);
}

void CColorIcon::DrawContent(UCGdi *gdi, const RECT &rect, int enabled) {
  DrawColorChip(gdi, rect, m_color, enabled, m_checked);
}

CToneIcon::CToneIcon() : m_ghost(new CWGhostWindow) {}

CToneIcon::~CToneIcon() {
  // The window goes first, while the object behind it still exists.
  if (HWND g = *m_ghost) ::DestroyWindow(g);
  delete m_ghost;
}

int CToneIcon::OnLButtonDown(POINT pt, int doubleClick) {
  if (!IsEnabled()) return 1;
  SetCapture();
  // The start of a possible drag is stored before the base class sends its notice. Nothing is
  // dragged yet, so a press without much movement remains a plain click.
  m_origin = m_rect;
  m_press = UCPoint(pt.x, pt.y);
  m_dragging = 0;
  return CColorIcon::OnLButtonDown(pt, doubleClick);
}

void CToneIcon::OnMouseMove(POINT pt) {
  if (!HasCapture()) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return;
  }
  // 20 pixels along either axis are enough. Once set, the flag stays until the release, so moving
  // back to the start does not end the drag.
  if (!m_dragging && (std::abs(m_press.x - pt.x) >= kDragDistance || std::abs(m_press.y - pt.y) >= kDragDistance))
    m_dragging = 1;
  if (!m_dragging) return;
  POINT screen = pt;
  ClientToScreen(*m_owner, &screen);
  const int taken = m_owner->SendDragEvent(kDragTone, screen, 0, nullptr, this);
  MoveGhost(pt);
  // A receiver that took the drag keeps the cursor as it is; the choice below is for places that
  // did not. The ghost has followed the pointer in both cases.
  if (taken) return;
  if (m_rect.PtInRect(UCPoint(pt.x, pt.y))) {
    static HCURSOR allowed = LoadCursorA(ucwGetInstanceHandle(), MAKEINTRESOURCEA(129));
    SetCursor(allowed ? allowed : LoadCursorA(nullptr, IDC_ARROW));
  } else {
    SetCursor(LoadCursorA(nullptr, IDC_NO));
  }
}

void CToneIcon::MoveGhost(POINT pt) {
  if (!static_cast<HWND>(*m_ghost)) {
    UCRect rect;
    // If no ghost can be made, the drag goes on without one and the next move tries again.
    if (!CreateGhost(&rect)) return;
    m_origin = rect;
  }
  // Keeps the pointer at the same spot of the chip: with the chip's left at 40, a press at 45 and
  // the pointer now at 100, the ghost goes to 95.
  POINT at{m_origin.left + pt.x - m_press.x, m_origin.top + pt.y - m_press.y};
  ClientToScreen(*m_owner, &at);
  SetWindowPos(*m_ghost, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Shown only once it is in place, since CreateGhost puts it at the corner of the owner's client
  // area. It is not activated, so the focus stays where it was.
  if (!IsWindowVisible(*m_ghost)) ShowWindow(*m_ghost, SW_SHOWNOACTIVATE);
}

int CToneIcon::CreateGhost(UCRect *rect) {
  CAppColorSet *slots = shellHooks().GetColorSlots();
  if (!slots || !slots->GetToneItem()) return 0;
  *rect = m_rect;
  if (!m_tallGhost) rect->bottom += 15;
  POINT origin{0, 0};
  ClientToScreen(*m_owner, &origin);
  const RECT screen{origin.x, origin.y, origin.x + rect->Width(), origin.y + rect->Height()};
  if (!m_ghost->Create(screen, 0, 128)) return 0;
  // Nothing is drawn: the ghost shows the surface as it prepares it.
  if (m_ghost->GetMemoryDC()) m_ghost->ReleaseMemoryDC();
  return 1;
}

int CToneIcon::OnLButtonUp(POINT pt) {
  if (HasCapture()) {
    ReleaseCapture();
    if (m_dragging) {
      // The ghost is taken down before the drop is sent, so the receiver handles it with the ghost
      // already off the screen. The 1 in the event marks the drop, where moves send 0.
      if (HWND g = *m_ghost) ::DestroyWindow(g);
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      POINT screen = pt;
      ClientToScreen(*m_owner, &screen);
      m_owner->SendDragEvent(kDragTone, screen, 1, nullptr, this);
    }
  }
  // Cleared even without capture, so the next press starts from a clean state.
  m_press = UCPoint(0, 0);
  m_origin = UCRect();
  m_dragging = 0;
  return 1;
}
