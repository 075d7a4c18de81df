/*
 * Runs the popup slider from opening to closing. Show creates the window, and OnCreate, inside
 * that call, reads the edit, places the window and draws m_image, which WM_PAINT just copies.
 * Dragging goes through TrackPoint, while arrows, keys and wheel go through Step; both end in
 * ChangePos, which clamps, writes the edit, notifies the owner and redraws. With
 * UCWPS_STYLE_FORWARD the steps go to the owner as codes instead. An empty range refuses to open,
 * so a range or an edit has to be set by the time UCWPS_OPENING has been handled.
 */
#include "app/controls/popupslider.h"

#include <cmath>

#include "app/controls/editvalue.h"
#include "app/controls/ucwedit.h"
#include "app/palettes/monitorfit.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulhooks.h"
#include "app/controls/basecontrol.h"

namespace {

constexpr int kTrackTop = 10, kTrackBottom = 74, kTrackLength = 64;
// From the top: page up, line up, line down, page down.
constexpr int kArrowOrder[4] = {102, 100, 101, 103};

// Shared by all sliders and filled on first use, indexed by id - 100.
UCWFBResource *g_arrowEntries[4];

UCWFBResource *arrowEntry(int id) {
  UCWFBResource *&e = g_arrowEntries[id - 100];
  if (!e) {
    HBITMAP b = UCWPopupSlider::MakeArrowBitmap(id);
    e = new UCWFBResource;
    // The colour must match the background MakeArrowBitmap fills in.
    e->SetBitmap(b, 0, 0x00FF00FF);
    DeleteObject(b);
  }
  return e;
}

bool decimalKind(int kind) { return kind == UCWEdit::KIND_DECIMAL || kind == UCWEdit::KIND_DECIMAL_POSITIVE; }

}  // namespace

// Integer division rounds towards zero, so negative positions are floored by hand. With a page of
// 10, 13 goes to 20, and -15 gives q = -2 and goes to -10. A page of 0 or less steps by one.
int ucwPageStepUp(int position, int page) {
  if (page <= 0) return position + 1;
  const int q = position >= 0 ? position / page : -((-position + page - 1) / page);  // floor
  return (q + 1) * page;
}

// The mirror case needs the ceiling: with a page of 10, 13 gives q = 2 and goes to 10, and -15
// gives q = -1 and goes to -20.
int ucwPageStepDown(int position, int page) {
  if (page <= 0) return position - 1;
  const int q = position >= 0 ? (position + page - 1) / page : -(-position / page);  // ceiling
  return (q - 1) * page;
}

// Multiplying before dividing keeps the precision, in 64 bits so that the product fits. For 0 to
// 100 on the 64 pixel track, y = 42 gives 100 * 32 / 64 = 50. A y off the track gives a position
// outside the range, which ChangePos clamps.
int ucwTrackPosition(int minimum, int maximum, int y, int bottom, int length) {
  if (length <= 0) return minimum;
  return minimum + static_cast<int>(static_cast<int64_t>(maximum - minimum) * (bottom - y) / length);
}

UCWPopupSlider::UCWPopupSlider() {
  for (UCWFlatButton &b : m_arrows) b.SetStyle(UCWFB_TOGGLE | UCWFB_AUTOREPEAT, 0);
}

