/*
 * Puts moved layers, tone patterns and the ruler manipulator back to their place on either side of
 * an edit. A record is filled while the edit runs and closed by End or SetAfter, or checked by
 * IsChanged, whose result says whether there is anything to undo. Undo and Redo pass the matching
 * half to an Apply method, which looks its target up afresh, changes it and marks the report.
 * Offsets, angles and zooms are stored as differences and added to the current value, while the
 * placement of a turned or zoomed pattern and the manipulator's place are stored as absolute
 * values.
 */
#include "app/history/doitemmove.h"

#include <cmath>

#include "app/canvas/rulermanipulator.h"
#include "app/history/domanager.h"
#include "app/history/doowner_p.h"
#include "app/3d/c3dltcontrol.h"
#include "app/view/pageview.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorv4layer.h"

namespace {

// Records keep the layer's id and not a pointer, and resolve it at each undo or redo. The result
// is null when the owner has no layer array, and callers then leave the page alone.
QVLayer *FindLayer(CPageDocHandler *owner, int32_t id) {
  QVLayerArray *layers = DoOwnerLayers(owner);
  return layers ? layers->FindLayerID(id) : nullptr;
}

// The type is checked before the cast, so an id that names another kind of layer gives null, just
// like an id that is not found.
QVToneLayer *FindTone(CPageDocHandler *owner, int32_t id) {
  QVLayer *layer = FindLayer(owner, id);
  return layer && layer->GetLayerType() == QVKIND_TONE ? static_cast<QVToneLayer *>(layer) : nullptr;
}

int IsZero(const UCPointD &p) { return p.x == 0 && p.y == 0; }

// A null next gives 0 whatever the ids are, so the id a caller passes for that case has no effect.
int SameLayerId(int32_t kind, int32_t id, CDoItem *next, int32_t nextId) { return next && next->GetKind() == kind && nextId == id; }

}  // namespace

// ---- layer moves

CDoItemMoveLayer::CDoItemMoveLayer(CPageDocHandler *owner, QVLayer *layer)
    : CDoItem(owner), m_layerId(layer->GetLayerID()) {
  m_kind = DOITEM_KIND_MOVELAYER;
}

// Clears the sum of steps, so a record can be started again. AddMove adds to this sum, and End
// turns it into both states.
void CDoItemMoveLayer::Begin(QVLayer *) { m_move = UCPoint(0, 0); }

int32_t CDoItemMoveLayer::End(QVLayer *layer) {
  // The two offsets are exact opposites. Steps of (0, 7) and (1, 1) give a redo offset of (1, 8)
  // and an undo offset of (-1, -8).
  m_undo.offset = UCPoint(-m_move.x, -m_move.y);
  m_redo.offset = m_move;
  m_undo.visible = m_redo.visible = layer->IsVisibility();
  // A vector layer is restored by its size and origin and not by the offset. For an undo extent of
  // (-12, 4, 88, 104) and a layer now 110 by 100, the redo extent is (12, -4, 122, 96): it has the
  // layer's present size, and its shift in Apply is (-12, 4), the opposite of the undo shift (12,
  // -4).
  if (layer->GetLayerType() == QVKIND_VECTOR_V4) {
    auto *vector = static_cast<QVVectorV4Layer *>(layer);
    vector->GetOrgOffset(m_undo.origin, m_undo.extent);
    const UCRect &e = m_undo.extent;
    m_redo.extent = UCRect(-e.left, -e.top, layer->GetWidth() - e.left, layer->GetHeight() - e.top);
    m_redo.origin = layer->GetOffset();
  }
  DoOwnerBackupMovedLayer(m_owner, layer);
  // A layer of this kind reports no move however far it went, so its creator drops the record. The
  // backup above has already been made by then.
  if (layer->GetLayerType() == QVKIND_RULER_VANISH_10) return 0;
  return m_move.x != 0 || m_move.y != 0;
}

