// The installer's dialog, which is at the same time its engine: the packs on the discs in the drives,
// installing one of them or a pack folder the person chooses, the tone-data import, and the progress of
// each under a progress dialog whose Cancel the engine sees at its next check.
#pragma once

#include "app/controls/ucwcontrol.h"
#include "app/controls/ucwdialogimpl.h"
#include "common/window/ucwcombobox.h"
#include "swatchloader/engine/mtinstaller.h"
#include "swatchloader/shared/mtprogressdlg.h"

class MTWInstallerDlg : public UCWDialogImplT<UCWindow>, public MTInstaller {
 public:
  enum : int {
    IDC_PROMPT = 1002,
    IDC_PACKS = 1000,
    IDC_FROM_DISC = 1005,
    IDC_FROM_FOLDER = 1006,
    IDC_IMPORT_TONES = 1007,
  };

  // module: the program's, which carries the text table and the templates.
  explicit MTWInstallerDlg(HMODULE module);
  ~MTWInstallerDlg() override;

  int GetTemplateID() override { return 129; }
  void AttachControls() override;
  int DataToControls() override;
  int OnCancel() override;
  void OnFinalMessage(HWND hwnd) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void EnumerateSourceDrives(MTFilePathArray &roots) override;
  void GetVolumeLabel(UCString &label, const UCFilePath &root) override;
  void RefreshPackList() override;
  int ChooseFolder(UCFilePath &folder, const char *prompt) override;
  void EnableCancel(int enable) override;
  int IsCancelled() override;
  void ShowProgress(int show) override;
  void SetProgressText(const char *text) override;
  void SetProgressItemText(const char *text) override;
  void StartProgress(int items, int64_t units) override;
  void StepProgress(int items, int64_t units) override;

  MTWProgressDlg &GetProgressDlg() { return m_progress.GetDialog(); }
  const UCFilePath &GetLastFolder() const { return m_lastFolder; }

 private:
  UCWControl m_prompt;
  UCWComboBox m_packList;
  UCWControl m_toneButton;
  MTProgressHost m_progress;
  UCFilePath m_lastFolder;
};
