/*
 * Moves data between three dialogs and their members. DataToControls fills the controls when a
 * dialog opens, ControlsToData reads them back on OK, and a 0 from ControlsToData refuses the OK
 * and leaves the dialog open. The caller sets names, corners or styles before the dialog runs and
 * reads the result members after it ends with IDOK. The polygon dialog also works between those
 * two calls: its message handler keeps the typed corner count and the polygon editor in step.
 */
#include "app/dialogs/tooldialogs.h"

#include <algorithm>

#include "app/tools/textsetting.h"
#include "common/base/ucalert.h"
#include "core/text/qvtextstyle.h"
#include "platform/res/qvres.h"

namespace {
constexpr unsigned kAlertNameTaken = 0x8280021D;
constexpr unsigned kAlertStyleNameTaken = 0x808001AE;
constexpr int kEditorId = 100;
constexpr int kCountId = 2267;
constexpr int kCountSliderId = 101;
constexpr int kRevertId = 2272;

// The test covers A to Z alone, with no locale, so bytes of 128 and above come back unchanged.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

int CompareNamesNoCase(const char *a, const char *b) {
  // Null compares equal to an empty name.
  a = a ? a : "";
  b = b ? b : "";
  for (;; ++a, ++b) {
    // Unsigned bytes make anything beyond ASCII sort after the ASCII characters, whether or not
    // char is signed.
    const unsigned char x = static_cast<unsigned char>(foldAscii(*a)), y = static_cast<unsigned char>(foldAscii(*b));
    // A shorter name ends the loop at its terminator: "set" against "set 1" compares 0 with 32 at
    // the fourth byte and gives -1. Equal names stop when both reach the terminator.
    if (x != y || !x) return x < y ? -1 : x > y ? 1 : 0;
  }
}

// ---- name

CWGetVariantDlg::CWGetVariantDlg() { SetModule(qvResGetModule()); }

// A null becomes an empty entry, and with one in the list ControlsToData refuses an empty input
// too.
void CWGetVariantDlg::AddTakenName(const char *name) { m_takenNames.PushBack(new UCString(name ? name : "")); }

void CWGetVariantDlg::AttachControls() { AttachControl(2298, m_nameEdit); }

int CWGetVariantDlg::DataToControls() {
  // An empty name is the caller's to judge.
  m_nameEdit.SetValidateEnabled(0);
  SendMessageA(m_nameEdit, EM_LIMITTEXT, kNameLimit, 0);
  m_nameEdit.SetText(m_name.GetStr());
  SetWindowTextA(m_hWnd, m_title.GetStr());
  return 1;
}

int CWGetVariantDlg::ControlsToData() {
  // m_name is overwritten before the taken names are checked, so its value counts only after IDOK;
  // a refused name followed by Cancel is still in it.
  m_nameEdit.GetText(m_name);
  for (int i = 0; i < m_takenNames.GetSize(); ++i) {
    const UCString *taken = m_takenNames.GetAt(i);
    if (!taken || CompareNamesNoCase(*taken, m_name) != 0) continue;
    UCAlert alert;
    alert.SetAlertID(kAlertNameTaken, 0, m_name);
    alert.doAlert(m_hWnd);
    return 0;
  }
  return 1;
}

// ---- polygon

CWPolygonSettingsDlg::CWPolygonSettingsDlg(int minCount, int maxCount) : m_minCount(minCount), m_maxCount(maxCount) {
  SetModule(qvResGetModule());
}

CWPolygonSettingsDlg::~CWPolygonSettingsDlg() {
  // When the dialog's window has already taken the host window with it, IsValid skips this step.
  if (m_editorHost && m_editorHost->IsValid()) DestroyWindow(*m_editorHost);
  delete m_editorHost;
}

void CWPolygonSettingsDlg::SetPolygon(const POINT *points, int count, int extentX, int extentY) {
  // The old corners go first, so a null points pointer leaves an empty polygon whatever the count.
  m_points.SetSize(0);
  for (int i = 0; points && i < count; ++i) m_points.Add(points[i]);
  m_extentX = extentX;
  m_extentY = extentY;
}

int CWPolygonSettingsDlg::GetPolygon(POINT *out, int capacity) const {
  // A negative capacity counts as 0. With four corners, a capacity of 2 gives 2 and a capacity of
  // 8 gives 4.
  const int n = std::min(m_points.GetSize(), std::max(capacity, 0));
  for (int i = 0; out && i < n; ++i) out[i] = m_points[i];
  return out ? n : 0;
}

void CWPolygonSettingsDlg::AttachControls() { AttachControl(kCountId, m_countEdit); }

void CWPolygonSettingsDlg::ShowCount() {
  // Setting the edit's text raises EN_CHANGE, which ProcessWindowMessage would otherwise take for
  // a count typed by the user.
  m_updating = 1;
  m_countEdit.SetInt(m_editor ? m_editor->GetPointCount() : m_points.GetSize());
  m_updating = 0;
}

int CWPolygonSettingsDlg::DataToControls() {
  // This runs while m_editor is still null, so an EN_CHANGE raised here is passed over by the
  // WM_COMMAND branch.
  m_countEdit.InitInt(m_hWnd, kCountSliderId, m_maxCount, m_minCount, m_minCount, 0, VALUE_UNIT_NONE);
  m_editor = new CPolygonEditCtrl;
  m_editorHost = new CBaseControlWndObject;
  try {
    m_editorHost->Create(m_hWnd, kEditorId, m_editor, RECT{10, 10, 110, 110}, 1);
  } catch (...) {
    delete m_editor;
    m_editor = nullptr;
    return 0;
  }
  m_editor->SetPointArray(m_points, m_extentX, m_extentY);
  m_editor->Update();
  ShowCount();
  return 1;
}

int CWPolygonSettingsDlg::ControlsToData() {
  // Only here do the edited corners replace m_points. Until OK it holds the polygon as given,
  // which is what Revert and Cancel rely on.
  if (m_editor) m_editor->GetPoints(m_points);
  return 1;
}

BOOL CWPolygonSettingsDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (msg == WM_COMMAND && m_editor) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kCountId && code == EN_CHANGE) {
      // The conditions run in order: GetInt must succeed before n is compared, so text that is no
      // number changes nothing, and a count equal to the present one does not flatten an irregular
      // polygon into a regular one.
      int n = 0;
      // A count the editor cannot draw leaves the polygon as it is.
      if (!m_updating && m_countEdit.GetInt(n, 0) && n != m_editor->GetPointCount() && m_editor->MakeRegularPolygon(n))
        m_editor->Update();
      return TRUE;
    }
    if (id == kRevertId && code == BN_CLICKED) {
      m_editor->SetPointArray(m_points, 0, 0);
      m_editor->Update();
      ShowCount();
      return TRUE;
    }
  }
  // The editor goes with its host window, so the pointer is dropped here and later calls meet null
  // instead of a dead object.
  if (msg == WM_DESTROY) m_editor = nullptr;
  // Child controls send these to their parent; reflecting them lets the control that sent one
  // handle it. What no child handles goes on to the base class.
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- new text style

