#include "app/dialogs/storydialogs.h"

#include <algorithm>
#include <cstdlib>

#include "common/base/ucalert.h"
#include "common/string/ucstring.h"
#include "core/documents/qvstorypage.h"
#include "platform/res/qvres.h"

namespace {

UCString itemText(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return UCString(text);
}

int32_t itemInt(HWND dialog, int id, int32_t fallback) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
  return ok ? v : fallback;
}

void setInt(HWND dialog, int id, int32_t v) { SetDlgItemInt(dialog, id, static_cast<UINT>(v), TRUE); }

int checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

}  // namespace

CWStoryDialogBase::CWStoryDialogBase() { SetModule(qvResGetModule()); }

// ---- insert pages -----------------------------------------------------------------------------------

int CWInsertPageDlg::DataToControls() {
  setInt(m_hWnd, 1000, m_data.pageCount);
  check(m_hWnd, 1001, m_data.insertFront);
  check(m_hWnd, 1002, m_useTemplate);
  UCString path;
  m_data.templatePath.GetFullPath(path);
  SetDlgItemTextA(m_hWnd, 1003, path);
  return 1;
}

int CWInsertPageDlg::ValidateControls() {
  const int32_t count = std::clamp(itemInt(m_hWnd, 1000, m_data.pageCount), 1, 99);
  m_useTemplate = checked(m_hWnd, 1002);
  return m_data.SetInsertPages(m_hWnd, count, checked(m_hWnd, 1001), m_data.pageInfo,
                               m_useTemplate ? UCFilePath(itemText(m_hWnd, 1003)) : UCFilePath());
}

// ---- story information ------------------------------------------------------------------------------

int CWStoryInfoDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, 1000, m_info.title);
  SetDlgItemTextA(m_hWnd, 1001, m_info.subTitle);
  SetDlgItemTextA(m_hWnd, 1002, m_info.author);
  setInt(m_hWnd, 1003, m_info.storyNumber);
  setInt(m_hWnd, 1004, m_info.startNumber);
  check(m_hWnd, 1005, m_info.resetInfo);
  setInt(m_hWnd, 1006, static_cast<int32_t>(m_info.reset));
  return 1;
}

int CWStoryInfoDlg::ControlsToData() {
  m_info.title = itemText(m_hWnd, 1000);
  m_info.subTitle = itemText(m_hWnd, 1001);
  m_info.author = itemText(m_hWnd, 1002);
  m_info.storyNumber = itemInt(m_hWnd, 1003, m_info.storyNumber);
  m_info.startNumber = itemInt(m_hWnd, 1004, m_info.startNumber);
  m_info.resetInfo = checked(m_hWnd, 1005);
  m_info.reset = static_cast<uint32_t>(std::clamp(itemInt(m_hWnd, 1006, 0), 0, 2));
  return 1;
}

// ---- memo -------------------------------------------------------------------------------------------

int CWStoryMemoDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, 1000, m_memo);
  return 1;
}

int CWStoryMemoDlg::ControlsToData() {
  m_memo = itemText(m_hWnd, 1000);
  return 1;
}

// ---- ending and start -------------------------------------------------------------------------------

CWStoryEndingStartDlg::CWStoryEndingStartDlg(QVStoryDocument *story) : m_data(story) {}

int CWStoryEndingStartDlg::DataToControls() {
  setInt(m_hWnd, 1000, m_data.pageEnding);
  setInt(m_hWnd, 1001, m_data.pageStart);
  return 1;
}

int CWStoryEndingStartDlg::ValidateControls() {
  const int32_t ending = std::clamp(itemInt(m_hWnd, 1000, m_data.pageEnding), 0, 1);
  const int32_t start = std::clamp(itemInt(m_hWnd, 1001, m_data.pageStart), 0, 1);
  return m_data.SetEndingStart(m_hWnd, ending, start);
}

// ---- crop marks -------------------------------------------------------------------------------------

int CWChangeTombowDlg::DataToControls() {
  setInt(m_hWnd, 1000, static_cast<int32_t>(m_pageInfo.GetBaseResolution()));
  check(m_hWnd, 1001, m_pageInfo.IsEnableDimension());
  setInt(m_hWnd, 1002, static_cast<int32_t>(m_pageInfo.GetTombowWidth().GetAs(2) + 0.5));
  return 1;
}

int CWChangeTombowDlg::ControlsToData() {
  const int32_t dpi = itemInt(m_hWnd, 1000, static_cast<int32_t>(m_pageInfo.GetBaseResolution()));
  if (dpi >= 10 && dpi != static_cast<int32_t>(m_pageInfo.GetBaseResolution())) m_pageInfo.SetBaseResolution(dpi);
  m_pageInfo.EnableDimension(checked(m_hWnd, 1001));
  const int32_t width = itemInt(m_hWnd, 1002, -1);
  if (width > 0) m_pageInfo.SetTombowWidth(UCLength(width, 2, m_pageInfo.GetBaseResolution()));
  return 1;
}

// ---- page backup question ---------------------------------------------------------------------------

int CWStoryPageBackupDlg::DataToControls() {
  UCString text;
  m_data.alert.GetAlertMessage(text);
  SetDlgItemTextA(m_hWnd, 1000, text);
  check(m_hWnd, 1001, m_data.backup);
  return 1;
}

int CWStoryPageBackupDlg::ControlsToData() {
  m_data.backup = checked(m_hWnd, 1001);
  return 1;
}

int CWStoryPageBackupDlg::Run(HWND owner) { return DoModal(owner) == IDOK ? 6 : 7; }

// ---- sheet page count -------------------------------------------------------------------------------

int CWStoryPageCountDlg::DataToControls() {
  setInt(m_hWnd, 1000, m_data.count);
  return 1;
}

int CWStoryPageCountDlg::ValidateControls() { return m_data.SetPageCount(m_hWnd, itemInt(m_hWnd, 1000, -1)); }
