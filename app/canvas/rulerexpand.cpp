/*
 * Puts eight handles around a frame panel's bounding box and pushes the panel's border out when
 * one is clicked. A press turns a handle on, dragging switches it between on and off as the
 * pointer leaves and returns, and a release on its target expands the panel and records one undo
 * step. Positions are kept in page pixels, while hit squares and arrows are divided by the view's
 * scale to keep their size on screen. One direction table drives hit test, drawing and the choice
 * of sides.
 */
#include <cmath>

#include "app/canvas/controlviews.h"
#include "app/canvas/rulercontrol.h"
#include "app/controls/resourceid.h"
#include "app/history/doitem.h"
#include "app/history/doitemruler.h"
#include "app/history/domanager.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {

// Corner arrows point along both axes and side arrows along one, so this factor puts them all at
// the same distance.
constexpr double kRoot2 = 1.41421356237309504880;

// Counter-clockwise from the top-left corner: the outward direction of the hit test, the drawn one and
// the sides pushed out (left, top, right, bottom).
struct Arrow {
  int hx, hy;
  double dx, dy;
  int sides[4];
};
// UpdateHandles fills its positions in this same order, so the two must change together. Entry 5,
// for instance, points right and pushes out only the right side.
constexpr Arrow kArrows[8] = {
    {-1, -1, -1, -1, {1, 1, 0, 0}},     {-1, 0, -kRoot2, 0, {1, 0, 0, 0}}, {-1, 1, -1, 1, {1, 0, 0, 1}},
    {0, 1, 0, kRoot2, {0, 0, 0, 1}},    {1, 1, 1, 1, {0, 0, 1, 1}},        {1, 0, kRoot2, 0, {0, 0, 1, 0}},
    {1, -1, 1, -1, {0, 1, 1, 0}},       {0, -1, 0, -kRoot2, {0, 1, 0, 0}},
};

double scaleOf(CPageView *view) {
  const double s = view ? view->GetScale() : 1.0;
  return s > 0 ? s : 1.0;
}

}  // namespace

CRulerExpand::CRulerExpand(QVPageDocument *page) : CBitmapControl(page) {}

CRulerExpand::~CRulerExpand() = default;

void CRulerExpand::SetRulers(CPageView *view, const UCTArray<_ARRAYITEM> &items) {
  m_items.SetSize(0);
  for (int i = 0; i < items.GetSize(); ++i) m_items.Add(items[i]);
  UpdateHandles(view);
}

// With no item or several, or with a hidden or locked layer, the handles keep their earlier
// positions.
void CRulerExpand::UpdateHandles(CPageView *) {
  if (m_items.GetSize() != 1) return;
  QVLayer *layer = m_items[0].layer;
  QVRulerFunction *f = RulerControlFunction(layer);
  if (!f || !layer->IsEssentialVisibility() || layer->IsEssentialLocked()) return;
  const UCRectD r = f->RulerToPage(m_items[0].ruler->GetBoundingBox());
  const int l = ulDouble2Int(r.left), t = ulDouble2Int(r.top), rt = ulDouble2Int(r.right), b = ulDouble2Int(r.bottom);
  const int mx = ulDouble2Int((r.left + r.right) / 2), my = ulDouble2Int((r.top + r.bottom) / 2);
  const UCPoint at[8] = {{l, t}, {l, my}, {l, b}, {mx, b}, {rt, b}, {rt, my}, {rt, t}, {mx, t}};
  for (int i = 0; i < 8; ++i) {
    m_handles[i].pos = at[i];
    m_handles[i].size = 10;
  }
}

int CRulerExpand::IsSameRulers(const CRulerExpand &other) const {
  if (m_items.GetSize() != other.m_items.GetSize()) return 0;
  for (int i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i].ruler != other.m_items[i].ruler) return 0;
  return 1;
}

// Leaves the states alone, so a hovered handle stays hovered when the manager keeps this control.
void CRulerExpand::CopyHandles(const CRulerExpand &from) {
  for (int i = 0; i < 8; ++i) {
    m_handles[i].pos = from.m_handles[i].pos;
    m_handles[i].size = from.m_handles[i].size;
  }
}

