/*
 * Carries the merge choice between m_merge and check box 1000.
 */
#include "app/dialogs/layerdialogs.h"

#include <cstdlib>

#include "app/dialogs/dialogitems.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerproperty.h"
#include "platform/res/qvres.h"

CWSimpleToneDlg::CWSimpleToneDlg(CPageDocHandler *handler, QVLayer *preview, int hasSelection, int)
    : m_handler(handler), m_preview(preview), m_hasSelection(hasSelection) {}

int CWSimpleToneDlg::DataToControls() {
  CheckDlgButton(m_hWnd, 1000, m_merge ? BST_CHECKED : BST_UNCHECKED);
  // Joining an equal tone layer paints the selection, so it asks for one.
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1000), m_hasSelection ? TRUE : FALSE);
  return 1;
}

int CWSimpleToneDlg::ControlsToData() {
  // Disabling box 1000 leaves its check mark in place, so with no selection m_merge comes back as
  // it was shown: 1 stays 1.
  m_merge = IsDlgButtonChecked(m_hWnd, 1000) == BST_CHECKED ? 1 : 0;
  return 1;
}
