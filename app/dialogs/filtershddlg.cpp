#include "app/dialogs/filtershddlg.h"

#include "common/resource/ucstringresource.h"
#include "common/window/ucwcombobox.h"
#include "platform/res/qvres.h"

CWFilterSHDDlg::CWFilterSHDDlg() { SetModule(qvResGetModule()); }

void CWFilterSHDDlg::AttachControls() { AttachControl(1333, m_threshold.edit); }

int CWFilterSHDDlg::DataToControls() {
  m_threshold.Init(m_hWnd, 1334, 1, 255, 127, data.thresholdSize);
  UCWComboBox choice(GetDlgItem(m_hWnd, 1367));
  for (int id : {11000, 11001, 11002}) {
    UCString text;
    ucGetStringResource()->LoadStringA(text, id);
    choice.AddString(text.GetStr());
  }
  choice.SetCurSel(data.thresholdMode);
  for (int id : {1333, 1334}) ::EnableWindow(GetDlgItem(m_hWnd, id), data.thresholdMode == 0 ? TRUE : FALSE);
  return 1;
}

void CWFilterSHDDlg::TakeChoice() {
  const int sel = UCWComboBox(GetDlgItem(m_hWnd, 1367)).GetCurSel();
  if (sel < 0 || sel == data.thresholdMode) return;
  data.thresholdMode = sel;
  for (int id : {1333, 1334}) ::EnableWindow(GetDlgItem(m_hWnd, id), sel == 0 ? TRUE : FALSE);
}

int CWFilterSHDDlg::TakeValue() {
  int32_t v = 0;
  if (!m_threshold.Read(v)) return 0;
  data.thresholdSize = v;
  return 1;
}

int CWFilterSHDDlg::ControlsToData() {
  TakeChoice();
  const int valid = TakeValue();
  return data.thresholdMode != 0 || valid;
}

BOOL CWFilterSHDDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  if (msg == WM_DRAWITEM || (msg == WM_COMMAND && LOWORD(wParam) == 1334)) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  if (msg == UCW_POPUPSLIDER_NOTIFY) {
    if (HIWORD(wParam) == UCWPS_ENDED) TakeValue();
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == 1367 && code == CBN_SELCHANGE) TakeChoice();
    if (id == 1333 && (code == EN_KILLFOCUS || code == EN_CHANGE)) TakeValue();
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
