// What a window does with a message its own procedure leaves to the system.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/core/wincore_p.h"
#include "platform/win/core/winpos_p.h"

namespace qvw {

void startSystemMoveResize(Window *top, LRESULT hit, POINT pressed);  // surface.cpp

namespace {

// Tells which part of the window a screen point is on. The order decides where parts overlap: the
// client area, then the scroll bars, then the sizing border, then the menu bar and the caption;
// what is left is plain border.
LRESULT hitTest(Window *w, POINT screen) {
  RECT wr = windowScreenRect(w);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  RECT cr = clientScreenRect(w);
  if (PtInRect(&cr, screen)) return HTCLIENT;
  for (int bar : {SB_VERT, SB_HORZ}) {
    RECT sb = frameScrollRect(w, bar);
    // The bar's rectangle is relative to the window's corner, the point to the screen.
    OffsetRect(&sb, wr.left, wr.top);
    if (PtInRect(&sb, screen)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  if (w->style & WS_THICKFRAME) {
    int f = metric(SM_CXFRAME);
    bool l = screen.x < wr.left + f, r = screen.x >= wr.right - f;
    bool t = screen.y < wr.top + f, b = screen.y >= wr.bottom - f;
    // Corners go before sides, because a point in the top left corner also satisfies l and t
    // alone. With f = 4 and a window from x = 100 to 300, l holds for 100 to 103 and r for 296 to
    // 299.
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (b && l) return HTBOTTOMLEFT;
    if (b && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (b) return HTBOTTOM;
  }
  // The menu bar lies between the caption and the client area.
  const int menuHeight = w->menu ? metric(SM_CYMENU) : 0;
  if (menuHeight && screen.y >= cr.top - menuHeight && screen.y < cr.top && screen.x >= cr.left && screen.x < cr.right)
    return HTMENU;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the whole value is compared; a
  // plain test for nonzero would give every bordered window a caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION && screen.y < cr.top - menuHeight) {
    int cap = metric(SM_CYCAPTION);
    // The close box is as wide as the caption is high, measured from the client area's right edge.
    if ((w->style & WS_SYSMENU) && screen.x >= cr.right - cap) return HTCLOSE;
    return HTCAPTION;
  }
  return HTBORDER;
}

// The frame: a dark line outside, the caption bar in the caption colour, the face colour between.
void paintFrame(Window *w) {
  if (!(w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) && !(w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE)))
    return;
  HDC dc = GetWindowDC(w->handle);
  if (!dc) return;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  RECT all{0, 0, width, height};
  // Both rectangles are relative to the window's corner, which is also the origin of the window
  // DC.
  RECT client = w->client;
  HRGN frame = CreateRectRgnIndirect(&all);
  HRGN inner = CreateRectRgnIndirect(&client);
  // Outer rectangle minus client area, so the fill cannot touch what the window drew inside.
  CombineRgn(frame, frame, inner, RGN_DIFF);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRgn(dc, frame, face);
  DeleteObject(face);
  HBRUSH line = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  FrameRect(dc, &all, line);
  DeleteObject(line);
  const int menuHeight = w->menu && !w->parent ? metric(SM_CYMENU) : 0;
  if (menuHeight) paintMenuBar(dc, w->menu, RECT{client.left, client.top - menuHeight, client.right, client.top});
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    // The bar ends one pixel short, leaving a row of face colour below it. With a client top of
    // 50, a menu of 20 and a caption of 22, it covers rows 8 to 28 and row 29 stays.
    RECT cap{client.left, client.top - menuHeight - metric(SM_CYCAPTION), client.right, client.top - menuHeight - 1};
    // A document window inside the frame is active by what its client last told it.
    bool active = w->parent ? w->captionActive : GetActiveWindow() == w->handle;
    HBRUSH cb = CreateSolidBrush(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    FillRect(dc, &cap, cb);
    DeleteObject(cb);
    if (!w->text.empty()) {
      RECT title = cap;
      title.left += 4;
      title.right -= 4;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      // DT_NOPREFIX shows an & in the title as it is instead of underlining the next letter.
      DrawTextA(dc, w->text.c_str(), -1, &title, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
      SelectObject(dc, old);
    }
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    RECT e = client;  // the edge runs round the frame's scroll bars too
    if (w->style & WS_VSCROLL) e.right += metric(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) e.bottom += metric(SM_CYHSCROLL);
    // Two pixels out with a one-pixel line: a row of face colour stays between the edge and the
    // contents.
    InflateRect(&e, 2, 2);
    HBRUSH sh = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(dc, &e, sh);
    DeleteObject(sh);
  }
  DeleteObject(frame);
  DeleteObject(inner);
  ReleaseDC(w->handle, dc);
}

}  // namespace

}  // namespace qvw

using namespace qvw;

// Answers for messages that a window procedure passes on. An unknown window and a message without
// a case both give 0. Several cases send further messages, whose handlers may destroy the window,
// so w must be looked up again before it is used after such a call.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window *w = findWindow(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
      // The name may be a small resource number in place of a pointer; reading that as a string
      // would crash.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    // Turns the window rectangle in place into the client rectangle. The menu takes room only in a
    // window without a parent, the scroll bars at the right and the bottom.
    case WM_NCCALCSIZE: {
      RECT *r = reinterpret_cast<RECT *>(lParam);  // rgrc[0] leads NCCALCSIZE_PARAMS
      RECT ins = nonClientInsets(w->style, w->exStyle);
      if (!w->parent && w->menu) ins.top += metric(SM_CYMENU);
      if (w->style & WS_VSCROLL) ins.right += metric(SM_CXVSCROLL);
      if (w->style & WS_HSCROLL) ins.bottom += metric(SM_CYHSCROLL);
      r->left += ins.left;
      r->top += ins.top;
      // A window smaller than its frame gets an empty client area, not an inverted one: from 0 to
      // 10 with insets of 8 on both sides, left becomes 8 and right max(8, 2) = 8.
      r->right = std::max(r->left, r->right - ins.right);
      r->bottom = std::max(r->top, r->bottom - ins.bottom);
      return 0;
    }
    // The macros keep the sign, so points left of or above the primary screen come out negative as
    // they should.
    case WM_NCHITTEST: return hitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      paintFrame(w);
      paintFrameScrollBars(w);
      return 0;
    case WM_NCACTIVATE:
      // Stored before painting, since paintFrame reads it for a window with a parent. TRUE lets
      // the change of activation go on; a child without a caption only keeps the state.
      w->captionActive = wParam != FALSE;
      if (!w->parent || (w->style & WS_CAPTION) == WS_CAPTION) paintFrame(w), paintFrameScrollBars(w);
      return TRUE;
    case WM_ACTIVATE: defaultActivate(hwnd, wParam); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but BeginPaint validates the update region; without it WM_PAINT would
      // keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = w->cls->background;
      // Returning 0 tells the caller that the background was not erased.
      if (!b) return 0;
      // A class brush may be a system colour index plus one.
      if (reinterpret_cast<uintptr_t>(b) <= 31) b = GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(b) - 1));
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, b);
      return 1;
    }
    // WM_MOVE and WM_SIZE come from here, so a procedure that handles this message without passing
    // it on does not get them from this code.
    case WM_WINDOWPOSCHANGED: {
      auto *wp = reinterpret_cast<const WINDOWPOS *>(lParam);
      // The position sent is the client area's corner, not the window's. The cast keeps the low 16
      // bits, so -5 travels as 0xFFFB and reads as -5 again when taken as signed.
      if (!(wp->flags & SWP_NOMOVE))
        SendMessageA(hwnd, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(w->rect.left + w->client.left), static_cast<WORD>(w->rect.top + w->client.top)));
      // The WM_MOVE handler may have destroyed the window, hence the new lookup. A changed frame
      // sends WM_SIZE even with SWP_NOSIZE, as the client area can change while the window keeps
      // its size.
      if ((w = findWindow(hwnd)) && (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED))) {
        WPARAM kind = w->maximized ? SIZE_MAXIMIZED : w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessageA(hwnd, WM_SIZE, kind,
                     MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                                static_cast<WORD>(w->client.bottom - w->client.top)));
      }
      return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // A window that does not compose itself takes a result as characters: in this ANSI layer a
    // double-byte character comes as two WM_CHARs, which no key made (scan code 0).
    case WM_IME_COMPOSITION: {
      if (!(lParam & GCS_RESULTSTR)) return 0;
      HIMC context = ImmGetContext(hwnd);
      // The first call only asks for the length, in bytes: 4 bytes are two UTF-16 units. An error
      // comes back negative and leaves the result empty.
      const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
      std::u16string result(bytes > 0 ? static_cast<size_t>(bytes) / 2 : 0, u'\0');
      if (bytes > 0) ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
      ImmReleaseContext(hwnd, context);
      for (char16_t ch : result) {
        char mb[4] = {0, 0, 0, 0};
        const WCHAR wide[1] = {static_cast<WCHAR>(ch)};
        const int n = WideCharToMultiByte(932, 0, wide, 1, mb, sizeof mb, nullptr, nullptr);
        if (n <= 0) continue;
        const auto lead = static_cast<unsigned char>(mb[0]), trail = static_cast<unsigned char>(mb[1]);
        // Sent rather than posted, so a procedure may take the character whole. U+3042 goes out as
        // 0x82A0; if it comes back here, WM_IME_CHAR splits it.
        SendMessageA(hwnd, WM_IME_CHAR, n == 2 ? static_cast<WPARAM>((lead << 8) | trail) : lead, 1);
      }
      return 0;
    }
    case WM_IME_CHAR:
      // The lead byte must be queued before the trail byte: 0x82A0 becomes 0x82, then 0xA0. A
      // single-byte character posts one message.
      if (wParam > 0xFF) PostMessageA(hwnd, WM_CHAR, (wParam >> 8) & 0xFF, 1);
      PostMessageA(hwnd, WM_CHAR, wParam & 0xFF, 1);
      return 0;
    // -1: the list box handles the key itself; 0 would select the first item on every key.
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return -1;
    case WM_SYSCOMMAND:
      // The low four bits are the system's own: 0xF063 still means SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: {
          // A greyed Close item (a modal operation holds the window) leaves the close box and Alt+F4 without effect.
          HMENU system = GetSystemMenu(hwnd, FALSE);
          const UINT state = system ? GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) : static_cast<UINT>(-1);
          // -1 means there is no such item and must be ruled out first: with all its bits set it
          // would look greyed, and a window without a Close item could not be closed.
          if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 0;
          // Goes through WM_CLOSE, so the window's procedure can ask the user or refuse.
          SendMessageA(hwnd, WM_CLOSE, 0, 0);
          return 0;
        }
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
      }
      return 0;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // Nothing is painted here: the frame is marked and the window's queue woken. While
      // WM_SETREDRAW has drawing off, the text changes without a mark.
      if ((w->style & WS_CAPTION) == WS_CAPTION && w->redraw) {
        w->updateFrame = true;
        wakeQueue(*w->queue);
      }
      return TRUE;
    case WM_GETTEXT: {
      int size = static_cast<int>(wParam);
      char *buf = reinterpret_cast<char *>(lParam);
      if (!buf || size <= 0) return 0;
      // One byte is kept for the NUL: "Hello" into a size of 4 gives "Hel" and returns 3.
      int n = std::min<int>(static_cast<int>(w->text.size()), size - 1);
      std::memcpy(buf, w->text.data(), static_cast<size_t>(n));
      buf[n] = 0;
      return n;
    }
    // The NUL is not counted, so a caller needs a buffer one byte larger.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETREDRAW:
      // Only the flag changes; turning it on again does not repaint what was missed.
      w->redraw = wParam != 0;
      return 0;
    case WM_SETCURSOR: {
      if (w->parent && (w->style & WS_CHILD)) {
        // The parent goes first, and its default asks its own parent, so the outermost window
        // decides first. TRUE ends the search.
        if (SendMessageA(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (!(w = findWindow(hwnd))) return FALSE;
      }
      // Read as signed, because HTERROR and HTTRANSPARENT are negative.
      const SHORT hit = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
      if (hit == HTCLIENT) {
        // The class cursor of the window under the pointer, which a parent asked first answers for.
        const Window *under = findWindow(reinterpret_cast<HWND>(wParam));
        if (!under) under = w;
        if (!under->cls->cursor) return FALSE;
        SetCursor(under->cls->cursor);
        return TRUE;
      }
      // Borders that size the window show which way; the rest of the frame shows the arrow.
      LPCSTR shape = IDC_ARROW;
      if (hit == HTLEFT || hit == HTRIGHT) shape = IDC_SIZEWE;
      else if (hit == HTTOP || hit == HTBOTTOM) shape = IDC_SIZENS;
      else if (hit == HTTOPLEFT || hit == HTBOTTOMRIGHT) shape = IDC_SIZENWSE;
      else if (hit == HTTOPRIGHT || hit == HTBOTTOMLEFT) shape = IDC_SIZENESW;
      if (hit != HTERROR && hit != HTTRANSPARENT && hit != HTNOWHERE) SetCursor(LoadCursorA(nullptr, shape));
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (w->parent && (w->style & WS_CHILD)) {
        // A nonzero answer from the parent stands. MA_ACTIVATE is left for a window without a
        // parent to ask, or one whose parent answers 0.
        LRESULT r = SendMessageA(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // The wheel climbs from child to parent until a procedure keeps it or a window that is no
      // child is reached.
      if (w->parent && (w->style & WS_CHILD)) return SendMessageA(w->parent->handle, msg, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // Tested before the double click is dropped, so a quick second press on a scroll bar still
      // counts.
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        trackFrameScrollBar(hwnd, static_cast<LRESULT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      if (msg == WM_NCLBUTTONDBLCLK) return 0;
      if (!w->parent) {
        LRESULT hit = static_cast<LRESULT>(wParam);
        if (hit == HTCLOSE) {
          // Sent as a command, not as WM_CLOSE, so that the test for a greyed Close item applies
          // to the box too.
          SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
          return 0;
        }
        if (hit == HTMENU && w->menu) {
          // The bar is relative to the window's corner, as in paintFrame, while the point is in
          // screen coordinates.
          const RECT bar{w->client.left, w->client.top - metric(SM_CYMENU), w->client.right, w->client.top};
          trackMenuBar(hwnd, w->menu, bar, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          return 0;
        }
        // The codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the four sides and four
        // corners; HTBORDER lies just past them, so a fixed border does not size.
        if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) startSystemMoveResize(w, hit, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      }
      return 0;
    case WM_GETMINMAXINFO:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGING:
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // The text background and the returned brush use the same colour, so no boxes show behind the
    // letters. The brush is the system's and the receiver must not delete it.
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(
          GetSysColorBrush(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
    }
  }
  return 0;
}
