/*
 * Opens small framed pop-up windows, fills them with buttons or a slider, and sends their results
 * to the control that opened them. Opening stores the owner, replaces a window still open, and
 * takes the focus whose loss later closes the popup. In the slider, mouse, wheel, key and timer
 * input ends in Step or SetFromY, which move the position, write the linked edit, redraw an
 * off-screen image and notify the owner; painting just copies that image. The zoom variant
 * replaces Step and sets the page view's scale directly.
 */
#include "app/controls/popupwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/controls/basecontrol.h"
#include "app/controls/bitmapbutton.h"
#include "app/controls/editvalue.h"
#include "app/controls/pageviewscale.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwedit.h"
#include "common/base/ucexception.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"

namespace {

// Client rows of the track; the low end of the range is at the bottom. The length must stay bottom
// minus top, and the 67 and 73 in GetThumbRect are the bottom row minus and plus 3, so they change
// together.
constexpr int kTrackTop = 6, kTrackBottom = 70, kTrackLength = 64;
constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME;

}  // namespace

// The record lives on the stack, so a receiver must not keep its address after the call. The
// result starts at 0, which is what the caller gets when the receiver leaves it alone.
int32_t SendNotifyFrom(CBaseControl *control, int code, int value, void *from) {
  CONTROLNOTIFYFROM record{};
  record.code = code;
  record.value = value;
  record.result = 0;
  record.from = from;
  control->SendNotify(&record);
  return record.result;
}

// ---- CPopupWindow

CPopupWindow::~CPopupWindow() = default;

// Windows honors CW_USEDEFAULT for overlapped windows only; a WS_POPUP window made without a
// rectangle starts with zero size, and ResetControls gives it its real place and size.
int CPopupWindow::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, kPopupStyle, 0, 0, "", given ? rect->left : CW_USEDEFAULT,
                                          given ? rect->top : CW_USEDEFAULT,
                                          given ? rect->right - rect->left : CW_USEDEFAULT,
                                          given ? rect->bottom - rect->top : CW_USEDEFAULT);
}

void CPopupWindow::Open(HWND parent, int show) {
  Close();  // one window per popup object
  Create(parent, nullptr);
  ::ShowWindow(m_hWnd, show);
  ::SetFocus(m_hWnd);
}

// The owner is stored before Open because layout and the opening notice read it.
void CPopupWindow::Popup(CBaseControl *owner, int show) {
  m_ownerControl = owner;
  Open(ucwGetMainWnd(), show);
}

// Without an owner NotifyOwner sends nothing, so a popup opened this way works silently.
void CPopupWindow::PopupFor(HWND parent, int show) {
  m_ownerControl = nullptr;
  Open(parent ? parent : ucwGetMainWnd(), show);
}

void CPopupWindow::NotifyOwner(int code) {
  if (m_ownerControl) SendNotifyFrom(m_ownerControl, code, 0, this);
}

