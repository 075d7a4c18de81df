// The scroll bar control, the scroll bars of a window's frame and the scroll-info calls. Both kinds of
// bar share one model, one layout, one drawing and one mouse tracking; the drawing is plain: arrow
// boxes and the thumb as raised faces on a trough in the scroll bar colour.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/win/core/wincore_p.h"
#include "platform/win/controls/controls_p.h"
#include "platform/win/winctl.h"

namespace qvw {

namespace {

using ScrollState = ScrollModel;

// Null before WM_NCCREATE and again after WM_NCDESTROY, so callers test it.
ScrollState *stateOf(HWND hwnd) {
  return reinterpret_cast<ScrollState *>(GetWindowLongPtrA(hwnd, 0));
}

// The largest position a page still fits at.
int maxPos(const ScrollState &s) {
  // With 0..99 and a page of 10 this is 90, where the page covers 90 to 99. Pages of 0 and 1 both
  // allow the full maximum.
  int top = s.max - std::max<int>(static_cast<int>(s.page) - 1, 0);
  return std::max(s.min, top);
}

// The parts of a bar laid out in its rectangle: an arrow box at each end, the thumb between.
struct Layout {
  bool vert;
  // In the same coordinates as the rectangle given to layout: client, window or screen.
  RECT up, down, thumb;
  int room = 0, thumbLen = 0, start = 0;  // the trough's length and where it starts along the bar
  // While false the thumb rectangle is empty and thumbLen is 0.
  bool hasThumb = false;
};

// Painting and mouse tracking both go through here, so a press lands on the part that was drawn.
Layout layout(const RECT &r, bool vert, const ScrollState &s) {
  Layout l{vert, {}, {}, {}};
  int len = vert ? r.bottom - r.top : r.right - r.left, thick = vert ? r.right - r.left : r.bottom - r.top;
  // A bar too short for two square arrows splits its length between them: 20 long and 17 thick
  // gives two of 10 and no trough.
  int arrow = std::min(thick, len / 2);
  l.up = vert ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  l.down = vert ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
  l.start = (vert ? r.top : r.left) + arrow;
  l.room = len - 2 * arrow;
  int span = s.max - s.min + 1;
  // Without a thumb the arrows are still laid out. A page that covers the whole range leaves
  // nothing to scroll, so it counts as this case.
  if (span <= 0 || l.room <= 0 || s.disabled == ESB_DISABLE_BOTH || (s.page && static_cast<int>(s.page) >= span))
    return l;
  // The thumb takes the page's share of the trough, but at least half the bar's thickness so it
  // can be grabbed. A trough of 166 with 0..99 and a page of 10 gives 16; with no page the thumb
  // is square.
  int thumb = s.page ? std::max(thick / 2, static_cast<int>(static_cast<int64_t>(l.room) * s.page / span)) : thick;
  l.thumbLen = std::min(thumb, l.room);
  int range = std::max(maxPos(s) - s.min, 1);
  // The thumb's travel is the trough less its own length, matched to min..maxPos. With 150 free
  // pixels and a top position of 90, position 45 sits 75 in. The range is at least 1 to keep the
  // division valid.
  int at = l.start + static_cast<int>(static_cast<int64_t>(l.room - l.thumbLen) * (s.pos - s.min) / range);
  l.thumb = vert ? RECT{r.left, at, r.right, at + l.thumbLen} : RECT{at, r.top, at + l.thumbLen, r.bottom};
  l.hasThumb = true;
  return l;
}

void raised(HDC dc, const RECT &r) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
}

void paintBar(HDC dc, const RECT &r, bool vert, const ScrollState &s) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
  Layout l = layout(r, vert, s);
  raised(dc, l.up);
  raised(dc, l.down);
  if (l.hasThumb) raised(dc, l.thumb);
}

