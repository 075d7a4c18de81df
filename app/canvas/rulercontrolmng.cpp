/*
 * Decides which rulers get handles and routes pointer events and drawing to them. Sync sorts the
 * rulers of the targeted layers into one control for all selected ones, one for each unselected
 * one and expand handles for frame panels, reusing controls whose rulers are unchanged. Refresh
 * compares a signature of layers, rulers and selection and calls Sync when it differs. A press
 * captures one control by its index, drags and the release go to that one, and no rebuild by Sync
 * happens until the capture is cleared.
 */
#include "app/canvas/rulercontrol.h"

#include "app/canvas/keptlayer.h"
#include "app/view/pageview.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

// A fresh control for the rulers, or the one of the current controls that stands for the same rulers,
// which then leaves the current ones and keeps its states and angle.
template <class Control>
Control *KeepOrMake(UCTArray<Control *> &current, QVPageDocument *page, CPageView *view,
                    const UCTArray<RULERCONTROL_ITEM> &items) {
  // The new control is made first because IsSameRulers and CopyHandles need something to compare
  // with and copy from. The caller owns whichever of the two comes back.
  auto *fresh = new Control(page);
  fresh->SetRulers(view, items);
  auto take = [&](int i) {
    Control *old = current[i];
    old->CopyHandles(*fresh);
    // Taken out of the current list so that the caller's clean-up, which deletes what is left
    // there, spares it.
    current.RemoveAt(i);
    delete fresh;
    return old;
  };
  // Controls come back in the order they were made, so the first left is the likely one.
  if (current.GetSize() > 0 && current[0] && current[0]->IsSameRulers(*fresh)) return take(0);
  for (int i = current.GetSize() - 1; i >= 0; --i)
    if (current[i] && current[i]->IsSameRulers(*fresh)) return take(i);
  return fresh;
}

// What the controls stand for: the targeted layers, their rulers and which are selected.
uint64_t Signature(CPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers) return 0;
  QVLayerPtrArray targets;
  QVLayer *current = view->GetCurrentLayer();
  layers->GetTargetRulerLayer(targets, current);
  // Values are folded in by xor and multiply, so their order counts too. Ruler positions and
  // angles are left out: a moved ruler needs UpdateHandles, not new controls.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(reinterpret_cast<uintptr_t>(current));
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVLayer *l = targets[i];
    mix(reinterpret_cast<uintptr_t>(l));
    QVRulerFunction *f = RulerControlFunction(l);
    if (!f) continue;
    mix(static_cast<uint64_t>(l->IsInvisibleFrame()));
    for (int k = 0; k < f->GetRulerCount(); ++k) {
      const QVRulerObject *r = f->GetRulerObject(k);
      mix(reinterpret_cast<uintptr_t>(r) ^ static_cast<uint64_t>(r->IsSelected()));
    }
  }
  return h;
}

// The layer still in the page and the ruler still one of its rulers.
bool ItemHere(const QVPageDocument *page, const RULERCONTROL_ITEM &item) {
  // The layer is checked before it is asked for its rulers, as its pointer may be stale. The
  // item's ruler is compared by address and never dereferenced.
  if (!IsLayerOfPage(page, item.layer)) return false;
  QVRulerFunction *f = RulerControlFunction(item.layer);
  for (int k = 0; f && k < f->GetRulerCount(); ++k)
    if (f->GetRulerObject(k) == item.ruler) return true;
  return false;
}

template <class Control>
bool AllHere(const QVPageDocument *page, const UCTArray<Control *> &controls) {
  for (int i = 0; i < controls.GetSize(); ++i) {
    if (!controls[i]) continue;
    const UCTArray<RULERCONTROL_ITEM> &items = controls[i]->GetItems();
    for (int k = 0; k < items.GetSize(); ++k)
      if (!ItemHere(page, items[k])) return false;
  }
  return true;
}

bool ControlKind(const QVRulerObject *r) { return r && (r->GetType() == 0 || r->GetType() == 1 || r->GetType() == 10); }

}  // namespace