BOOL CPopupWindow::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                        DWORD map) {
  if (msg == WM_KILLFOCUS && hwnd == m_hWnd) {
    // Default handling runs first, while the window still exists. wParam is the window that gains
    // the focus: another window, even a child of this one, or none at all closes the popup unless
    // m_keepOpen or CloseOnFocusLoss forbids it. Nothing touches the window after DestroyWindow.
    result = DefWindowProc(msg, wParam, lParam);
    if (reinterpret_cast<HWND>(wParam) != hwnd && !m_keepOpen && CloseOnFocusLoss()) ::DestroyWindow(hwnd);
    return TRUE;
  }
  return CBaseWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CPopupList

void CPopupList::ResetControls() {
  // The rows come from the owner's image sets, so an owner that is not a CBitmapButton in a window
  // leaves the list without layout.
  auto *owner = dynamic_cast<CBitmapButton *>(m_ownerControl);
  if (!m_hWnd || !owner || !owner->GetOwner()) return;
  // Laid out once per opening: the buttons go with the window.
  if (GetControlCount() > 0) {
    CBaseWindow::ResetControls();
    return;
  }
  const int count = owner->GetResourceCount(), current = owner->GetCurrent();
  const int ow = owner->GetRect().Width(), oh = owner->GetRect().Height();
  const uint32_t flags = (owner->GetButtonFlags() & BB_HORIZONTAL) ? 0x11000001u : 0x21000001u;
  int widest = 0, y = 0, currentY = 0;
  {
    HDC dc = GetDC(m_hWnd);
    UCGdi gdi(dc);
    gdi.PushFont(GetSharedUIFont(0));
    for (int i = 0; i < count; ++i) {
      // A row works on its own copy, so setting the caption does not change the owner's image set.
      auto *set = new CBitmapButtonRes;
      set->Copy(*owner->GetResource(i));
      set->SetCaption(set->GetLabel());
      widest = std::max(widest, static_cast<int>(gdi.GetTextSize(set->GetLabel()).cx));
      auto *item = new CBitmapButton(flags);
      // The ID carries the row index; OnControlNotify takes the 1000 off again.
      item->Create(this, 1000 + i, RECT{0, y, ow, y + oh});
      CBitmapButton::RESOURCEDESC d;
      d.flags = BBR_OWN_SHARED | BBR_SHARED;
      d.shared = set;
      // BBR_OWN_SHARED hands the copy to the item. When AddResource refuses it, nobody else owns
      // it and it is deleted here.
      if (!item->AddResource(d)) delete set;
      AddControl(item);
      if (i == current) {
        item->SetCheck(1, 0);
        // Remembered so that the window can be moved up until the current row lies over the owner
        // button.
        currentY = y;
      }
      y += oh + 2;
    }
    gdi.PopFont();
    // The font is restored and the DC detached before ReleaseDC, so that gdi does not hold a
    // released DC when it goes out of scope.
    gdi.Detach();
    ReleaseDC(m_hWnd, dc);
  }
  // The widest label is known only after the first pass, so the rows get their common width in a
  // second one.
  const int width = ow + widest + 8;
  for (int i = 0; i < GetControlCount(); ++i) {
    const UCRect &r = GetControl(i)->GetRect();
    GetControl(i)->SetRect(r.left, r.top, r.left + width, r.bottom, 0);
  }
  POINT at{owner->GetRect().left, owner->GetRect().top};
  ::ClientToScreen(*owner->GetOwner(), &at);
  // The frame lies outside the client area, so it is added to the size and taken off the position.
  // With rows 20 high and the third one current, currentY is 44: the client top lies 44 above the
  // button and that row covers it exactly.
  const int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
  // No gap follows the last row: three rows of 20 need 3 * 22 - 2 = 64. Without rows the formula
  // gives -2, which max turns into 0.
  const int height = std::max(0, count * (oh + 2) - 2);
  ::MoveWindow(m_hWnd, at.x - fx, at.y - currentY - fy, width + 2 * fx, height + 2 * fy, FALSE);
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  CBaseWindow::ResetControls();
}

// A choice is a notification with sent and code both 0 from a row's ID; 1003 reports index 3. The
// owner is told before Close, while the list is still open.
int CPopupList::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *) {
  if (sent || code != 0 || !control) return 0;
  const int index = control->GetID() - 1000;
  if (index < 0 || index >= GetControlCount()) return 0;
  if (m_ownerControl) SendNotifyFrom(m_ownerControl, POPUPNOTIFY_CHANGED, index, this);
  Close();
  return 1;
}