// The position a thumb dragged to `along` (its leading edge, on the bar's axis) stands for.
int dragPos(const Layout &l, const ScrollState &s, int along) {
  int free = l.room - l.thumbLen;
  // A thumb that fills the trough can't move, and this also guards the division below.
  if (free <= 0) return s.min;
  int range = maxPos(s) - s.min;
  int at = std::clamp(along - l.start, 0, free);
  // The inverse of the placement in layout; adding half the divisor rounds to the nearest
  // position. With 150 free pixels and a range of 90, 76 pixels in gives 46.
  return s.min + static_cast<int>((static_cast<int64_t>(at) * range + free / 2) / free);
}

// A press on a bar, tracked by polling the button as a native scroll bar's own loop does: arrows and
// the trough repeat after 500 ms, then every 100 ms, while the pointer stays on them; the thumb follows
// the pointer. The notifications go to `target` with `control` in lParam.
void track(HWND target, UINT msg, HWND control, bool vert, const std::function<RECT()> &barScreen,
           const std::function<ScrollState *()> &model, POINT start) {
  // The model and rectangle come through callbacks because each notification runs the target's
  // code, which may change, move or destroy the bar. A pointer to the model must not be kept
  // across a send.
  ScrollState *s = model();
  if (!s || s->disabled == ESB_DISABLE_BOTH) return;
  auto send = [&](int code, int pos) {
    // Only 16 bits of the position fit in the message. A target with a larger range can read the
    // full value through SIF_TRACKPOS, which is why the drag stores track before it sends.
    SendMessageA(target, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(control));
  };
  auto held = [] {
    // GetAsyncKeyState reports the physical buttons, so with swapped buttons the primary one is
    // the right.
    bool down = GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000;
    // The pause keeps the polling from taking a whole processor; under the test clock there is no
    // real time to wait for.
    if (down && !testClock()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return down;
  };
  Layout l = layout(barScreen(), vert, *s);
  if (l.hasThumb && PtInRect(&l.thumb, start)) {
    // The distance from the thumb's leading edge to the pointer is kept through the drag, so the
    // thumb doesn't jump under the pointer at the start.
    const int grab = vert ? start.y - l.thumb.top : start.x - l.thumb.left;
    int last = s->pos;
    s->track = last;
    while (held()) {
      if (!IsWindow(target) || !(s = model())) return;
      POINT p;
      GetCursorPos(&p);
      // Laid out again on each pass, as the target may have changed the range or page in answer to
      // the last message.
      l = layout(barScreen(), vert, *s);
      int pos = dragPos(l, *s, (vert ? p.y : p.x) - grab);
      if (pos != last) {
        last = s->track = pos;
        // The loop changes track but not pos. The drawing uses pos, so the thumb moves on screen
        // only once the target sets the position.
        send(SB_THUMBTRACK, pos);
      }
    }
    if (!IsWindow(target)) return;
    // Sent on release even when the thumb never moved, with the last position tracked.
    send(SB_THUMBPOSITION, last);
    send(SB_ENDSCROLL, 0);
    return;
  }
  // Which part the press is on, and whether the pointer is still on that part.
  auto partAt = [&](POINT p) -> int {
    Layout now = layout(barScreen(), vert, *model());
    if (PtInRect(&now.up, p)) return SB_LINEUP;
    if (PtInRect(&now.down, p)) return SB_LINEDOWN;
    RECT bar = barScreen();
    // -1 stands for a point that scrolls nothing: off the bar, on the thumb, or in the trough of a
    // bar without one.
    if (!PtInRect(&bar, p) || !now.hasThumb) return -1;
    int along = vert ? p.y : p.x, thumbAt = vert ? now.thumb.top : now.thumb.left;
    if (along < thumbAt) return SB_PAGEUP;
    if (along >= thumbAt + now.thumbLen) return SB_PAGEDOWN;
    return -1;
  };
  const int code = partAt(start);
  if (code < 0) return;
  // A disabled end blocks its arrow and also the trough on that side. No message has gone out yet,
  // so s is still the pointer fetched at the top.
  if ((code == SB_LINEUP || code == SB_PAGEUP) && (s->disabled & ESB_DISABLE_LTUP)) return;
  if ((code == SB_LINEDOWN || code == SB_PAGEDOWN) && (s->disabled & ESB_DISABLE_RTDN)) return;
  // The first step goes out at once, so a short click scrolls exactly once; the repeats wait for
  // the timer below.
  send(code, 0);
  uint64_t next = nowMs() + 500;
  while (held()) {
    if (!IsWindow(target) || !model()) return;
    POINT p;
    GetCursorPos(&p);
    // The part is worked out afresh, so paging stops when the thumb reaches the pointer, and
    // moving off the arrow pauses the repeat without ending it.
    if (nowMs() >= next && partAt(p) == code) {
      send(code, 0);
      // Counted from after the send, so a slow target doesn't build up a backlog of repeats.
      next = nowMs() + 100;
    }
  }
  if (IsWindow(target)) send(SB_ENDSCROLL, 0);
}

// Shared by the control and the frame bars. Range comes first, then page, then position, since
// each is limited by the one before. Returns the position as it ends up.
int applyInfo(ScrollState &s, const SCROLLINFO &si) {
  if (si.fMask & SIF_RANGE) {
    s.min = si.nMin;
    // A maximum below the minimum becomes the minimum, leaving a range of one position.
    s.max = std::max(si.nMin, si.nMax);
  }
  if (si.fMask & SIF_PAGE) s.page = std::min<UINT>(si.nPage, static_cast<UINT>(s.max - s.min + 1));
  if (si.fMask & SIF_POS) s.pos = si.nPos;
  // Done even when no position was given, because a new range or page can push the old one out:
  // with 0..99 and a page of 10, 95 becomes 90.
  s.pos = std::clamp(s.pos, s.min, maxPos(s));
  return s.pos;
}

// Writes only the fields the caller's mask asks for and leaves the others as they were.
void readInfo(const ScrollState &s, SCROLLINFO &si) {
  if (si.fMask & SIF_RANGE) {
    si.nMin = s.min;
    si.nMax = s.max;
  }
  if (si.fMask & SIF_PAGE) si.nPage = s.page;
  if (si.fMask & SIF_POS) si.nPos = s.pos;
  if (si.fMask & SIF_TRACKPOS) si.nTrackPos = s.track;
}

void paint(HWND hwnd, const ScrollState &s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  if (GetWindowLongA(hwnd, GWL_STYLE) & SBS_SIZEGRIP) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    paintSizeGrip(dc, r);
  } else {
    paintBar(dc, r, GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT, s);
  }
  EndPaint(hwnd, &ps);
}

