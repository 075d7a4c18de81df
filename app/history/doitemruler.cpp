/*
 * Keeps the state of a layer before and after an edit and writes either one back. In both records
 * the constructor captures the first state, SaveAfter captures the second a single time, and
 * Restore looks the layer up by id and overwrites it. The comparison methods of the ruler record
 * call SaveAfter themselves, so they belong after the edit is finished: the first call fixes what
 * Redo will bring back. Restoring also queues a refresh with the history, marks the layer modified
 * and makes it visible.
 */
#include "app/history/doitemruler.h"

#include "app/history/domanager.h"
#include "app/history/doowner_p.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

namespace {

// An id of -1 belongs to a record whose constructor turned its layer down; it finds nothing, so
// restoring does nothing.
QVLayer *FindLayer(CPageDocHandler *owner, int32_t id) {
  QVLayerArray *layers = DoOwnerLayers(owner);
  return layers && id != -1 ? layers->FindLayerID(id) : nullptr;
}

// The reported kind decides before the cast does, so an object of a derived class that reports
// another kind gives null. The layer must not be null here, unlike in AsBalloon.
QVFrameLineLayer *AsFrameLine(QVLayer *layer) {
  return layer->GetLayerType() == QVKIND_FRAME_LINE ? dynamic_cast<QVFrameLineLayer *>(layer) : nullptr;
}

QVBitmapLayer *AsFrameFolder(QVLayer *layer) {
  return layer->GetLayerType() == QVKIND_FRAME_FOLDER ? dynamic_cast<QVBitmapLayer *>(layer) : nullptr;
}

QVTextFrameV4Layer *AsBalloon(QVLayer *layer) {
  return layer && layer->IsBalloonLayer() ? dynamic_cast<QVTextFrameV4Layer *>(layer) : nullptr;
}

// Two rulers without a bound handle are the same, and one with against one without differs. The
// four corners are compared by place, and by their selection flag only when flagsToo is set.
int SameHandles(const QVRulerObject &b, const QVRulerObject &a, int flagsToo) {
  if (b.IsBoundHandle() != a.IsBoundHandle()) return 0;
  if (!b.IsBoundHandle()) return 1;
  for (int h = 0; h < 4; ++h) {
    const RULERVERTEX &bh = b.GetBoundHandle()[h], &ah = a.GetBoundHandle()[h];
    if (!(bh.point == ah.point)) return 0;
    if (flagsToo && bh.vertexSelected != ah.vertexSelected) return 0;
  }
  return 1;
}

}  // namespace

// ---- rulers

CDoItemRuler::CDoItemRuler(CPageDocHandler *owner, QVLayer *layer) : CDoItem(owner) {
  m_kind = DOITEM_KIND_RULER;
  m_ownerWord = 1;
  if (!layer || layer->IsRulerFunction() != 1 || !layer->GetRulerData()) return;
  m_layerId = layer->GetLayerID();
  Capture(layer, m_before);
  m_dataKind = QVKIND_RULER;
}

CDoItemRuler::~CDoItemRuler() {
  delete m_before.data;
  delete m_after.data;
}

// The new copy is filled before the old one is deleted, so an exception from Overwrite leaves the
// state as it was and leaks nothing.
void CDoItemRuler::Capture(QVLayer *layer, _RULERSTATE &state) {
  auto *copy = new QVRulerDataBase;
  try {
    copy->Overwrite(*layer->GetRulerData());
  } catch (...) {
    delete copy;
    throw;
  }
  delete state.data;
  state.data = copy;
  if (QVFrameLineLayer *line = AsFrameLine(layer)) state.fillWhite = line->GetFillWhite();
  if (AsFrameFolder(layer)) state.frameArea = layer->LayerToPage(layer->GetFrameArea());
}