int32_t CDoItemMoveLayer::CanMerge(CDoItem *next) {
  return SameLayerId(m_kind, m_layerId, next, next ? static_cast<CDoItemMoveLayer *>(next)->m_layerId : 0);
}

// The layer's rectangle is reported before and after the change, so both the place it leaves and
// the place it reaches are redrawn. The ruler test comes first, which means a vector layer with
// ruler function 1 is moved by its offset and not resized.
void CDoItemMoveLayer::Apply(QVLayer *layer, UNDO_REPORT &report, const _MOVESTATE &state) {
  QVPageDocument *page = DoOwnerPage(m_owner);
  // Both rectangles are converted with the same base, which is the page's resolution, or the
  // layer's own when the owner has no page.
  const double base = page ? page->GetBaseResolution() : layer->GetResolution();
  report.AddRect(layer->ConvertRect(layer->GetOffsetRect(), base));
  if (layer->IsRulerFunction() == 1) {
    layer->OffsetOffset(state.offset);
    layer->AdjustOffset(state.offset);
    // The refresh of a ruler layer is left to the history, which gets the layer and the kind of
    // record; without a history this step is skipped.
    if (CDoManager *history = DoOwnerHistory(m_owner)) history->AddDelayedRefresh(layer, DOITEM_KIND_MOVELAYER);
  } else if (layer->GetLayerType() == QVKIND_VECTOR_V4) {
    const UCRect &e = state.extent;
    static_cast<QVVectorV4Layer *>(layer)->ResetSize(e.Width(), e.Height(), UCPoint(-e.left, -e.top), state.origin);
  } else {
    layer->OffsetOffset(state.offset);
    layer->AdjustOffset(state.offset);
    if (C3DLTControl *control = Find3DLTControl(report.view)) control->Render(1);
  }
  DoOwnerBackupMovedLayer(m_owner, layer);
  report.AddRect(layer->ConvertRect(layer->GetOffsetRect(), base));
  report.flags |= 0x3;
  // A layer that was visible when the move ended is shown again, so the change can be seen even if
  // it was hidden since. One that was hidden at that time keeps its present visibility.
  if (state.visible == 1) layer->SetVisibility(1);
  layer->PushModify();
}

void CDoItemMoveLayer::Undo(UNDO_REPORT &report) {
  if (QVLayer *layer = FindLayer(m_owner, m_layerId)) Apply(layer, report, m_undo);
}

void CDoItemMoveLayer::Redo(UNDO_REPORT &report) {
  if (QVLayer *layer = FindLayer(m_owner, m_layerId)) Apply(layer, report, m_redo);
}

// ---- tone pattern moves

CDoItemMoveToneLayer::CDoItemMoveToneLayer(CPageDocHandler *owner, QVToneLayer *layer)
    : CDoItem(owner), m_layerId(layer->GetLayerID()) {
  m_kind = DOITEM_KIND_MOVETONE;
}

// Call this after SetMove, because the result depends on the stored offset: 0 means the pattern
// did not move.
int32_t CDoItemMoveToneLayer::End(QVLayer *layer) {
  m_visible = layer->IsVisibility();
  return !IsZero(m_move);
}

int32_t CDoItemMoveToneLayer::CanMerge(CDoItem *next) {
  return SameLayerId(m_kind, m_layerId, next, next ? static_cast<CDoItemMoveToneLayer *>(next)->m_layerId : 0);
}

// The difference is added to the tone's present offset. A move of (1.5, -2) is undone by adding
// (-1.5, 2).
void CDoItemMoveToneLayer::Apply(UNDO_REPORT &report, const UCPointD &delta) {
  QVToneLayer *tone = FindTone(m_owner, m_layerId);
  if (!tone) return;
  // A zero move leaves the offset alone, but the layer is still marked as modified and shown.
  if (!IsZero(delta)) tone->SetToneOffset(tone->GetToneOffset() + delta);
  report.flags |= 0x2;
  if (m_visible == 1) tone->SetVisibility(1);
  tone->PushModify();
}

