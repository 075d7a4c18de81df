// Window rectangles and coordinate mapping, SetWindowPos and ShowWindow, activation and focus.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win/core/imm_p.h"
#include "platform/win/core/winpos_p.h"

namespace qvw {

namespace {

// Active and focus windows are kept as handles and looked up at each use, so one that has been
// destroyed reads as none instead of leaving a dangling pointer.
HWND g_active = nullptr;
HWND g_focus = nullptr;
bool g_focusGiven = false;  // SetFocus is activating the window itself: WM_ACTIVATE leaves the focus alone

// Moves a window within its list, the parent's children or the top-levels, which runs from front
// to back. The registry lock is held throughout, as the list is briefly without the window.
void reorder(Window *w, HWND after) {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  auto &list = w->parent ? w->parent->children : topLevels();
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  // The topmost bit is settled before the place is chosen, because the search below reads it.
  if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  auto pos = list.begin();
  if (after == HWND_BOTTOM) {
    pos = list.end();
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // Topmost windows stay above the rest.
    if (!(w->exStyle & WS_EX_TOPMOST))
      while (pos != list.end() && ((*pos)->exStyle & WS_EX_TOPMOST)) ++pos;
  } else {
    Window *a = findWindow(after);
    auto it = std::find(list.begin(), list.end(), a);
    // Goes directly behind the given sibling; a handle that is not in this list puts the window in
    // front.
    pos = it == list.end() ? list.begin() : it + 1;
  }
  list.insert(pos, w);
  // Owned windows stay above their owner.
  if (w->parent) return;
  auto owner = std::find(list.begin(), list.end(), w);
  // Gathers the windows behind w whose owner chain leads to it and puts them just in front, in
  // their old order. With D owned by w, the list w, D, X becomes D, w, X.
  std::vector<Window *> below(owner + 1, list.end()), lifted;
  for (Window *t : below)
    for (Window *o = t->owner; o; o = o->owner)
      if (o == w) {
        lifted.push_back(t);
        break;
      }
  if (lifted.empty()) return;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](Window *t) { return std::find(lifted.begin(), lifted.end(), t) != lifted.end(); }),
             list.end());
  list.insert(std::find(list.begin(), list.end(), w), lifted.begin(), lifted.end());
}

// Picks who is activated when a window leaves: its owner if that is visible and enabled, otherwise
// the frontmost top-level that can take it. Null means there is none.
Window *nextToActivate(Window *leaving) {
  if (leaving->owner && (leaving->owner->style & WS_VISIBLE) && !(leaving->owner->style & WS_DISABLED))
    return leaving->owner;
  std::lock_guard<std::recursive_mutex> g(registryLock());
  for (Window *t : topLevels())
    if (t != leaving && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !(t->exStyle & WS_EX_NOACTIVATE) &&
        !t->destroying)
      return t;
  return nullptr;
}

// A child changed its place among its siblings: where it and a sibling overlap, whichever of the two
// came up over the other shows itself there now.
void restack(Window *w, const std::vector<Window *> &before) {
  // Needs a child window, as w->parent is used unchecked; before is the sibling order from ahead
  // of the move.
  const auto &after = w->parent->children;
  const auto place = [](const std::vector<Window *> &list, Window *x) { return std::find(list.begin(), list.end(), x); };
  const auto wasAt = place(before, w), isAt = place(after, w);
  const QRegion mine(w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
  std::vector<std::pair<Window *, QRegion>> exposed;
  for (Window *s : after) {
    if (s == w || !(s->style & WS_VISIBLE)) continue;
    // Only a sibling that changed sides matters. With the order s, w before and w, s now, w came
    // up over s and must paint the overlap.
    const bool aboveBefore = place(before, s) < wasAt, aboveNow = place(after, s) < isAt;
    if (aboveBefore == aboveNow) continue;
    QRegion overlap = mine & QRegion(s->rect.left, s->rect.top, s->rect.right - s->rect.left, s->rect.bottom - s->rect.top);
    if (overlap.isEmpty()) continue;
    Window *front = aboveNow ? s : w;
    // The overlap is in the parent's client coordinates; invalidateWindow is given it relative to
    // the corner of the window in front.
    exposed.emplace_back(front, overlap.translated(-front->rect.left, -front->rect.top));
  }
  for (auto &[front, rgn] : exposed) invalidateWindow(front, rgn, true, 2);
}

// A window counts as within itself, and a null window is within nothing.
bool within(Window *w, Window *ancestor) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

}  // namespace

