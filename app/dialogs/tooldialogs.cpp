#include "app/dialogs/tooldialogs.h"

#include <algorithm>
#include <cstdlib>

#include "platform/res/qvres.h"

CWGetVariantDlg::CWGetVariantDlg() { SetModule(qvResGetModule()); }

int CWGetVariantDlg::DataToControls() {
  if (!m_title.IsEmpty()) SetWindowTextA(m_hWnd, m_title);
  SetDlgItemTextA(m_hWnd, 1000, m_text);
  return 1;
}

int CWGetVariantDlg::ControlsToData() {
  char text[520] = {};
  GetDlgItemTextA(m_hWnd, 1000, text, sizeof text);
  m_text = text;
  return 1;
}

CWPolygonSettingsDlg::CWPolygonSettingsDlg(int lowerCount, int upperCount)
    : m_lower(std::clamp(lowerCount, 3, static_cast<int>(kMaxCorners))),
      m_upper(std::clamp(upperCount, m_lower, static_cast<int>(kMaxCorners))) {
  SetModule(qvResGetModule());
}

void CWPolygonSettingsDlg::SetCorners(const POINT *corners, int count, int xGrid, int yGrid) {
  m_count = corners ? std::clamp(count, 0, static_cast<int>(kMaxCorners)) : 0;
  for (int i = 0; i < m_count; ++i) m_corners[i] = corners[i];
  if (xGrid > 0) m_xGrid = xGrid;
  if (yGrid > 0) m_yGrid = yGrid;
}

int CWPolygonSettingsDlg::DataToControls() {
  m_editor = new CPolygonEditCtrl;
  m_editor->SetPoints(m_corners, m_count, m_xGrid, m_yGrid);
  if (m_count < m_lower || m_count > m_upper) m_editor->MakeRegularPolygon(m_lower);
  RECT field{};
  if (HWND place = GetDlgItem(m_hWnd, 1001)) {
    ::GetWindowRect(place, &field);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&field), 2);
    ::ShowWindow(place, SW_HIDE);
  }
  m_host.Create(m_hWnd, 1002, m_editor, field, 1);
  SetDlgItemInt(m_hWnd, 1000, static_cast<UINT>(m_editor->GetPointCount()), FALSE);
  return 1;
}

int CWPolygonSettingsDlg::ControlsToData() {
  if (!m_editor) return 1;
  UCTArray<POINT> points;
  m_editor->GetPoints(points);
  m_count = std::min(points.GetSize(), static_cast<int>(m_upper));
  for (int i = 0; i < m_count; ++i) m_corners[i] = points[i];
  return 1;
}

BOOL CWPolygonSettingsDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  // A new corner count makes a regular polygon of that many corners.
  if (msg == WM_COMMAND && LOWORD(wParam) == 1000 && HIWORD(wParam) == EN_KILLFOCUS && m_editor) {
    BOOL read = FALSE;
    const int n = static_cast<int>(GetDlgItemInt(hwnd, 1000, &read, FALSE));
    if (read && n >= m_lower && n <= m_upper && n != m_editor->GetPointCount()) {
      m_editor->MakeRegularPolygon(n);
      m_editor->Update();
    }
    SetDlgItemInt(hwnd, 1000, static_cast<UINT>(m_editor->GetPointCount()), FALSE);
    result = 0;
    return TRUE;
  }
  if (msg == WM_DESTROY) m_editor = nullptr;
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
