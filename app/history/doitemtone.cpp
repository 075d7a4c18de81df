/*
 * Moves a tone layer between a state saved from before an edit and one from after it. The settings
 * and exchange records read the layer in their constructors, so they must be made before the edit;
 * the distortion record can come later if the caller passes the older map. The first undo captures
 * the current state before overwriting the layer, and redo writes that capture back. The layer is
 * held by plain pointer and must outlive the steps taken on it.
 */
#include "app/history/doitemtone.h"

#include "app/history/doowner_p.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayerarray.h"

// ---- tone settings

namespace {

// What is read here is what CDoItemToneLayer::Apply writes back, so a setting added to the state
// needs a line in both.
std::unique_ptr<CDoItemToneLayer::_TONESTATE> TakeTone(const QVToneLayer *layer) {
  auto s = std::make_unique<CDoItemToneLayer::_TONESTATE>();
  s->tone = layer->GetTone();
  s->tone.HoldImages();
  s->name = layer->GetName();
  s->toneOffset = layer->GetToneOffset();
  s->anglePoint = layer->GetToneAnglePoint();
  s->distortion = layer->IsDistortion();
  s->distortSpot = layer->IsDistortSpot();
  return s;
}

}  // namespace

CDoItemToneLayer::CDoItemToneLayer(CPageDocHandler *owner, QVToneLayer *layer)
    : CDoItem(owner), m_tone(layer), m_before(TakeTone(layer)) {
  SetNameById(5515);
}

void CDoItemToneLayer::Apply(UNDO_REPORT &report, const _TONESTATE &s) {
  m_tone->GetTone() = s.tone;
  m_tone->GetTone().ReadImageInfo(1, nullptr);
  if (m_rename == 1) {
    m_tone->SetName(s.name);
    // Added to the 0x2 set by the caller, so a step that renames reports 0x30002.
    report.flags |= 0x30000;
  }
  m_tone->SetEnableDistortion(s.distortion, 0);
  m_tone->SetDistortSpot(s.distortSpot);
  m_tone->SetToneOffset(s.toneOffset);
  m_tone->SetToneAnglePoint(s.anglePoint);
  m_tone->DisposeWorkData();
}

void CDoItemToneLayer::Undo(UNDO_REPORT &report) {
  if (!m_before) return;
  // Taken once, before Apply overwrites the layer. Later undos reuse it, since a redo has brought
  // the layer back to that state.
  if (!m_after) m_after = TakeTone(m_tone);
  report.flags |= 0x2;
  Apply(report, *m_before);
  m_tone->PopModify();
}

void CDoItemToneLayer::Redo(UNDO_REPORT &report) {
  // Empty before the first undo and after ReleaseData; the report is then left as it was.
  if (!m_after) return;
  report.flags |= 0x2;
  Apply(report, *m_after);
  m_tone->PushModify();
}

uint64_t CDoItemToneLayer::GetUsedMemory(int flag) {
  return (m_before ? m_before->tone.GetUsedMemory(flag) : 0) + (m_after ? m_after->tone.GetUsedMemory(flag) : 0);
}

void CDoItemToneLayer::ReleaseData() {
  m_before.reset();
  m_after.reset();
}

// ---- tone exchange

namespace {

// A kept tone holds its images: the layer's file may be rewritten before the step is taken back.
std::unique_ptr<QVTone> HeldTone(const QVTone &tone) {
  auto held = std::make_unique<QVTone>(tone);
  held->HoldImages();
  return held;
}

}  // namespace

CDoItemSwapTone::CDoItemSwapTone(CPageDocHandler *owner, QVToneLayer *layer)
    : CDoItem(owner), m_tone(layer), m_before(HeldTone(layer->GetTone())) {
  SetNameById(5252);
}

void CDoItemSwapTone::Apply(UNDO_REPORT &report, const QVTone &tone) {
  // The layer is named after its tone.
  m_tone->SetName(tone.GetName());
  m_tone->GetTone() = tone;
  m_tone->GetTone().ReadImageInfo(1, nullptr);
  report.flags |= 0x30002;
  m_tone->DisposeWorkData();
}

void CDoItemSwapTone::Undo(UNDO_REPORT &report) {
  if (!m_before) return;
  // The incoming material is still in the layer here; after Apply it would be gone.
  if (!m_after) m_after = HeldTone(m_tone->GetTone());
  Apply(report, *m_before);
  m_tone->PopModify();
}

void CDoItemSwapTone::Redo(UNDO_REPORT &report) {
  if (!m_after) return;
  Apply(report, *m_after);
  m_tone->PushModify();
}

uint64_t CDoItemSwapTone::GetUsedMemory(int flag) {
  return (m_before ? m_before->GetUsedMemory(flag) : 0) + (m_after ? m_after->GetUsedMemory(flag) : 0);
}

void CDoItemSwapTone::ReleaseData() {
  m_before.reset();
  m_after.reset();
}