// A child's rectangle is relative to its parent's client area, so this and clientOrigin() call
// each other up the parent chain. A child at (10, 10) in a frameless popup at (40, 30) comes out
// at (50, 40).
RECT windowScreenRect(const Window *w) {
  RECT r = w->rect;
  if (w->parent) {
    POINT o = clientOrigin(w->parent);
    OffsetRect(&r, o.x, o.y);
  }
  return r;
}

POINT clientOrigin(const Window *w) {
  // The client rectangle is stored relative to the window's own corner, not to the screen or the
  // parent.
  RECT r = windowScreenRect(w);
  return POINT{r.left + w->client.left, r.top + w->client.top};
}

RECT clientScreenRect(const Window *w) {
  POINT o = clientOrigin(w);
  return RECT{o.x, o.y, o.x + w->client.right - w->client.left, o.y + w->client.bottom - w->client.top};
}

// The default maximised size lets the frame hang outside the work area. With a work area 1000 wide
// and side insets of 4, the width is 1008 and the position -4.
MINMAXINFO defaultMinMax(Window *w) {
  MINMAXINFO m{};
  RECT ins = nonClientInsets(w->style, w->exStyle);
  MONITORINFO mi{sizeof(mi), {}, {}, 0};
  GetMonitorInfoA(MonitorFromWindow(w->handle, MONITOR_DEFAULTTONEAREST), &mi);
  m.ptMaxSize = POINT{mi.rcWork.right - mi.rcWork.left + ins.left + ins.right,
                      mi.rcWork.bottom - mi.rcWork.top + ins.top + ins.bottom};
  m.ptMaxPosition = POINT{-ins.left, -ins.top};
  m.ptMinTrackSize = POINT{metric(SM_CXMINTRACK), metric(SM_CYMINTRACK)};
  m.ptMaxTrackSize = POINT{metric(SM_CXVIRTUALSCREEN) + 2 * ins.left, metric(SM_CYVIRTUALSCREEN) + 2 * ins.top};
  return m;
}

// Asks the window procedure, through WM_NCCALCSIZE, which part of the window is client area.
// w->rect must already hold the new rectangle, since the question is built from it.
void recalcClient(Window *w, WINDOWPOS *pos) {
  NCCALCSIZE_PARAMS p{};
  p.rgrc[0] = w->rect;
  p.rgrc[1] = w->rect;
  p.rgrc[2] = w->client;
  OffsetRect(&p.rgrc[2], w->rect.left, w->rect.top);
  p.lppos = pos;
  HWND h = w->handle;
  // With pos the procedure gets the whole parameter block, without it just one rectangle. Either
  // way the answer is read from the first rectangle.
  callProc(w, WM_NCCALCSIZE, pos ? TRUE : FALSE, pos ? reinterpret_cast<LPARAM>(&p) : reinterpret_cast<LPARAM>(&p.rgrc[0]));
  // The procedure may have destroyed the window, so nothing may be stored through the old pointer.
  if (!(w = findWindow(h))) return;
  RECT c = p.rgrc[0];
  // The answer comes back in the coordinates of w->rect and is stored relative to the window's
  // corner.
  OffsetRect(&c, -w->rect.left, -w->rect.top);
  // A window smaller than its frame would give a negative size: left 4 and right 2 become an empty
  // width at 4.
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  w->client = c;
}

// Run once a window is hidden: the focus inside it goes to its parent, or to nobody for a
// top-level, and then an active top-level hands over to the next.
void leaveHidden(Window *w) {
  HWND hwnd = w->handle;
  Window *f = focusWindow();
  if (f && within(f, w)) SetFocus(w->parent ? w->parent->handle : nullptr);
  // Moving the focus sends messages, so the window may be gone by now.
  if (!(w = findWindow(hwnd))) return;
  if (!w->parent && g_active == hwnd) activate(nextToActivate(w), WA_ACTIVE);
}

// Clears the handles silently; no focus or activation message is sent.
void forgetFocusState(Window *w) {
  if (g_focus == w->handle) g_focus = nullptr;
  if (g_active == w->handle) g_active = nullptr;
}

Window *activeWindow() { return findWindow(g_active); }
Window *focusWindow() { return findWindow(g_focus); }

