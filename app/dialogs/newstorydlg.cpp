/*
 * Runs the new story dialog: a page choice with page count, binding side and first side added. The
 * record comes from the settings store or from the caller, is shown by DataToControls and is
 * changed by ControlsToData only after each check has passed. Tab, rectangle and template view are
 * taken over when the window is destroyed, so they survive a Cancel while the count and sides do
 * not.
 */
#include "app/dialogs/newstorydlg.h"

#include <iterator>

#include "app/controls/intvaluecheck.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/storydialogs.h"

namespace {

constexpr RESIZEANCHOR kAnchors[] = {
    {CWNewStoryDlg::ID_TAB, 15},         {CWNewStoryDlg::ID_PREVIEW_PLACE, 14}, {CWNewStoryDlg::ID_STORY_INFO, 9},
    {IDOK, 12},                          {IDCANCEL, 12},                        {CWNewStoryDlg::ID_PAGE_COUNT, 6},
    {2145, 6},                           {2146, 6},                             {2147, 6},
    {2148, 6},                           {2082, 6},                             {CWNewStoryDlg::ID_BIND_RIGHT, 6},
    {CWNewStoryDlg::ID_BIND_LEFT, 6},    {CWNewStoryDlg::ID_START_LEFT, 6},     {CWNewStoryDlg::ID_START_RIGHT, 6}};

// Suggestions only: a typed count such as 5 is accepted too, since ControlsToData tests the range
// 1 to 99 and not this list.
constexpr const char *kCounts[] = {"1", "2", "4", "8", "12", "16", "24", "32"};

}  // namespace

CWNewStoryDlg::CWNewStoryDlg(int callerFilled) : m_callerFilled(callerFilled) {
  if (!m_callerFilled) m_data.Load();
}

const RESIZEANCHOR *CWNewStoryDlg::GetResizeAnchors(int &count) const {
  count = static_cast<int>(std::size(kAnchors));
  return kAnchors;
}

int CWNewStoryDlg::DataToControls() {
  SetUpPanes(m_data.create.pageInfo, m_data.viewInfo, m_data.viewInfo.TabIndex, m_data.dlgRect);
  HWND counts = GetDlgItem(m_hWnd, ID_PAGE_COUNT);
  for (const char *c : kCounts) SendMessageA(counts, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
  // Two characters are enough for 99. The limit holds for typing and not for text set by code, and
  // it lets 0 through, so the range check on OK is still needed.
  SendMessageA(counts, CB_LIMITTEXT, 2, 0);
  SetDlgItemInt(m_hWnd, ID_PAGE_COUNT, static_cast<UINT>(m_data.create.pageCount), TRUE);
  // A nonzero pageEnding selects the right side, zero the left; ControlsToData must keep the same
  // mapping.
  CheckRadioButton(m_hWnd, ID_BIND_RIGHT, ID_BIND_LEFT, m_data.create.pageEnding ? ID_BIND_RIGHT : ID_BIND_LEFT);
  CheckRadioButton(m_hWnd, ID_START_LEFT, ID_START_RIGHT, m_data.create.pageStart ? ID_START_LEFT : ID_START_RIGHT);
  return 1;
}

int CWNewStoryDlg::ControlsToData() {
  QVPageInfo chosen;
  UCFilePath templatePath;
  if (!TakeChoice(chosen, templatePath)) return 0;
  int count = 0;
  if (!ulwIntValueCheck(m_hWnd, ID_PAGE_COUNT, count, 99, 1)) return 0;
  const int32_t ending = DlgItemChecked(m_hWnd, ID_BIND_LEFT) ? 0 : 1;
  const int32_t start = DlgItemChecked(m_hWnd, ID_START_RIGHT) ? 0 : 1;
  // The memory question comes last, so that the user is asked only about a choice whose page and
  // count are already valid.
  if (!AskAboutMemory(chosen, QVALERT_NEWSTORY_MEMORY)) return 0;
  m_data.create.pageInfo = chosen;
  // A template's page folder is copied whole into each new page's folder.
  UCFilePath templateFolder;
  // Without a template the folder stays empty, and storing it clears a folder left from an earlier
  // choice.
  if (!templatePath.IsEmpty()) templatePath.GetFolderPath(templateFolder);
  m_data.create.templateFolder = templateFolder;
  m_data.create.pageStructure = 1;
  m_data.create.pageCount = count;
  m_data.create.pageEnding = ending;
  m_data.create.pageStart = start;
  return 1;
}

void CWNewStoryDlg::OnDestroyDialog() {
  KeepViewState(m_data.viewInfo, m_data.dlgRect);
  m_data.tabIndex = m_data.viewInfo.TabIndex;
  if (!m_callerFilled) m_data.Save();
}

BOOL CWNewStoryDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                         DWORD mapId) {
  if (hwnd == m_hWnd && msg == WM_COMMAND && LOWORD(wParam) == ID_STORY_INFO && HIWORD(wParam) == BN_CLICKED) {
    // The information dialog writes into the record only on its own OK.
    CWStoryInfoDlg info(m_data.create, 1);
    info.DoModal(hwnd);
    return TRUE;
  }
  return CWPageChoiceDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}