LRESULT scrollProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ScrollState *s = stateOf(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      // The window owns this state, and WM_NCDESTROY frees it.
      SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ScrollState));
      break;
    case WM_NCDESTROY:
      delete s;
      // Cleared so that stateOf gives null from here on; a tracking loop still on the stack sees
      // that and stops.
      SetWindowLongPtrA(hwnd, 0, 0);
      return 0;
    case WM_PAINT:
      if (s) paint(hwnd, *s);
      return 0;
    // Both branches of paint fill the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      // A bar disabled while a dialog was up shows its state again once it comes back.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!s || !IsWindowEnabled(hwnd)) return 0;
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Tracking works in screen coordinates, as GetCursorPos does.
      ClientToScreen(hwnd, &at);
      if (GetWindowLongA(hwnd, GWL_STYLE) & SBS_SIZEGRIP) {
        trackSizeGrip(hwnd, at);
        return 0;
      }
      bool vert = GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT;
      auto bar = [hwnd] {
        RECT r;
        GetClientRect(hwnd, &r);
        MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
        return r;
      };
      // Doesn't return until the button is released or the window goes. The state is looked up by
      // handle each time, never captured.
      track(GetParent(hwnd), vert ? WM_VSCROLL : WM_HSCROLL, hwnd, vert, bar, [hwnd] { return stateOf(hwnd); }, at);
      // The parent may have destroyed the bar while handling a notification.
      if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case SBM_SETSCROLLINFO: {
      auto *si = reinterpret_cast<const SCROLLINFO *>(lParam);
      if (!s || !si) return 0;
      int pos = applyInfo(*s, *si);
      // wParam is the redraw flag here, while SBM_SETPOS takes it in lParam.
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto *si = reinterpret_cast<SCROLLINFO *>(lParam);
      if (!s || !si) return FALSE;
      readInfo(*s, *si);
      return TRUE;
    }
    case SBM_SETPOS: {
      if (!s) return 0;
      int old = s->pos;
      s->pos = std::clamp(static_cast<int>(wParam), s->min, maxPos(*s));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      // The position before the change, unlike SBM_SETSCROLLINFO, which returns the new one.
      return old;
    }
    case SBM_GETPOS: return s ? s->pos : 0;
    // Doesn't repaint; SetScrollRange invalidates the control itself when asked to redraw.
    case SBM_SETRANGE:
      if (!s) return 0;
      s->min = static_cast<int>(wParam);
      s->max = std::max(s->min, static_cast<int>(lParam));
      s->pos = std::clamp(s->pos, s->min, maxPos(*s));
      return s->pos;
    case SBM_ENABLE_ARROWS:
      if (!s) return FALSE;
      s->disabled = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// With CS_DBLCLKS the second of two quick presses arrives as WM_LBUTTONDBLCLK, which scrollProc