// Takes activation from the old top-level and gives it to top, or to nobody when top is null.
// Handlers run between the steps, so the windows are carried as handles and looked up again after
// each message.
void activate(Window *top, WORD how) {
  if (top && top->handle == g_active) return;
  Window *old = findWindow(g_active);
  HWND oldH = old ? old->handle : nullptr;
  HWND newH = top ? top->handle : nullptr;
  // Set before any message is sent, so handlers already see the new state and a nested activation
  // can be noticed below.
  g_active = newH;
  // A drag that a window losing the keyboard ran ends with it: another window, or another program, has
  // the person's attention now.
  if (old) releaseCaptureOf(old);
  if (old && (old = findWindow(oldH))) {
    sendTo(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(newH));
    if ((old = findWindow(oldH)))
      sendTo(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->minimized ? 1 : 0), reinterpret_cast<LPARAM>(newH));
  }
  // If a handler activated another window meanwhile, that choice stands and this call stops. It
  // also ends here when there is no window to activate.
  if (!(top = findWindow(newH)) || g_active != newH) return;
  // The window is raised before it hears of its activation, but one that is not topmost stays
  // behind those that are.
  reorder(top, HWND_TOP);
  surfaceActivated(top);
  if (!(top = findWindow(newH))) return;
  sendTo(top, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(oldH));
  if ((top = findWindow(newH)))
    sendTo(top, WM_ACTIVATE, MAKEWPARAM(how, top->minimized ? 1 : 0), reinterpret_cast<LPARAM>(oldH));
}

// What DefWindowProcA does for WM_ACTIVATE: an activated window takes the focus unless it holds it already.
void defaultActivate(HWND hwnd, WPARAM wParam) {
  // The high word is the minimised flag that activate() packs in; a minimised window takes no
  // focus.
  if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam) || g_focusGiven) return;
  Window *w = findWindow(hwnd);
  Window *f = findWindow(g_focus);
  // A child that already has the focus keeps it; only focus elsewhere is drawn to the window
  // itself.
  if (w && !(f && within(f, w))) SetFocus(hwnd);
}

}  // namespace qvw

