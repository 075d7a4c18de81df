// The new page dialog: a page described by numbers on one tab or chosen among templates on the other,
// beside a preview; remembers its tab, size and template view between runs.
#pragma once

#include <cstdint>

#include "app/controls/ucwtabctrl.h"
#include "app/dialogs/pageinputctrl.h"
#include "app/dialogs/pagepreviewctrl.h"
#include "app/dialogs/pagetemplatectrl.h"
#include "app/dialogs/resizedlgbase.h"
#include "app/windows/pagedlgdata.h"

enum : uint32_t { QVALERT_NEWPAGE_MEMORY = 0xD0800009 };

class CWNewPageDlg : public UCWResizeDlgBaseT<UCWDialogImplT<UCWindow>> {
 public:
  enum : int { IDD = 779, ID_TAB = 1523, ID_PREVIEW_PLACE = 1521 };

  // fromStore: the record is read from the settings store now and written back when the window goes.
  explicit CWNewPageDlg(int fromStore = 1);
  ~CWNewPageDlg() override;

  int GetTemplateID() override { return IDD; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  const RESIZEANCHOR *GetResizeAnchors(int &count) const override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  CPageDlgData m_data;
  CWPageInputCtrl &Pane() { return m_pane; }
  CWPageTemplateCtrl &Browser() { return m_browser; }
  CWPagePreviewCtrl &Preview() { return m_preview; }
  int GetSelectedTab() const;

 protected:
  // The machine's memory the large-page question is asked against.
  virtual uint64_t PhysicalMemory() const;
  void UpdatePreview(int tab);
  void PlacePanes();

 private:
  CWPageInputCtrl m_pane;
  CWPageTemplateCtrl m_browser;
  CWPagePreviewCtrl m_preview;
  UCWTabCtrl m_tab;
  HICON m_smallIcon = nullptr;
  int32_t m_fromStore;
};
