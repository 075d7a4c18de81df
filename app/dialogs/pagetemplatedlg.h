// The settings of one page template: its page properties, name and memo beside a preview. Works on a
// copy; the result is read after OK.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/pageinputctrl.h"
#include "app/dialogs/pagepreviewctrl.h"

class UCVOffscreen;

class CWPageTemplateDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int { IDD = 423, ID_NAME = 1164, ID_MEMO = 1166, ID_PANE_PLACE = 1139, ID_PREVIEW_PLACE = 1138 };

  // readOnly: nothing may change. keepSizeOptions clear: the page size and resolution stay fixed.
  CWPageTemplateDlg(const QVPageInfo &info, int readOnly, int keepSizeOptions);

  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  // Shown in the preview; stays the caller's.
  void SetThumbnail(UCVOffscreen *thumbnail) { m_thumbnail = thumbnail; }
  const QVPageInfo &GetPageInfo() const { return m_result; }
  CWPageInputCtrl &Pane() { return m_pane; }
  CWPagePreviewCtrl &Preview() { return m_preview; }

 private:
  CWPageInputCtrl m_pane;
  CWPagePreviewCtrl m_preview;
  UCWEdit m_name, m_memo;
  QVPageInfo m_result;
  UCVOffscreen *m_thumbnail = nullptr;
};