// The flag is set even when the layer can't be found, so there is no second try; m_after.data then
// stays null and the comparisons report a change.
void CDoItemRuler::SaveAfter() {
  if (m_afterTaken) return;
  QVLayer *layer = FindLayer(m_owner, m_layerId);
  if (layer && layer->IsRulerFunction() == 1 && layer->GetRulerData()) Capture(layer, m_after);
  m_afterTaken = 1;
}

// Selection counts as a change here, for vertices, lines and handle corners alike. The cheap
// counts are compared first, which also keeps the index loops within both rulers.
int32_t CDoItemRuler::IsChanged() {
  SaveAfter();
  if (m_dataKind != QVKIND_RULER || !m_before.data || !m_after.data) return 1;
  const QVRulerDataBase &bd = *m_before.data, &ad = *m_after.data;
  if (bd.GetObjectCount() != ad.GetObjectCount()) return 1;
  for (int i = 0; i < bd.GetObjectCount(); ++i) {
    QVRulerObject &b = *bd.GetObjectA(i), &a = *ad.GetObjectA(i);
    if (b.IsSelected() != a.IsSelected() || b.IsClosed() != a.IsClosed()) return 1;
    const int n = b.GetVertexCount();
    if (n != a.GetVertexCount() || b.IsDoubleLine() != a.IsDoubleLine()) return 1;
    for (int v = 0; v < n; ++v)
      if (b.IsVertexSelected(v) != a.IsVertexSelected(v) || !(*b.GetPointDirect(v) == *a.GetPointDirect(v))) return 1;
    // An open ruler has one line fewer than vertices.
    const int lines = b.IsClosed() ? n : n - 1;
    for (int l = 0; l < lines; ++l)
      if (b.IsLineSelected(l) != a.IsLineSelected(l)) return 1;
    if (!SameHandles(b, a, 1)) return 1;
  }
  if (!(m_before.frameArea == m_after.frameArea) || m_before.fillWhite != m_after.fillWhite) return 1;
  return 0;
}

// Compares vertex places, handle angle and position, and bound-handle corners without their flags.
// The fill and the frame area don't count.
int32_t CDoItemRuler::IsPointChanged() {
  SaveAfter();
  if (m_dataKind != QVKIND_RULER || !m_before.data || !m_after.data) return 1;
  const QVRulerDataBase &bd = *m_before.data, &ad = *m_after.data;
  if (bd.GetObjectCount() != ad.GetObjectCount()) return 1;
  for (int i = 0; i < bd.GetObjectCount(); ++i) {
    const QVRulerObject &b = *bd.GetObjectA(i), &a = *ad.GetObjectA(i);
    const int n = b.GetVertexCount();
    if (n != a.GetVertexCount()) return 1;
    for (int v = 0; v < n; ++v)
      if (!(b.GetPoint(v) == a.GetPoint(v))) return 1;
    if (b.IsInitHandle() != a.IsInitHandle() || b.GetHandleAngle() != a.GetHandleAngle() ||
        !(b.GetHandlePos() == a.GetHandlePos()))
      return 1;
    if (b.GetType() == 10) {
      // The static casts below have no check at run time, so both rulers must report type 10
      // before their control points are read.
      if (a.GetType() != 10) return 1;
      const auto &bc = static_cast<const QVRulerCubicBezier &>(b), &ac = static_cast<const QVRulerCubicBezier &>(a);
      for (int v = 0; v < n; ++v) {
        const QVRulerCubicBezier::CUBIC_VERTEX &bv = bc.GetVertex(v), &av = ac.GetVertex(v);
        if (!(bv.ctrlPrev == av.ctrlPrev) || !(bv.ctrlNext == av.ctrlNext) || bv.flags != av.flags ||
            bv.corner != av.corner)
          return 1;
      }
    }
    if (!SameHandles(b, a, 0)) return 1;
  }
  return 0;
}

