#include "app/dialogs/framelinedlg.h"

#include <algorithm>
#include <utility>

#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/basewindow.h"
#include "common/pref/ucregkey.h"

namespace {

constexpr const char *kSeparateKey = "Data\\FL_Separate";

int checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

int count(HWND dialog, int id, int fallback) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, FALSE));
  return ok ? std::clamp(v, 2, 10) : fallback;
}

bool changes(WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED) return id == 1036 || id == 1038 || (id >= 1039 && id <= 1040) || (id >= 1044 && id <= 1047);
  return code == EN_CHANGE && (id == 1041 || id == 1042);
}

}  // namespace

CWFrameLineSeparateDlg::CWFrameLineSeparateDlg(std::function<int(int, int, int, int)> preview, std::function<void()> undo,
                                               int someBad, int allBad)
    : m_settingsRoot(GetAppSettingsFolder()),
      m_preview(std::move(preview)),
      m_undo(std::move(undo)),
      m_someBad(someBad),
      m_allBad(allBad) {}

int CWFrameLineSeparateDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, kSeparateKey, UCRegKey::kRead)) return 0;
  FRAMELINESEPARATEDLG_VALUES v = m_values;
  int32_t parallel = 0;
  reg.GetValue(v.rightAngle, "UserRightAngle");
  if (reg.GetValue(parallel, "UserParallel") && parallel) v.rightAngle = 0;
  reg.GetValue(v.checkHorz, "UserCheckHorz");
  reg.GetValue(v.checkVert, "UserCheckVert");
  int32_t n = 0;
  // A stored count outside 2 to 10 is dropped.
  if (reg.GetValue(n, "UserHorzSeparate") && n >= 2 && n <= 10) v.horzCount = n;
  if (reg.GetValue(n, "UserVertSeparate") && n >= 2 && n <= 10) v.vertCount = n;
  m_values = v;
  return 1;
}

void CWFrameLineSeparateDlg::SaveTo(const UCFilePath &root) const {
  UCRegKey reg;
  if (!reg.Open(root, kSeparateKey, UCRegKey::kWrite)) return;
  reg.SetValue(m_values.rightAngle, "UserRightAngle");
  reg.SetValue(m_values.rightAngle ? 0 : 1, "UserParallel");
  reg.SetValue(m_values.checkHorz, "UserCheckHorz");
  reg.SetValue(m_values.checkVert, "UserCheckVert");
  reg.SetValue(m_values.horzCount, "UserHorzSeparate");
  reg.SetValue(m_values.vertCount, "UserVertSeparate");
}

void CWFrameLineSeparateDlg::AttachControls() {
  AttachControl(1041, m_vertEdit);
  AttachControl(1042, m_horzEdit);
}

int CWFrameLineSeparateDlg::DataToControls() {
  m_filling = 1;
  m_vertEdit.InitInt(m_hWnd, 1393, 10, 2, 2, 0, VALUE_UNIT_NONE);
  m_horzEdit.InitInt(m_hWnd, 1394, 10, 2, 2, 0, VALUE_UNIT_NONE);
  check(m_hWnd, 1036, m_values.rightAngle);
  check(m_hWnd, 1038, !m_values.rightAngle);
  // Parallel cuts need four-cornered convex panels.
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1038), m_allBad ? FALSE : TRUE);
  check(m_hWnd, 1039, m_values.checkVert);
  check(m_hWnd, 1040, m_values.checkHorz);
  SetDlgItemInt(m_hWnd, 1041, static_cast<UINT>(m_values.vertCount), FALSE);
  SetDlgItemInt(m_hWnd, 1042, static_cast<UINT>(m_values.horzCount), FALSE);
  m_filling = 0;
  Preview();
  return 1;
}

void CWFrameLineSeparateDlg::ReadControls() {
  m_values.rightAngle = checked(m_hWnd, 1038) ? 0 : 1;
  m_values.checkVert = checked(m_hWnd, 1039);
  m_values.checkHorz = checked(m_hWnd, 1040);
  m_values.vertCount = count(m_hWnd, 1041, m_values.vertCount);
  m_values.horzCount = count(m_hWnd, 1042, m_values.horzCount);
}

void CWFrameLineSeparateDlg::TakeBack() {
  if (m_previewed && m_undo) m_undo();
  m_previewed = 0;
}

