/*
 * Fills the shared page choice dialog from a record and puts an accepted page back into it. The
 * panes are set up from m_data, OK is checked before m_data changes, and destroying the window
 * stores tab, rectangle and view after Cancel too.
 */
#include "app/dialogs/newpagedlg.h"

#include <iterator>

namespace {

constexpr RESIZEANCHOR kAnchors[] = {{CWNewPageDlg::ID_TAB, 0xF},
                                     {CWNewPageDlg::ID_PREVIEW_PLACE, 0xE},
                                     {IDOK, 0xC},
                                     {IDCANCEL, 0xC}};

}  // namespace

CWNewPageDlg::CWNewPageDlg(int fromStore) : m_fromStore(fromStore) {
  if (m_fromStore) m_data.Load();
}

const RESIZEANCHOR *CWNewPageDlg::GetResizeAnchors(int &count) const {
  count = static_cast<int>(std::size(kAnchors));
  return kAnchors;
}

int CWNewPageDlg::DataToControls() {
  SetUpPanes(m_data.info.pageInfo, m_data.viewInfo, m_data.viewInfo.TabIndex, m_data.dlgRect);
  return 1;
}

int CWNewPageDlg::ControlsToData() {
  QVPageInfo chosen;
  UCFilePath templatePath;
  // Both checks work on locals, so a refused choice or a No leaves m_data untouched.
  if (!TakeChoice(chosen, templatePath)) return 0;
  if (!AskAboutMemory(chosen, QVALERT_NEWPAGE_MEMORY)) return 0;
  m_data.info.pageInfo = chosen;
  m_data.info.templatePath = templatePath;
  m_data.info.structure = 1;
  return 1;
}

void CWNewPageDlg::OnDestroyDialog() {
  KeepViewState(m_data.viewInfo, m_data.dlgRect);
  m_data.tabIndex = m_data.viewInfo.TabIndex;
  if (m_fromStore) m_data.Save();
}
