// The new page dialog: a page described by numbers on one tab or chosen among templates on the other,
// beside a preview; remembers its tab, size and template view between runs.
#pragma once

#include <cstdint>

#include "app/dialogs/pagechoicedlg.h"
#include "app/windows/pagedlgdata.h"

enum : uint32_t { QVALERT_NEWPAGE_MEMORY = 0xD0800009 };

class CWNewPageDlg : public CWPageChoiceDlg {
 public:
  enum : int { IDD = 779 };

  // fromStore: the record is read from the settings store now and written back when the window goes.
  explicit CWNewPageDlg(int fromStore = 1);

  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  int ControlsToData() override;
  const RESIZEANCHOR *GetResizeAnchors(int &count) const override;

  CPageDlgData m_data;

 protected:
  void OnDestroyDialog() override;

 private:
  int32_t m_fromStore;
};
