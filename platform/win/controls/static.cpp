// The static control: text with alignment and ellipses, icons, frames and sunken separators, and the
// click notification of SS_NOTIFY.
#include <string>

#include "platform/win/controls/controls_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/winctl.h"

namespace qvw {

namespace {

// A byte offset into the window's extra storage: the image handle fills the first pointer-sized
// slot and the font handle the next.
constexpr int kFontIndex = sizeof(void *);  // after the image

// Draws the background as well as the content, because WM_ERASEBKGND is answered without filling
// anything. Owner-drawn statics take the other path, through drawByOwner.
void paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
  // The type is a number held in the low bits, not a set of flags, so it is masked out and
  // compared whole.
  const DWORD kind = style & SS_TYPEMASK;
  HBRUSH bg = GetSysColorBrush(COLOR_BTNFACE);
  if (HWND p = GetParent(h)) {
    // The parent may set text colours in the DC and return a brush, so it is asked before any
    // drawing. A zero answer, or no parent, leaves the button face brush.
    LRESULT b = SendMessageA(p, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    if (b) bg = reinterpret_cast<HBRUSH>(b);
  }
  switch (kind) {
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); break;
    case SS_ICON: {
      FillRect(dc, &r, bg);
      HICON icon = reinterpret_cast<HICON>(GetWindowLongPtrA(h, 0));
      if (icon) DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
      break;
    }
    default: {
      FillRect(dc, &r, bg);
      HGDIOBJ oldFont = nullptr;
      if (HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrA(h, kFontIndex))) oldFont = SelectObject(dc, font);
      // A message box's text may run to any length.
      std::string text(static_cast<size_t>(GetWindowTextLengthA(h)) + 1, '\0');
      // The buffer has one char more than the text for the terminator, while n leaves the
      // terminator out. Empty text gives a buffer of one char and n = 0.
      const int n = GetWindowTextA(h, text.data(), static_cast<int>(text.size()));
      SetBkMode(dc, TRANSPARENT);
      UINT f = (kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT) | DT_WORDBREAK | DT_EXPANDTABS;
      if (style & SS_NOPREFIX) f |= DT_NOPREFIX;
      // DT_VCENTER takes effect only together with DT_SINGLELINE, so centring gives up word
      // wrapping. The ellipsis styles below force a single line too.
      if (style & SS_CENTERIMAGE) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
      if ((style & SS_PATHELLIPSIS) == SS_PATHELLIPSIS) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_PATH_ELLIPSIS;
      else if (style & SS_ENDELLIPSIS) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS;
      DrawTextA(dc, text.c_str(), n, &r, f);
      if (oldFont) SelectObject(dc, oldFont);
    }
  }
  // The sunken edge is drawn last, or the fill above would cover it.
  if (style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  EndPaint(h, &ps);
}

void notify(HWND h, WORD code) {
  if (!(GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY)) return;
  if (HWND p = GetParent(h))
    SendMessageA(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(h)), code), reinterpret_cast<LPARAM>(h));
}

// Hands the whole drawing to the parent, background included. The message has to be sent, not
// posted, because the DC and the structure on the stack are valid only until this function ends.
// Without a parent the area is just validated.
void drawByOwner(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_STATIC;
  di.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  di.itemAction = ODA_DRAWENTIRE;
  di.itemState = IsWindowEnabled(h) ? 0u : UINT{ODS_DISABLED};
  di.hwndItem = h;
  di.hDC = dc;
  GetClientRect(h, &di.rcItem);
  if (HWND p = GetParent(h)) SendMessageA(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
  EndPaint(h, &ps);
}

LRESULT staticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      if ((GetWindowLongA(h, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW) {
        drawByOwner(h);
        return 0;
      }
      paint(h);
      return 0;
    case WM_ERASEBKGND: return 1;
    // HTTRANSPARENT passes the mouse on to the window beneath, so a static without SS_NOTIFY lets
    // clicks through.
    case WM_NCHITTEST: return (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN: notify(h, STN_CLICKED); return 0;
    case WM_LBUTTONDBLCLK: notify(h, STN_DBLCLK); return 0;
    case STM_SETICON:
    case STM_SETIMAGE: {
      // STM_SETICON carries the handle in wParam; STM_SETIMAGE has the image type there and the
      // handle in lParam.
      LPARAM image = msg == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam;
      LONG_PTR old = SetWindowLongPtrA(h, 0, image);
      InvalidateRect(h, nullptr, TRUE);
      // The previous handle goes back to the caller. Nothing here destroys an image, so its owner
      // remains responsible for it.
      return old;
    }
    case STM_GETICON:
    case STM_GETIMAGE: return GetWindowLongPtrA(h, 0);
    case WM_SETFONT:
      SetWindowLongPtrA(h, kFontIndex, static_cast<LONG_PTR>(wParam));
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return GetWindowLongPtrA(h, kFontIndex);
    case WM_SETTEXT: {
      // The default procedure stores the text first; the repaint then reads it back with
      // GetWindowTextA.
      LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

// Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive, and STN_DBLCLK would never be sent.
void registerStatic() { registerControlClass("Static", staticProc, CS_DBLCLKS, 2, IDC_ARROW); }

}  // namespace qvw