CRulerControlMng::CRulerControlMng(QVPageDocument *page) : CBitmapControl(page) {}

CRulerControlMng::~CRulerControlMng() {
  DeleteControls();
  DeleteExpands();
}

void CRulerControlMng::Destroy() {
  DeleteControls();
  DeleteExpands();
  m_capturedControl = m_capturedExpand = -1;
}

void CRulerControlMng::DeleteControls() { m_controls.DeleteAll(); }

void CRulerControlMng::DeleteExpands() {
  if (m_expands.GetSize() > 0) m_expands.DeleteAll();
}

// Rebuilds both lists. It turns back during a gesture because the captured indexes point into
// them. The answer is -1 on all paths, so it tells the caller nothing.
int CRulerControlMng::Sync(CPageView *view) {
  if (m_capturedControl != -1 || m_capturedExpand != -1 || !view) return -1;
  m_signature = Signature(view);
  QVPageDocument *page = view->GetPageDocument();
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  QVLayerPtrArray targets;
  QVLayer *current = view->GetCurrentLayer();
  if (layers) layers->GetTargetRulerLayer(targets, current);

  UCTArray<RULERCONTROL_ITEM> selected, unselected, expand;
  for (int i = targets.GetSize() - 1; i >= 0; --i) {
    QVLayer *l = targets[i];
    QVRulerFunction *f = RulerControlFunction(l);
    if (!f) continue;
    const uint32_t kind = l->GetLayerType();
    const bool frameFolder = kind == QVKIND_FRAME_FOLDER && l == current && !l->IsInvisibleFrame();
    for (int k = f->GetRulerCount() - 1; k >= 0; --k) {
      QVRulerObject *r = f->GetRulerObject(k);
      if (!ControlKind(r)) continue;
      RULERCONTROL_ITEM item;
      item.ruler = r;
      item.layer = l;
      // On ruler layers the selection only decides between sharing a control and having one alone;
      // on frame lines it decides whether there are handles at all.
      if (kind == QVKIND_RULER) (r->IsSelected() ? selected : unselected).Add(item);
      else if ((kind == QVKIND_FRAME_LINE && r->IsSelected()) || frameFolder) expand.Add(item);
    }
  }

  // Collected aside while KeepOrMake still searches the old list. What remains there afterwards
  // matches no current group of rulers and is deleted.
  UCTArray<CRulerControl *> controls;
  if (selected.GetSize() > 0) controls.Add(KeepOrMake(m_controls, page, view, selected));
  for (int i = 0; i < unselected.GetSize(); ++i) {
    UCTArray<RULERCONTROL_ITEM> one;
    one.Add(unselected[i]);
    controls.Add(KeepOrMake(m_controls, page, view, one));
  }
  DeleteControls();
  for (int i = 0; i < controls.GetSize(); ++i) m_controls.Add(controls[i]);

  UCTArray<CRulerExpand *> expands;
  // One panel to a set of handles: CRulerExpand places them only when it holds exactly one item.
  for (int i = 0; i < expand.GetSize(); ++i) {
    UCTArray<RULERCONTROL_ITEM> one;
    one.Add(expand[i]);
    expands.Add(KeepOrMake(m_expands, page, view, one));
  }
  DeleteExpands();
  for (int i = 0; i < expands.GetSize(); ++i) m_expands.Add(expands[i]);
  return -1;
}

// Answers 1 if a layer or ruler had gone and the controls were thrown away, else 0. The capture is
// dropped before Sync, which would otherwise turn back at once.
int CRulerControlMng::ReleaseGoneLayers(CPageView *view) {
  const QVPageDocument *page = GetPageDocument();
  if (AllHere(page, m_controls) && AllHere(page, m_expands)) return 0;
  // Even a gesture under way ends: what it moves is gone.
  m_capturedControl = m_capturedExpand = -1;
  DeleteControls();
  DeleteExpands();
  m_signature = 0;
  if (view) Sync(view);
  return 1;
}

