#include "app/dialogs/modalloopdlg.h"

#include "platform/res/qvres.h"

CWModalLoopDlg::CWModalLoopDlg() { SetModule(qvResGetModule()); }

INT_PTR CWModalLoopDlg::DoModalLoop(int32_t flag) {
  m_loopFlag = flag;
  return DoModal(ucwGetMainWnd());
}
