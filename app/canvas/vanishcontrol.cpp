/*
 * Draws the vanishing points of a ruler with their guide points on the page overlay, and lets
 * mouse and keys pick, add, move and delete them. The ruler holds the positions in layer
 * coordinates, while m_points keeps page-pixel copies plus the selected and pressed state.
 * SetVanishRuler must bind a ruler before a press can do anything, and it rebuilds the copies
 * after an add or a delete. A press marks one handle through HitTest, a drag writes to the ruler
 * and reads the result back with LoadPoints, and the release refreshes the ruler picture if
 * something changed.
 */
#include "app/canvas/vanishcontrol.h"

#include "app/canvas/controlviews.h"
#include "app/canvas/rulercontrol.h"
#include "app/controls/resourceid.h"
#include "app/dialogs/vanishsettingdlg.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulervanish.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {

// The square is half open: with x = 100 and d = 10 it takes 90 to 109 but not 110.
bool inSquare(const UCPoint &p, int x, int y, int d) { return p.x >= x - d && p.x < x + d && p.y >= y - d && p.y < y + d; }

// Callers divide by the result, so a null view or a scale that is not positive counts as 1.
double scaleOf(CPageView *view) {
  const double s = view ? view->GetScale() : 1.0;
  return s > 0 ? s : 1.0;
}

// The position is in window pixels, so a mark keeps its size at any zoom. Kind 0 is the vanishing
// point, kind 1 the first point of a guide, and other kinds its two further points.
void drawMark(QVBitmap *overlay, const UCPoint &w, int kind, int selected) {
  const uint32_t colour = selected ? 0xFF0000FFu : 0xFFFFFF00u;
  const int x = w.x, y = w.y;
  if (kind == 0) {
    overlay->DrawCircle(x, y, 8, 16, 2, colour, 0);
    overlay->DrawSegment(x, y - 3, x, y + 3, 2, colour, 0);
    overlay->DrawSegment(x - 3, y, x + 3, y, 2, colour, 0);
  } else if (kind == 1) {
    overlay->DrawSegment(x - 1, y - 3, x - 1, y + 3, 1, colour, 0);
    overlay->DrawSegment(x - 4, y, x + 2, y, 1, colour, 0);
  } else {
    overlay->DrawCircle(x - 1, y, 3, 16, 1, colour, 0);
  }
}

}  // namespace

CVanishControl::CVanishControl(QVPageDocument *page) : CBitmapControl(page) { m_canColorize = 1; }

CVanishControl::~CVanishControl() = default;

// A ruler with 12 points gives 10 here, so loops over this count stay inside m_points. Points past
// the tenth remain in the ruler but get no mark.
int CVanishControl::Count() const {
  const int n = m_ruler ? m_ruler->GetVanishCount() : 0;
  return n < kMaxPoints ? n : kMaxPoints;
}

// Without a ruler function for the layer the coordinates pass through unconverted; ToLayer does
// the same in the other direction.
UCPoint CVanishControl::ToPage(const UCPointD &layer) const {
  QVRulerFunction *f = RulerControlFunction(m_rulerLayer.Peek());
  const UCPointD p = f ? f->LayerToPage(layer) : layer;
  return UCPoint(ulDouble2Int(p.x), ulDouble2Int(p.y));
}

UCPointD CVanishControl::ToLayer(const UCPoint &page) const {
  QVRulerFunction *f = RulerControlFunction(m_rulerLayer.Peek());
  const UCPointD p(page.x, page.y);
  return f ? f->PageToLayer(p) : p;
}

// Rebuilds the slots from scratch, guide lists included, and so ends a press in progress.
// AddAtPoint and DeleteSelected call it with the current ruler because indices and guide counts
// have changed by then. A null ruler is allowed: Count is then 0, each slot is switched off and
// the ruler is not touched.
void CVanishControl::SetVanishRuler(QVLayer *rulerLayer, QVRulerVanishV3 *ruler, int selected,
                                    CWVanishSettingDlg *dialog) {
  m_rulerLayer.Keep(rulerLayer);
  m_ruler = ruler;
  m_selected = selected;
  m_dialog = dialog;
  const int n = Count();
  for (int i = 0; i < kMaxPoints; ++i) {
    _POINTINFO &p = m_points[i];
    p.guides.clear();
    p.pressed = 0;
    if (i >= n) {
      p.enabled = p.visible = 0;
      continue;
    }
    QVRulerVanishV3::_POINT info;
    ruler->GetVanishPointInfo(info, i);
    // Position and saved position start equal, so a handle that has not moved does not count as
    // changed on release.
    p.pos = p.saved = ToPage(info.position);
    p.enabled = p.visible = 1;
    for (const QVRulerVanishV3::_GUIDE &g : info.guides) {
      _GUIDEINFO guide;
      for (int k = 0; k < 3; ++k) guide.pt[k] = guide.saved[k] = ToPage(g.points[k]);
      guide.enabled = guide.visible = 1;
      p.guides.push_back(guide);
    }
  }
}