// Does nothing during a gesture. Callers run it before they use the lists, so that a ruler
// replaced by an undo is not reached through an old control.
void CRulerControlMng::Refresh(CPageView *view) {
  if (m_capturedControl == -1 && m_capturedExpand == -1 && view && Signature(view) != m_signature) Sync(view);
}

void CRulerControlMng::UpdateAllHandles(CPageView *view) {
  Refresh(view);
  for (int i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i]) m_controls[i]->UpdateHandles(view);
  for (int i = 0; i < m_expands.GetSize(); ++i)
    if (m_expands[i]) m_expands[i]->UpdateHandles(view);
}

int CRulerControlMng::OnPress(const UCPoint &pt, CPageView *view) {
  // Cleared first, since Refresh does nothing while a capture is set.
  m_capturedControl = m_capturedExpand = -1;
  Refresh(view);
  for (int i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i] && m_controls[i]->OnPress(pt, view) == 1) {
      m_capturedControl = i;
      return 1;
    }
  for (int i = 0; i < m_expands.GetSize(); ++i)
    if (m_expands[i] && m_expands[i]->OnPress(pt, view) == 1) {
      m_capturedExpand = i;
      return 1;
    }
  return 0;
}

int CRulerControlMng::OnDrag(const UCPoint &pt, CPageView *view) {
  // This relies on GetAt giving null for a capture of -1, so at most one of the two branches acts.
  if (CRulerControl *c = m_controls.GetAt(m_capturedControl); c && c->OnDrag(pt, view) == 1) return 1;
  if (CRulerExpand *e = m_expands.GetAt(m_capturedExpand); e && e->OnDrag(pt, view) == 1) return 1;
  return 0;
}

int CRulerControlMng::OnRelease(const UCPoint &pt, CPageView *view) {
  if (CRulerControl *c = m_controls.GetAt(m_capturedControl); c && c->OnRelease(pt, view) == 1) {
    m_capturedControl = -1;
    return 1;
  }
  if (CRulerExpand *e = m_expands.GetAt(m_capturedExpand); e && e->OnRelease(pt, view) == 1) {
    m_capturedExpand = -1;
    return 1;
  }
  // Reached also when the captured handle answers 0, as an expand handle does when released off
  // its square; the gesture is over either way.
  m_capturedControl = m_capturedExpand = -1;
  return 0;
}

int CRulerControlMng::OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) {
  Refresh(view);
  int claimed = 0;
  for (int i = 0; i < m_controls.GetSize() && !claimed; ++i)
    if (m_controls[i] && m_controls[i]->OnHover(pt, busy, cursor, view) == 1) claimed = 1;
  // Runs even when a control has claimed the pointer, so that an expand handle left behind can
  // drop its hover state.
  for (int i = 0; i < m_expands.GetSize(); ++i)
    if (m_expands[i] && m_expands[i]->OnHover(pt, busy, cursor, view) == 1) {
      claimed = 1;
      break;
    }
  return claimed;
}

void CRulerControlMng::BitmapRender(QVBitmap *overlay, QVPageView *view, const UCRect &rect) {
  if (!view || view->GetOutputPreviewMode()) return;
  Refresh(static_cast<CPageView *>(view));
  for (int i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i]) m_controls[i]->BitmapRender(overlay, view, rect);
  for (int i = 0; i < m_expands.GetSize(); ++i)
    if (m_expands[i]) m_expands[i]->BitmapRender(overlay, view, rect);
}

// Expand handles are drawn after the controls and so lie on top. Output preview shows neither.
int CRulerControlMng::BitmapBlendRenderImpl(QVBitmap &overlay, QVPageView *view, const UCRect &rect,
                                            const QVBitmap &under) {
  if (!view || view->GetOutputPreviewMode()) return 1;
  Refresh(static_cast<CPageView *>(view));
  for (int i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i]) m_controls[i]->BitmapBlendRenderImpl(overlay, view, rect, under);
  for (int i = 0; i < m_expands.GetSize(); ++i)
    if (m_expands[i]) m_expands[i]->BitmapBlendRenderImpl(overlay, view, rect, under);
  return 1;
}
