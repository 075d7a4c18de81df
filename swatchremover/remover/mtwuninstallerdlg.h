// The uninstaller's dialog, which is at the same time its engine: the installed packs, and the removal
// of the chosen one under the progress dialog.
#pragma once

#include "app/controls/ucwcontrol.h"
#include "app/controls/ucwdialogimpl.h"
#include "common/window/ucwcombobox.h"
#include "swatchloader/shared/mtprogressdlg.h"
#include "swatchremover/remover/mtuninstaller.h"

class MTWUninstallerDlg : public UCWDialogImplT<UCWindow>, public MTUninstaller {
 public:
  enum : int { IDC_PROMPT = 1002, IDC_PACKS = 1000, IDC_UNINSTALL = 1005 };

  // module: the program's, which carries the text table and the templates.
  explicit MTWUninstallerDlg(HMODULE module);
  ~MTWUninstallerDlg() override;

  int GetTemplateID() override { return 129; }
  void AttachControls() override;
  int DataToControls() override;
  int OnCancel() override;
  void OnFinalMessage(HWND hwnd) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void Refresh() override;
  void EnableCancel(int enable) override;
  int IsCancelled() override;
  void ShowProgress(int show) override;
  void SetProgressText(const char *text) override;
  void SetProgressItemText(const char *text) override;
  void StartProgress(int items, int64_t units) override;
  void StepProgress(int items, int64_t units) override;

  MTWProgressDlg &GetProgressDlg() { return m_progress.GetDialog(); }

 private:
  UCWControl m_prompt;
  UCWComboBox m_packList;
  UCWControl m_uninstallButton;
  MTProgressHost m_progress;
};
