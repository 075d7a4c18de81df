/*
 * Copies the page information when the record is built and puts crop-mark settings back from such
 * copies on undo and redo. The state to redo to is copied by the first Undo just before it writes,
 * so Redo does nothing until an Undo has run. Undo takes one step off the page's modify count and
 * Redo adds it again.
 */
#include "app/history/doitempageinfo.h"

#include "app/history/doowner_p.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"

CDoItemPageInfo::CDoItemPageInfo(CPageDocHandler *owner) : CDoItem(owner) {
  if (QVPageDocument *page = DoOwnerPage(owner)) m_before = new QVPageInfo(*page->GetPageInfo());
  SetNameById(5513);
}

CDoItemPageInfo::~CDoItemPageInfo() { CDoItemPageInfo::ReleaseData(); }

void CDoItemPageInfo::ReleaseData() {
  delete m_before;
  delete m_after;
  m_before = m_after = nullptr;
}

void CDoItemPageInfo::ApplyTombowSettings(QVPageInfo &d, const QVPageInfo &s) {
  d.EnableDimension(s.IsEnableDimension());
  // With the dimension off the stored copy answers the paper and a ditch of 0.
  d.SetTombowWidth(s.GetTombowWidth());
  d.SetTombowHeight(s.GetTombowHeight());
  d.SetTombowDitch(s.GetTombowDitch());
  d.SetEdgeWidth(s.GetEdgeWidth());
  d.SetEdgeHeight(s.GetEdgeHeight());
  d.SetEdgeOffsetX(s.GetEdgeOffsetX());
  d.SetEdgeOffsetY(s.GetEdgeOffsetY());
  d.SetUnit(s.GetUnit());
  const uint32_t stored = s.GetPageMode();
  uint32_t mode = d.GetPageMode();
  // The two bits change places only when the stored mode has one and the page the other; a stored
  // mode with neither leaves the page's. Stored 0x11 over a page at 0x26 gives 0x15: 0x4 survives.
  if ((stored & 0x1) && (mode & 0x2))
    mode = (mode & ~0x2u) | 0x1;
  else if ((stored & 0x2) && (mode & 0x1))
    mode = (mode & ~0x1u) | 0x2;
  mode &= ~0x70u;
  mode |= (stored & 0x10) ? 0x10 : (stored & 0x20) ? 0x20 : 0x40;
  d.SetPageMode(mode);
  double mm = 0;
  const int merge = s.GetTombowMerge(mm);
  d.SetTombowMerge(merge, UCLength(mm, 2));
}

void CDoItemPageInfo::Apply(UNDO_REPORT &report, const QVPageInfo &s) {
  QVPageDocument *page = DoOwnerPage(m_owner);
  if (!page) return;
  ApplyTombowSettings(*page->GetPageInfo(), s);
  report.flags |= 0x1;
}

void CDoItemPageInfo::Undo(UNDO_REPORT &report) {
  QVPageDocument *page = DoOwnerPage(m_owner);
  if (!page || !m_before) return;
  // Must be copied before Apply overwrites the page; later undos keep this first copy.
  if (!m_after) m_after = new QVPageInfo(*page->GetPageInfo());
  Apply(report, *m_before);
  page->PopModify();
}

void CDoItemPageInfo::Redo(UNDO_REPORT &report) {
  QVPageDocument *page = DoOwnerPage(m_owner);
  if (!page || !m_after) return;
  Apply(report, *m_after);
  page->PushModify();
}