void CDoItemMoveToneLayer::Undo(UNDO_REPORT &report) { Apply(report, UCPointD(-m_move.x, -m_move.y)); }
void CDoItemMoveToneLayer::Redo(UNDO_REPORT &report) { Apply(report, m_move); }

// ---- tone rotation and zoom

CDoItemRotateToneLayer::CDoItemRotateToneLayer(CPageDocHandler *owner, QVToneLayer *layer)
    : CDoItem(owner), m_layerId(layer->GetLayerID()) {
  m_kind = DOITEM_KIND_ROTATETONE;
}

void CDoItemRotateToneLayer::SetBefore(const UCPointD &offset, const UCPointD &anglePoint) {
  m_undoOffset = offset;
  m_undoAnglePoint = anglePoint;
}

// The result depends on the angle alone: with 0 degrees it is 0 even if the offset or angle point
// differs. Apply follows the same rule and leaves the placement alone for 0 degrees.
int32_t CDoItemRotateToneLayer::SetAfter(QVLayer *layer, const UCPointD &offset, const UCPointD &anglePoint,
                                         int32_t degrees) {
  m_visible = layer->IsVisibility();
  m_redoOffset = offset;
  m_redoAnglePoint = anglePoint;
  m_degrees = degrees;
  return degrees != 0;
}

int32_t CDoItemRotateToneLayer::CanMerge(CDoItem *next) {
  return SameLayerId(m_kind, m_layerId, next, next ? static_cast<CDoItemRotateToneLayer *>(next)->m_layerId : 0);
}

QVToneLayer *CDoItemRotateToneLayer::Place(const UCPointD &offset, const UCPointD &anglePoint) {
  QVToneLayer *tone = FindTone(m_owner, m_layerId);
  if (!tone) return nullptr;
  tone->SetToneOffset(offset);
  tone->SetToneAnglePoint(anglePoint);
  return tone;
}

// Shared end of both rotate and zoom. It runs after the tone has been changed, and also when the
// amount was 0.
void CDoItemRotateToneLayer::Finish(QVToneLayer *tone, UNDO_REPORT &report) {
  report.flags |= 0x2;
  if (m_visible == 1) tone->SetVisibility(1);
  tone->PushModify();
}

void CDoItemRotateToneLayer::Apply(UNDO_REPORT &report, const UCPointD &offset, const UCPointD &anglePoint,
                                   int32_t degrees) {
  QVToneLayer *tone = FindTone(m_owner, m_layerId);
  if (!tone) return;
  if (degrees != 0) {
    Place(offset, anglePoint);
    QVTone &t = tone->GetTone();
    // Halftones turn their screen, other types their view. Adding 360 keeps the result from being
    // negative, since % takes the sign of its left side: undoing 30 degrees at 10 gives (-30 + 10
    // + 360) % 360 = 340, and the redo gives 730 % 360 = 10. This holds while the sum of turn and
    // angle is at least -360.
    if (t.GetToneType() == QVTone::TONE_HALFTONE)
      t.SetScreeningAngle((degrees + t.GetScreeningAngle() + 360) % 360);
    else
      t.SetDefaultViewAngle((degrees + t.GetDefaultViewAngle() + 360) % 360);
    // Work data made for the old angle must not outlive the change, so it is dropped after the new
    // angle is set.
    tone->DisposeWorkData();
  }
  Finish(tone, report);
}

void CDoItemRotateToneLayer::Undo(UNDO_REPORT &report) { Apply(report, m_undoOffset, m_undoAnglePoint, -m_degrees); }
void CDoItemRotateToneLayer::Redo(UNDO_REPORT &report) { Apply(report, m_redoOffset, m_redoAnglePoint, m_degrees); }

