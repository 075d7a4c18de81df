/*
 * Shows the page count and placement from the dialog's record, checks the answers on OK and keeps
 * the view state when the window goes. The constructor loads the record unless the caller fills
 * it, DataToControls shows it, and ControlsToData can refuse at three successive steps by
 * returning 0. OnDestroyDialog also runs after a cancel, so the tab and the window rectangle
 * outlive one.
 */
#include "app/dialogs/insertpagedlg.h"

#include <iterator>

#include "app/controls/intvaluecheck.h"
#include "app/dialogs/dialogitems.h"

namespace {

constexpr RESIZEANCHOR kAnchors[] = {
    {CWInsertPageDlg::ID_TAB, 15}, {CWInsertPageDlg::ID_PREVIEW_PLACE, 14}, {IDOK, 12},
    {IDCANCEL, 12},                {CWInsertPageDlg::ID_PAGE_COUNT, 6},     {2111, 6},
    {2145, 6},                     {2146, 6},                               {2216, 6},
    {2223, 6},                     {CWInsertPageDlg::ID_BEFORE, 6},         {CWInsertPageDlg::ID_AFTER, 6}};

constexpr const char *kCounts[] = {"1", "2", "4", "8", "12", "16", "24", "32"};

}  // namespace

CWInsertPageDlg::CWInsertPageDlg(QVStoryDocument *story, int callerFilled)
    : m_data(story), m_callerFilled(callerFilled) {
  if (!m_callerFilled) m_data.Load();
}

const RESIZEANCHOR *CWInsertPageDlg::GetResizeAnchors(int &count) const {
  count = static_cast<int>(std::size(kAnchors));
  return kAnchors;
}

int CWInsertPageDlg::DataToControls() {
  // Must come before SetUpPanes, which is handed the tab index.
  if (m_useTemplate) m_data.viewInfo.TabIndex = 1;
  SetUpPanes(m_data.pageInfo, m_data.viewInfo, m_data.viewInfo.TabIndex, m_data.dlgRect);
  HWND counts = GetDlgItem(m_hWnd, ID_PAGE_COUNT);
  for (const char *c : kCounts) SendMessageA(counts, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
  SendMessageA(counts, CB_LIMITTEXT, 2, 0);
  SetDlgItemInt(m_hWnd, ID_PAGE_COUNT, static_cast<UINT>(m_data.pageCount), TRUE);
  CheckRadioButton(m_hWnd, ID_BEFORE, ID_AFTER, m_data.insertFront ? ID_BEFORE : ID_AFTER);
  return 1;
}

int CWInsertPageDlg::ControlsToData() {
  QVPageInfo chosen;
  UCFilePath templatePath;
  if (!TakeChoice(chosen, templatePath)) return 0;
  int count = 0;
  // The count can be typed as well as picked, so it is held to 1 to 99 here.
  if (!ulwIntValueCheck(m_hWnd, ID_PAGE_COUNT, count, 99, 1)) return 0;
  if (!m_data.SetInsertPages(m_hWnd, count, DlgItemChecked(m_hWnd, ID_BEFORE), chosen, templatePath)) return 0;
  KeepViewState(m_data.viewInfo, m_data.dlgRect);
  return 1;
}

void CWInsertPageDlg::OnDestroyDialog() {
  KeepViewState(m_data.viewInfo, m_data.dlgRect);
  // Copied after KeepViewState, so the record gets the tab shown last, and before Save, which
  // writes it.
  m_data.tabIndex = m_data.viewInfo.TabIndex;
  if (!m_callerFilled) m_data.Save();
}