// Refreshes positions only. The saved positions stay as they were at the press, which lets
// OnRelease compare against them in spite of the reloads during a drag. Guides are matched by
// index up to the shorter list; added or removed guides need SetVanishRuler.
void CVanishControl::LoadPoints() {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const QVRulerVanishV3::_POINT *info = m_ruler->GetVanishPointInfoDirect(i);
    _POINTINFO &p = m_points[i];
    p.pos = ToPage(info->position);
    for (size_t j = 0; j < p.guides.size() && j < info->guides.size(); ++j)
      for (int k = 0; k < 3; ++k) p.guides[j].pt[k] = ToPage(info->guides[j].points[k]);
  }
}

// Returns 1 if the binding was dropped, 0 if there was none or it still holds.
int CVanishControl::ReleaseGoneLayers(CPageView *) {
  if (!m_ruler && !m_rulerLayer.Peek()) return 0;
  // The ruler goes with its layer, or alone when its layer drops it.
  QVLayer *layer = m_rulerLayer.Get(GetPageDocument());
  QVRulerFunction *f = layer ? RulerControlFunction(layer) : nullptr;
  // m_ruler may point to a deleted object here, so it is only compared with the rulers the layer
  // still holds and never dereferenced. A ruler of another type casts to null, which cannot match
  // because m_ruler is not null.
  for (int k = 0; f && m_ruler && k < f->GetRulerCount(); ++k)
    if (dynamic_cast<QVRulerVanishV3 *>(f->GetRulerObject(k)) == m_ruler) return 0;
  m_rulerLayer.Clear();
  m_ruler = nullptr;
  SetVanishRuler(nullptr, nullptr, -1, m_dialog);
  return 1;
}

int CVanishControl::IsActive(CPageView *view) { return view && view->IsShowVanishControl() ? 1 : 0; }

void CVanishControl::BitmapRender(QVBitmap *overlay, QVPageView *qview, const UCRect &) {
  auto *view = static_cast<CPageView *>(qview);
  if (!overlay || !view || view->IsHandlerBlocked() || view->GetOutputPreviewMode() || !IsActive(view) || !m_ruler) return;
  // The middle points of the guides are worked out for a view, so a new scale has them revised
  // before the copies are read again. m_lastScale starts at 0, which makes the first drawing load
  // them too.
  if (view->GetScale() != m_lastScale) {
    m_ruler->RevisionMidPoint(view);
    LoadPoints();
    m_lastScale = view->GetScale();
  }
  for (const _POINTINFO &p : m_points) {
    if (!p.enabled || !p.visible) continue;
    UCPoint w;
    view->PageToWindowPoint(w, p.pos.x, p.pos.y);
    drawMark(overlay, w, 0, p.selected);
    for (const _GUIDEINFO &g : p.guides)
      for (int k = 0; k < 3; ++k) {
        view->PageToWindowPoint(w, g.pt[k].x, g.pt[k].y);
        drawMark(overlay, w, k == 0 ? 1 : 2, g.selected[k]);
      }
  }
}

// Keeps the position at the press for OnRelease to compare with, and moves the handle to state 1,
// pressed but not yet dragged.
void CVanishControl::Grab(UCPoint &pos, UCPoint &saved, int &selected, int &pressed) {
  saved = pos;
  selected = 1;
  pressed = 1;
}