BOOL CPopupList::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) {
  if (hwnd == m_hWnd && msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    Close();
    result = 0;
    return TRUE;
  }
  return CPopupWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CPopupSlider

CPopupSlider::~CPopupSlider() = default;

// In drag mode the thumb holds the mouse capture from the opening to the release, so buttons could
// not be pressed and are left out. The compact style has no track and shows them even then.
int CPopupSlider::ButtonsShown() const {
  if (m_style & POPUPSLIDER_COMPACT) return 1;
  return (m_style & POPUPSLIDER_BUTTONS) && !(m_style & POPUPSLIDER_DRAG) ? 1 : 0;
}

// LinkEdit and SetValue multiply by this factor and GetValue divides by it, so values and
// positions convert both ways alike.
double CPopupSlider::Scale() const { return EditUnitScale(m_linkedEdit, m_digits); }

// This also drops the linked edit and its digits, so a LinkEdit that should last has to come
// afterwards. The position is stored as given, without clamping.
void CPopupSlider::SetRange(int high, int low, int position) {
  m_high = high;
  m_low = low;
  m_position = position;
  m_digits = 0;
  m_linkedEdit = nullptr;
}

void CPopupSlider::SetZoomRange() {
  SetRange(static_cast<int>(100.0 * std::log10(800.0)), static_cast<int>(100.0 * std::log10(0.78125)), 200);
}

double CPopupSlider::GetZoom() const {
  // The end positions were truncated, so the power would miss the limits: 290 would give about 794
  // instead of 800.
  if (m_position == m_low) return 0.78125;
  if (m_position == m_high) return 800.0;
  return std::pow(10.0, m_position / 100.0);
}

double CPopupSlider::GetValue() const { return m_position / Scale(); }

// Clamps only when low is below high; otherwise the value is stored as it is. The result is 1 only
// for a real change, which Step and SetFromY use to decide whether to announce a change of the
// edit.
int CPopupSlider::SetPos(int value, int updateEdit) {
  if (m_low < m_high) value = std::clamp(value, m_low, m_high);
  if (value == m_position) return 0;
  m_position = value;
  if (updateEdit) ShowValueInEdit(m_linkedEdit, GetValue());
  return 1;
}

int CPopupSlider::SetValue(double value, int updateEdit) {
  return SetPos(TruncateScaled(value * Scale()), updateEdit);
}

// The edit is not owned and must outlive the link. The digits are stored before Scale reads them.
// A null edit just unlinks and keeps the range; an edit without a window or a readable number
// starts the slider at its low end.
void CPopupSlider::LinkEdit(UCWEdit *edit, int digits) {
  m_linkedEdit = edit;
  m_digits = digits;
  if (!edit) return;
  const double scale = Scale();
  m_high = TruncateScaled(edit->GetMaximum() * scale);
  m_low = TruncateScaled(edit->GetMinimum() * scale);
  double v = 0;
  m_position = HWND(*edit) && edit->GetDouble(v, 0) ? TruncateScaled(v * scale) : m_low;
}

uint16_t CPopupSlider::SetStyle(uint16_t style, int redraw) {
  const uint16_t previous = m_style;
  // A style of 0 turns into POPUPSLIDER_BUTTONS, so removing POPUPSLIDER_DRAG as the sole flag
  // leaves a slider with buttons.
  if (style == 0 || (style & POPUPSLIDER_COMPACT)) style |= POPUPSLIDER_BUTTONS;
  m_style = style;
  if (redraw && IsOpen()) Repaint();
  return previous;
}

// 22 by 72 when compact, 38 by 76 with buttons and 18 by 76 without; the value text raises the
// height to 86. The last button ends at row 69 or 71, so the column fits in each case.
SIZE CPopupSlider::GetClientSize() const {
  const int compact = (m_style & POPUPSLIDER_COMPACT) != 0;
  const int w = compact ? 22 : ButtonsShown() ? 38 : 18;
  const int h = (m_style & POPUPSLIDER_VALUETEXT) ? 86 : compact ? 72 : 76;
  return SIZE{w, h};
}

UCRect CPopupSlider::GetThumbRect() const {
  // An empty range is allowed and stores any position: the thumb then measures against 1.
  const int64_t range = m_high != m_low ? static_cast<int64_t>(m_high) - m_low : 1;
  // The offset runs from 0 at the low end to -64 at the high end. For 0 to 64 at position 32 it is
  // -32, which puts the thumb at rows 35 to 41, centered on 38. The 64-bit product cannot
  // overflow, however wide the int range is.
  const int o = static_cast<int>((static_cast<int64_t>(m_low) - m_position) * kTrackLength / range);
  return UCRect(2, 67 + o, 14, 73 + o);
}

// Rows are 17 apart: 16 for the button and 1 between. Hidden buttons get empty rectangles, which
// HitTest skips.
void CPopupSlider::LayoutButtons() {
  const int compact = (m_style & POPUPSLIDER_COMPACT) != 0;
  const int c = compact ? 0 : 16, t = compact ? 2 : 4;
  for (int i = 0; i < 4; ++i)
    m_buttonRects[i] = ButtonsShown() ? UCRect(c + 2, t + 17 * i, c + 18, t + 17 * i + 16) : UCRect();
}

int CPopupSlider::HitTest(POINT pt) const {
  for (int i = 0; i < 4; ++i)
    if (!m_buttonRects[i].IsRectEmpty() && m_buttonRects[i].PtInRect(pt)) return i;
  if (m_style & POPUPSLIDER_COMPACT) return -1;
  // The thumb lies on the track, so it has to be tested first.
  if (GetThumbRect().PtInRect(pt)) return POPUPSLIDER_THUMB;
  // Eight pixels on either side of the 4-pixel track count too, so that it is easy to hit.
  const UCRect track(6 - 8, kTrackTop, 10 + 8, kTrackBottom);
  return track.PtInRect(pt) ? POPUPSLIDER_TRACK : -1;
}

// The kinds equal the button indexes 0 to 3, so buttons, keys and timers pass their part straight
// in. The edit is written before its parent hears of it, and the owner is told last, even at the
// end of the range where the position did not move.
void CPopupSlider::Step(int kind, int code, int redraw) {
  int next;
  switch (kind) {
    case POPUPSLIDER_PAGEUP: next = ucwPageStepUp(m_position, m_pageStep); break;
    case POPUPSLIDER_LINEUP: next = ucwPageStepUp(m_position, m_lineStep); break;
    case POPUPSLIDER_LINEDOWN: next = ucwPageStepDown(m_position, m_lineStep); break;
    case POPUPSLIDER_PAGEDOWN: next = ucwPageStepDown(m_position, m_pageStep); break;
    default: return;
  }
  if (SetPos(next, 1)) NotifyEditChanged(m_linkedEdit);
  if (redraw) Repaint();
  NotifyOwner(code);
}

void CPopupSlider::SetFromY(int y) {
  if (SetPos(ucwTrackPosition(m_low, m_high, y, kTrackBottom, kTrackLength), 1)) NotifyEditChanged(m_linkedEdit);
  Repaint();
  NotifyOwner(POPUPNOTIFY_CHANGED);
}

void CPopupSlider::ResetControls() {
  if (!m_hWnd) return;
  // Sent before anything is read, so that the owner can still set the range or link an edit in its
  // handler.
  NotifyOwner(POPUPNOTIFY_OPENING);
  // The edit may have changed since LinkEdit, so its number is read again without writing it back.
  // Text that is no number keeps the old position.
  if (m_linkedEdit && HWND(*m_linkedEdit)) {
    if (IsDecimalEditKind(m_linkedEdit)) {
      double v;
      if (m_linkedEdit->GetDouble(v, 0)) SetValue(v, 0);
    } else {
      int v;
      if (m_linkedEdit->GetInt(v, 0)) m_position = m_low < m_high ? std::clamp(v, m_low, m_high) : v;
    }
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  const SIZE size = GetClientSize();
  RECT r;
  // Places the client area so that the pointer is over its middle when compact, and otherwise at
  // the height of the thumb's center. For 0 to 64 at 32 the top is 38 above the pointer.
  if (m_style & POPUPSLIDER_COMPACT) {
    r.left = cursor.x - 11;
    r.top = cursor.y - size.cy / 2;
  } else {
    const UCRect thumb = GetThumbRect();
    r.left = cursor.x - 9;
    r.top = cursor.y - (thumb.top + thumb.bottom) / 2;
  }
  r.right = r.left + size.cx;
  r.bottom = r.top + size.cy;
  m_image.Create(m_hWnd, size.cx, size.cy, 32, 1);
  LayoutButtons();
  // Grows the rectangle from client to window size, so the image above had to take the client size
  // first.
  AdjustWindowRect(&r, static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE);
  // Opened by a click, the slider stands beside its button rather than over it, so that the button
  // stays in view and the pointer does not land on the track.
  if (!(m_style & POPUPSLIDER_DRAG) && m_ownerControl && m_ownerControl->GetOwner()) {
    RECT b = m_ownerControl->GetRect();
    MapWindowPoints(*m_ownerControl->GetOwner(), nullptr, reinterpret_cast<POINT *>(&b), 2);
    if (r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom) {
      MONITORINFO mi{sizeof mi, {}, {}, 0};
      ::GetMonitorInfoA(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &mi);
      const LONG w = r.right - r.left;
      // To the right with one pixel between if that fits the work area of the pointer's monitor,
      // else to the left. A button ending at 116 and a width of 44 give 117 to 161.
      const LONG left = b.right + 1 + w <= mi.rcWork.right ? b.right + 1 : b.left - 1 - w;
      r.left = left;
      r.right = left + w;
    }
  }
  ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  Repaint();
  // Converted after the move, since client coordinates depend on where the window ended up.
  POINT client = cursor;
  ::ScreenToClient(m_hWnd, &client);
  m_pressPoint = UCPoint(client.x, client.y);
  m_hotPart = -1;
  m_repeat = 0;
  m_keys.Start(m_hWnd);
  // The mouse button is already down in drag mode, so no press will arrive here. The capture and
  // the thumb as active part set the state a press would have set, and OnLButtonUp ends it.
  if (m_style & POPUPSLIDER_DRAG) {
    ::SetCapture(m_hWnd);
    m_moved = 0;
    m_pressed = 1;
    m_activePart = POPUPSLIDER_THUMB;
  } else {
    m_moved = m_pressed = 0;
    m_activePart = -1;
  }
}

void CPopupSlider::DrawButton(UCGdi *gdi, int part) {
  const RECT &r = m_buttonRects[part];
  const int hot = m_hotPart == part;
  DrawButtonFrame(gdi, r, m_pressed && hot, 0, !m_pressed && hot);
  const int shift = m_pressed && hot ? 1 : 0;
  const bool up = part <= POPUPSLIDER_LINEUP;
  // 1 for the page buttons, which get two triangles 5 rows apart, and 0 for the line buttons with
  // one. It serves both as the loop limit and to choose the top offset.
  const int pair = part == POPUPSLIDER_PAGEUP || part == POPUPSLIDER_PAGEDOWN;
  const int left = r.left + 5 + shift;
  int top = r.top + (pair ? 3 : 6) + shift;
  for (int k = 0; k <= pair; ++k, top += 5) {
    // 7 pixels wide and 4 high, the point up or down.
    const int base = up ? top + 3 : top, apex = up ? top : top + 3;
    const POINT tri[3] = {{left, base}, {left + 3, apex}, {left + 6, base}};
    gdi->PolygonFill(tri, 3, 1, RGB(0, 0, 0), RGB(0, 0, 0), 1);
  }
}

void CPopupSlider::Repaint() {
  // There is an image only between ResetControls and OnDestroy, so a call outside that time does
  // nothing.
  if (!m_image.IsValid()) return;
  {
    // The block ends the use of the image before the window is invalidated and painted from it.
    UCAutoGDI gdi(this, m_image);
    if (gdi) {
      const SIZE size{m_image.GetWidth(), m_image.GetHeight()};
      FillControlBackground(gdi, RECT{0, 0, size.cx, size.cy}, nullptr, 0);
      if (!(m_style & POPUPSLIDER_COMPACT)) {
        gdi->RectFill(6, kTrackTop, 10, kTrackBottom, GetSysColor(COLOR_3DDKSHADOW));
        gdi->FrameRect(6, kTrackTop, 10, kTrackBottom, 1, GetSysColor(COLOR_BTNSHADOW));
        const UCRect thumb = GetThumbRect();
        gdi->RectFill(thumb, GetSysColor(COLOR_BTNFACE));
        gdi->FrameRect(thumb.left, thumb.top, thumb.right, thumb.bottom, 1, GetSysColor(COLOR_3DDKSHADOW));
      }
      if (ButtonsShown()) {
        for (int i = 0; i < 4; ++i) DrawButton(gdi, i);
        RECT column{m_buttonRects[0].left - 1, m_buttonRects[0].top - 1, m_buttonRects[3].right + 1,
                    m_buttonRects[3].bottom + 1};
        DrawEdge(*gdi, &column, BDR_SUNKENINNER, BF_LEFT | BF_TOP | BF_SOFT);
        DrawEdge(*gdi, &column, BDR_SUNKENOUTER, BF_RIGHT | BF_BOTTOM | BF_SOFT);
      }
      if (m_style & POPUPSLIDER_VALUETEXT) {
        char text[16];
        // The cast cuts toward zero, so 7.5 shows as 7.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(GetValue()));
        gdi->PushFont(GetSharedUIFont(0));
        gdi->DrawStringEx(UCRect(0, 74, size.cx, size.cy), text, GetSysColor(COLOR_3DDKSHADOW), 2);
        gdi->PopFont();
      }
    }
  }
  if (IsOpen()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// BeginPaint and EndPaint run even without an image, because they validate the window; otherwise
// WM_PAINT would keep coming.
void CPopupSlider::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT r = ps.rcPaint;
  if (IsRectEmpty(&r)) ::GetClientRect(m_hWnd, &r);
  if (m_image.IsValid()) CopyControlImage(dc, r, m_image, r.left, r.top);
  EndPaint(m_hWnd, &ps);
}

// The timer ID is the part plus 1, as IDs must not be zero. Starting a running ID again replaces
// its interval.
void CPopupSlider::StartRepeat(int part, UINT ms) {
  ::SetTimer(m_hWnd, static_cast<UINT_PTR>(part + 1), ms, nullptr);
}

// Finds the timer through m_activePart, so it must run before that is reset.
void CPopupSlider::StopRepeat() {
  if (m_activePart >= 0 && m_activePart < 4) ::KillTimer(m_hWnd, static_cast<UINT_PTR>(m_activePart + 1));
  m_repeat = 0;
}

int CPopupSlider::OnLButtonDown(POINT pt, int) {
  const int oldHot = m_hotPart;
  m_hotPart = HitTest(pt);
  bool changed = m_hotPart != oldHot;
  if (m_hotPart >= 0) {
    m_activePart = m_hotPart;
    if (m_hotPart == POPUPSLIDER_TRACK) {
      // A press on the track jumps there and goes on as a drag of the thumb.
      SetFromY(pt.y);
      m_activePart = POPUPSLIDER_THUMB;
    } else if (m_hotPart < 4) {
      // Steps at once, then after 500 ms, then about every 100 ms. m_repeat is 0 without a timer,
      // 1 during the first wait and 2 in the fast phase.
      Step(m_hotPart, POPUPNOTIFY_CHANGED, 1);
      StartRepeat(m_hotPart, 500);
      m_repeat = 1;
    }
    ::SetCapture(m_hWnd);
    m_pressed = 1;
    m_moved = 0;
    m_pressPoint = UCPoint(pt.x, pt.y);
    changed = true;
  }
  if (changed) Repaint();
  return 1;
}

void CPopupSlider::OnMouseMove(POINT pt) {
  const int oldHot = m_hotPart, oldPressed = m_pressed;
  m_hotPart = HitTest(pt);
  if (::GetCapture() == m_hWnd) {
    if (m_activePart == POPUPSLIDER_THUMB) {
      // Small tremors do not start a drag. The right and bottom edges are excluded, so for a press
      // at 10 the coordinates 8 to 11 count as still, while 7 or 12 starts it. After that m_moved
      // stays set until the release.
      const RECT still{m_pressPoint.x - 2, m_pressPoint.y - 2, m_pressPoint.x + 2, m_pressPoint.y + 2};
      if (!m_moved && !PtInRect(&still, pt)) m_moved = 1;
      if (m_moved) SetFromY(pt.y);
    } else if (m_activePart >= 0 && m_activePart < 4) {
      // Sliding off the held button stops the repeat and raises the button; coming back resumes at
      // 100 ms, without a step at once or the long first wait.
      const int on = m_hotPart == m_activePart;
      if (on && !m_pressed) {
        StartRepeat(m_activePart, 100);
        m_repeat = 2;
      } else if (!on && m_pressed) {
        ::KillTimer(m_hWnd, static_cast<UINT_PTR>(m_activePart + 1));
        m_repeat = 0;
      }
      m_pressed = on;
    }
  }
  if (m_hotPart != oldHot || m_pressed != oldPressed) Repaint();
}

int CPopupSlider::OnLButtonUp(POINT) {
  if (::GetCapture() != m_hWnd) return 1;
  ::ReleaseCapture();
  // Sent before the window may close, so the owner hears of the end before the destroying notice.
  NotifyOwner(POPUPNOTIFY_ENDED);
  StopRepeat();
  m_pressed = m_moved = 0;
  m_activePart = -1;
  if (m_style & POPUPSLIDER_DRAG) {
    Close();
    // Drag mode lasts for one opening; the next is by click unless the style is set again.
    ModifyStyle(POPUPSLIDER_DRAG, 0, 0);
  } else {
    Repaint();
  }
  return 1;
}

void CPopupSlider::OnMouseLeave() {
  if (m_hotPart == -1) return;
  m_hotPart = -1;
  Repaint();
}

// A wheel message makes one step whatever its notch count, a page step with Shift. It has no
// release, so the ended notice follows directly.
int CPopupSlider::OnMouseWheel(POINT, int notches, int, int shift, int, int vertical) {
  if (!vertical || notches == 0) return 0;
  const int kind = notches > 0 ? (shift ? POPUPSLIDER_PAGEUP : POPUPSLIDER_LINEUP)
                               : (shift ? POPUPSLIDER_PAGEDOWN : POPUPSLIDER_LINEDOWN);
  Step(kind, POPUPNOTIFY_CHANGED, 1);
  NotifyOwner(POPUPNOTIFY_ENDED);
  return 1;
}

void CPopupSlider::OnDestroy() {
  m_keys.Stop();
  // The owner is told while the position is still there to read. The reset below lets the same
  // object open again.
  NotifyOwner(POPUPNOTIFY_DESTROYING);
  for (int i = 1; i <= 4; ++i) ::KillTimer(m_hWnd, static_cast<UINT_PTR>(i));
  m_repeat = m_pressed = m_moved = 0;
  m_activePart = m_hotPart = -1;
  m_image.Destroy();
  CPopupWindow::OnDestroy();
}

BOOL CPopupSlider::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                        DWORD map) {
  if (hwnd == m_hWnd) {
    const auto keyPart = [](WPARAM vk) {
      switch (vk) {
        case VK_PRIOR: return static_cast<int>(POPUPSLIDER_PAGEUP);
        case VK_UP: return static_cast<int>(POPUPSLIDER_LINEUP);
        case VK_DOWN: return static_cast<int>(POPUPSLIDER_LINEDOWN);
        case VK_NEXT: return static_cast<int>(POPUPSLIDER_PAGEDOWN);
      }
      return -1;
    };
    switch (msg) {
      // OnPaint covers the area from the image, so erasing it first would only cause flicker.
      case WM_ERASEBKGND: result = 1; return TRUE;
      case WM_TIMER: {
        const int id = static_cast<int>(wParam);
        if (id < 1 || id > 4) break;
        Step(id - 1, POPUPNOTIFY_CHANGED, 1);
        // The first tick comes after the long wait and switches the same timer to the short
        // interval.
        if (m_repeat == 1) {
          StartRepeat(id - 1, 100);
          m_repeat = 2;
        }
        result = 0;
        return TRUE;
      }
      case WM_KEYDOWN:
      case WM_KEYUP: {
        if (wParam == VK_ESCAPE) {
          if (msg == WM_KEYDOWN) Close();
          result = 0;
          return TRUE;
        }
        const int part = keyPart(wParam);
        if (part < 0) break;
        // A held key looks like a pushed button, because DrawButton needs both m_pressed and
        // m_hotPart. Keyboard repeat sends more key-down messages and so more steps; the ended
        // notice waits for the release.
        if (msg == WM_KEYDOWN) {
          m_pressed = 1;
          m_hotPart = part;
          Step(part, POPUPNOTIFY_CHANGED, 1);
        } else {
          NotifyOwner(POPUPNOTIFY_ENDED);
          m_pressed = 0;
          m_hotPart = -1;
          Repaint();
        }
        result = 0;
        return TRUE;
      }
    }
  }
  return CPopupWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CPopupSliderScale

double CPopupSliderScale::StepZoom(double zoom, int kind, int *pageStep) {
  const double whole = std::trunc(zoom);
  const int z = static_cast<int>(whole);
  double next;
  switch (kind) {
    case POPUPSLIDER_PAGEUP: {
      // Limits are inclusive going up and exclusive going down, so a boundary uses the step of the
      // range it enters: 100 goes up by 25 to 125 and down by 10 to 90.
      const int step = zoom >= 300 ? 100 : zoom >= 100 ? 25 : zoom >= 30 ? 10 : 5;
      if (pageStep) *pageStep = step;
      next = (z / step + 1) * step;
      break;
    }
    case POPUPSLIDER_LINEUP: next = z + 1; break;
    // A fraction first drops to its whole percent: 99.5 goes to 99, and 99 to 98.
    case POPUPSLIDER_LINEDOWN: next = zoom == whole ? z - 1 : z; break;
    case POPUPSLIDER_PAGEDOWN: {
      const int step = zoom > 300 ? 100 : zoom > 100 ? 25 : zoom > 30 ? 10 : 5;
      if (pageStep) *pageStep = step;
      // Rounds up to a multiple and takes one step off: 110 with a step of 25 gives 125 - 25 =
      // 100.
      next = ((z + step - 1) / step) * step - step;
      break;
    }
    default: return 0;
  }
  // A step past the ends would reach a zoom of 0 or below, which has no slider position.
  return std::clamp(next, 0.78125, 800.0);
}

void CPopupSliderScale::Step(int kind, int, int redraw) {
  if (!m_pageView || kind < POPUPSLIDER_PAGEUP || kind > POPUPSLIDER_PAGEDOWN) return;
  char text[32];
  // Rounding to one decimal removes floating-point noise. A scale of 1.1 can become
  // 110.00000000000001, from which a line down would give 110 again instead of 109.
  std::snprintf(text, sizeof text, "%.1f", m_pageView->GetScale() * 100.0);
  int step = m_pageStep;
  const double next = StepZoom(std::atof(text), kind, &step);
  m_pageStep = step;
  // The slider gets the truncated logarithm, 209 for 125%, while the view gets the exact 1.25.
  // StepZoom stays at 0.78125 or above for these kinds, so the logarithm is defined.
  SetPos(static_cast<int>(100.0 * std::log10(next)), 1);
  m_pageView->SetScale(next / 100.0, nullptr);
  if (redraw) Repaint();
}
