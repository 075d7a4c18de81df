/*
 * Edits the settings of one page in a modal dialog and keeps them in m_result. DataToControls
 * creates the properties pane and the preview as child windows in place of two placeholder
 * controls, then fills the name and memo edits. While the dialog is open, a change message from
 * the pane redraws the preview from the pane's page. ControlsToData is the step that writes
 * m_result, so a dialog that is cancelled still returns the page it was given.
 */
#include "app/dialogs/pagetemplatedlg.h"

#include "app/dialogs/pagetemplatectrl.h"
#include "app/dialogs/controlresize.h"
#include "platform/res/qvres.h"

namespace {

constexpr int kGap = 12;
constexpr int kNameLimit = 80;

}  // namespace

// The read-only state is kept only in the pane's option bits; DataToControls and ControlsToData
// both read it back from there.
CWPageTemplateDlg::CWPageTemplateDlg(const QVPageInfo &info, int readOnly, int keepSizeOptions) : m_result(info) {
  SetModule(qvResGetModule());
  m_pane.m_pageInfo = info;
  if (readOnly) m_pane.m_options |= CWPageInputCtrl::OPT_READONLY;
  if (!keepSizeOptions) m_pane.m_options &= ~(CWPageInputCtrl::OPT_SIZE | CWPageInputCtrl::OPT_RESOLUTION);
}

int CWPageTemplateDlg::DataToControls() {
  HWND h = m_hWnd;
  HWND place = GetDlgItem(h, ID_PANE_PLACE);
  const RECT spot = ucwChildRect(h, place);
  if (place) ::ShowWindow(place, SW_HIDE);
  if (!m_pane.Create(static_cast<UCWMessageLoop *>(nullptr), h)) return 0;
  SetWindowPos(m_pane, nullptr, spot.left, spot.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(m_pane, SW_SHOW);

  HWND previewPlace = GetDlgItem(h, ID_PREVIEW_PLACE);
  if (previewPlace) ::ShowWindow(previewPlace, SW_HIDE);
  if (!m_preview.Create(static_cast<UCWMessageLoop *>(nullptr), h)) return 0;
  m_preview.SetDetailMode(0);
  m_preview.SetPageInfo(&m_result, m_thumbnail, 0);
  const RECT pane = ucwChildRect(h, m_pane);
  RECT client{};
  ::GetClientRect(h, &client);
  // The preview takes the width left beside the pane: with a client width of 700 and the pane
  // ending at 400, it starts at 412 and is 276 wide, which leaves 12 at the right edge.
  SetWindowPos(m_preview, nullptr, pane.right + kGap, pane.top, client.right - kGap - (pane.right + kGap),
               pane.bottom - pane.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(m_preview, SW_SHOW);

  m_name.Attach(GetDlgItem(h, ID_NAME));
  m_memo.Attach(GetDlgItem(h, ID_MEMO));
  UCString name, memo;
  m_result.GetName(name);
  if (name.IsEmpty()) name.LoadStringA(4005);
  SetWindowTextA(m_name, name);
  SendMessageA(m_name, EM_LIMITTEXT, kNameLimit, 0);
  m_result.GetMemo(memo);
  SetWindowTextA(m_memo, memo);
  const int readOnly = (m_pane.m_options & CWPageInputCtrl::OPT_READONLY) != 0;
  SendMessageA(m_name, EM_SETREADONLY, readOnly, 0);
  SendMessageA(m_memo, EM_SETREADONLY, readOnly, 0);
  m_name.SetImeKeepOn(1);
  m_memo.SetImeKeepOn(1);
  return 1;
}

int CWPageTemplateDlg::ControlsToData() {
  if (!m_pane.Validate(m_hWnd)) return 0;
  m_result = m_pane.m_pageInfo;
  // The read-only return comes before the edits are read, so the substitute text shown for an
  // empty name is not stored as the page's name.
  if (m_pane.m_options & CWPageInputCtrl::OPT_READONLY) return 1;
  char buffer[1024] = {};
  GetWindowTextA(m_name, buffer, sizeof buffer);
  m_result.SetName(UCString(buffer));
  buffer[0] = 0;
  GetWindowTextA(m_memo, buffer, sizeof buffer);
  m_result.SetMemo(UCString(buffer));
  return 1;
}

BOOL CWPageTemplateDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD mapId) {
  // The pane exists before the preview does, so a change sent in between must not reach the
  // preview.
  if (hwnd == m_hWnd && mapId == 0 && msg == QVWM_PANECHANGED && wParam == 1 &&
      reinterpret_cast<HWND>(lParam) == static_cast<HWND>(m_pane) && m_preview.IsValid()) {
    const QVPageInfo shown = m_pane.m_pageInfo;
    m_preview.SetPageInfo(&shown, m_thumbnail, 1);
    result = 0;
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}