// Tests a square whose centre lies one handle size outwards. At scale 1 handle 5 at x = 600 has
// its target at 610 and takes x from 601 to 620, as the bounds are half open. The half width is
// kept at 1 or more; with 0 nothing could be hit at high zoom.
int CRulerExpand::HitHandle(CPageView *view, const UCPoint &pt, int i) const {
  const Handle &h = m_handles[i];
  const double s = scaleOf(view);
  int c = static_cast<int>(h.size / s);
  if (c < 1) c = 1;
  const int tx = h.pos.x + ulDouble2Int(kArrows[i].hx * h.size / s);
  const int ty = h.pos.y + ulDouble2Int(kArrows[i].hy * h.size / s);
  return tx >= pt.x - c && tx < pt.x + c && ty >= pt.y - c && ty < pt.y + c;
}

int CRulerExpand::IsActive(CPageView *view) {
  if (!view || !view->GetPageDocument() || !view->IsShowRulerControl() || !view->IsRulerControlEnabled()) return 0;
  for (int i = 0; i < m_items.GetSize(); ++i)
    if (RulerControlLayerFree(view, m_items[i].layer)) return 1;
  return 0;
}

int CRulerExpand::OnPress(const UCPoint &pt, CPageView *view) {
  if (!IsActive(view)) return 0;
  for (Handle &h : m_handles) h.state = STATE_IDLE;
  for (int i = 0; i < 8; ++i) {
    if (!HitHandle(view, pt, i)) continue;
    m_handles[i].state = STATE_ON;
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    return 1;
  }
  return 0;
}

// Answers 1 only when the state changes, that is when the pointer crosses the square's border. A
// handle that is off stays captured and turns on again if the pointer comes back.
int CRulerExpand::OnDrag(const UCPoint &pt, CPageView *view) {
  for (int i = 0; i < 8; ++i) {
    Handle &h = m_handles[i];
    if (h.state != STATE_ON && h.state != STATE_OFF) continue;
    const int state = HitHandle(view, pt, i) ? STATE_ON : STATE_OFF;
    if (state == h.state) continue;
    h.state = state;
    return 1;
  }
  return 0;
}

int CRulerExpand::OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) {
  if (!IsActive(view)) return 0;
  for (int i = 0; i < 8; ++i) {
    Handle &h = m_handles[i];
    // A pressed handle skips the hit test and claims the pointer wherever it is.
    if (h.state != STATE_ON && h.state != STATE_OFF) {
      if (!HitHandle(view, pt, i)) {
        if (!busy && h.state == STATE_HOVER) {
          h.state = STATE_IDLE;
          ControlUpdateView(view, PAGEVIEW_OVERLAY);
        }
        continue;
      }
      if (busy) continue;
      if (h.state == STATE_IDLE) {
        h.state = STATE_HOVER;
        // The loop returns at the first hit, so later handles would not get their turn to drop the
        // hover.
        for (int k = 0; k < 8; ++k)
          if (k != i && m_handles[k].state == STATE_HOVER) m_handles[k].state = STATE_IDLE;
        ControlUpdateView(view, PAGEVIEW_OVERLAY);
      }
    }
    if (cursor) *cursor = CResourceID(CResourceID::System{reinterpret_cast<uintptr_t>(IDC_ARROW)});
    return 1;
  }
  return 0;
}

