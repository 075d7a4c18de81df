// The button control: push buttons, check boxes, radio buttons and group boxes, with their check state
// and click notification complete and their drawing plain.
#include <algorithm>
#include <mutex>
#include <string>

#include "platform/win/core/wincore_p.h"
#include "platform/win/controls/controls_p.h"
#include "platform/win/winctl.h"

namespace qvw {

namespace {

struct ButtonState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
  HFONT font = nullptr;
};

ButtonState *stateOf(HWND hwnd) { return reinterpret_cast<ButtonState *>(GetWindowLongPtrA(hwnd, 0)); }

DWORD kindOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

void notifyParent(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

void paint(HWND hwnd, const ButtonState &s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  const DWORD kind = kindOf(hwnd);
  HBRUSH bg = GetSysColorBrush(COLOR_BTNFACE);
  if (HWND p = GetParent(hwnd)) {
    // Push buttons ask for button colours; the others are drawn on the parent like statics.
    const UINT ask = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    LRESULT b = SendMessageA(p, ask, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    if (b) bg = reinterpret_cast<HBRUSH>(b);
  }
  // A group box paints only its frame and title: the controls inside it show through.
  if (kind != BS_GROUPBOX) FillRect(dc, &r, bg);
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  char text[256];
  int n = GetWindowTextA(hwnd, text, sizeof text);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  const bool focused = GetFocus() == hwnd;
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
    FrameRect(dc, &r, GetSysColorBrush(s.pushed ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW));
    DrawTextA(dc, text, n, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (focused) paintFocusFrame(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
  } else if (kind == BS_GROUPBOX) {
    RECT f{r.left, r.top + 6, r.right, r.bottom};
    FrameRect(dc, &f, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT t{r.left + 8, r.top, r.right, r.top + 14};
    if (n > 0) {
      RECT used = t;
      DrawTextA(dc, text, n, &used, DT_SINGLELINE | DT_CALCRECT);
      used.left -= 2;
      used.right += 2;
      FillRect(dc, &used, bg);
    }
    DrawTextA(dc, text, n, &t, DT_SINGLELINE);
  } else {
    int box = 13, top = (r.bottom - box) / 2;
    RECT b{0, top, box, top + box};
    HBRUSH mark = GetSysColorBrush(s.check == BST_CHECKED ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
      // One choice of several: a round button with a dot.
      HPEN rim = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ oldPen = SelectObject(dc, rim);
      HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
      Ellipse(dc, b.left, b.top, b.right, b.bottom);
      if (s.check) {
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, mark);
        Ellipse(dc, b.left + 4, b.top + 4, b.right - 3, b.bottom - 3);
      }
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(rim);
    } else {
      FillRect(dc, &b, GetSysColorBrush(COLOR_WINDOW));
      FrameRect(dc, &b, GetSysColorBrush(COLOR_BTNSHADOW));
      if (s.check == BST_CHECKED) {
        // A tick, two pixels thick: the short stroke down to the bottom, the long one up to the right.
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        for (int d = 0; d < 2; ++d) {
          const POINT tick[3] = {{3, top + 5 + d}, {5, top + 8 + d}, {10, top + 3 + d}};
          Polyline(dc, tick, 3);
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
      } else if (s.check) {
        // Neither ticked nor not: a grey square.
        RECT m{3, top + 3, box - 3, top + box - 3};
        FillRect(dc, &m, mark);
      }
    }
    RECT t{box + 4, r.top, r.right, r.bottom};
    DrawTextA(dc, text, n, &t, DT_SINGLELINE | DT_VCENTER);
    if (focused) {
      RECT used = t;
      DrawTextA(dc, text, n, &used, DT_SINGLELINE | DT_CALCRECT);
      const int h = used.bottom - used.top;
      used.top = (r.bottom - h) / 2;
      used.bottom = used.top + h;
      paintFocusFrame(dc, RECT{used.left - 2, std::max(0, static_cast<int>(used.top) - 1), std::min(r.right, used.right + 2),
                               std::min(r.bottom, used.bottom + 1)});
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

// The owner draws the whole button, told whether it is pushed, focused or disabled.
void paintOwnerDrawn(HWND hwnd, const ButtonState &s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  DRAWITEMSTRUCT d{};
  d.CtlType = ODT_BUTTON;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  d.itemAction = ODA_DRAWENTIRE;
  if (s.pushed) d.itemState |= ODS_SELECTED;
  if (GetFocus() == hwnd) d.itemState |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd)) d.itemState |= ODS_DISABLED;
  d.hwndItem = hwnd;
  d.hDC = dc;
  GetClientRect(hwnd, &d.rcItem);
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  if (HWND parent = GetParent(hwnd)) SendMessageA(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void click(HWND hwnd, ButtonState &s) {
  switch (kindOf(hwnd)) {
    case BS_AUTOCHECKBOX: s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTO3STATE: s.check = (s.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON: {
      // The other automatic radio buttons of the group (from a WS_GROUP sibling to the next) are cleared.
      HWND first = hwnd;
      while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP))
        if (HWND previous = GetWindow(first, GW_HWNDPREV))
          first = previous;
        else
          break;
      for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (GetWindowLongA(c, GWL_STYLE) & WS_GROUP)) break;
        if (c != hwnd && kindOf(c) == BS_AUTORADIOBUTTON) SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      s.check = BST_CHECKED;
      break;
    }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  notifyParent(hwnd, BN_CLICKED);
}

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ButtonState *s = stateOf(hwnd);
  switch (msg) {
    case WM_NCCREATE: SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ButtonState)); break;
    case WM_NCDESTROY:
      delete s;
      SetWindowLongPtrA(hwnd, 0, 0);
      return 0;
    case WM_PAINT:
      if (s && kindOf(hwnd) == BS_OWNERDRAW) {
        paintOwnerDrawn(hwnd, *s);
        return 0;
      }
      if (s) {
        paint(hwnd, *s);
        return 0;
      }
      break;
    // A group box frames the controls inside it and lets their clicks through to them.
    case WM_NCHITTEST:
      if (kindOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Every kind shows where the focus is.
      if (kindOf(hwnd) != BS_GROUPBOX) InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_ENABLE:
      // Every kind draws its text grey while disabled.
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      if (s) s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case BM_GETCHECK: return s ? static_cast<LRESULT>(s->check) : 0;
    case BM_SETCHECK:
      if (s && s->check != wParam) {
        s->check = wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case BM_GETSTATE: return s ? static_cast<LRESULT>(s->check | (s->pushed ? static_cast<WPARAM>(BST_PUSHED) : WPARAM{0})) : 0;
    case BM_SETSTATE:
      if (s) {
        s->pushed = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      // Radios, owner-drawn buttons and those asking for it are told of the double-click; any other
      // button takes the second click as a click, so a box clicked twice quickly is turned twice.
      const DWORD kind = kindOf(hwnd);
      if ((GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY) || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ||
          kind == BS_OWNERDRAW) {
        notifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
      if (s) {
        s->pushed = true;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s && s->pushed) {
        s->pushed = false;
        ReleaseCapture();
        RECT r;
        GetClientRect(hwnd, &r);
        if (PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) click(hwnd, *s);
      }
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void registerButton() {
  registerControlClass("Button", buttonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 1, IDC_ARROW);
}

}  // namespace qvw

void winRegisterControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    qvw::registerScrollBar();
    qvw::registerButton();
    qvw::registerMdiClient();
    qvw::registerEdit();
    qvw::registerStatic();
    qvw::registerListBox();
    qvw::registerComboBox();
    qvw::registerToolTip();
    qvw::registerStatusBar();
    qvw::registerProgress();
    qvw::registerTab();
    qvw::registerTreeView();
    qvw::registerListView();
    qvw::registerComboBoxEx();
  });
}
