// The transform's preview after each step and its own history while it is open.
#include <algorithm>
#include <cmath>

#include "app/dialogs/transformproperty.h"
#include "app/view/pageview.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/readimageinfo.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/windows/pagedochandler.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/winuser.h"

namespace {

// Checked after a step has run, so a slice does at least one step and can overrun by the length of
// its last one.
constexpr uint32_t kFilterSliceMs = 30;

// An empty rect yields the other one unchanged, so a blank extent at the origin does not stretch
// the result to (0, 0).
UCRect Union(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

}  // namespace

void CTransform::CreateMesh() {
  delete mesh;
  mesh = new CTransformMesh(this);
}

void CTransform::RefreshProperty(int recorded, int kind) {
  if (noUI) return;
  ++propertyRefreshes;
  if (property && property->changed) property->changed(recorded, kind);
}

// Position is stored in unit 2, the same unit RestoreState builds its UCLength from, so a round
// trip keeps the value. Adding an entry empties the redo list, which is why undo, redo and
// dragging must not come through here.
void CTransform::RecordHistory(int kind, int param) {
  TRANSFORM_ITEM item;
  item.kind = kind;
  item.param = param;
  for (int i = 0; i < 4; ++i) item.corners[i] = corners[i];
  item.centre = centre;
  item.centreMode = centreMode;
  if (property) {
    item.scaleX = property->scaleX;
    item.scaleY = property->scaleY;
    item.positionX = property->positionX.GetAs(2);
    item.positionY = property->positionY.GetAs(2);
    item.angle = property->angle;
  }
  history.Add(item);
  redo.SetSize(0);
}

// Puts back the frame and property values without drawing; the callers follow with UpdatePreview.
void CTransform::RestoreState(const TRANSFORM_ITEM &item) {
  for (int i = 0; i < 4; ++i) corners[i] = item.corners[i];
  centre = item.centre;
  centreMode = item.centreMode;
  if (property) {
    property->scaleX = item.scaleX;
    property->scaleY = item.scaleY;
    property->positionX = UCLength(item.positionX, 2);
    property->positionY = UCLength(item.positionY, 2);
    property->angle = item.angle;
  }
}

void CTransform::Undo() {
  if (mesh) {
    mesh->Undo();
    return;
  }
  // The entry at historyBase is the floor and is never removed here. With base 0 and one entry, 1
  // <= 1 returns at once.
  if (history.GetSize() <= historyBase + 1) return;
  const int last = history.GetSize() - 1;
  redo.Add(history[last]);
  history.RemoveAt(last);
  // The removed entry described the current state, so the one before it is restored: of three
  // entries, index 2 goes to redo and index 1 is applied.
  RestoreState(history[last - 1]);
  // Passes record 0, because recording would clear the redo list just extended.
  UpdatePreview(1, 0, 0, 0);
}

int CTransform::CanStep(int back) const {
  if (mesh) return back ? mesh->GetUndoCount() > 1 : mesh->GetRedoCount() > 0;
  return back ? historyBase + 1 < history.GetSize() : redo.GetSize() > 0;
}

void CTransform::Redo() {
  if (mesh) {
    mesh->Redo();
    return;
  }
  if (!redo.GetSize()) return;
  const int last = redo.GetSize() - 1;
  // Taken as a copy, since the entry is removed from redo before it is used.
  const TRANSFORM_ITEM item = redo[last];
  redo.RemoveAt(last);
  history.Add(item);
  RestoreState(item);
  UpdatePreview(1, 0, 0, 0);
}

// Records the return to the base as a new step of kind 10 with the base index as param, so a reset
// can itself be undone.
void CTransform::Reset() {
  if (historyBase >= history.GetSize()) return;
  RestoreState(history[historyBase]);
  UpdatePreview(1, 10, 1, historyBase);
}

// Makes the newest entry the undo floor: with two entries the base becomes 1 and Undo then
// refuses. The clamp keeps the base at 0 for an empty history.
void CTransform::CommitBase(int refresh) {
  historyBase = std::max(0, history.GetSize() - 1);
  if (refresh) RefreshProperty();
}

// Covers the current frame and startCorners together, so both the place the content left and the
// place it reached are redrawn.
UCRect CTransform::PreviewRect() {
  if (mesh) {
    UCRect r;
    mesh->GetBounds(r);
    return r;
  }
  double l = corners[0].x, t = corners[0].y, r = l, b = t;
  for (const UCPointD &c : corners) {
    l = std::min(l, c.x), t = std::min(t, c.y);
    r = std::max(r, c.x), b = std::max(b, c.y);
  }
  r = std::max(r, 0.0), b = std::max(b, 0.0);
  for (const UCPointD &c : startCorners) {
    l = std::min(l, c.x), t = std::min(t, c.y);
    r = std::max(r, c.x + 1), b = std::max(b, c.y + 1);
  }
  // The added 2 makes up for truncation: a right edge of 59.5 becomes 61.
  return UCRect(int(std::trunc(l)), int(std::trunc(t)), int(std::trunc(r)) + 2, int(std::trunc(b)) + 2);
}

void CTransform::UpdatePreview(int fromCanvas, int kind, int record, int param) {
  ++previews;
  UCRect area = PreviewRect();
  CReadImageInfo *import = handler ? handler->GetReadImageInfo() : nullptr;
  if (filter) {
    // Restarts the pass for the new frame and runs its first slice now, without waiting for a
    // timer message.
    filter->Restart();
    OnPreviewTimer();
  } else if (floatingPreview) {
    if (floatingLayer && floatingCopy) TransformLayer(floatingLayer, floatingCopy, nullptr, nullptr, 1, nullptr);
  } else {
    CSelectArea *selection = handler ? handler->GetSelectArea() : nullptr;
    if (selection && !wholeLayer && selection->GetState() != SELECTAREA_NONE) {
      TransformSelection();
      UCRect r;
      selection->GetRect(r, 1);
      selection->SetState(r.IsRectEmpty() ? SELECTAREA_NONE : SELECTAREA_SHAPE, 1);
      selection->UpdateBounds(nullptr, 1);
    }
    for (int i = 0; i < targets.GetSize(); ++i) {
      QVLayer *layer = targets[i];
      RECT *extent = i < layerExtents.GetSize() ? &layerExtents[i] : nullptr;
      const int vector = layer->GetLayerType() == QVKIND_VECTOR_V4;
      const UCPoint lo = layer->GetRealOffset();
      auto addExtent = [&] {
        if (vector && extent)
          area = Union(area, UCRect(extent->left + lo.x, extent->top + lo.y, extent->right + lo.x, extent->bottom + lo.y));
      };
      // Called before and after TransformLayer, which is handed the extent, so the refresh area
      // takes in the vector layer's old and new bounds.
      addExtent();
      UCPoint offset = i < offsets.GetSize() ? offsets[i] : UCPoint(0, 0);
      TransformLayer(layer, sourceCopies.GetAt(i), remainCopies.GetAt(i), extent, 0, &offset);
      if (i < offsets.GetSize()) offsets[i] = offset;
      addExtent();
    }
    if (import) import->UpdateImage();
  }
  if (view) {
    CPageViewRefresh batch(view);
    batch.BeginMode(1, import ? 1 : 0);
    batch.AddRect(area);
    batch.Flush();
  }
  if (record) {
    // A mesh keeps its own history, so the frame history gets no entry while one exists.
    if (mesh)
      mesh->PushHistory();
    else
      RecordHistory(kind, param);
  }
  SaveStartState();
  // A typed step folds into the property values; anything else is read back from the frame.
  RefreshProperty(record && !mesh && !fromCanvas, kind);
}

// Takes ownership of f and deletes the filter held before.
void CTransform::SetFilter(CFilterSmartDraw *f) {
  delete filter;
  filter = f;
  if (filter && !filter->pageView) filter->Bind(view);
}

int CTransform::OnPreviewTimer() {
  if (filter) {
    uint32_t (*clock)() = clockProc ? clockProc : timeGetTime;
    const uint32_t start = clock();
    int answer;
    do {
      answer = filter->ExecuteStep();
    } while (answer == 2 && clock() - start <= kFilterSliceMs);
    filter->FlushDirtyRect();
    if (answer == 2) {
      // Reusing the same timer id replaces the pending timer, so slices do not pile up.
      if (view && view->IsCreated()) SetTimer(static_cast<HWND>(*view), PAGEVIEW_TIMER_PREVIEW, 30, nullptr);
      return 1;
    }
    return answer == 0 ? 1 : 0;
  }
  if (mesh) return mesh->ContinueRender();
  if (progressiveState.pending) return ContinuePreview(progressiveState);
  progressiveState = PROGRESSIVE_STATE();
  return 0;
}

// Redraws the floating layer during a drag, leaving history and start state to the UpdatePreview
// that completes the step.
void CTransform::LiveUpdate() {
  if (!liveFloating || !floatingPreview) return;
  if (floatingLayer && floatingCopy) TransformLayer(floatingLayer, floatingCopy, nullptr, nullptr, 1, nullptr);
}
