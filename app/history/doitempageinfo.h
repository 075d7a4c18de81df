// Undo record of a page's crop-mark and page-edge settings. It keeps whole copies of the page
// information but writes back only those settings, never the page's size or resolution.
#pragma once

#include <memory>

#include "app/history/doitem.h"

class QVPageInfo;

class CDoItemPageInfo : public CDoItem {
 public:
  explicit CDoItemPageInfo(CPageDocHandler *owner);
  ~CDoItemPageInfo() override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  void ReleaseData() override;
  // Writes the crop-mark, edge, unit, merge and page-mode settings of one page information into
  // another; its size and resolution stay.
  static void ApplyTombowSettings(QVPageInfo &to, const QVPageInfo &from);

 private:
  void Apply(UNDO_REPORT &report, const QVPageInfo &stored);

  QVPageInfo *m_before = nullptr;
  QVPageInfo *m_after = nullptr;
};