CWNewStyleDlg::CWNewStyleDlg(const CTextStyleList *styles, int index) : m_styles(styles), m_index(index) {
  SetModule(qvResGetModule());
}

void CWNewStyleDlg::AttachControls() { AttachControl(1108, m_nameEdit); }

int CWNewStyleDlg::DataToControls() {
  HWND bases = GetDlgItem(m_hWnd, 1107);
  const int count = m_styles ? m_styles->GetCount() : 0;
  for (int i = 0; i < count; ++i)
    if (const QVTextStyle *style = m_styles->GetAt(i))
      SendMessageA(bases, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style->GetName().GetStr()));
  UCString defaults;
  defaults.LoadStringA(11160);
  SendMessageA(bases, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(defaults.GetStr()));
  // Rows follow the list's order with the defaults last. With two styles the defaults are row 2,
  // so an index of 7 selects row 2 and -1 selects row 0.
  SendMessageA(bases, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(m_index, 0, count)), 0);
  m_nameEdit.SetValidateEnabled(0);
  SendMessageA(m_nameEdit, EM_LIMITTEXT, kNameLimit, 0);
  m_nameEdit.SetImeKeepOn(1);
  return 1;
}

int CWNewStyleDlg::ControlsToData() {
  // The text stays in a local until both checks pass, so a refused name never reaches m_name.
  UCString name;
  m_nameEdit.GetText(name);
  if (name.IsEmpty()) {
    MessageBeep(0);
    ::SetFocus(m_nameEdit);
    return 0;
  }
  if (m_styles && m_styles->FindByName(name) >= 0) {
    UCAlert alert;
    alert.SetAlertID(kAlertStyleNameTaken, 0);
    alert.doAlert(m_hWnd);
    ::SetFocus(m_nameEdit);
    return 0;
  }
  m_name = name;
  const LRESULT chosen = SendDlgItemMessageA(m_hWnd, 1107, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when no row is selected; that counts as the defaults, whose index is the
  // number of styles.
  m_baseIndex = chosen < 0 ? (m_styles ? m_styles->GetCount() : 0) : static_cast<int32_t>(chosen);
  return 1;
}
