// The frame of the dialogs that describe new pages: a page by numbers on one tab or a template on the
// other, beside a preview; resizable only sideways, never below its first width.
#pragma once

#include <cstdint>

#include "app/controls/ucwtabctrl.h"
#include "app/dialogs/pageinputctrl.h"
#include "app/dialogs/pagepreviewctrl.h"
#include "app/dialogs/pagetemplatectrl.h"
#include "app/dialogs/resizedlgbase.h"
#include "app/windows/pagedlgdata.h"

class CWPageChoiceDlg : public UCWResizeDlgBaseT<UCWDialogImplT<UCWindow>> {
 public:
  enum : int { ID_TAB = 1523, ID_PREVIEW_PLACE = 1521 };

  CWPageChoiceDlg();
  ~CWPageChoiceDlg() override;

  void AttachControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  CWPageInputCtrl &Pane() { return m_pane; }
  CWPageTemplateCtrl &Browser() { return m_browser; }
  CWPagePreviewCtrl &Preview() { return m_preview; }
  int GetSelectedTab() const;

 protected:
  // The machine's memory the large-page question is asked against.
  virtual uint64_t PhysicalMemory() const;
  // The record's state kept as the window goes (view, tab and rectangle are read by then).
  virtual void OnDestroyDialog() {}
  // Builds the panes over the page and the template view and shows the tab; a stored rectangle gives
  // the width only.
  void SetUpPanes(const QVPageInfo &page, const CPageDlgViewInfo &view, int tab, const RECT &dlgRect);
  // The page chosen: the focused template of tab 1, or the checked page of tab 0; 0 refuses.
  int TakeChoice(QVPageInfo &page, UCFilePath &templatePath);
  // At 1200 dpi and more, a page as large as the memory is asked about first; 0 when the answer is No.
  int AskAboutMemory(const QVPageInfo &page, unsigned alertId);
  // The template view, the tab shown and the window's rectangle, as the window goes.
  void KeepViewState(CPageDlgViewInfo &view, RECT &dlgRect);
  void UpdatePreview(int tab);
  void PlacePanes();

 private:
  CWPageInputCtrl m_pane;
  CWPageTemplateCtrl m_browser;
  CWPagePreviewCtrl m_preview;
  UCWTabCtrl m_tab;
  HICON m_smallIcon = nullptr;
  // The tab shown at the start, then as the window went.
  int m_keptTab = 0;
};
