// The tool-tip control. It learns of the pointer only through relayed messages: resting on a tool arms
// the initial delay, after which the tip asks for its text, shows near the pointer as a top-most popup
// that takes no focus, and hides on leaving the tool, on a press or after the pop delay.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/controls/controls_p.h"
#include "platform/win/windows.h"

namespace qvw {

namespace {

constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2;
constexpr int kMargin = 2;  // between the frame and the text

// After TTM_ADDTOOLA, info.lpszText is either LPSTR_TEXTCALLBACKA or null, so no pointer into the
// caller's memory outlives the message.
struct Tool {
  TOOLINFOA info{};
  std::string text;  // a copy unless the text comes on demand
};

struct Tip {
  std::vector<Tool> tools;
  bool active = true;
  int maxWidth = -1;
  HFONT font = nullptr;
  UINT initial = 500, autopop = 5000;
  // An index into tools, so erasing an earlier tool has to shift it and erasing this one has to
  // reset it to -1.
  int current = -1;  // the tool under the relayed pointer
  bool shown = false;
  bool suppressed = false;  // pressed on the current tool: no tip until the pointer leaves it
  // The last point relayed over the current tool; (-1, -1) stands for none yet, so that the first
  // move counts as movement.
  POINT last{-1, -1};
  std::string text;  // what is shown
};

// Null until WM_NCCREATE has stored the state, and again after WM_NCDESTROY.
Tip *tipOf(HWND h) { return reinterpret_cast<Tip *>(GetWindowLongPtrA(h, 0)); }

// A tool is known by window and id together, so two windows may use the same id.
bool sameTool(const TOOLINFOA &a, const TOOLINFOA &b) { return a.hwnd == b.hwnd && a.uId == b.uId; }

int findTool(const Tip &t, const TOOLINFOA &key) {
  for (size_t i = 0; i < t.tools.size(); ++i)
    if (sameTool(t.tools[i].info, key)) return static_cast<int>(i);
  return -1;
}

// The record as far as the caller's size word says it reaches; too short a record is refused.
bool readRecord(LPARAM lParam, TOOLINFOA &out) {
  const auto *in = reinterpret_cast<const TOOLINFOA *>(lParam);
  // Everything before lParam must be present. A record that ends there is accepted, while one with
  // a cbSize of 8 is refused.
  if (!in || in->cbSize < offsetof(TOOLINFOA, lParam)) return false;
  // Cleared before the copy, so fields the caller's shorter record lacks read as zero; a longer
  // record is cut to the size known here.
  out = TOOLINFOA{};
  std::memcpy(&out, in, std::min<size_t>(in->cbSize, sizeof out));
  out.cbSize = sizeof out;
  return true;
}

// Sends WM_NOTIFY and waits for the answer. A caller that expects data back passes the header of
// its larger record, which the owner fills in place; otherwise a plain header serves.
LRESULT notifyOwner(HWND h, const Tool &tool, UINT code, NMHDR *hdr) {
  NMHDR plain{};
  if (!hdr) hdr = &plain;
  hdr->hwndFrom = h;
  hdr->idFrom = tool.info.uId;
  hdr->code = code;
  return SendMessageA(tool.info.hwnd, WM_NOTIFY, static_cast<WPARAM>(tool.info.uId), reinterpret_cast<LPARAM>(hdr));
}

// Stops both timers even when nothing is shown, which also cancels a tip still waiting for its
// delay. Call it before changing current, because TTN_POP goes to the tool that current names.
void hide(HWND h, Tip &t) {
  KillTimer(h, kShowTimer);
  KillTimer(h, kPopTimer);
  if (!t.shown) return;
  t.shown = false;
  ShowWindow(h, SW_HIDE);
  if (t.current >= 0 && t.current < static_cast<int>(t.tools.size())) notifyOwner(h, t.tools[t.current], TTN_POP, nullptr);
}

HFONT fontOf(const Tip &t) { return t.font ? t.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Used for both measuring and painting, so the lines break in the same places in each.
UINT textFormat(HWND h, const Tip &t) {
  UINT f = DT_LEFT | DT_EXPANDTABS;
  if (t.maxWidth >= 0) f |= DT_WORDBREAK;
  if (GetWindowLongA(h, GWL_STYLE) & TTS_NOPREFIX) f |= DT_NOPREFIX;
  return f;
}

// The text of the current tool, asked of its owner when it comes on demand; false when there is none.
bool fetchText(HWND h, Tip &t) {
  // Needs a valid current; show() and TTM_UPDATE reach this with a tool under the pointer.
  Tool &tool = t.tools[t.current];
  if (tool.info.lpszText != LPSTR_TEXTCALLBACKA) {
    // Empty for a tool added with null text or a resource id, which then shows no tip.
    t.text = tool.text;
  } else {
    NMTTDISPINFOA di{};
    di.uFlags = tool.info.uFlags;
    di.lParam = tool.info.lParam;
    di.hinst = tool.info.hinst;
    notifyOwner(h, tool, TTN_GETDISPINFOA, &di.hdr);
    if (di.lpszText == nullptr || di.lpszText == LPSTR_TEXTCALLBACKA)
      t.text.clear();
    else if (IS_INTRESOURCE(di.lpszText))
      t.text.clear();  // string resources of a module are not offered by this layer
    else
      t.text = di.lpszText;
  }
  return !t.text.empty();
}

// Sizes the tip for its text and places it under the pointer, kept on the pointer's monitor.
void layout(HWND h, Tip &t, bool move) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, fontOf(t));
  // Without a maximum width the rectangle is made so wide that practically no text reaches its
  // edge; DT_CALCRECT then shrinks it to the text.
  RECT r{0, 0, t.maxWidth >= 0 ? t.maxWidth : 0x7FFF, 0};
  DrawTextA(dc, t.text.c_str(), static_cast<int>(t.text.size()), &r, textFormat(h, t) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  // One pixel of frame plus the margin of 2 on either side: a text of 40 by 13 gives a window of
  // 46 by 19.
  const int width = r.right - r.left + 2 * (kMargin + 1), height = r.bottom - r.top + 2 * (kMargin + 1);
  // An update resizes the tip where it stands instead of letting it jump to the pointer.
  if (!move) {
    SetWindowPos(h, HWND_TOPMOST, 0, 0, width, height, SWP_NOMOVE | SWP_NOACTIVATE);
    return;
  }
  POINT at;
  GetCursorPos(&at);
  at.y += GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoA(MonitorFromPoint(at, 2), &mi)) {
    // The left and top limits are applied last, so a tip larger than the monitor keeps its
    // beginning in view. With a right edge of 1920 and a width of 100, x = 1900 becomes 1820.
    at.x = std::max(mi.rcMonitor.left, std::min(at.x, mi.rcMonitor.right - width));
    at.y = std::max(mi.rcMonitor.top, std::min(at.y, mi.rcMonitor.bottom - height));
  }
  SetWindowPos(h, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE);
}

void show(HWND h, Tip &t) {
  KillTimer(h, kShowTimer);
  if (t.current < 0 || !fetchText(h, t)) return;
  layout(h, t, true);
  // An owner that placed the tip itself answers non-zero; the place computed above then yields to it.
  notifyOwner(h, t.tools[t.current], TTN_SHOW, nullptr);
  t.shown = true;
  // Moves and sizes nothing, so a place the owner gave the window during TTN_SHOW stays.
  // SWP_NOACTIVATE leaves the activation with the user's window.
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(h, nullptr, TRUE);
  SetTimer(h, kPopTimer, t.autopop, nullptr);
}

// The tool a relayed message points at, or -1.
int hitTool(const Tip &t, const MSG &m) {
  // The point is in client coordinates of the window the message was meant for, as the tools'
  // rectangles are.
  const POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  for (size_t i = 0; i < t.tools.size(); ++i) {
    const TOOLINFOA &info = t.tools[i].info;
    // Such a tool is a whole window named by uId, so its rectangle is not looked at. Where tools
    // overlap, the one added first wins.
    if (info.uFlags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(info.uId) == m.hwnd) return static_cast<int>(i);
    } else if (info.hwnd == m.hwnd && PtInRect(&info.rect, p)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Needs a valid current once the style test is passed. Without TTS_ALWAYSTIP, the active window
// must be the root or root owner of the tool's window.
bool mayShow(HWND h, const Tip &t) {
  if (!t.active) return false;
  if (GetWindowLongA(h, GWL_STYLE) & TTS_ALWAYSTIP) return true;
  const HWND owner = t.tools[t.current].info.hwnd;
  const HWND active = GetActiveWindow();
  return active && (active == GetAncestor(owner, GA_ROOT) || active == GetAncestor(owner, GA_ROOTOWNER));
}

void relay(HWND h, Tip &t, const MSG &m) {
  if (!t.active) return;
  switch (m.message) {
    case WM_MOUSEMOVE: {
      const int hit = hitTool(t, m);
      // Hiding comes before the switch so that TTN_POP reaches the tool being left. A new tool
      // also starts free of the suppression of the old one.
      if (hit != t.current) {
        hide(h, t);
        t.current = hit;
        t.suppressed = false;
        t.last = POINT{-1, -1};
      }
      if (hit < 0 || t.shown || t.suppressed) return;
      const POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      if (p.x == t.last.x && p.y == t.last.y) return;  // a repeated move is no movement
      t.last = p;
      // Setting a timer that is already running restarts it, so the delay counts from the last
      // movement: moves at 0 and 300 ms show the tip at 800 ms.
      if (mayShow(h, t)) SetTimer(h, kShowTimer, t.initial, nullptr);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_MBUTTONUP) return;
      hide(h, t);
      // A press outside the tools suppresses nothing. Over a tool, it lasts until a move hits
      // something else or the pointer leaves.
      t.suppressed = t.current >= 0;
      return;
    case WM_MOUSELEAVE:
      // A leave reported for a window that is neither the tool's owner nor the tool itself does
      // not concern the current tip.
      if (t.current >= 0 && t.tools[t.current].info.hwnd != m.hwnd &&
          reinterpret_cast<HWND>(t.tools[t.current].info.uId) != m.hwnd)
        return;
      hide(h, t);
      t.current = -1;
      t.suppressed = false;
      return;
  }
}

void paint(HWND h, Tip &t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  // Covers the whole client area, which is why WM_ERASEBKGND can claim the erasing is done.
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &r, GetSysColorBrush(COLOR_INFOTEXT));
  HGDIOBJ old = SelectObject(dc, fontOf(t));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  // The same inset that layout() added around the measured text.
  InflateRect(&r, -(kMargin + 1), -(kMargin + 1));
  DrawTextA(dc, t.text.c_str(), static_cast<int>(t.text.size()), &r, textFormat(h, t));
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

LRESULT tipProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tip *t = tipOf(h);
  switch (msg) {
    case WM_NCCREATE:
      // The local t is still null here, so creation goes on to DefWindowProcA below.
      SetWindowLongPtrA(h, 0, reinterpret_cast<LONG_PTR>(new Tip));
      SetWindowLongA(h, GWL_EXSTYLE,
                     GetWindowLongA(h, GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
      break;
    case WM_NCDESTROY:
      // The local t keeps its old value, so the switch below must not handle WM_NCDESTROY; the
      // message runs through to DefWindowProcA.
      delete t;
      SetWindowLongPtrA(h, 0, 0);
      break;
  }
  if (!t) return DefWindowProcA(h, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: paint(h, *t); return 0;
    case WM_ERASEBKGND: return 1;
    // Lets the pointer messages through to the window beneath, so a tip under the pointer does not
    // cut off the tool.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(fontOf(*t));
    case WM_TIMER:
      if (wParam == kShowTimer) {
        // Asked again because the active window may have changed during the delay.
        if (t->current >= 0 && mayShow(h, *t)) show(h, *t);
        // Windows timers repeat, so this one is stopped even when no tip was allowed.
        KillTimer(h, kShowTimer);
      } else if (wParam == kPopTimer) {
        hide(h, *t);
        // Without this, the next small movement on the same tool would bring the tip back.
        t->suppressed = true;
      }
      return 0;
    case TTM_ACTIVATE:
      t->active = wParam != 0;
      if (!t->active) hide(h, *t);
      return 0;
    case TTM_SETDELAYTIME: {
      // The delay is a signed 16-bit value, and a negative one restores the default: 0xFFFF reads
      // as -1 and gives 500 ms initially.
      const int ms = static_cast<int16_t>(LOWORD(lParam));
      if (wParam == TTDT_INITIAL) t->initial = ms < 0 ? 500 : static_cast<UINT>(ms);
      else if (wParam == TTDT_AUTOPOP) t->autopop = ms < 0 ? 5000 : static_cast<UINT>(ms);
      else if (wParam == TTDT_AUTOMATIC) {
        // The automatic setting derives the pop delay from the initial one: 200 gives 200 and
        // 2000, -1 gives 500 and 5000.
        t->initial = ms < 0 ? 500 : static_cast<UINT>(ms);
        t->autopop = t->initial * 10;
      }
      return 0;
    }
    case TTM_ADDTOOLA: {
      Tool tool;
      if (!readRecord(lParam, tool.info) || findTool(*t, tool.info) >= 0) return FALSE;
      if (tool.info.lpszText && tool.info.lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(tool.info.lpszText))
        tool.text = tool.info.lpszText;
      // The text has been copied by now, so the caller may free its string. Resource ids are
      // dropped as well.
      if (tool.info.lpszText != LPSTR_TEXTCALLBACKA) tool.info.lpszText = nullptr;
      t->tools.push_back(std::move(tool));
      return TRUE;
    }
    case TTM_DELTOOLA: {
      TOOLINFOA key;
      if (!readRecord(lParam, key)) return 0;
      const int i = findTool(*t, key);
      if (i < 0) return 0;
      if (i == t->current) {
        // Done while the tool is still in the list, since TTN_POP is addressed from its record.
        hide(h, *t);
        t->current = -1;
      } else if (i < t->current) {
        // Keeps current on the same tool: with current 2, removing tool 0 makes it 1.
        --t->current;
      }
      t->tools.erase(t->tools.begin() + i);
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      TOOLINFOA key;
      if (!readRecord(lParam, key)) return 0;
      const int i = findTool(*t, key);
      if (i >= 0) t->tools[i].info.rect = key.rect;
      return 0;
    }
    case TTM_RELAYEVENT:
      if (const MSG *m = reinterpret_cast<const MSG *>(lParam)) relay(h, *t, *m);
      return 0;
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(t->tools.size());
    case TTM_SETMAXTIPWIDTH: {
      const int old = t->maxWidth;
      t->maxWidth = static_cast<int>(lParam) < 0 ? -1 : static_cast<int>(lParam);
      return old;
    }
    case TTM_POP: hide(h, *t); return 0;
    case TTM_UPDATE:
      // The text is fetched again but only for a tip on screen; if it has become empty, the tip is
      // hidden.
      if (t->shown && fetchText(h, *t)) {
        layout(h, *t, false);
        InvalidateRect(h, nullptr, TRUE);
      } else if (t->shown) {
        hide(h, *t);
      }
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

void registerToolTip() { registerControlClass(TOOLTIPS_CLASSA, tipProc, CS_SAVEBITS, 1, IDC_ARROW); }

}  // namespace qvw