UCWPopupSlider::~UCWPopupSlider() {
  // The members still exist here, so the WM_DESTROY handler can stop m_keys and drop the image.
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

int UCWPopupSlider::IsDecimalEdit() const { return m_edit && decimalKind(m_edit->GetKind()) && m_decimals > 0; }

// Positions are whole numbers. For a decimal edit with two decimals the scale is 100, so 1.25 is
// position 125; other sliders use 1.
double UCWPopupSlider::Scale() const { return IsDecimalEdit() ? std::pow(10.0, m_decimals) : 1.0; }

// Maximum comes first. Any attached edit is let go, and the position is taken unclamped.
void UCWPopupSlider::SetRange(int maximum, int minimum, int position) {
  m_maximum = maximum;
  m_minimum = minimum;
  m_position = position;
  m_edit = nullptr;
  m_decimals = 0;
}

void UCWPopupSlider::AttachEdit(UCWEdit *edit, int decimals) {
  m_edit = edit;
  m_decimals = decimals;
  if (!edit) return;
  // Scale reads m_edit and m_decimals, so both are set before this. A null edit has already
  // returned, with range and position kept.
  const double scale = Scale();
  m_maximum = static_cast<int>(edit->GetMaximum() * scale);
  m_minimum = static_cast<int>(edit->GetMinimum() * scale);
  double v = 0;
  m_position = HWND(*edit) && edit->GetDouble(v, 0) ? static_cast<int>(v * scale) : m_minimum;
}

// Changes the position silently: no notice, no write to the edit and no redraw, unlike ChangePos.
// The clamp is skipped for an empty range, as std::clamp needs ordered bounds.
int UCWPopupSlider::SetPos(int position) {
  if (m_minimum < m_maximum) position = std::clamp(position, m_minimum, m_maximum);
  if (position == m_position) return 0;
  m_position = position;
  return 1;
}

double UCWPopupSlider::GetValue() const { return m_position / Scale(); }

void UCWPopupSlider::SetValue(double value) {
  int p = static_cast<int>(value * Scale());
  if (m_minimum < m_maximum) p = std::clamp(p, m_minimum, m_maximum);
  m_position = p;
}

uint16_t UCWPopupSlider::ModifyStyle(uint16_t remove, uint16_t add, int redraw) {
  const uint16_t previous = m_style;
  // Removal comes first, so a bit in both masks ends up set.
  m_style = static_cast<uint16_t>((m_style & ~remove) | add);
  if (redraw && m_hWnd && IsWindow(m_hWnd)) {
    Render();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  return previous;
}

int UCWPopupSlider::Show(HWND owner, int dragMode) {
  m_owner = owner;
  m_dragMode = dragMode ? 1 : 0;
  // WM_CREATE runs OnCreate inside this call, which reads m_owner and m_dragMode, so they are set
  // above. The zero size is a placeholder until OnCreate works out the rectangle.
  if (!Create(owner, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, "", CW_USEDEFAULT, CW_USEDEFAULT, 0, 0)) return 0;
  // The buttons were made before the window showed: they paint now.
  for (UCWFlatButton &b : m_arrows)
    if (HWND(b)) ::InvalidateRect(HWND(b), nullptr, TRUE);
  return 1;
}

void UCWPopupSlider::Notify(WORD code) {
  if (m_owner) SendMessageA(m_owner, UCW_POPUPSLIDER_NOTIFY, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(m_hWnd));
}

int UCWPopupSlider::OnCreate() {
  m_open = 0;
  // Sent before the range is checked, so the owner can still set range or edit in its handler.
  // Returning -1 makes the creation fail, and Show then returns 0.
  Notify(UCWPS_OPENING);
  if (m_minimum >= m_maximum) return -1;
  // The text may have changed since AttachEdit, so the value is read again.
  if (m_edit && HWND(*m_edit)) {
    if (decimalKind(m_edit->GetKind())) {
      double v;
      if (m_edit->GetDouble(v, 0)) SetValue(v);
    } else {
      int v;
      if (m_edit->GetInt(v, 0)) SetPos(v);
    }
  }
  const bool buttons = (m_style & UCWPS_STYLE_BUTTONS) && !m_dragMode;
  POINT at;
  ::GetCursorPos(&at);
  const int w = buttons ? 44 : 24, h = 84;
  // Puts the thumb under the pointer. At 50 in 0 to 100 the window starts 42 pixels above it, and
  // Render centres the thumb at 74 - 32 = 42. The range check above keeps the divisor from being
  // 0.
  const int top = at.y - 74 + kTrackLength * (m_position - m_minimum) / (m_maximum - m_minimum);
  RECT r{at.x - 12, top, at.x - 12 + w, top + h};
  // Opened by a click, the slider stands beside the button it came from, so that the button stays
  // in view and can be clicked again.
  HWND button = ::WindowFromPoint(at);
  RECT b{};
  if (!m_dragMode && button && button != m_owner && ::IsChild(m_owner, button) && ::GetWindowRect(button, &b) &&
      r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom) {
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    ::GetMonitorInfoA(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi);
    // The right side is preferred; the left is taken when the right would leave the work area.
    const LONG left = b.right + w <= mi.rcWork.right ? b.right : b.left - w;
    r = RECT{left, r.top, left + w, r.bottom};
  }
  FitWindowRectToMonitor(m_hWnd, &r);
  if (buttons) {
    for (int i = 0; i < 4; ++i) {
      const int id = kArrowOrder[i];
      UCWFlatButton &b = m_arrows[id - 100];
      // A slider shown again still has its entries, so they are not added twice.
      if (b.GetEntryCount() == 0) b.SetResource(arrowEntry(id), 0, nullptr, 1, 0);
      b.Create(m_hWnd, 22, 8 + 17 * i, 16, 16, WS_CHILD | WS_VISIBLE, 0, static_cast<UINT>(id));
    }
  }
  POINT client = at;
  ::ScreenToClient(m_hWnd, &client);
  // TrackPoint measures from here whether the mouse has really moved.
  m_press = UCPoint(client.x, client.y);
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  m_image.Create(m_hWnd, c.right, c.bottom, 24, 1);
  Render();
  // The button is already down when the slider opens this way, so no press will arrive here: the
  // capture brings in the moves and the release.
  if (m_dragMode) ::SetCapture(m_hWnd);
  m_keys.Start(m_hWnd);
  // Set last, so that a closing is reported just for a completed opening.
  m_open = 1;
  return 0;
}

void UCWPopupSlider::Render() {
  if (!m_image.IsValid()) return;
  HDC screen = GetDC(m_hWnd);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(m_image));
  RECT c{0, 0, m_image.GetWidth(), m_image.GetHeight()};
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &c, EDGE_RAISED, BF_RECT);
  const auto box = [dc](RECT r, int fill, int frame) {
    FillRect(dc, &r, GetSysColorBrush(fill));
    FrameRect(dc, &r, GetSysColorBrush(frame));
  };
  box(RECT{10, kTrackTop, 14, kTrackBottom}, COLOR_3DDKSHADOW, COLOR_BTNSHADOW);
  const int range = m_maximum - m_minimum;
  // The thumb's offset from the bottom of the track: 0 at the minimum, -64 at the maximum.
  // Position 25 in 0 to 100 gives -16, so the thumb spans 55 to 61.
  const int g = range > 0 ? (m_minimum - m_position) * kTrackLength / range : 0;
  box(RECT{6, 71 + g, 18, 77 + g}, COLOR_BTNFACE, COLOR_3DDKSHADOW);
  if ((m_style & UCWPS_STYLE_BUTTONS) && !m_dragMode) {
    RECT column{21, 7, 39, 76};
    DrawEdge(dc, &column, BDR_SUNKENINNER, BF_TOP | BF_LEFT | BF_SOFT);
    DrawEdge(dc, &column, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
  }
  // The bitmap has to leave the DC before the DC is deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(m_hWnd, screen);
}

int UCWPopupSlider::ChangePos(int position) {
  if (m_minimum < m_maximum) position = std::clamp(position, m_minimum, m_maximum);
  // A position that stays the same, such as a step at the end of the range, sends no notice and
  // leaves the edit alone.
  if (position == m_position) return 0;
  m_position = position;
  // The edit is written before UCWPS_CHANGED goes out, so the owner's handler finds the new number
  // in it.
  if (m_edit && HWND(*m_edit)) {
    const double v = std::clamp(GetValue(), m_edit->GetMinimum(), m_edit->GetMaximum());
    if (decimalKind(m_edit->GetKind()))
      m_edit->SetDouble(v);
    else
      m_edit->SetInt(static_cast<int>(v));
    // Marks the edit as modified, as typing would.
    SendMessageA(HWND(*m_edit), EM_SETMODIFY, TRUE, 0);
    NotifyEditChanged(m_edit);
  }
  Notify(UCWPS_CHANGED);
  Render();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return 1;
}

void UCWPopupSlider::Step(int id) {
  switch (id) {
    case 100: ChangePos(m_position + m_lineStep); break;
    case 101: ChangePos(m_position - m_lineStep); break;
    case 102: ChangePos(ucwPageStepUp(m_position, m_pageStep)); break;
    case 103: ChangePos(ucwPageStepDown(m_position, m_pageStep)); break;
  }
}

void UCWPopupSlider::TrackPoint(POINT pt) {
  if (!IsPrimaryButtonDown()) return;
  if (!m_dragging) {
    const RECT zone{2, kTrackTop, 22, kTrackBottom};
    // A press that opened the slider must not change the value by itself, so a drag starts once
    // the pointer has left this small square within the track zone. After that any point counts,
    // even off the track.
    const RECT still{m_press.x - 2, m_press.y - 2, m_press.x + 2, m_press.y + 2};
    if (!PtInRect(&zone, pt) || PtInRect(&still, pt)) return;
    m_dragging = 1;
  }
  ChangePos(ucwTrackPosition(m_minimum, m_maximum, pt.y, kTrackBottom, kTrackLength));
}

BOOL UCWPopupSlider::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD) {
  // In the order of id - 100, like m_arrows.
  static const WORD forwarded[4] = {UCWPS_LINEUP, UCWPS_LINEDOWN, UCWPS_PAGEUP, UCWPS_PAGEDOWN};
  const auto keyButton = [](WPARAM vk) {
    switch (vk) {
      case VK_UP: return 100;
      case VK_DOWN: return 101;
      case VK_PRIOR: return 102;
      case VK_NEXT: return 103;
    }
    return 0;
  };
  result = 0;
  switch (msg) {
    case WM_CREATE:
      result = OnCreate();
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id < 100 || id > 103) break;
      // 0 is a plain click. The focus then returns to the slider, so the arrow keys go on working.
      if (HIWORD(wParam) == 0) {
        if (m_style & UCWPS_STYLE_FORWARD)
          Notify(forwarded[id - 100]);
        else
          Step(id);
        ::SetFocus(hwnd);
      } else if (HIWORD(wParam) == UCWFB_NOTIFY_REPEATEND) {
        Notify(UCWPS_ENDED);
      }
      return TRUE;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (wParam == VK_ESCAPE) {
        if (msg == WM_KEYDOWN) ::DestroyWindow(hwnd);
        return TRUE;
      }
      const int id = keyButton(wParam);
      // Other keys are swallowed without effect.
      if (!id) return TRUE;
      UCWFlatButton &b = m_arrows[id - 100];
      if (HWND(b)) {
        // The arrow button looks pressed for as long as its key is held.
        SendMessageA(HWND(b), BM_SETSTATE, msg == WM_KEYDOWN, 0);
        ::InvalidateRect(HWND(b), nullptr, FALSE);
      }
      // A held key repeats WM_KEYDOWN, so steps may be many, but the end is reported once, on
      // release.
      if (msg == WM_KEYUP) {
        Notify(UCWPS_ENDED);
      } else if (m_style & UCWPS_STYLE_FORWARD) {
        Notify(forwarded[id - 100]);
      } else {
        Step(id);
        ::UpdateWindow(hwnd);
      }
      return TRUE;
    }
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      // Kept from the default handling, so Alt+F4 does not close the slider.
      return TRUE;
    case WM_MOUSEWHEEL: {
      const bool forward = static_cast<short>(HIWORD(wParam)) > 0;
      const bool page = ulGetKeyState(VK_SHIFT) != 0;
      const int id = forward ? (page ? 102 : 100) : (page ? 103 : 101);
      if (m_style & UCWPS_STYLE_FORWARD)
        Notify(forwarded[id - 100]);
      else
        Step(id);
      // The wheel has no release, so each message is a finished change of one step, whatever its
      // delta.
      Notify(UCWPS_ENDED);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      ::SetCapture(hwnd);
      TrackPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    case WM_MOUSEMOVE:
      // Without the capture the pointer is just passing over.
      if (GetCapture() == hwnd) TrackPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ::ReleaseCapture();
      m_dragging = 0;
      Notify(UCWPS_ENDED);
      // In drag mode the release ends the slider's life; otherwise it stays open for more input.
      if (m_dragMode) ::DestroyWindow(hwnd);
      return TRUE;
    case WM_ACTIVATE:
      // A press in another window closes a slider opened by a click, even one that takes no focus.
      if (LOWORD(wParam) != WA_INACTIVE || m_dragMode) break;
      ::DestroyWindow(hwnd);
      return TRUE;
    case WM_KILLFOCUS: {
      // The default handling comes first, while the window still exists. Focus moving to one of
      // the arrow buttons does not close the slider.
      result = DefWindowProc(msg, wParam, lParam);
      HWND next = reinterpret_cast<HWND>(wParam);
      bool ours = next == hwnd;
      for (UCWFlatButton &b : m_arrows) ours = ours || (next && next == HWND(b));
      if (!ours) ::DestroyWindow(hwnd);
      return TRUE;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, since the image covers it; erasing first would flicker.
      result = 1;
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (m_image.IsValid()) CopyControlImage(dc, ps.rcPaint, m_image, ps.rcPaint.left, ps.rcPaint.top);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_DESTROY:
      // The filter must leave the message loop before the window is gone.
      m_keys.Stop();
      // A refused creation does not report a closing.
      if (m_open) Notify(UCWPS_DESTROYING);
      m_open = 0;
      m_dragging = 0;
      m_image.Destroy();
      return TRUE;
  }
  BOOL handled = FALSE;
  result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  return handled;
}

