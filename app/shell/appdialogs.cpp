#include "app/shell/appdialogs.h"

#include <cstdio>

#include "app/dialogs/layerpropertydlg.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/shortcutdlgdata.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "platform/res/qvres.h"

namespace {
// The pages that have settings to show, with the texts that name them; the others are not listed.
struct PrefPage {
  int page;
  UINT name;
};
constexpr PrefPage kPrefPages[] = {{PREF_PAGE_LAYER, 4300}};

bool HasPrefPage(int page) {
  for (const PrefPage &p : kPrefPages)
    if (p.page == page) return true;
  return false;
}
}  // namespace

CWPrefDlg::CWPrefDlg(CAppPreference &preferences, int page, int fixedPage)
    : m_preferences(preferences), m_edited(new CAppPreference(preferences)), m_page(page), m_fixedPage(fixedPage) {
  SetModule(qvResGetModule());
  if (m_fixedPage && !HasPrefPage(m_fixedPage)) m_fixedPage = 0;
  if (!HasPrefPage(m_page)) m_page = kPrefPages[0].page;
}

CWPrefDlg::~CWPrefDlg() { delete m_edited; }

int CWPrefDlg::DataToControls() {
  HWND list = GetDlgItem(m_hWnd, 1000);
  for (const PrefPage &p : kPrefPages) {
    if (m_fixedPage && p.page != m_fixedPage) continue;
    UCString name;
    name.LoadStringA(p.name);
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetStr()));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), p.page);
    if (p.page == m_page) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  HWND kinds = GetDlgItem(m_hWnd, 1001);
  for (int i = 0; kQVPresetLayerKinds[i] != -1; ++i) {
    UCString name;
    // A kind without a name makes no layers, so its preset has nothing to edit.
    if (!QVLayerUtility::GetLayerKindName(name, static_cast<LayerKind>(kQVPresetLayerKinds[i]))) continue;
    const LRESULT at = SendMessageA(kinds, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetStr()));
    SendMessageA(kinds, LB_SETITEMDATA, static_cast<WPARAM>(at), kQVPresetLayerKinds[i]);
  }
  ShowPageControls();
  return 1;
}

void CWPrefDlg::ShowPageControls() {
  ::ShowWindow(GetDlgItem(m_hWnd, 1001), m_page == PREF_PAGE_LAYER ? SW_SHOW : SW_HIDE);
}

void CWPrefDlg::EditLayerPreset(int layerKind) {
  _LAYER_PROP prop;
  m_edited->GetLayerProperty(prop, layerKind);
  // A preset names no lock: a new layer always starts unlocked.
  const uint32_t properties = QVLayerUtility::GetUsePropertyForLayerKind(layerKind, prop.bitCount) & ~LAYERPROP_LOCK;
  CWLayerPropertyDlg dialog(1200, properties);
  dialog.m_kind = layerKind;
  dialog.m_prop = prop;
  if (dialog.DoModal(m_hWnd) == IDOK) m_edited->SetLayerProperty(dialog.m_prop, layerKind);
}

int CWPrefDlg::ControlsToData() {
  // Every page the user could reach is taken over; the others stay as they were.
  if (m_fixedPage)
    m_preferences.CopyFrom(*m_edited, m_fixedPage);
  else
    m_preferences.CopyFrom(*m_edited, 0);
  return 1;
}

BOOL CWPrefDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) {
  if (msg == WM_COMMAND && LOWORD(wParam) == 1000 && HIWORD(wParam) == LBN_SELCHANGE) {
    HWND list = GetDlgItem(hwnd, 1000);
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (at >= 0) m_page = static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    ShowPageControls();
    result = 0;
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == 1001 && HIWORD(wParam) == LBN_DBLCLK) {
    HWND kinds = GetDlgItem(hwnd, 1001);
    const LRESULT at = SendMessageA(kinds, LB_GETCURSEL, 0, 0);
    if (at >= 0) EditLayerPreset(static_cast<int>(SendMessageA(kinds, LB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
    result = 0;
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

CWShortcutDlg::CWShortcutDlg(CShortcutDlgData &data) : m_data(data) { SetModule(qvResGetModule()); }

int CWShortcutDlg::ControlsToData() { return m_data.Apply(); }

int CWShortcutDlg::OnCancel() {
  m_data.Restore();
  return 1;
}

BOOL CWShortcutDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                         DWORD map) {
  if (msg == WM_COMMAND && LOWORD(wParam) == 1000 && HIWORD(wParam) == BN_CLICKED) {
    m_data.ResetToDefault();
    result = 0;
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

CWCustomizeDlg::CWCustomizeDlg(const char *n, const char *p) : name(n ? n : ""), path(p ? p : "") {
  SetModule(qvResGetModule());
}

int CWCustomizeDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, 1000, name);
  SetDlgItemTextA(m_hWnd, 1001, path);
  return 1;
}

int CWCustomizeDlg::ControlsToData() {
  char text[520];
  GetDlgItemTextA(m_hWnd, 1000, text, sizeof text);
  name = text;
  GetDlgItemTextA(m_hWnd, 1001, text, sizeof text);
  path = text;
  return 1;
}

CWVersionDlg::CWVersionDlg() { SetModule(qvResGetModule()); }

int CWVersionDlg::DataToControls() {
  UCString text = CBaseApp::GetAppName();
  text += "\n";
  AppendVersionText(text);
  SetDlgItemTextA(m_hWnd, 1000, text);
  return 1;
}
