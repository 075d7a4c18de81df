/*
 * Lists the install records and runs the engine's Uninstall for the selected one. Positions in the
 * list are used as record indexes, so the list is rebuilt whenever the records are reloaded.
 * Uninstall itself ends in the virtual Refresh, which brings the list, the button and the prompt
 * up to date, and its progress calls are passed on to m_progress.
 */
#include "swatchremover/remover/mtwuninstallerdlg.h"

#include <string>

#include "common/base/ucalert.h"
#include "common/window/ucwenv.h"
#include "swatchloader/shared/mttexts.h"

MTWUninstallerDlg::MTWUninstallerDlg(HMODULE module) : m_progress(module) {
  SetModule(module);
  MTLoadTextTable(m_messages, module);
}

MTWUninstallerDlg::~MTWUninstallerDlg() = default;

void MTWUninstallerDlg::AttachControls() {
  AttachControl(IDC_PROMPT, m_prompt);
  m_packList = FindDlgItem(IDC_PACKS);
  AttachControl(IDC_UNINSTALL, m_uninstallButton);
}

int MTWUninstallerDlg::DataToControls() {
  ucwSetMainWnd(m_hWnd, nullptr);
  m_alertOwner = m_hWnd;
  UCString caption;
  GetTitleText(caption);
  // Alerts shown from here on carry the dialog's own caption.
  UCAlert::SetTitleText(caption);
  Refresh();
  CenterWindow();
  return 1;
}

int MTWUninstallerDlg::OnCancel() {
  m_progress.Destroy();
  return 1;
}

void MTWUninstallerDlg::OnFinalMessage(HWND hwnd) {
  // The main window is cleared only if it is still this one, so a window set since then is kept.
  if (ucwGetMainWnd() == hwnd) ucwSetMainWnd(nullptr, nullptr);
  m_alertOwner = nullptr;
}

BOOL MTWUninstallerDlg::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT &result, DWORD) {
  // Everything but a click on the uninstall button is left to the default handling.
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || LOWORD(wParam) != IDC_UNINSTALL) return FALSE;
  const int selected = m_packList.GetCurSel();
  // A negative selection means that no entry is chosen. Otherwise the position is the record's
  // index, which holds as long as Refresh adds the entries in record order.
  if (selected >= 0) Uninstall(selected);
  result = 0;
  return TRUE;
}

void MTWUninstallerDlg::Refresh() {
  MTUninstaller::Refresh();
  // Without a window there are no controls to fill, so the call just reloads the records.
  if (!IsValid()) return;
  m_packList.ResetContent();
  const int count = m_installInfo.GetCount();
  for (int i = 0; i < count; ++i) {
    const INSTALLINFO *record = m_installInfo.GetAt(i);
    const std::string entry = std::string(record->title.GetStr()) + " --- " + record->description.GetStr();
    m_packList.AddString(entry.c_str());
  }
  // Selecting the first entry lets the button work at once, also after a removal has emptied and
  // refilled the list.
  if (count > 0) m_packList.SetCurSel(0);
  ::EnableWindow(m_packList, count > 0 ? TRUE : FALSE);
  m_uninstallButton.EnableWindow(count > 0 ? TRUE : FALSE);
  UCString prompt;
  m_messages.LoadStringA(prompt, count > 0 ? MTTEXT_PROMPT_CHOOSE_RECORD : MTTEXT_PROMPT_NOTHING_INSTALLED);
  m_prompt.SetTitleText(prompt);
}

void MTWUninstallerDlg::EnableCancel(int enable) { m_progress.EnableCancel(enable); }
int MTWUninstallerDlg::IsCancelled() { return m_progress.IsCancelled(); }
void MTWUninstallerDlg::ShowProgress(int show) { m_progress.Show(show, *this); }
void MTWUninstallerDlg::SetProgressText(const char *text) { m_progress.SetText(text); }
void MTWUninstallerDlg::SetProgressItemText(const char *text) { m_progress.SetItemText(text); }
void MTWUninstallerDlg::StartProgress(int items, int64_t units) { m_progress.Start(items, units); }
void MTWUninstallerDlg::StepProgress(int items, int64_t units) { m_progress.Step(items, units); }
