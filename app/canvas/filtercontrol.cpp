/*
 * Carries a filter's control points from the pointer or the arrow keys to the filter. A press
 * marks one handle and records where it stood, drags move it, and the release compares the two
 * positions and has the filter draw again only if they differ. Arrow keys move the handles at key
 * down and leave the filter run to key up. The filter is offered each press, drag and release
 * first, and the handles see only what it declines. All of this shares the handle table and the
 * filter pointer, which is dropped once a layer behind it leaves the page.
 */
#include "app/canvas/filtercontrol.h"

#include "app/canvas/controlviews.h"
#include "app/controls/resourceid.h"
#include "app/view/pageview.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilterlines.h"
#include "core/render/qvbitmap.h"

namespace {

bool InSquare(const UCPoint &p, const UCPoint &centre, int half) {
  // Both edges belong to the square: a half of 5 covers 11 pixels each way, and a half of 0
  // accepts only the centre.
  return p.x >= centre.x - half && p.x <= centre.x + half && p.y >= centre.y - half && p.y <= centre.y + half;
}

}  // namespace

int CFilterControl::IsActive(CPageView *view) { return view && view->IsShowFilterControl() ? 1 : 0; }

void CFilterControl::SetHandlePoint(int index, const UCPoint &pt) {
  if (index < 0 || index >= HANDLE_COUNT) return;
  m_handles[index].pos = pt;
  if (m_handles[index].inUse) m_handles[index].placed = 1;
}

void CFilterControl::SetHandleCount(int count) {
  for (int i = 0; i < HANDLE_COUNT; ++i) m_handles[i].inUse = m_handles[i].placed = i < count ? 1 : 0;
}

void CFilterControl::SetPlacing(int placing) {
  m_placing = placing;
  // Only entering the placing mode unplaces the handles; leaving it keeps those already placed.
  if (placing == 1)
    for (Handle &h : m_handles) h.placed = 0;
}

void CFilterControl::UpdateViews(CPageView *view, int code) { ControlUpdateAllViews(view, code); }

void CFilterControl::BitmapRender(QVBitmap *overlay, QVPageView *qview, const UCRect &rect) {
  auto *view = static_cast<CPageView *>(qview);
  // The filter's own drawing comes before the checks below, so it is asked even while the control
  // is inactive.
  if (m_filter && m_filter->BitmapRender(overlay, qview, rect)) return;
  if (!overlay || !view || view->IsHandlerBlocked() || !IsActive(view) || view->GetOutputPreviewMode()) return;
  // Drawn from last to first, so where crosses overlap the lowest index lies on top, the same one
  // HitHandle finds first.
  for (int i = HANDLE_COUNT - 1; i >= 0; --i) {
    const Handle &h = m_handles[i];
    if (!h.inUse || !h.placed) continue;
    UCPoint w;
    view->PageToWindowPoint(w, h.pos.x, h.pos.y);
    const uint32_t colour = h.selected ? 0xFF0000FFu : 0xFFFFFF00u;
    // The arms are measured in window pixels, so the cross keeps its size at any zoom.
    overlay->DrawSegment(w.x - 5, w.y - 5, w.x + 5, w.y + 5, 2, colour, 0);
    overlay->DrawSegment(w.x - 5, w.y + 5, w.x + 5, w.y - 5, 2, colour, 0);
  }
}

void CFilterControl::SelectHandle(Handle &h, const UCPoint &pt, CPageView *view) {
  h.selected = 1;
  h.pressState = 1;
  // Setting both points to the pointer starts the click test afresh; OnDrag holds the handle still
  // until the pointer leaves this window pixel.
  m_lastPoint = m_pressPoint = pt;
  ControlUpdateView(view, PAGEVIEW_OVERLAY);
}

int CFilterControl::HitHandle(CPageView *view, const UCPoint &pt) {
  const int half = ControlTolerance(view, 5);
  for (Handle &h : m_handles) {
    if (!h.inUse || !h.placed || !InSquare(h.pos, pt, half)) continue;
    // The handle stays where it is at the press, so a click without a drag leaves pos equal to
    // saved and the filter does not run at the release.
    h.saved = h.pos;
    SelectHandle(h, pt, view);
    return 1;
  }
  return 0;
}

int CFilterControl::PlaceHandle(CPageView *view, const UCPoint &pt) {
  for (Handle &h : m_handles) {
    // While placing, the first handle not yet placed is taken, and none once all are placed.
    // Otherwise the first placed one is taken, so repeated clicks keep moving the same handle.
    if (!h.inUse || (m_placing == 1 ? h.placed : !h.placed)) continue;
    h.pos = pt;
    h.placed = 1;
    // With the saved point at the origin, a click elsewhere counts as a move at the release even
    // without a drag, and the filter draws with the new point.
    h.saved = UCPoint(0, 0);
    SelectHandle(h, pt, view);
    return 1;
  }
  return 0;
}

int CFilterControl::OnPress(const UCPoint &pt, CPageView *view) {
  if (SpaceHeld()) return 0;
  // A press the filter takes returns before the handles are reset, so their selection survives it.
  if (m_filter && m_filter->LButtonDown(pt, view)) {
    if (IsActive(view)) UpdateViews(view, PAGEVIEW_OVERLAY);
    return 1;
  }
  for (Handle &h : m_handles) h.selected = h.pressState = 0;
  if (!IsActive(view)) return 0;
  if (m_clickMode == 0) return HitHandle(view, pt);
  if (m_placing == 0) return PlaceHandle(view, pt);
  // Hitting comes before placing, so a click on a point already placed grabs it instead of putting
  // the next one on top.
  if (HitHandle(view, pt) || PlaceHandle(view, pt)) return 1;
  UpdateViews(view, PAGEVIEW_OVERLAY);
  return 0;
}