using namespace qvw;

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window *w = liveWindow(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window *w = liveWindow(hwnd);
  if (!w || !rect) return FALSE;
  *rect = windowScreenRect(w);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  Window *w = liveWindow(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = clientOrigin(w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  Window *w = liveWindow(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = clientOrigin(w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// Shifts all points by the difference of two client origins; a null or desktop handle stands for
// the screen at (0, 0). From a client area at (50, 40) to the screen, each point gains 50 and 40.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && from != GetDesktopWindow()) {
    Window *w = liveWindow(from);
    if (!w) return 0;
    a = clientOrigin(w);
  }
  if (to && to != GetDesktopWindow()) {
    Window *w = liveWindow(to);
    if (!w) return 0;
    b = clientOrigin(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The result is also zero when both origins coincide, so the last error is cleared to mark
  // success.
  setLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The order matters: the window may first amend the request, then order, rectangle, client area
// and visibility change, then the surface follows and repaints are queued. Activation and
// WM_WINDOWPOSCHANGED come last, when the new state is complete.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  // The unused fields are filled with present values so that the handler of WM_WINDOWPOSCHANGING
  // sees a real rectangle.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    sendTo(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(w = findWindow(hwnd))) return FALSE;
  }
  // The handler may have altered the request, so flags and coordinates come from wp from here on.
  flags = wp.flags;
  // Taken after the message, because its handler could itself have moved the window.
  const RECT oldRect = w->rect;
  const RECT oldClient = w->client;
  const bool wasVisible = isVisibleChain(w);
  // A negative width or height becomes zero.
  RECT nr{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
  bool moved = nr.left != oldRect.left || nr.top != oldRect.top;
  bool sized = (nr.right - nr.left) != (oldRect.right - oldRect.left) ||
               (nr.bottom - nr.top) != (oldRect.bottom - oldRect.top);
  // What did not really change is marked in wp for the messages to come; the local flags keep the
  // request as it was.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  std::vector<Window *> siblingsBefore;
  if (!(flags & SWP_NOZORDER)) {
    // A copy, since reorder() changes the list itself; restack() compares the two orders.
    if (w->parent) siblingsBefore = w->parent->children;
    reorder(w, wp.hwndInsertAfter);
  }
  // Must be set before recalcClient(), which works from it.
  w->rect = nr;
  if (sized || (flags & SWP_FRAMECHANGED)) {
    recalcClient(w, &wp);
    if (!(w = findWindow(hwnd))) return FALSE;
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  const bool nowVisible = isVisibleChain(w);
  if (!w->parent) {
    // The surface gets its new size before it is shown or repainted.
    if (sized) surfaceResize(w);
    if (nowVisible != wasVisible || moved || sized) surfaceShow(w, w->style & WS_VISIBLE);
  }
  if (!(flags & SWP_NOREDRAW)) {
    bool clientChanged = sized || (flags & SWP_FRAMECHANGED) ||
                         (oldClient.right - oldClient.left) != (w->client.right - w->client.left) ||
                         (oldClient.bottom - oldClient.top) != (w->client.bottom - w->client.top);
    if (nowVisible && (!wasVisible || clientChanged || (moved && w->parent))) {
      // A window that came into view, or a child that moved (the surface keeps no picture of it where it
      // went), shows its children afresh too, also those it clips.
      w->updateFrame = true;
      invalidate(w, QRegion(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top), true,
                 !wasVisible || (moved && w->parent) ? 2 : 1);
    }
    if (wasVisible && w->parent && (!nowVisible || moved || sized)) {
      // What the window covered shows its parent and siblings again, and whatever lies inside them.
      QRegion uncovered(oldRect.left, oldRect.top, oldRect.right - oldRect.left, oldRect.bottom - oldRect.top);
      // Only what the window left is repainted: a child 20 wide that moves from x 10 to 15
      // uncovers the strip from 10 to 14.
      if (nowVisible) uncovered -= QRegion(nr.left, nr.top, nr.right - nr.left, nr.bottom - nr.top);
      if (!uncovered.isEmpty()) invalidate(w->parent, uncovered, true, 2);
    }
    // A child that was hidden, or is now, has been dealt with above; the saved list is empty for
    // top-levels and for calls that keep the order.
    if (nowVisible && wasVisible && !siblingsBefore.empty()) restack(w, siblingsBefore);
  }
  if (!w->parent && !(flags & SWP_NOACTIVATE) && (flags & SWP_SHOWWINDOW) && !(w->exStyle & WS_EX_NOACTIVATE) &&
      (w->style & WS_VISIBLE)) {
    activate(w, WA_ACTIVE);
    // Activation runs handlers that may destroy the window. It had already been placed, so the
    // call still succeeds.
    if (!(w = findWindow(hwnd))) return TRUE;
  }
  sendTo(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

// Turns a show command into state bits, a target rectangle and flags, and leaves the work to
// SetWindowPos. The result is whether the window was visible before, not whether the call
// succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  const bool was = w->style & WS_VISIBLE;
  const bool top = !w->parent;
  // Only top-levels that accept activation are activated; some commands below withdraw it.
  bool activateIt = top && !(w->exStyle & WS_EX_NOACTIVATE);
  switch (cmd) {
    case SW_HIDE: {
      if (!was) return FALSE;
      sendTo(w, WM_SHOWWINDOW, FALSE, 0);
      if (!(w = findWindow(hwnd))) return TRUE;
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // Focus and activation move on only after the window has really been hidden.
      if ((w = findWindow(hwnd))) leaveHidden(w);
      return TRUE;
    }
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWMINNOACTIVE: activateIt = false; break;
  }
  // Without activation the window also keeps its place in the order; with it, the null insertAfter
  // below means the top.
  UINT flags = SWP_SHOWWINDOW | (activateIt ? 0u : static_cast<UINT>(SWP_NOACTIVATE | SWP_NOZORDER));
  RECT target = w->rect;
  UINT sizeFlags = SWP_NOMOVE | SWP_NOSIZE;
  if (cmd == SW_SHOWMAXIMIZED && !w->maximized) {
    // The rectangle to return to is saved before the window grows; SW_RESTORE reads it.
    w->normalRect = w->rect;
    w->maximized = true;
    w->minimized = false;
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    if (w->parent) {
      // A maximised child fills its parent's client area, in that area's coordinates.
      target = RECT{0, 0, w->parent->client.right - w->parent->client.left,
                    w->parent->client.bottom - w->parent->client.top};
    } else {
      MINMAXINFO mmi = defaultMinMax(w);
      // The program may change the defaults here, so the target is computed only afterwards.
      sendTo(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
      if (!(w = findWindow(hwnd))) return was;
      MONITORINFO mi{sizeof(mi), {}, {}, 0};
      GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
      // The position is relative to the work area. With that at 0 and 1000 wide and insets of 4,
      // the window spans -4 to 1004.
      target = RECT{mi.rcWork.left + mmi.ptMaxPosition.x, mi.rcWork.top + mmi.ptMaxPosition.y,
                    mi.rcWork.left + mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                    mi.rcWork.top + mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
    }
    sizeFlags = SWP_FRAMECHANGED;
  } else if ((cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) && !w->minimized) {
    // A maximised window keeps the rectangle saved earlier, so restoring it from minimised does
    // not bring back the maximised size.
    if (!w->maximized) w->normalRect = w->rect;
    // Only the state changes: the rectangle stays, because the size flags still say not to move or
    // size.
    w->minimized = true;
    w->style |= WS_MINIMIZE;
    activateIt = false;
    flags |= SWP_NOACTIVATE;
  } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (w->maximized || w->minimized)) {
    // Both states end together, so one restore leads straight to the normal rectangle.
    w->maximized = w->minimized = false;
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    target = w->normalRect;
    sizeFlags = SWP_FRAMECHANGED;
  } else if (was) {
    // Already visible and no change of state: at most the window is activated, and no position
    // messages are sent.
    if (activateIt && g_active != topLevelOf(w)->handle) activate(topLevelOf(w), WA_ACTIVE);
    return TRUE;
  }
  // WM_SHOWWINDOW marks a change from hidden to visible, so a window merely restored or maximised
  // in view does not get it.
  if (!was) {
    sendTo(w, WM_SHOWWINDOW, TRUE, 0);
    if (!(w = findWindow(hwnd))) return was;
  }
  SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
               flags | sizeFlags);
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window *w = findWindow(hwnd);
  return w && isVisibleChain(w);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  const bool wasDisabled = w->style & WS_DISABLED;
  // Nothing to do when the state is already as asked: for an enabled window and enable TRUE both
  // sides are false.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    // The style changes before focus and capture are withdrawn, so handlers find the window
    // disabled and SetFocus would refuse it.
    w->style |= WS_DISABLED;
    Window *f = focusWindow();
    if (f && within(f, w)) SetFocus(nullptr);
    if (!(w = findWindow(hwnd))) return wasDisabled;
    releaseCaptureOf(w);
  }
  sendTo(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window *w = findWindow(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  Window *w = findWindow(hwnd);
  return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd) {
  Window *w = findWindow(hwnd);
  return w && w->maximized;
}

// Returns the window that was active before, so null can also mean success when none was. A child
// stands for its top-level.
HWND SetActiveWindow(HWND hwnd) {
  HWND old = g_active;
  Window *w = liveWindow(hwnd);
  if (!w) return nullptr;
  w = topLevelOf(w);
  if (w->style & WS_DISABLED) return nullptr;
  activate(w, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return findWindow(g_active) ? g_active : nullptr; }
HWND GetForegroundWindow() { return GetActiveWindow(); }
// The second test covers that null result: what counts is that the window is active now.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != nullptr || g_active == hwnd; }

// Activates the window's top-level first if need be, then moves the focus and tells both sides.
// Returns the previous holder, or null if there was none or the window is refused.
HWND SetFocus(HWND hwnd) {
  HWND old = findWindow(g_focus) ? g_focus : nullptr;
  if (!hwnd) {
    g_focus = nullptr;
    if (Window *o = findWindow(old)) sendTo(o, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Window *w = liveWindow(hwnd);
  if (!w) return nullptr;
  // A disabled window anywhere up the parent chain keeps the focus out.
  for (Window *a = w; a; a = a->parent)
    if (a->style & WS_DISABLED) return nullptr;
  Window *top = topLevelOf(w);
  if (g_active != top->handle) {
    // Held during activation so that defaultActivate() does not give the focus to the top-level
    // before the window asked for gets it.
    g_focusGiven = true;
    activate(top, WA_ACTIVE);
    g_focusGiven = false;
    if (!(w = findWindow(hwnd))) return old;
    // Handlers may have moved the focus during activation, so the previous holder is read again.
    old = findWindow(g_focus) ? g_focus : nullptr;
  }
  if (old == hwnd) return old;
  // Set before the messages, so a handler that asks for the focus gets the new answer.
  g_focus = hwnd;
  if (Window *o = findWindow(old)) sendTo(o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // If the handler of WM_KILLFOCUS moved the focus elsewhere, this window must not be told that it
  // has it.
  if ((w = findWindow(hwnd)) && g_focus == hwnd) sendTo(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  // The keyboard went to another top-level (or came from none), or to a window that composes where the
  // last did not or the other way: the desktop's input method asks again whether it takes a composition.
  // Otherwise it stays, and its pre-edit with it.
  Window *was = findWindow(old), *now = findWindow(hwnd);
  if (onGuiThread() && (!was || !now || topLevelOf(was) != topLevelOf(now) ||
                        imeTakesComposition(old) != imeTakesComposition(hwnd)))
    nativeImeUpdate();
  return old;
}

HWND GetFocus() { return findWindow(g_focus) ? g_focus : nullptr; }

// Grows a client rectangle outwards by the frame. A menu adds one row at the top only: with a top
// inset of 20 and a menu of 18, the top moves up by 38.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT ins = nonClientInsets(style, exStyle);
  rect->left -= ins.left;
  rect->top -= ins.top + (menu ? metric(SM_CYMENU) : 0);
  rect->right += ins.right;
  rect->bottom += ins.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT *placement) {
  Window *w = liveWindow(hwnd);
  if (!w || !placement) return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  // Hidden comes first, so a maximised window that is hidden reports SW_HIDE.
  placement->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                       : w->maximized           ? SW_SHOWMAXIMIZED
                       : w->minimized           ? SW_SHOWMINIMIZED
                                                : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // While maximised or minimised, the saved rectangle is the normal one; otherwise it is the
  // present one.
  placement->rcNormalPosition = (w->maximized || w->minimized) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT *placement) {
  Window *w = liveWindow(hwnd);
  if (!w || !placement) return FALSE;
  const RECT &r = placement->rcNormalPosition;
  // In these states the rectangle is only stored, and takes effect when ShowWindow restores the
  // window.
  if (w->maximized || w->minimized)
    w->normalRect = r;
  else
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Skipped only when a hidden window is to stay hidden.
  if (placement->showCmd != SW_HIDE || (w->style & WS_VISIBLE)) ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

namespace {
// Descends from a window already known to be hit. Children are tried front first and each must be
// hit itself, so the part of a grandchild outside its parent is never found.
Window *childAt(Window *w, POINT screen) {
  for (Window *c : w->children) {
    if (!(c->style & WS_VISIBLE) || !hitsWindow(c, screen)) continue;
    // A disabled child does not let the search go on behind it; its parent takes the hit.
    if (c->style & WS_DISABLED) return w;
    return childAt(c, screen);
  }
  return w;
}
}  // namespace

namespace qvw {
// Continues the search among the siblings behind w, for a hit that w lets through. Null means that
// w is a top-level or that nothing lies behind it at this point.
Window *windowBelowAt(Window *w, POINT screen) {
  Window *parent = w ? w->parent : nullptr;
  if (!parent) return nullptr;
  bool past = false;
  for (Window *c : parent->children) {
    if (c == w) {
      past = true;
      continue;
    }
    if (!past || !(c->style & WS_VISIBLE) || !hitsWindow(c, screen)) continue;
    return (c->style & WS_DISABLED) ? parent : childAt(c, screen);
  }
  return nullptr;
}
}  // namespace qvw

HWND WindowFromPoint(POINT pt) {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  // Front to back: the first visible window that is hit wins, and one that hitsWindow() refuses
  // lets the next be tried.
  for (Window *t : topLevels()) {
    if ((t->style & WS_VISIBLE) && hitsWindow(t, pt)) return childAt(t, pt)->handle;
  }
  return nullptr;
}

// Looks one level deep, with pt in the parent's client coordinates. Hidden, disabled and shaped
// children count by their plain rectangle, unlike in WindowFromPoint.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window *w = liveWindow(parent);
  if (!w) return nullptr;
  RECT c = w->client;
  OffsetRect(&c, -c.left, -c.top);
  // Outside the client area the answer is null; inside it but on no child, it is the parent.
  if (!PtInRect(&c, pt)) return nullptr;
  for (Window *k : w->children)
    if (PtInRect(&k->rect, pt)) return k->handle;
  return parent;
}