// Acts on the pressed handle if the pointer is still on its target. The answer is 1 even when no
// side could be moved: it says that the click was used, not that the panel changed.
int CRulerExpand::OnRelease(const UCPoint &pt, CPageView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  auto *group = new CDoItemMulti(handler);
  group->SetNameById(5310);
  int answer = 0;
  for (int i = 0; i < 8; ++i) {
    Handle &h = m_handles[i];
    if (h.state != STATE_ON && h.state != STATE_OFF) {
      h.state = STATE_IDLE;
      continue;
    }
    if (!HitHandle(view, pt, i)) {
      h.state = STATE_IDLE;
      continue;
    }
    const int *s = kArrows[i].sides;
    h.state = STATE_HOVER;
    answer = 1;
    for (int k = 0; k < m_items.GetSize(); ++k) {
      _ARRAYITEM &it = m_items[k];
      QVRulerFunction *f = RulerControlFunction(it.layer);
      if (!f || !it.ruler) continue;
      // Made before the first change to the ruler list, so that the undo can go back to that
      // state.
      auto *record = new CDoItemRuler(handler, it.layer);
      f->RemoveRulerObject(it.ruler);
      it.ruler = f->AddRulerObject(it.ruler);
      QVPageDocument *page = view->GetPageDocument();
      QVRulerObject *r = f->ExpandRulerParallel(page, it.ruler, s[0], s[1], s[2], s[3]);
      // Tried only when the parallel way gives null. If both do, the record is dropped and adds
      // nothing to the history.
      if (!r) r = f->ExpandRulerRightAngle(page, it.ruler, s[0], s[1], s[2], s[3]);
      if (!r) {
        delete record;
        continue;
      }
      it.ruler = r;
      UpdateHandles(view);
      const uint32_t kind = it.layer->GetLayerType();
      if (kind == QVKIND_FRAME_FOLDER) {
        if (auto *folder = dynamic_cast<QVFrameFolderLayer *>(it.layer)) folder->CalcFrameArea();
        if (QVLayerArray *layers = page ? page->GetLayerArray() : nullptr) layers->RefreshLowerStatus(it.layer);
        if (it.layer == view->GetCurrentLayer()) view->UpdateLayerControls(0);
      }
      record->IsChanged();
      group->AddChild(record);
      if (kind == QVKIND_FRAME_FOLDER) {
        f->RefreshRulerImage();
        if (auto *folder = dynamic_cast<QVFolderLayer *>(it.layer))
          if (folder->CanUsePreview(0) == 1) folder->RefreshPreview(1);
        it.layer->PushModify();
      } else if (kind == QVKIND_FRAME_LINE) {
        f->RefreshRulerImage();
        it.layer->PushModify();
      }
    }
  }
  // An empty group would be an undo step that does nothing. A filled one passes to the history, or
  // is deleted here if there is none to take it.
  if (group->GetChildCount() == 0) {
    delete group;
  } else {
    ControlUpdateAllViews(view, PAGEVIEW_UPDATE_ALL);
    if (handler && handler->GetDoManager()) handler->GetDoManager()->AddItem(group);
    else delete group;
  }
  return answer;
}

// Gives a closed triangle in window pixels: tip, two base corners, tip again. At a side handle the
// tip is about 19.4 pixels out and the base 12.4. Their difference, turned by a quarter to either
// side, leads to the corners, so the base is twice as wide as the arrow is long.
void CRulerExpand::GetArrowhead(CPageView *view, int i, UCPoint out[4]) const {
  const Handle &h = m_handles[i];
  const double s = scaleOf(view), dx = kArrows[i].dx, dy = kArrows[i].dy;
  UCPointD tip, base;
  view->PageToWindowPointD(tip, h.pos.x + dx * h.size * 5.5 / (4 * s), h.pos.y + dy * h.size * 5.5 / (4 * s));
  view->PageToWindowPointD(base, h.pos.x + dx * h.size * 3.5 / (4 * s), h.pos.y + dy * h.size * 3.5 / (4 * s));
  const double ex = tip.x - base.x, ey = tip.y - base.y;
  out[0] = UCPoint(ulDouble2Int(tip.x), ulDouble2Int(tip.y));
  out[1] = UCPoint(ulDouble2Int(base.x - ey), ulDouble2Int(base.y + ex));
  out[2] = UCPoint(ulDouble2Int(base.x + ey), ulDouble2Int(base.y - ex));
  out[3] = out[0];
}

int CRulerExpand::BitmapBlendRenderImpl(QVBitmap &overlay, QVPageView *qview, const UCRect &, const QVBitmap &) {
  auto *view = static_cast<CPageView *>(qview);
  if (!view || !IsActive(view)) return 1;
  for (int i = 0; i < 8; ++i) {
    UCPoint p[4];
    GetArrowhead(view, i, p);
    // A handle pressed and then left is drawn like an idle one, which shows that releasing there
    // does nothing.
    const int strong = m_handles[i].state == STATE_ON || m_handles[i].state == STATE_HOVER;
    overlay.FillPolygon(p, 4, strong ? 0xFF0000FFu : 0x80000080u, 1);
  }
  return 1;
}
