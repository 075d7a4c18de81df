/*
 * Completes a dialog record just before the system call: owner, hook flag and hook. The shared
 * hook opens and closes the program's modal state from the dialog's own messages, so the two stay
 * paired.
 */
#include "app/controls/ucwprintdialog.h"

#include "common/dialog/ucwdialog.h"
#include "common/window/ucwenv.h"
#include "platform/win/windows.h"

UINT_PTR ucwModalDialogHook(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) ucwModalDlgInitialize(dialog, 0);
  else if (msg == WM_DESTROY) ucwModalDlgDestroy(dialog);
  return 0;
}

UCWPageSetupDlg::UCWPageSetupDlg(DWORD flags) {
  m_psd.lStructSize = sizeof m_psd;
  m_psd.Flags = flags;
}

UCWPageSetupDlg::~UCWPageSetupDlg() = default;

INT_PTR UCWPageSetupDlg::DoModal(HWND owner) {
  m_psd.hwndOwner = owner ? owner : ucwGetMainWnd();
  m_psd.Flags |= PSD_ENABLEPAGESETUPHOOK;
  m_psd.lpfnPageSetupHook = ucwModalDialogHook;
  // A failed call also gives 2, the same as a cancel.
  return PageSetupDlgA(&m_psd) ? 1 : 2;
}

UCWPrintDialog::UCWPrintDialog(DWORD flags) {
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = flags;
}

UCWPrintDialog::~UCWPrintDialog() = default;

INT_PTR UCWPrintDialog::DoModal(HWND owner) {
  m_pd.hwndOwner = owner ? owner : ucwGetMainWnd();
  m_pd.Flags |= PD_ENABLEPRINTHOOK;
  HWND main = ucwGetMainWnd();
  // Without a main window the instance stays null.
  m_pd.hInstance = main ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(main, GWLP_HINSTANCE)) : nullptr;
  // A caller's own hook replaces the modal handling as well.
  if (!m_pd.lpfnPrintHook) m_pd.lpfnPrintHook = ucwModalDialogHook;
  return PrintDlgA(&m_pd) ? 1 : 2;
}