int32_t CDoItemRuler::IsObjectCountChanged() {
  SaveAfter();
  if (m_dataKind != QVKIND_RULER || !m_before.data) return 1;
  // A missing after state counts as -1, which differs from any object count and so answers
  // changed.
  const int after = m_after.data ? m_after.data->GetObjectCount() : -1;
  return m_before.data->GetObjectCount() != after;
}

// Returns 0 only when the layer isn't found. A state without data leaves the rulers alone, yet the
// layer is still shown and the report flags are still set.
int CDoItemRuler::Restore(UNDO_REPORT &report, const _RULERSTATE &state) {
  QVLayer *layer = FindLayer(m_owner, m_layerId);
  if (!layer) return 0;
  if (m_dataKind == QVKIND_RULER && state.data && layer->GetRulerData()) {
    layer->GetRulerData()->OverwriteForUndo(*state.data);
    if (QVFrameLineLayer *line = AsFrameLine(layer)) line->SetFillWhite(state.fillWhite);
    if (QVBitmapLayer *folder = AsFrameFolder(layer)) {
      // The page place was kept, so a folder moved since lays the area where it was on the page.
      folder->SetFrameArea(layer->PageToLayer(state.frameArea));
      if (QVLayerArray *layers = DoOwnerLayers(m_owner)) layers->RefreshLowerStatus(layer);
    }
    if (CDoManager *history = DoOwnerHistory(m_owner)) history->AddDelayedRefresh(layer, DOITEM_KIND_RULER);
    layer->PushModify();
  }
  report.flags |= 0x30001;
  layer->SetVisibility(1);
  return 1;
}

void CDoItemRuler::Undo(UNDO_REPORT &report) {
  // The last moment at which the edited rulers can still be copied; Restore overwrites them next.
  // It does nothing if a comparison already took them.
  SaveAfter();
  Restore(report, m_before);
}

void CDoItemRuler::Redo(UNDO_REPORT &report) { Restore(report, m_after); }

// ---- balloons

namespace {

// Empties the target, deleting its layers, and fills it with fresh copies, so the two arrays must
// not be the same one. A layer that yields no copy is left out.
void CopyLayers(const QVLayerPtrArray &from, QVLayerPtrArray &to, QVPageDocument *page) {
  for (int i = 0; i < to.GetSize(); ++i) delete to[i];
  to.SetSize(0);
  for (int i = 0; i < from.GetSize(); ++i)
    if (QVLayer *copy = from.GetAt(i)->CopyLayer(1, page, 0, 0)) to.Add(copy);
}

}  // namespace

// For a layer that isn't a balloon m_beforeTaken stays 0, which keeps Undo from writing an empty
// state.
CDoItemTextFrame::CDoItemTextFrame(CPageDocHandler *owner, QVLayer *layer) : CDoItem(owner) {
  m_kind = DOITEM_KIND_TEXTFRAME;
  m_ownerWord = 1;
  if (!AsBalloon(layer)) return;
  m_layerId = layer->GetLayerID();
  Capture(layer, m_before);
  m_beforeTaken = 1;
}

CDoItemTextFrame::~CDoItemTextFrame() {
  Clear(m_before);
  Clear(m_after);
}

// The record owns its ruler data and both sets of raster frames, so they are deleted here; the
// balloon has its own.
void CDoItemTextFrame::Clear(_FRAMESTATE &s) {
  delete s.data;
  s.data = nullptr;
  for (int i = 0; i < s.rasterFrames.GetSize(); ++i) delete s.rasterFrames[i];
  for (int i = 0; i < s.rasterFrameCopies.GetSize(); ++i) delete s.rasterFrameCopies[i];
  s.rasterFrames.SetSize(0);
  s.rasterFrameCopies.SetSize(0);
}

