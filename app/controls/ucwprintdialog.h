// Thin owners of the page-setup and print dialog records: the caller fills and reads the record, and the
// dialog runs inside the program's modal state. The device handles in the records belong to the caller.
#pragma once

#include "platform/win/wincommdlg.h"

class UCWPageSetupDlg {
 public:
  explicit UCWPageSetupDlg(DWORD flags);
  virtual ~UCWPageSetupDlg();
  // 1 when the user pressed OK, else 2. The owner defaults to the main window.
  INT_PTR DoModal(HWND owner = nullptr);

  PAGESETUPDLGA m_psd{};
};

class UCWPrintDialog {
 public:
  explicit UCWPrintDialog(DWORD flags);
  virtual ~UCWPrintDialog();
  // 1 on OK, else 2. A print hook the caller set stays in place.
  INT_PTR DoModal(HWND owner = nullptr);

  PRINTDLGA m_pd{};
};

// Starts the modal state when the dialog opens and ends it when it goes; lets the dialog go on.
UINT_PTR ucwModalDialogHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