// Marks the first handle under the page position as selected and pressed, and returns 1 if there
// is one. Needs a bound ruler. OnPress clears the old marks beforehand; this method only sets new
// ones.
int CVanishControl::HitTest(CPageView *view, int x, int y) {
  // The reach is 10 window pixels turned into page pixels: 20 at scale 0.5, 5 at scale 2.
  const int d = static_cast<int>(10 / scaleOf(view));
  int owner = -1;
  for (int i = 0; i < kMaxPoints && owner < 0; ++i) {
    _POINTINFO &p = m_points[i];
    if (!p.enabled || !p.visible || !inSquare(p.pos, x, y, d)) continue;
    Grab(p.pos, p.saved, p.selected, p.pressed);
    owner = i;
  }
  // Guides get their turn only when no vanishing point was hit, so a guide point lying over a
  // vanishing point cannot block it.
  for (int i = 0; i < kMaxPoints && owner < 0; ++i) {
    _POINTINFO &p = m_points[i];
    if (!p.enabled || !p.visible) continue;
    for (_GUIDEINFO &g : p.guides) {
      for (int k = 0; k < 3 && owner < 0; ++k)
        if (inSquare(g.pt[k], x, y, d)) {
          Grab(g.pt[k], g.saved[k], g.selected[k], g.pressed[k]);
          owner = i;
        }
      if (owner >= 0) break;
    }
  }
  if (owner < 0) return 0;
  // OnDrag measures its first step from m_lastPoint, so it has to start at the press.
  m_lastPoint = m_pressPoint = UCPoint(x, y);
  ControlUpdateView(view, PAGEVIEW_OVERLAY);
  if (owner != m_selected) {
    m_selected = owner;
    if (CPageDocHandler *handler = view->GetDocHandler()) handler->UpdateAllViews(0xFE, PAGEVIEW_OVERLAY, nullptr);
    if (m_dialog) m_dialog->ShowPointInfo(owner);
  }
  // The assist lines stay back while a point moves.
  for (int i = 0; i < m_ruler->GetVanishCount(); ++i) m_ruler->GetVanishPointInfoDirect(i)->assistHidden = 1;
  return 1;
}