int CFilterControl::OnDrag(const UCPoint &pt, CPageView *view) {
  if (SpaceHeld()) return 0;
  if (m_filter && m_filter->LButtonMove(pt, view)) {
    if (IsActive(view)) UpdateViews(view, PAGEVIEW_OVERLAY);
    return 1;
  }
  m_currentPoint = pt;
  // At small scales several page pixels share one window pixel; a slight shake within it is taken
  // but moves nothing.
  if (IsActive(view) && StillOnPressPixel(pt, view)) return 1;
  for (Handle &h : m_handles) {
    if (!h.pressState) continue;
    h.pos = pt;
    h.pressState = 2;
    m_lastPoint = pt;
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    return 1;
  }
  return 0;
}

void CFilterControl::SetFilter(QVFilter *filter) {
  m_filter = filter;
  // Both layers are remembered here, while the filter is known to be alive, so ReleaseGoneLayers
  // can later judge them without reading the filter.
  m_preview.Keep(filter ? filter->GetLayer() : nullptr);
  m_source.Keep(filter ? filter->GetCurrentLayer() : nullptr);
}

int CFilterControl::ReleaseGoneLayers(CPageView *) {
  if (!m_filter) return 0;
  // The filter lives in its layers: one that left the page may have taken it along.
  const QVPageDocument *page = GetPageDocument();
  // A filter without one of the layers is not dropped for that: a layer that was never kept does
  // not count as gone.
  if (!m_preview.IsGone(page) && !m_source.IsGone(page)) return 0;
  SetFilter(nullptr);
  // Ends a press in progress, so the release that follows finds no handle to commit.
  for (Handle &h : m_handles) h.pressState = 0;
  return 1;
}

// Needs a filter; both callers check for one first.
void CFilterControl::Recompute() {
  UCPoint points[HANDLE_COUNT];
  for (int i = 0; i < HANDLE_COUNT; ++i) points[i] = m_handles[i].pos;
  m_filter->SetCtrlPos(points[0]);
}

int CFilterControl::OnRelease(const UCPoint &pt, CPageView *view) {
  if (SpaceHeld()) return 0;
  if (m_filter && m_filter->LButtonUp(pt, view)) {
    if (IsActive(view)) UpdateViews(view, PAGEVIEW_OVERLAY | 0x20000);
    return 1;
  }
  int pressed = 0, moved = 0;
  if (IsActive(view)) {
    for (Handle &h : m_handles) {
      if (!h.pressState) continue;
      pressed = 1;
      // The positions decide, not the drag state: a handle dragged from (100, 100) to (150, 160)
      // and back redraws the overlay but does not run the filter.
      if (h.pos != h.saved) moved = 1;
      h.pressState = 0;
    }
  }
  if (m_filter) {
    Recompute();
    if (moved) {
      // Shown only when the filter is about to run; a plain click keeps its cursor.
      ControlWaitCursor();
      m_filter->DoFilter(1);
      m_filter->SetModify(1);
    }
  }
  if (moved || pressed) UpdateViews(view, (moved ? 0x20000 : 0) | (pressed ? PAGEVIEW_OVERLAY : 0));
  return moved || pressed ? 1 : 0;
}

int CFilterControl::OnHover(const UCPoint &pt, int, CResourceID *cursor, CPageView *view) {
  if (SpaceHeld() || !IsActive(view)) return 0;
  auto show = [cursor](int32_t id) {
    // The caller may pass no cursor and still learn that the control wants the pointer.
    if (cursor) *cursor = CResourceID(id, 1);
    return 1;
  };
  if (m_filter) {
    const int mode = qvFilterTool(m_filter);
    const uint32_t type = m_filter->GetType();
    if (type == QVFILTER_FOCUS_LINE && mode == 3) return show(QVCURSOR_FILTER_DRAW);
    if (type == QVFILTER_FOCUS_LINE && mode == 4) return show(QVCURSOR_FILTER_LINE);
    if (type == QVFILTER_SPEED_LINE && mode == 3) return show(QVCURSOR_FILTER_DRAW);
  }
  if (m_clickMode == 1) {
    if (m_placing == 0) return show(QVCURSOR_HANDLE);
    for (const Handle &h : m_handles)
      if (!h.inUse || !h.placed) return show(QVCURSOR_HANDLE);
  }
  const int half = ControlTolerance(view, 5);
  for (const Handle &h : m_handles) {
    if (!h.inUse) continue;
    // A pressed handle keeps its cursor even when the pointer is outside its square.
    if (h.pressState || (h.placed && InSquare(h.pos, pt, half))) return show(QVCURSOR_HANDLE);
  }
  return 0;
}

int CFilterControl::OnKey(unsigned key, int down, CPageView *view) {
  if (!IsActive(view)) return 0;
  if (down) {
    // Keys other than the arrows give a step of (0, 0) but are still taken while the control is
    // active.
    const int dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
    const int dy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
    for (Handle &h : m_handles)
      if (h.inUse) h.pos = UCPoint(h.pos.x + dx, h.pos.y + dy);
    return 1;
  }
  int changed = 0;
  for (Handle &h : m_handles) {
    if (!h.inUse || h.pos == h.saved) continue;
    // Committing the position makes a second key up without a move find no change and skip the
    // filter.
    h.saved = h.pos;
    changed = 1;
  }
  if (changed && m_filter) {
    Recompute();
    ControlWaitCursor();
    m_filter->DoFilter(1);
    m_filter->SetModify(1);
    UpdateViews(view, PAGEVIEW_OVERLAY | 0x20000);
  }
  return 1;
}
