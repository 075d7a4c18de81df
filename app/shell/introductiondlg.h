// The small dialog shown while the information check is still waiting after a second: a text, a marquee
// bar and a cancel button. It ends itself once the worker has ended.
#pragma once

#include "app/controls/ucwdialogimpl.h"

class CIntroduction;

class CWIntroductionDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int { IDC_TEXT = 1001, IDC_PROGRESS = 1002 };
  static constexpr UINT_PTR kPollTimer = 1;
  static constexpr UINT kPollMs = 10;

  explicit CWIntroductionDlg(CIntroduction &introduction);
  int GetTemplateID() override;
  int DataToControls() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  CIntroduction &m_introduction;
};
