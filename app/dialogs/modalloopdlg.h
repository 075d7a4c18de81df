// A dialog that runs in a loop of its own while the page window and one palette stay usable, in its
// least form: the loop is the dialog's modal loop over the main window.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"

class CWModalLoopDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWModalLoopDlg();
  // IDOK or IDCANCEL; the flag is kept for the dialogs that read it.
  virtual INT_PTR DoModalLoop(int32_t flag);

 protected:
  int32_t m_loopFlag = 0;
};