// The caller owns the bitmap and deletes it, as arrowEntry does. An id outside 100 to 103 gives
// just the background colour.
HBITMAP UCWPopupSlider::MakeArrowBitmap(int id) {
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(screen, 16, 16);
  if (!b) {
    ReleaseDC(nullptr, screen);
    ucThrowError(static_cast<int32_t>(GetLastError()));
  }
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, b);
  RECT all{0, 0, 16, 16};
  HBRUSH mask = CreateSolidBrush(0x00FF00FF);
  FillRect(dc, &all, mask);
  DeleteObject(mask);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN)), oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  const auto tri = [dc](POINT a, POINT b2, POINT c) {
    const POINT p[3] = {a, b2, c};
    Polygon(dc, p, 3);
  };
  // One triangle stands for a line step, two stacked ones for a page step.
  switch (id) {
    case 100: tri({4, 7}, {7, 4}, {10, 7}); break;
    case 101: tri({4, 4}, {7, 7}, {10, 4}); break;
    case 102:
      tri({4, 5}, {7, 2}, {10, 5});
      tri({4, 10}, {7, 7}, {10, 10});
      break;
    case 103:
      tri({4, 2}, {7, 5}, {10, 2});
      tri({4, 7}, {7, 10}, {10, 7});
      break;
  }
  // The old objects go back in first, which frees the new bitmap from the DC for its next user.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return b;
}