// Adds to the ruler, rebuilds the copies, then runs HitTest at the same place so that the new
// handle is grabbed and the same press can go on as a drag.
int CVanishControl::AddAtPoint(CPageView *view, int x, int y) {
  const UCPointD p = ToLayer(UCPoint(x, y));
  if (m_mode == MODE_ADD_GUIDE) {
    // A guide belongs to the selected point, so without a valid selection nothing is added and the
    // press is not taken.
    if (m_selected < 0 || m_selected >= m_ruler->GetVanishCount()) return 0;
    m_ruler->AddVanishGuide(m_selected, p);
    m_ruler->RevisionMidPoint(view);
  } else {
    UCRect rect;
    view->GetViewRect(rect, 1);
    UCPointD c;
    // The second position for a new point is the middle of the visible area, so its guide heads
    // for what the user is looking at.
    view->WindowToPagePointD(c, (rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0);
    QVRulerFunction *f = RulerControlFunction(m_rulerLayer.Peek());
    const UCPointD through = f ? f->PageToLayer(c) : c;
    if (m_ruler->AddVanishPoint(p, through, m_newPointFlag, m_newPointValue, static_cast<uint32_t>(m_newPointColor)) == 1)
      m_ruler->RevisionMidPoint(view);
  }
  SetVanishRuler(m_rulerLayer.Peek(), m_ruler, m_selected, m_dialog);
  HitTest(view, x, y);
  if (CPageDocHandler *handler = view->GetDocHandler()) handler->UpdateAllViews(0xFE, PAGEVIEW_OVERLAY, nullptr);
  return 1;
}

// Old marks are cleared before the test for an active control, so even a press that is then
// refused drops the selection. With SpaceHeld true they are left alone.
int CVanishControl::OnPress(const UCPoint &pt, CPageView *view) {
  if (SpaceHeld()) return 0;
  for (_POINTINFO &p : m_points) {
    p.selected = p.pressed = 0;
    for (_GUIDEINFO &g : p.guides)
      for (int k = 0; k < 3; ++k) g.selected[k] = g.pressed[k] = 0;
  }
  if (!IsActive(view) || !m_ruler) return 0;
  if (m_mode == MODE_SELECT) return HitTest(view, pt.x, pt.y);
  if (m_mode == MODE_ADD_POINT || m_mode == MODE_ADD_GUIDE) {
    // In the adding modes an existing handle under the cursor is picked up rather than covered by
    // a new one.
    const int hit = HitTest(view, pt.x, pt.y);
    return hit ? hit : AddAtPoint(view, pt.x, pt.y);
  }
  return 0;
}

int CVanishControl::OnDrag(const UCPoint &pt, CPageView *view) {
  if (SpaceHeld() || !IsActive(view) || !m_ruler) return 0;
  m_currentPoint = pt;
  // Until the cursor leaves the pressed pixel the drag is taken but moves nothing, so a plain
  // click does not shift the handle.
  if (StillOnPressPixel(pt, view)) return 1;
  const int n = m_ruler->GetVanishCount();
  for (int i = 0; i < kMaxPoints; ++i) {
    _POINTINFO &p = m_points[i];
    if (!p.enabled || !p.visible || !p.pressed) continue;
    p.pos = pt;
    p.pressed = 2;
    m_lastPoint = pt;
    if (i < n) {
      QVRulerVanishV3::_POINT *info = m_ruler->GetVanishPointInfoDirect(i);
      info->position = ToLayer(pt);
      // Moving the vanishing point changes the course of its guides, so each one is revised before
      // LoadPoints copies the results.
      for (size_t j = 0; j < info->guides.size(); ++j) m_ruler->RevisionMidPoint(view, i, static_cast<int>(j));
      LoadPoints();
      ControlUpdateView(view, PAGEVIEW_OVERLAY);
    }
    return 1;
  }
  for (int i = 0; i < kMaxPoints; ++i) {
    _POINTINFO &p = m_points[i];
    if (!p.enabled || !p.visible) continue;
    for (size_t j = 0; j < p.guides.size(); ++j) {
      _GUIDEINFO &g = p.guides[j];
      for (int k = 0; k < 3; ++k) {
        if (!g.pressed[k]) continue;
        g.pressed[k] = 2;
        g.pt[k] = pt;
        if (i < n && j < m_ruler->GetVanishPointInfoDirect(i)->guides.size()) {
          QVRulerVanishV3::_GUIDE &through = m_ruler->GetVanishPointInfoDirect(i)->guides[j];
          if (k == 0) {
            through.points[0] = ToLayer(pt);
            m_ruler->RevisionMidPoint(view, i, static_cast<int>(j));
          } else {
            // The two further points do not simply follow the cursor. The ruler gets the step
            // since the last drag event and the cursor position, decides where the point goes, and
            // that place is read back. From (1000, 500) to (1040, 470) the step is (40, -30) in
            // page pixels.
            const UCPointD move = ToLayer(UCPoint(pt.x - m_lastPoint.x, pt.y - m_lastPoint.y));
            const UCPointD at = ToLayer(pt);
            const UCPoint cursor(static_cast<int>(at.x), static_cast<int>(at.y));
            m_ruler->SelectMidOffset(view, i, move, &cursor, static_cast<int>(j), k);
            QVRulerFunction *f = RulerControlFunction(m_rulerLayer.Peek());
            const UCPointD back = f ? f->LayerToPage(through.points[k]) : through.points[k];
            g.pt[k] = UCPoint(static_cast<int>(back.x), static_cast<int>(back.y));
          }
          LoadPoints();
        }
        // Set only after the step has been used, since the next drag event measures from here.
        m_lastPoint = pt;
        ControlUpdateView(view, PAGEVIEW_OVERLAY);
        return 1;
      }
    }
  }
  return 0;
}

int CVanishControl::OnRelease(const UCPoint &, CPageView *view) {
  if (SpaceHeld() || !IsActive(view) || !m_ruler) return 0;
  int something = 0, changed = 0;
  for (_POINTINFO &p : m_points) {
    if (p.pressed) {
      p.pressed = 0;
      something = 1;
      // A point made by this very press has equal current and saved positions, so in
      // MODE_ADD_POINT a release counts as a change without any movement.
      if (!(p.pos == p.saved) || m_mode == MODE_ADD_POINT) changed = 1;
    }
    for (_GUIDEINFO &g : p.guides)
      for (int k = 0; k < 3; ++k) {
        if (!g.pressed[k]) continue;
        g.pressed[k] = 0;
        something = 1;
        if (!(g.pt[k] == g.saved[k])) changed = 1;
      }
  }
  for (int i = 0; i < m_ruler->GetVanishCount(); ++i) m_ruler->GetVanishPointInfoDirect(i)->assistHidden = 0;
  if (changed) {
    if (QVRulerFunction *f = RulerControlFunction(m_rulerLayer.Peek())) f->RefreshRulerImage();
    ControlUpdateAllViews(view, PAGEVIEW_UPDATE_ALL);
  }
  // A click that moved nothing still returns 1, because a pressed handle was let go; only a change
  // refreshes the picture.
  return changed || something;
}

// Deletes one item per call, the first selected in index order, and returns 1 if it found one.
int CVanishControl::DeleteSelected() {
  if (!m_ruler) return 0;
  for (int i = 0; i < kMaxPoints; ++i) {
    _POINTINFO &p = m_points[i];
    if (!p.enabled || !p.visible) continue;
    if (p.selected == 1) {
      // Deleting selected point 2 selects point 1; deleting point 0 keeps index 0, which the next
      // point moves into.
      if (i == m_selected) m_selected = m_selected > 0 ? m_selected - 1 : 0;
      m_ruler->DeleteVanishPoint(i);
      SetVanishRuler(m_rulerLayer.Peek(), m_ruler, m_selected, m_dialog);
      return 1;
    }
    for (size_t j = 0; j < p.guides.size(); ++j) {
      const _GUIDEINFO &g = p.guides[j];
      if (!g.selected[0] && !g.selected[1] && !g.selected[2]) continue;
      // SetVanishRuler empties the guide lists being walked here, so the method has to return
      // straight afterwards.
      if (m_ruler->DeleteVanishGuide2(i, static_cast<int>(j), 1) == 1)
        SetVanishRuler(m_rulerLayer.Peek(), m_ruler, m_selected, m_dialog);
      return 1;
    }
  }
  return 0;
}

int CVanishControl::OnHover(const UCPoint &pt, int, CResourceID *cursor, CPageView *view) {
  if (SpaceHeld() || !IsActive(view)) return 0;
  auto claim = [&](int32_t id) {
    if (cursor) *cursor = CResourceID(id, 1);
    return 1;
  };
  // A held handle is looked for first, so the handle cursor stays during a drag even when the
  // mouse is not over the mark.
  for (int i = kMaxPoints - 1; i >= 0; --i) {
    const _POINTINFO &p = m_points[i];
    if (p.pressed == 1 || p.pressed == 2) return claim(QVCURSOR_HANDLE);
    for (const _GUIDEINFO &g : p.guides)
      for (int k = 0; k < 3; ++k)
        if (g.pressed[k] == 1 || g.pressed[k] == 2) return claim(QVCURSOR_HANDLE);
  }
  // Half the reach of HitTest, so a press can still catch a handle slightly outside the area where
  // the cursor changes.
  const int d = static_cast<int>(5 / scaleOf(view));
  for (int i = kMaxPoints - 1; i >= 0; --i) {
    const _POINTINFO &p = m_points[i];
    if (!p.enabled || !p.visible) continue;
    if (inSquare(p.pos, pt.x, pt.y, d)) return claim(QVCURSOR_HANDLE);
    for (const _GUIDEINFO &g : p.guides)
      for (int k = 0; k < 3; ++k)
        if (inSquare(g.pt[k], pt.x, pt.y, d)) return claim(QVCURSOR_HANDLE);
  }
  // Over empty page the adding cursor needs a free slot among the ten.
  if (m_mode == MODE_ADD_POINT || m_mode == MODE_ADD_GUIDE)
    for (const _POINTINFO &p : m_points)
      if (!p.enabled || !p.visible) return claim(QVCURSOR_LAUNCHER);
  return 0;
}

int CVanishControl::OnKey(unsigned key, int down, CPageView *view) {
  // The four arrow key codes are consecutive, left, up, right, down, so the range test lets
  // through just these.
  if (!IsActive(view) || key < VK_LEFT || key > VK_DOWN) return 0;
  const int dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, dy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
  for (_POINTINFO &p : m_points) {
    if (!p.enabled) continue;
    // Shifts the marks of the enabled points by one page pixel and leaves guides and ruler alone;
    // the next LoadPoints puts the ruler's positions back. Letting the key go takes the shifted
    // place as the saved one.
    if (down) p.pos = UCPoint(p.pos.x + dx, p.pos.y + dy);
    else p.saved = p.pos;
  }
  if (down) ControlUpdateView(view, PAGEVIEW_OVERLAY);
  return 1;
}