// ---- distortion

namespace {

// Only the rectangle is read back, so the copy is made without clearing.
UCVOffscreen *CopyRect(UCVOffscreen *from, const UCRect &r) {
  // The image is as large as its source, so the rectangle keeps its coordinates. The caller owns
  // it.
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(from->GetBitCount());
  try {
    image->EnableClear(0);
    image->Create(ucGetVirtualMemory(), from->GetWidth(), from->GetHeight(), from->GetResolution());
    // With an empty rectangle the image stays unfilled but not null, which still tells Restore
    // that a map existed.
    if (!r.IsRectEmpty()) image->Copy(r.left, r.top, r.Width(), r.Height(), from, r.left, r.top, 1);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

// Keeps a rectangle at the same place on the page when the layer's offset changes. With left 20,
// an offset going from 10 to 4 gives 20 + 10 - 4 = 26, and 10 + 20 equals 4 + 26.
UCRect Moved(const UCRect &r, const UCPoint &from, const UCPoint &to) {
  UCRect out = r;
  out.OffsetRect(from.x - to.x, from.y - to.y);
  return out;
}

}  // namespace

CDoItemToneDistortion::CDoItemToneDistortion(CPageDocHandler *owner, QVToneLayer *layer, const UCRect &rect,
                                             int useGiven, UCVOffscreen *given)
    : CDoItem(owner), m_tone(layer) {
  m_kind = DOITEM_KIND_BITMAP;
  // A null map, given or the layer's own, is recorded as no map, so undo turns distortion off.
  if (layer) SaveBefore(rect, useGiven ? given : layer->GetDistortionOffscreen());
}

CDoItemToneDistortion::~CDoItemToneDistortion() { ClearStates(); }

void CDoItemToneDistortion::ClearStates() {
  UCVOffscreen::DeleteOffscreen(m_before.image);
  UCVOffscreen::DeleteOffscreen(m_after.image);
  m_before = _DISTORTIONSTATE();
  m_after = _DISTORTIONSTATE();
}

void CDoItemToneDistortion::SaveBefore(const UCRect &rect, UCVOffscreen *map) {
  try {
    if (map) m_before.image = CopyRect(map, rect);
    m_before.offset = m_tone->GetRealOffset();
    m_before.rect = rect;
  } catch (...) {
    ClearStates();
    throw;
  }
}

void CDoItemToneDistortion::SaveAfter() {
  if (m_after.image || m_before.rect.IsRectEmpty()) return;
  const UCPoint now = m_tone->GetRealOffset();
  // The layer may have moved since the before state, so the same page area is looked up at its
  // present offset.
  const UCRect r = Moved(m_before.rect, m_before.offset, now);
  try {
    if (UCVOffscreen *map = m_tone->GetDistortionOffscreen()) m_after.image = CopyRect(map, r);
    m_after.offset = now;
    m_after.rect = r;
  } catch (...) {
    ClearStates();
    throw;
  }
}

void CDoItemToneDistortion::Restore(UNDO_REPORT &report, const _DISTORTIONSTATE &s) {
  // The target is in today's map coordinates, while the saved image is still read at s.rect.
  const UCRect t = Moved(s.rect, s.offset, m_tone->GetRealOffset());
  if (s.image) {
    // Redoing a first distortion finds no map, so distortion is switched on to get one to copy
    // into.
    if (!m_tone->GetDistortionOffscreen()) m_tone->SetEnableDistortion(1, 0);
    if (UCVOffscreen *map = m_tone->GetDistortionOffscreen(); map && !t.IsRectEmpty())
      map->Copy(t.left, t.top, t.Width(), t.Height(), s.image, s.rect.left, s.rect.top, 1);
  } else {
    m_tone->SetEnableDistortion(0, 1);
  }
  UCRect redraw = t;
  if (!m_tone->IsVisibility()) {
    m_tone->SetVisibility(1);
    // A layer that was hidden has to appear as a whole, not just in the restored rectangle.
    redraw = UCRect(0, 0, m_tone->GetWidth(), m_tone->GetHeight());
  }
  report.AddRect(m_tone->LayerToPage(redraw));
  report.flags |= 0x4;
  m_tone->PushModify();
}

void CDoItemToneDistortion::Undo(UNDO_REPORT &report) {
  if (!m_tone) return;
  DoOwnerMakeCurrent(m_owner, m_tone);
  if (!m_after.image) SaveAfter();
  Restore(report, m_before);
}

void CDoItemToneDistortion::Redo(UNDO_REPORT &report) {
  if (!m_tone) return;
  DoOwnerMakeCurrent(m_owner, m_tone);
  Restore(report, m_after);
}

uint64_t CDoItemToneDistortion::GetUsedMemory(int flag) {
  return (m_before.image ? m_before.image->GetUsedMemory(flag) : 0) +
         (m_after.image ? m_after.image->GetUsedMemory(flag) : 0);
}
