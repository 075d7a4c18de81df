#include "app/history/doitemselectarea.h"

#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayer.h"

uint32_t DoSelectionReportFlags() {
  QVMain *main = QVMain::GetMain();
  return 0x40u | (main && main->m_colorSelectArea ? 0x2u : 0u);
}

namespace {

CSelectArea *OwnerSelection(CPageDocHandler *owner) { return owner ? owner->GetSelectArea() : nullptr; }

UCPoint MaskOffset(CSelectArea *area) {
  QVLayer *mask = area->GetLayer(0);
  return mask ? mask->GetRealOffset() : UCPoint(0, 0);
}

UCVOffscreen *NewImage(int bits, const UCVOffscreen *like) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  try {
    image->Create(ucGetVirtualMemory(), like->GetWidth(), like->GetHeight(), like->GetResolution());
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

void CopyIn(UCVOffscreen *to, UCVOffscreen *from, const UCRect &r) {
  if (!r.IsRectEmpty()) to->Copy(r.left, r.top, r.Width(), r.Height(), from, r.left, r.top, 1);
}

int HasMask(int32_t state) { return state == SELECTAREA_RECT || state == SELECTAREA_SHAPE; }

}  // namespace

// ---- mask changes

CDoItemSelectArea::CDoItemSelectArea(CPageDocHandler *owner) : CDoItem(owner) { m_kind = DOITEM_KIND_SELECTAREA; }

CDoItemSelectArea::~CDoItemSelectArea() {
  if (m_recording && m_recording->GetRecord() == this) m_recording->EndRecord();
  UCVOffscreen::DeleteOffscreen(m_before.image);
  UCVOffscreen::DeleteOffscreen(m_after.image);
}

int32_t CDoItemSelectArea::Begin(CSelectArea *area) {
  m_recording = area;
  area->SetRecord(this);
  area->GetRect(m_before.bounds, 0);
  m_before.offset = MaskOffset(area);
  m_before.state = static_cast<int32_t>(area->GetState());
  return m_before.state;
}

void CDoItemSelectArea::SaveArea(const UCRect &rect) {
  UCVOffscreen *img = m_recording ? m_recording->GetOffscreen(0) : nullptr;
  if (!img) return;
  const UCRect r = rect & img->GetRect();
  if (r.IsRectEmpty()) return;
  const int saves = HasMask(m_before.state);
  if (m_area.IsRectEmpty()) {
    if (saves) {
      if (!m_before.image) m_before.image = NewImage(img->GetBitCount(), img);
      CopyIn(m_before.image, img, r & m_before.bounds);
    }
    m_area = r;
    return;
  }
  UCRect n = r;
  n.UnionRect(&m_area);
  const UCRect c = n & m_before.bounds;
  if (saves && !c.IsRectEmpty() && m_before.image) {
    // Only what lies outside the area saved so far, so each old pixel is copied once.
    const UCRect &a = m_area;
    if (c.top < a.top) CopyIn(m_before.image, img, UCRect(c.left, c.top, c.right, a.top));
    if (c.bottom > a.bottom) CopyIn(m_before.image, img, UCRect(c.left, a.bottom, c.right, c.bottom));
    if (c.left < a.left) CopyIn(m_before.image, img, UCRect(c.left, a.top, a.left, a.bottom) & c);
    if (c.right > a.right) CopyIn(m_before.image, img, UCRect(a.right, a.top, c.right, a.bottom) & c);
  }
  m_area = n;
}

int32_t CDoItemSelectArea::End(CSelectArea *area) {
  if (!area) area = m_recording;
  if (m_area.IsRectEmpty()) {
    if (area && area->GetRecord() == this) area->EndRecord();
    m_recording = nullptr;
    return 0;
  }
  if (area) {
    area->EndRecord();
    m_after.offset = MaskOffset(area);
    m_after.state = static_cast<int32_t>(area->GetState());
  }
  m_after.bounds = m_area;
  m_recording = nullptr;
  return 1;
}

uint64_t CDoItemSelectArea::GetUsedMemory(int flag) {
  return (m_before.image ? m_before.image->GetUsedMemory(flag) : 0) +
         (m_after.image ? m_after.image->GetUsedMemory(flag) : 0);
}

void CDoItemSelectArea::SaveAfter(CSelectArea *area) {
  if (!HasMask(m_after.state) || m_after.image) return;
  UCVOffscreen *img = area->GetOffscreen(0);
  if (!img) return;
  const UCPoint now = MaskOffset(area);
  UCRect r = m_after.bounds;
  r.OffsetRect(m_before.offset.x - now.x, m_before.offset.y - now.y);
  area->GetRect(m_after.bounds, 0);
  m_after.offset = now;
  m_after.image = NewImage(img->GetBitCount(), img);
  CopyIn(m_after.image, img, r & img->GetRect());
}

void CDoItemSelectArea::Restore(CSelectArea *area, UNDO_REPORT &report, const _SELECTSTATE &s) {
  if (s.state == SELECTAREA_ALL) {
    area->SelectAll(report.view);
  } else if (s.state == SELECTAREA_NONE) {
    area->Clear(1, 0, 1);
  } else if (UCVOffscreen *img = area->GetOffscreen(0)) {
    const UCPoint now = MaskOffset(area);
    UCRect t = s.bounds;
    t.OffsetRect(s.offset.x - now.x, s.offset.y - now.y);
    const int bits = s.image ? s.image->GetBitCount() : img->GetBitCount();
    if (bits == img->GetBitCount()) {
      img->DestroyAllBlock();
    } else {
      UCVOffscreen *fresh = NewImage(bits, img);
      QVLayer *mask = area->GetLayer(0);
      UCVOffscreen::DeleteOffscreen(img);
      mask->SetOffscreenImage(fresh);
      mask->SetBitCount(bits);
      img = fresh;
    }
    if (s.image && !t.IsRectEmpty())
      img->Copy(t.left, t.top, t.Width(), t.Height(), s.image, s.bounds.left, s.bounds.top, 1);
    area->SetRect(t, 0);
    area->SetState(s.state, 1);
  }
  report.flags |= DoSelectionReportFlags();
}

void CDoItemSelectArea::Undo(UNDO_REPORT &report) {
  CSelectArea *area = OwnerSelection(m_owner);
  if (!area) return;
  if (!report.extra) SaveAfter(area);
  Restore(area, report, m_before);
}

void CDoItemSelectArea::Redo(UNDO_REPORT &report) {
  if (CSelectArea *area = OwnerSelection(m_owner)) Restore(area, report, m_after);
}

// ---- moves

CDoItemMoveSelectArea::CDoItemMoveSelectArea(CPageDocHandler *owner) : CDoItem(owner) {
  m_kind = DOITEM_KIND_MOVESELECT;
  SetNameById(5213);
}

void CDoItemMoveSelectArea::Begin(CSelectArea *) {}

void CDoItemMoveSelectArea::Move(const UCPoint &offset) {
  m_undo -= offset;
  m_redo += offset;
}

int32_t CDoItemMoveSelectArea::End(CSelectArea *) { return m_undo.x != 0 || m_undo.y != 0; }

int32_t CDoItemMoveSelectArea::CanMerge(CDoItem *next) { return next && next->GetKind() == m_kind; }

void CDoItemMoveSelectArea::Apply(UNDO_REPORT &report, const UCPoint &offset) {
  if (CSelectArea *area = OwnerSelection(m_owner))
    if (QVLayer *mask = area->GetLayer(0)) mask->OffsetOffset(offset);
  report.flags |= DoSelectionReportFlags();
}

void CDoItemMoveSelectArea::Undo(UNDO_REPORT &report) { Apply(report, m_undo); }
void CDoItemMoveSelectArea::Redo(UNDO_REPORT &report) { Apply(report, m_redo); }