void CWFrameLineSeparateDlg::Preview() {
  if (!m_preview || m_filling) return;
  ReadControls();
  TakeBack();
  const int vert = m_values.checkVert ? m_values.vertCount : 1;
  const int horz = m_values.checkHorz ? m_values.horzCount : 1;
  if (vert > 1 || horz > 1) m_previewed = m_preview(vert, horz, m_values.rightAngle ? 0 : 1, 0);
}

int CWFrameLineSeparateDlg::ControlsToData() {
  ReadControls();
  if (m_preview) {
    TakeBack();
    const int vert = m_values.checkVert ? m_values.vertCount : 1;
    const int horz = m_values.checkHorz ? m_values.horzCount : 1;
    if (vert > 1 || horz > 1) m_preview(vert, horz, m_values.rightAngle ? 0 : 1, 1);
  }
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  return 1;
}

int CWFrameLineSeparateDlg::OnCancel() {
  TakeBack();
  return 1;
}

BOOL CWFrameLineSeparateDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  // A count slider writes its edit without an edit notification; it tells the dialog itself.
  const auto *sent = msg == QV_CONTROL_SENDNOTIFY ? reinterpret_cast<const CONTROLNOTIFY *>(lParam) : nullptr;
  if (sent && (sent->id == 1393 || sent->id == 1394) && sent->code == POPUPNOTIFY_CHANGED) {
    Preview();
    result = 0;
    return TRUE;
  }
  if (msg == WM_COMMAND && changes(wParam)) {
    Preview();
    result = 0;
    return TRUE;
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

CWFrameLineExpandDlg::CWFrameLineExpandDlg(std::function<int(int, int, int, int, int)> preview,
                                           std::function<void()> undo, int someNotFit, int allNotFit, int someOutside)
    : m_preview(std::move(preview)),
      m_undo(std::move(undo)),
      m_someNotFit(someNotFit),
      m_allNotFit(allNotFit),
      m_someOutside(someOutside) {}

int CWFrameLineExpandDlg::DataToControls() {
  m_filling = 1;
  check(m_hWnd, 1036, m_values.rightAngle);
  check(m_hWnd, 1038, !m_values.rightAngle);
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1038), m_allNotFit ? FALSE : TRUE);
  for (int i = 0; i < 4; ++i) check(m_hWnd, 1044 + i, m_values.sides[i]);
  m_filling = 0;
  Preview();
  return 1;
}

void CWFrameLineExpandDlg::ReadControls() {
  m_values.rightAngle = checked(m_hWnd, 1038) ? 0 : 1;
  for (int i = 0; i < 4; ++i) m_values.sides[i] = checked(m_hWnd, 1044 + i);
}

void CWFrameLineExpandDlg::Preview() {
  if (!m_preview || m_filling) return;
  ReadControls();
  if (m_previewed && m_undo) m_undo();
  m_previewed = 0;
  const int *s = m_values.sides;
  if (s[0] || s[1] || s[2] || s[3]) m_previewed = m_preview(s[0], s[1], s[2], s[3], m_values.rightAngle ? 0 : 1);
}

// OK keeps the last preview as the command's step.
int CWFrameLineExpandDlg::OnCancel() {
  if (m_previewed && m_undo) m_undo();
  m_previewed = 0;
  return 1;
}

BOOL CWFrameLineExpandDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (msg == WM_COMMAND && changes(wParam)) {
    Preview();
    result = 0;
    return TRUE;
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

namespace {

// The page window's view under the dialog has its ruler controls switched off until the dialog ends.
class RulerControlsOff {
 public:
  RulerControlsOff() {
    CBaseApp *app = GetApp();
    auto *window = app ? dynamic_cast<CPageWindow *>(app->FindDocWindow(0)) : nullptr;
    m_view = window ? window->GetPageView() : nullptr;
    if (m_view) m_view->SetRulerControlEnabled(0);
  }
  ~RulerControlsOff() {
    if (m_view) m_view->SetRulerControlEnabled(1);
  }
  RulerControlsOff(const RulerControlsOff &) = delete;
  RulerControlsOff &operator=(const RulerControlsOff &) = delete;

 private:
  CPageView *m_view = nullptr;
};

}  // namespace

INT_PTR CWFrameLineSeparateDlg::DoModalLoop(int32_t flag, HWND owner, LPARAM initParam) {
  RulerControlsOff off;
  return CWModalLoopDlg::DoModalLoop(flag, owner, initParam);
}

INT_PTR CWFrameLineExpandDlg::DoModalLoop(int32_t flag, HWND owner, LPARAM initParam) {
  RulerControlsOff off;
  return CWModalLoopDlg::DoModalLoop(flag, owner, initParam);
}