// treats as another press. The one extra pointer holds the ScrollState.
void registerScrollBar() {
  registerControlClass("ScrollBar", scrollProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 1, nullptr);
}

}  // namespace qvw

using namespace qvw;

namespace qvw {

// The bar lies just outside the client rectangle, in window coordinates. A bar whose style is off
// gives an empty rectangle, which callers use as the sign that it isn't there.
RECT frameScrollRect(const Window *w, int bar) {
  const RECT &c = w->client;
  if (bar == SB_VERT && (w->style & WS_VSCROLL))
    return RECT{c.right, c.top, c.right + metric(SM_CXVSCROLL), c.bottom};
  if (bar == SB_HORZ && (w->style & WS_HSCROLL))
    return RECT{c.left, c.bottom, c.right, c.bottom + metric(SM_CYHSCROLL)};
  return RECT{0, 0, 0, 0};
}

void paintFrameScrollBars(Window *w) {
  if (!(w->style & (WS_VSCROLL | WS_HSCROLL))) return;
  HWND h = w->handle;
  // The bars are outside the client area, so a client DC couldn't draw them.
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  for (int bar : {SB_HORZ, SB_VERT}) {
    RECT r = frameScrollRect(w, bar);
    if (!IsRectEmpty(&r)) paintBar(dc, r, bar == SB_VERT, w->frameBars[bar]);
  }
  // With both bars up, the square where they meet belongs to neither and is filled here.
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT corner{w->client.right, w->client.bottom, w->client.right + metric(SM_CXVSCROLL),
                w->client.bottom + metric(SM_CYHSCROLL)};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  ReleaseDC(h, dc);
}

void trackFrameScrollBar(HWND hwnd, LRESULT hit, POINT screen) {
  const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  // Looks the window up by handle on each call, since a scroll handler may destroy it during the
  // loop. The empty rectangle and the null model below are the answers for a window that has gone.
  auto rect = [hwnd, bar] {
    Window *w = findWindow(hwnd);
    if (!w) return RECT{0, 0, 0, 0};
    RECT r = frameScrollRect(w, bar);
    RECT wr = windowScreenRect(w);
    // From window to screen coordinates, to match the pointer.
    OffsetRect(&r, wr.left, wr.top);
    return r;
  };
  auto model = [hwnd, bar]() -> ScrollState * {
    Window *w = findWindow(hwnd);
    return w ? &w->frameBars[bar] : nullptr;
  };
  // The null control handle tells the window's handler that the message comes from its own frame
  // bar, not from a child control.
  track(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, nullptr, bar == SB_VERT, rect, model, screen);
  if (IsWindow(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOINTERNALPAINT);
}

}  // namespace qvw

namespace {

DWORD barStyle(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// SWP_FRAMECHANGED has the client area worked out again, as a bar that comes or goes changes its
// size.
void frameChanged(HWND hwnd) {
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void showBar(HWND hwnd, int bar, bool show) {
  Window *w = findWindow(hwnd);
  if (!w) return;
  DWORD want = show ? (w->style | barStyle(bar)) : (w->style & ~barStyle(bar));
  // Leaves early when nothing changes, so repeated SetScrollInfo calls don't recompute the frame
  // each time.
  if (want == w->style) return;
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(want));
  frameChanged(hwnd);
}

void redrawBars(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOINTERNALPAINT);
}

// A frame bar is there only while its range is more than a page: set otherwise it goes away, or, with
// SIF_DISABLENOSCROLL, is shown disabled.
void fitBar(HWND hwnd, int bar, bool keepDisabled) {
  Window *w = findWindow(hwnd);
  if (!w) return;
  ScrollModel &m = w->frameBars[bar];
  // A range of 0..99 needs a bar with a page of 99 but not with one of 100. With no page set, more
  // than one position is enough.
  bool needed = m.max > m.min && (m.page == 0 || static_cast<int>(m.page) < m.max - m.min + 1);
  if (needed) {
    // Enabled again only under SIF_DISABLENOSCROLL; without that flag, arrows turned off through
    // EnableScrollBar stay off.
    if (keepDisabled) m.disabled = ESB_ENABLE_BOTH;
    showBar(hwnd, bar, true);
  } else if (keepDisabled) {
    m.disabled = ESB_DISABLE_BOTH;
    showBar(hwnd, bar, true);
  } else {
    showBar(hwnd, bar, false);
  }
}

// Admits only SB_HORZ and SB_VERT, the values that index frameBars; callers deal with SB_CTL
// first.
Window *frameWindow(HWND hwnd, int bar) {
  if (bar != SB_HORZ && bar != SB_VERT) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return liveWindow(hwnd);
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO *info, BOOL redraw) {
  if (!info) return 0;
  if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  Window *w = frameWindow(hwnd, bar);
  if (!w) return 0;
  int pos = applyInfo(w->frameBars[bar], *info);
  // The position alone never shows or hides a bar. The fit comes after applyInfo because it reads
  // the stored range and page.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) fitBar(hwnd, bar, info->fMask & SIF_DISABLENOSCROLL);
  if (redraw) redrawBars(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO *info) {
  if (!info) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  Window *w = frameWindow(hwnd, bar);
  if (!w) return FALSE;
  readInfo(w->frameBars[bar], *info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
  Window *w = frameWindow(hwnd, bar);
  if (!w) return 0;
  ScrollModel &m = w->frameBars[bar];
  int old = m.pos;
  m.pos = std::clamp(pos, m.min, maxPos(m));
  if (redraw) redrawBars(hwnd);
  // The old position, where SetScrollInfo returns the new one.
  return old;
}

// 0 is also the answer for a bad window or bar, so it doesn't prove the position is 0.
int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
  Window *w = frameWindow(hwnd, bar);
  return w ? w->frameBars[bar].pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  if (bar == SB_CTL) {
    SendMessageA(hwnd, SBM_SETRANGE, static_cast<WPARAM>(min), max);
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
  }
  // The mask names only the range, so the zeros for page and position are ignored and the bar
  // keeps its page.
  SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
  // Checked here because the 0 SetScrollInfo returns on failure could also be a valid position.
  if (!frameWindow(hwnd, bar)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

// For frame bars this changes only the style. A later SetScrollInfo with a range or page decides
// afresh whether the bar shows.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) {
    if (!liveWindow(hwnd)) return FALSE;
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (!liveWindow(hwnd)) return FALSE;
  if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // SB_BOTH passes this test and the next, so both bars change.
  if (bar != SB_VERT) showBar(hwnd, SB_HORZ, show);
  if (bar != SB_HORZ) showBar(hwnd, SB_VERT, show);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  Window *w = liveWindow(hwnd);
  if (!w || bar > SB_BOTH) return FALSE;
  for (int b : {SB_HORZ, SB_VERT})
    if (bar == SB_BOTH || static_cast<int>(bar) == b) w->frameBars[b].disabled = arrows & ESB_DISABLE_BOTH;
  redrawBars(hwnd);
  return TRUE;
}
