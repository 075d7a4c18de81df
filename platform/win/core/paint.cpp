// Update regions, WM_PAINT and the device contexts of windows.
#include <algorithm>

#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"

namespace qvw {

namespace {

// In client coordinates, so it starts at 0,0 wherever the window lies.
QRegion clientArea(const Window *w) {
  return QRegion(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
}

// Searches depth first, a parent before its children. A hidden window rules out its whole subtree.
// Once the filter window is met, inFilter stays set for everything below it.
Window *paintCandidate(Window *w, HWND filter, bool inFilter) {
  if (!(w->style & WS_VISIBLE)) return nullptr;
  inFilter = inFilter || w->handle == filter;
  if (inFilter && needsPaint(w)) return w;
  for (Window *c : w->children)
    if (Window *p = paintCandidate(c, filter, inFilter)) return p;
  return nullptr;
}

// A window's rectangle in its top-level's surface.
QRect surfaceRect(Window *w, bool whole) {
  Window *top = topLevelOf(w);
  // The base is the top-level's whole rectangle with its frame, so the top-level itself maps to
  // 0,0 and its client area starts further in.
  RECT base = windowScreenRect(top);
  RECT r = whole ? windowScreenRect(w) : clientScreenRect(w);
  return QRect(r.left - base.left, r.top - base.top, r.right - r.left, r.bottom - r.top);
}

void sendPaint(Window *w) {
  HWND h = w->handle;
  if (w->updateFrame) {
    // Cleared before sending, so a frame invalidated again by the handler is kept for the next
    // round.
    w->updateFrame = false;
    sendTo(w, WM_NCPAINT, 1, 0);
    // The handler may have destroyed the window, so the pointer is looked up again from the
    // handle.
    if (!(w = findWindow(h))) return;
  }
  if (!w->update.isEmpty() || w->internalPaint) sendTo(w, WM_PAINT, 0, 0);
}

void paintTree(HWND h) {
  Window *w = findWindow(h);
  if (!w || !isVisibleChain(w)) return;
  if (needsPaint(w)) sendPaint(w);
  if (!(w = findWindow(h))) return;
  // Paint handlers can create or destroy windows, so the walk runs over a copy of the handles, and
  // each call looks its window up afresh.
  std::vector<HWND> kids;
  for (Window *c : w->children) kids.push_back(c->handle);
  for (HWND k : kids) paintTree(k);
}

}  // namespace

// Starts from the window's rectangle in surface coordinates and cuts it down in turn by the
// ancestors' client areas, by siblings in front, by its own children if it clips them, and by the
// shapes of the window and its ancestors.
QRegion visibleRegion(Window *w, bool whole) {
  if (!isVisibleChain(w)) return QRegion();
  QRegion r(surfaceRect(w, whole));
  for (Window *a = w->parent; a; a = a->parent) r &= QRegion(surfaceRect(a, false));
  for (Window *x = w; x->parent; x = x->parent) {
    if (!(x->style & WS_CLIPSIBLINGS)) continue;
    for (Window *s : x->parent->children) {
      // The children are listed front to back, so those before x cover it and those after it do
      // not. The outer loop repeats this for each ancestor, as a window in front of a parent
      // covers the child too.
      if (s == x) break;
      if (s->style & WS_VISIBLE) r -= QRegion(surfaceRect(s, true));
    }
  }
  if (w->style & WS_CLIPCHILDREN)
    for (Window *c : w->children)
      if (c->style & WS_VISIBLE) r -= QRegion(surfaceRect(c, true));
  for (Window *x = w; x; x = x->parent)
    if (x->shaped) r &= x->shape.translated(surfaceRect(x, true).topLeft());
  return r;
}

POINT surfaceOrigin(Window *w, bool whole) {
  QRect r = surfaceRect(w, whole);
  return POINT{r.left(), r.top()};
}

bool needsPaint(const Window *w) { return (!w->update.isEmpty() || w->internalPaint || w->updateFrame); }

Window *findPaintWindow(ThreadQueue &q, HWND filter) {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  // Without a filter each window of the thread qualifies from the top level down.
  bool all = !filter;
  for (Window *t : topLevels()) {
    if (t->threadId != q.threadId) continue;
    if (Window *p = paintCandidate(t, filter, all)) return p;
  }
  return nullptr;
}

void forgetPaintState(Window *w) {
  w->update = QRegion();
  w->internalPaint = w->updateFrame = false;
  forgetWindowDCs(w->handle);
}

// Adds a region in client coordinates to the update region. children is 0 for this window alone, 1
// to go on to children unless the window clips them, and 2 to go on in any case. With redraw off,
// the call is dropped for the children too.
void invalidate(Window *w, const QRegion &clientRgn, bool erase, int children) {
  if (!w->redraw) return;
  QRegion r = clientRgn & clientArea(w);
  if (!r.isEmpty()) {
    w->update |= r;
    // Stays set if a later call asks for no erase.
    if (erase) w->updateErase = true;
    wakeQueue(*w->queue);
  }
  if (children == 0 || (children == 1 && (w->style & WS_CLIPCHILDREN))) return;
  for (Window *c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    // A child's rectangle is in its parent's client coordinates. An area of 0,0,8,8 meets a child
    // at 5,5 in 5,5,8,8, which becomes 0,0,3,3 in the child.
    QRegion part = clientRgn & QRegion(c->rect.left, c->rect.top, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top);
    if (!part.isEmpty()) invalidateWindow(c, part.translated(-c->rect.left, -c->rect.top), erase, children);
  }
}

void invalidateWindow(Window *w, const QRegion &windowRgn, bool erase, int children) {
  if (!w->redraw) return;
  // From window to client coordinates. With the client area at 4,23, the window's corner becomes
  // -4,-23; anything outside the client area like this means the frame needs painting as well.
  QRegion part = windowRgn.translated(-w->client.left, -w->client.top);
  if (!(part - clientArea(w)).isEmpty()) {
    w->updateFrame = true;
    wakeQueue(*w->queue);
  }
  invalidate(w, part, erase, children);
}

void paintNow(Window *w, bool children) {
  HWND h = w->handle;
  if (children)
    paintTree(h);
  else if (needsPaint(w))
    sendPaint(w);
}

}  // namespace qvw

using namespace qvw;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps) {
  Window *w = liveWindow(hwnd);
  if (!w || !ps) return nullptr;
  if (w->updateFrame) {
    w->updateFrame = false;
    sendTo(w, WM_NCPAINT, 1, 0);
    if (!(w = findWindow(hwnd))) return nullptr;
  }
  // The state is taken and cleared before the background is erased or the caller draws, so
  // whatever is invalidated meanwhile stays for the next WM_PAINT.
  QRegion rgn = w->update;
  bool erase = w->updateErase;
  w->update = QRegion();
  w->updateErase = false;
  w->internalPaint = false;
  caretHideForPaint(hwnd);
  HDC dc = createWindowDC(w, false, &rgn);
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  QRect b = rgn.boundingRect();
  // Adds the width and height because QRect's right and bottom name the last pixel, while those of
  // a RECT lie one past it.
  ps->rcPaint = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  ps->fErase = TRUE;
  if (erase && dc) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *ps) {
  if (!ps) return FALSE;
  if (ps->hdc) destroyWindowDC(ps->hdc);
  // Also reached without a device context, since BeginPaint hides the caret before it creates one.
  caretShowAfterPaint(hwnd);
  if (!ps->hdc) return FALSE;
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  QRegion r = rect ? QRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) : clientArea(w);
  invalidate(w, r, erase, 1);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  Region *r = rgn ? regionOf(rgn) : nullptr;
  // Without a usable region the whole client area is invalidated.
  invalidate(w, r ? r->rgn : clientArea(w), erase, 1);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  if (rect)
    w->update -= QRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  else
    w->update = QRegion(), w->internalPaint = false;
  // The erase request covers the whole update region, so it goes once nothing is left and stays
  // while a part remains.
  if (w->update.isEmpty()) w->updateErase = false;
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  Region *r = rgn ? regionOf(rgn) : nullptr;
  if (r)
    w->update -= r->rgn;
  else
    w->update = QRegion();
  if (w->update.isEmpty()) w->updateErase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  QRect b = w->update.boundingRect();
  if (rect) *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return !w->update.isEmpty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL) {
  Window *w = liveWindow(hwnd);
  Region *r = regionOf(rgn);
  if (!w || !r) return ERROR;
  r->rgn = w->update;
  // An empty region, a single rectangle, or several.
  return r->rgn.isEmpty() ? NULLREGION : r->rgn.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL UpdateWindow(HWND hwnd) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  paintNow(w, true);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN rgn, UINT flags) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  Region *r = rgn ? regionOf(rgn) : nullptr;
  // A region takes precedence over a rectangle, and without either the whole client area is meant.
  QRegion area = r ? r->rgn
                 : rect ? QRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                        : clientArea(w);
  // Uses the modes of invalidate; RDW_ALLCHILDREN wins if both child flags are set.
  int children = (flags & RDW_ALLCHILDREN) ? 2 : (flags & RDW_NOCHILDREN) ? 0 : 1;
  if (flags & RDW_INVALIDATE) {
    invalidate(w, area, flags & RDW_ERASE, children);
    if (flags & RDW_FRAME) w->updateFrame = true;
  }
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_VALIDATE) {
    w->update -= area;
    if (flags & RDW_NOFRAME) w->updateFrame = false;
  }
  // Comes last so that the changes made by the other flags are part of this paint.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) paintNow(w, children != 0);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) return GetDCEx(nullptr, nullptr, 0);
  Window *w = liveWindow(hwnd);
  return w ? createWindowDC(w, false, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  Window *w = liveWindow(hwnd);
  return w ? createWindowDC(w, true, nullptr) : nullptr;
}

int ReleaseDC(HWND, HDC hdc) {
  DC *dc = findDC(hdc);
  // Memory contexts are not released here and give 0.
  if (!dc || dc->kind == DC::Memory) return 0;
  destroyWindowDC(hdc);
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  DC *dc = findDC(hdc);
  return dc ? dc->hwnd : nullptr;
}
