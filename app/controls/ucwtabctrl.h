// The system tab control with one page window per tab: only the selected tab's page is shown.
#pragma once

#include "app/controls/ucwcontrol.h"
#include "common/memory/uctarray.h"

class UCWTabCtrl : public UCWControl {
 public:
  UCWTabCtrl() = default;
  ~UCWTabCtrl() override;

  void GetWndClassName(UCString &name) override { name = "SysTabControl32"; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  // index -1 appends. The page (none for a tab without one) is moved onto the display area. 1 when the
  // tab was inserted.
  int InsertPage(HWND page, const char *text, int index);
  // Selects the tab and shows its page alone.
  void SetCurSel(int index);
  HWND GetPage(int index) const { return index >= 0 && index < m_pages.GetSize() ? m_pages[index] : nullptr; }
  int GetPageCount() const { return m_pages.GetSize(); }

 protected:
  void OnSelChange();

 private:
  void ShowOnly(int index);

  UCTArray<HWND> m_pages;
};