// The layer must be a balloon, which both callers check first. Without a text or tone layer those
// fields keep the values they had.
void CDoItemTextFrame::Capture(QVLayer *layer, _FRAMESTATE &s) {
  QVTextFrameV4Layer *b = AsBalloon(layer);
  auto *copy = new QVRulerDataBase;
  try {
    copy->Overwrite(*b->GetRulerData());
  } catch (...) {
    delete copy;
    throw;
  }
  delete s.data;
  s.data = copy;
  s.offset = b->GetOffset();
  s.lineColor = b->GetLineColor();
  s.insideColor = b->GetInsideColor();
  s.lineWidth = b->GetDefaultLineWidth();
  if (auto *text = static_cast<QVTextLayer *>(b->GetTextLayer())) {
    s.text = text->GetText();
    s.textOffset = text->GetOffset();
    s.textColor = text->GetMainColor();
  }
  s.fitRect = b->GetFitRect();
  s.useFit = b->IsUseFit();
  s.userFit = b->IsUseUserFitArea();
  s.useRasterFrame = b->IsUseRasterFrame();
  s.useTone = b->IsUseTone();
  if (QVToneLayer *tone = b->GetToneLayer()) s.tone = tone->GetTone();
  CopyLayers(b->GetRasterFrames(0), s.rasterFrames, b->GetPageDocument());
  CopyLayers(b->GetRasterFrames(1), s.rasterFrameCopies, b->GetPageDocument());
}

// Unlike the ruler record, this one sets the flag only after a successful capture. A call made
// while the layer is out returns 0 and a later one can still succeed, and Redo waits for the flag.
int32_t CDoItemTextFrame::SaveAfter() {
  if (m_afterTaken) return 1;
  QVLayer *layer = FindLayer(m_owner, m_layerId);
  if (!AsBalloon(layer)) return 0;
  Capture(layer, m_after);
  m_afterTaken = 1;
  return 1;
}

int CDoItemTextFrame::Restore(UNDO_REPORT &report, const _FRAMESTATE &s) {
  QVLayer *layer = FindLayer(m_owner, m_layerId);
  if (!layer) return 0;
  layer->SetOffset(s.offset);
  // First: it sets every ruler too, and the rulers put back next keep their own widths.
  if (QVTextFrameV4Layer *b = AsBalloon(layer)) b->SetAllRulerLineWidth(s.lineWidth);
  if (s.data && layer->GetRulerData()) layer->GetRulerData()->OverwriteForUndo(*s.data);
  if (QVTextFrameV4Layer *b = AsBalloon(layer)) {
    b->SetLineColor(s.lineColor);
    b->SetInsideColor(s.insideColor);
    b->SetFitRect(s.fitRect);
    b->SetUseFit(s.useFit);
    b->SetUseUserFitArea(s.userFit);
    b->SetText(s.text, 1);
    if (QVLayer *text = b->GetTextLayer()) {
      text->SetOffset(s.textOffset);
      text->SetMainColor(s.textColor);
    }
    b->SetUseTone(s.useTone);
    if (QVToneLayer *tone = b->GetToneLayer()) {
      tone->GetTone() = s.tone;
      tone->GetTone().ReadImageInfo(1, nullptr);
    }
    b->SetUseRasterFrame(s.useRasterFrame);
    // Copies are handed over rather than the stored layers, so the record can restore the same
    // state again on the next undo or redo.
    CopyLayers(s.rasterFrames, b->GetRasterFrames(0), b->GetPageDocument());
    CopyLayers(s.rasterFrameCopies, b->GetRasterFrames(1), b->GetPageDocument());
  }
  if (CDoManager *history = DoOwnerHistory(m_owner)) history->AddDelayedRefresh(layer, DOITEM_KIND_TEXTFRAME);
  layer->PushModify();
  report.flags |= 0x30001;
  layer->SetVisibility(1);
  return 1;
}

void CDoItemTextFrame::Undo(UNDO_REPORT &report) {
  SaveAfter();
  if (m_beforeTaken) Restore(report, m_before);
}

void CDoItemTextFrame::Redo(UNDO_REPORT &report) {
  if (m_afterTaken) Restore(report, m_after);
}
