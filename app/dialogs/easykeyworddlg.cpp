#include "app/dialogs/easykeyworddlg.h"

#include "common/base/ucalert.h"
#include "platform/res/qvres.h"

namespace {

constexpr unsigned kAlertListFull = 0x808001AFu;
constexpr int kTextNewKeyword = 8710;

void SetText(HWND list, int item, const char *text) {
  LVITEMA row{};
  row.mask = LVIF_TEXT;
  row.iItem = item;
  row.pszText = const_cast<char *>(text);
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
}

}  // namespace

CWEasyKeywordDlg::CWEasyKeywordDlg(const KEYWORDLIST &list) {
  SetModule(qvResGetModule());
  m_list = list;
}

void CWEasyKeywordDlg::AttachControls() { m_view.Attach(FindDlgItem(ID_LIST)); }

int CWEasyKeywordDlg::DataToControls() {
  m_view.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  RECT client{};
  ::GetClientRect(m_view, &client);
  m_view.InsertColumn(0, "", client.right - client.left);
  const int count = m_list.GetCount();
  for (int i = 0; i < count; ++i) m_view.InsertItem(i, m_list.GetAt(i).GetStr(), 0, 0);
  return 1;
}

int CWEasyKeywordDlg::Selected() const { return m_view.GetNextItem(-1, LVNI_SELECTED); }

void CWEasyKeywordDlg::Select(int item) {
  m_view.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_view.EnsureVisible(item);
}

UCString CWEasyKeywordDlg::ItemText(int item) const {
  char text[KEYWORDLIST::kTextBytes + 1] = {};
  LVITEMA row{};
  row.iSubItem = 0;
  row.pszText = text;
  row.cchTextMax = sizeof text;
  SendMessageA(m_view, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
  return CutToWholeCharacters(text, KEYWORDLIST::kTextBytes);
}

void CWEasyKeywordDlg::Add() {
  const int count = m_view.GetItemCount();
  if (count >= KEYWORDLIST::kSize) {
    UCAlert alert;
    alert.SetAlertID(kAlertListFull, 0);
    alert.doAlert(m_hWnd);
    return;
  }
  UCString text;
  text.LoadStringA(kTextNewKeyword);
  const int item = m_view.InsertItem(count, text.GetStr(), 0, 0);
  if (item < 0) return;
  Select(item);
  ::SetFocus(m_view);
  m_view.EditLabel(item);
}

void CWEasyKeywordDlg::Rename() {
  const int item = Selected();
  if (item < 0) return;
  ::SetFocus(m_view);
  m_view.EditLabel(item);
}

void CWEasyKeywordDlg::EndEdit(int item, const char *text) {
  if (item < 0 || !text || !*text) return;
  SetText(m_view, item, CutToWholeCharacters(text, KEYWORDLIST::kTextBytes).GetStr());
}

void CWEasyKeywordDlg::Delete() {
  const int item = Selected();
  if (item < 0) return;
  m_view.DeleteItem(item);
  if (item < m_view.GetItemCount()) Select(item);
}

void CWEasyKeywordDlg::Move(int step) {
  const int item = Selected();
  const int target = item + step;
  if (item < 0 || target < 0 || target >= m_view.GetItemCount()) return;
  const UCString text = ItemText(item);
  m_view.DeleteItem(item);
  const int moved = m_view.InsertItem(target, text.GetStr(), 0, 0);
  if (moved >= 0) Select(moved);
}

int CWEasyKeywordDlg::ControlsToData() {
  m_list.RemoveAll();
  const int count = m_view.GetItemCount();
  for (int i = 0; i < count && i < KEYWORDLIST::kSize; ++i) m_list.SetAt(i, ItemText(i).GetStr());
  return 1;
}

BOOL CWEasyKeywordDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  if (hwnd == m_hWnd) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      switch (LOWORD(wParam)) {
        case ID_ADD: Add(); return TRUE;
        case ID_RENAME: Rename(); return TRUE;
        case ID_DELETE: Delete(); return TRUE;
        case ID_UP: Move(-1); return TRUE;
        case ID_DOWN: Move(1); return TRUE;
        default: break;
      }
    } else if (msg == WM_NOTIFY) {
      const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
      if (hdr && hdr->hwndFrom == m_view && hdr->code == LVN_ENDLABELEDITA) {
        const auto *info = reinterpret_cast<const NMLVDISPINFOA *>(lParam);
        EndEdit(info->item.iItem, info->item.pszText);
        // The label is set here, cut whole; the list keeps its own text otherwise.
        result = FALSE;
        return TRUE;
      }
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