CDoItemZoomToneLayer::CDoItemZoomToneLayer(CPageDocHandler *owner, QVToneLayer *layer)
    : CDoItemRotateToneLayer(owner, layer) {
  // Replaces the kind set by the base constructor, so a zoom does not merge with a rotation of the
  // same layer.
  m_kind = DOITEM_KIND_ZOOMTONE;
}

int32_t CDoItemZoomToneLayer::SetAfter(QVLayer *layer, const UCPointD &offset, const UCPointD &anglePoint, double zoom) {
  m_visible = layer->IsVisibility();
  m_redoOffset = offset;
  m_redoAnglePoint = anglePoint;
  m_zoom = zoom;
  // Amounts nearer to zero than 1e-8 count as no change; 1e-8 itself counts as one.
  return zoom <= -1e-8 || zoom >= 1e-8;
}

// The zoom is an amount to add and not a factor, which is why undo can pass it negated: a repeat
// size of 10 with a zoom of 2.5 goes to 7.5.
void CDoItemZoomToneLayer::Apply(UNDO_REPORT &report, const UCPointD &offset, const UCPointD &anglePoint, double zoom) {
  QVToneLayer *tone = FindTone(m_owner, m_layerId);
  if (!tone) return;
  if (zoom != 0) {
    Place(offset, anglePoint);
    QVTone &t = tone->GetTone();
    switch (t.GetToneType()) {
      case 2:
        t.SetRepeatSize(t.GetRepeatSize() + zoom);
        break;
      case 3:
      case 5:
      case 6:
        t.SetImageResolution(t.GetImageResolution() + zoom);
        break;
      // Other types keep their sizes, yet their placement has been set and their work data is
      // still dropped.
      default:
        break;
    }
    tone->DisposeWorkData();
  }
  Finish(tone, report);
}

void CDoItemZoomToneLayer::Undo(UNDO_REPORT &report) { Apply(report, m_undoOffset, m_undoAnglePoint, -m_zoom); }
void CDoItemZoomToneLayer::Redo(UNDO_REPORT &report) { Apply(report, m_redoOffset, m_redoAnglePoint, m_zoom); }

// ---- ruler manipulator

CDoItemManipulator::CDoItemManipulator(CPageDocHandler *owner) : CDoItem(owner) { m_kind = DOITEM_KIND_MANIPULATOR; }

void CDoItemManipulator::SetBefore(const CRulerManipulator *m) {
  m_before.body = m->GetBody();
  m_before.offset = m->GetOffset();
}

void CDoItemManipulator::SetAfter(const CRulerManipulator *m) {
  m_after.body = m->GetBody();
  m_after.offset = m->GetOffset();
}

// Compares body and rotation centre, so both SetBefore and SetAfter must have run. A change in
// either one is enough.
int32_t CDoItemManipulator::IsChanged() const {
  return !(m_before.body == m_after.body) || !(m_before.offset == m_after.offset);
}

// The key stands where other records have a layer id. It is 0 unless SetKey is called, so records
// without a key merge with each other.
int32_t CDoItemManipulator::CanMerge(CDoItem *next) {
  return SameLayerId(m_kind, m_key, next, next ? static_cast<CDoItemManipulator *>(next)->m_key : 0);
}

void CDoItemManipulator::Apply(UNDO_REPORT &report, const Place &place) {
  CPageView *view = report.view;
  // The manipulator belongs to the view and is found through the report. Without a view, or when
  // the view has no such control, nothing is moved, but the flag below is still set.
  auto *m = view ? dynamic_cast<CRulerManipulator *>(view->GetControlLayer(PAGEVIEW_CONTROL_RULER_MANIPULATOR)) : nullptr;
  if (m) {
    m->SetBody(place.body);
    m->SetOffset(place.offset);
  }
  report.flags |= 0x1;
}

void CDoItemManipulator::Undo(UNDO_REPORT &report) { Apply(report, m_before); }
void CDoItemManipulator::Redo(UNDO_REPORT &report) { Apply(report, m_after); }
