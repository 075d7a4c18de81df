/*
 * Runs two modal dialogs that divide or extend frame panels with a live preview in the page
 * history. Control changes reach ProcessWindowMessage, which calls Preview; that reads the
 * controls, takes the dialog's last step back, runs the command on the restored panels and has
 * CFrameLinePreview note the new step. m_ready holds previews off while the controls are being
 * filled. Begin and End bracket the time the dialog is open, hiding the frame areas and ruler
 * layers and bringing them back on OK or Cancel.
 */
#include "app/dialogs/framelinedlg.h"

#include <algorithm>

#include "app/commands/rulercommands.h"
#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "common/pref/ucregkey.h"

namespace {

constexpr const char *kSeparateKey = "Data\\FL_Separate";
constexpr int kNoPalettes = 0x7FFFFFFE;

// Gives exactly 1 or 0, so the result can go straight into the values and from there into the
// settings.
int checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The count in 2 to 10; a text that reads as no number gives the fallback. The text is left as typed so
// that a count can be typed digit by digit.
int count(HWND dialog, int id, int fallback) {
  // GetDlgItemInt returns 0 both for the text 0 and for a failure, and ok tells them apart. While
  // 12 is being typed, the text 1 counts as 2 and then 12 counts as 10; an emptied edit gives the
  // fallback.
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, FALSE));
  return ok ? std::clamp(v, 2, 10) : fallback;
}

// One filter serves both dialogs: 1039 to 1042 exist in the separate dialog, 1044 to 1047 in the
// expand dialog, and 1036 and 1038 in both. Other commands, such as OK and Cancel, fail the test
// and go on to the base class.
bool changes(WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED) return id == 1036 || id == 1038 || (id >= 1039 && id <= 1040) || (id >= 1044 && id <= 1047);
  return code == EN_CHANGE && (id == 1041 || id == 1042);
}

}  // namespace

// ---- the preview step

CDoManager *CFrameLinePreview::History() const {
  // Looked up afresh on each call. Null stands for no view or no handler, and Made and TakeBack
  // then leave the history alone.
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  return handler ? handler->GetDoManager() : nullptr;
}

// The step just made lies one below the history position: after a first command the position is 1
// and the item is at index 0. The old item is dropped first, so a command that changed nothing
// leaves IsApplied false.
void CFrameLinePreview::Made(int done) {
  CDoManager *history = History();
  m_item = nullptr;
  if (done != 1 || !history || history->GetPosition() < 1) return;
  m_position = history->GetPosition();
  m_item = history->GetItem(m_position - 1);
}

// The step is forgotten whether or not it is undone, so a second call cannot undo it again.
// Position and item are both compared, because after an undo and a new edit the position can be
// the same while another step sits there.
void CFrameLinePreview::TakeBack(int refresh) {
  CDoManager *history = History();
  CDoItem *item = m_item;
  m_item = nullptr;
  // Only while the preview is still the newest step: after an edit or an undo of the user's own it is
  // kept as it stands.
  if (item && history && history->GetPosition() == m_position && history->GetItem(m_position - 1) == item)
    history->Undo(m_view, refresh);
}

// The frame area's state must be read before it is switched off, since End restores from it. A
// second Begin without an End between would record the hidden state as the one to restore.
void CFrameLinePreview::Begin() {
  if (!m_view) return;
  m_view->SetShowRulerLayers(0);
  m_frameAreaShown = m_view->IsShowFrameArea();
  m_view->SetShowFrameArea(0);
  m_begun = 1;
}

// Does nothing before Begin or when called again. The frame area comes back only if it was on,
// while the ruler layers are switched on regardless.
void CFrameLinePreview::End() {
  if (!m_view || !m_begun) return;
  m_begun = 0;
  if (m_frameAreaShown) m_view->SetShowFrameArea(1);
  m_view->SetShowRulerLayers(1);
}

void CFrameLinePreview::RefreshPage(int palettes) {
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  if (handler) handler->UpdateAllViews(palettes ? 0 : kNoPalettes, PAGEVIEW_UPDATE_ALL, nullptr);
}

// ---- separate

CWFrameLineSeparateDlg::CWFrameLineSeparateDlg(CPageEditView *view, int someBad, int allBad)
    : CWModalLoopDlg(UCString("FrameLineSeparate")),
      m_settingsRoot(GetAppSettingsFolder()),
      m_preview(view),
      m_someBad(someBad),
      m_allBad(allBad) {
  // The choices are loaded before the controls exist; DataToControls shows them later. Without a
  // settings folder the defaults stay.
  if (m_settingsRoot) LoadFrom(*m_settingsRoot);
  LoadPosition();
}

CWFrameLineSeparateDlg::~CWFrameLineSeparateDlg() {
  // Brings the ruler layers back even when the dialog goes away without OK or Cancel having run
  // End.
  if (CPageEditView *view = m_preview.GetView()) view->SetShowRulerLayers(1);
}

int CWFrameLineSeparateDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, kSeparateKey, UCRegKey::kRead)) return 0;
  // The values are gathered in a copy and taken over together at the end; a key that cannot be
  // opened leaves m_values untouched.
  FRAMELINESEPARATEDLG_VALUES v = m_values;
  int32_t parallel = 0;
  reg.GetValue(v.rightAngle, "UserRightAngle");
  // The choice is stored as two flags, and a set UserParallel wins: with both stored as 1 the cuts
  // are parallel.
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
  // Written as the opposite of UserRightAngle, so that LoadFrom reads back the same choice.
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
  // Writing the edits' texts below raises EN_CHANGE. Without this a preview would run with half
  // the controls filled and read their old state back into m_values.
  m_ready = 0;
  // The counts at opening are the fallback for an edit without a number: opened with 3 and then
  // emptied, it still counts as 3.
  m_openedVert = m_values.vertCount;
  m_openedHorz = m_values.horzCount;
  m_vertEdit.InitInt(m_hWnd, 1393, 10, 2, m_values.vertCount, 0, VALUE_UNIT_NONE);
  m_horzEdit.InitInt(m_hWnd, 1394, 10, 2, m_values.horzCount, 0, VALUE_UNIT_NONE);
  check(m_hWnd, 1036, m_values.rightAngle);
  check(m_hWnd, 1038, !m_values.rightAngle);
  // Parallel cuts need four-cornered convex panels.
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1038), m_allBad ? FALSE : TRUE);
  check(m_hWnd, 1039, m_values.checkVert);
  check(m_hWnd, 1040, m_values.checkHorz);
  SetDlgItemInt(m_hWnd, 1041, static_cast<UINT>(m_values.vertCount), FALSE);
  SetDlgItemInt(m_hWnd, 1042, static_cast<UINT>(m_values.horzCount), FALSE);
  m_ready = 1;
  // m_ready has to be 1 by now, or this opening preview would return at once.
  Preview(0);
  m_preview.Begin();
  InitPosition();
  return 1;
}

void CWFrameLineSeparateDlg::ReadControls() {
  // Only 1038 decides, so with neither button checked the cuts are at right angles.
  m_values.rightAngle = checked(m_hWnd, 1038) ? 0 : 1;
  m_values.checkVert = checked(m_hWnd, 1039);
  m_values.checkHorz = checked(m_hWnd, 1040);
  m_values.vertCount = count(m_hWnd, 1041, m_openedVert);
  m_values.horzCount = count(m_hWnd, 1042, m_openedHorz);
}

void CWFrameLineSeparateDlg::Preview(int final) {
  if (!m_ready) return;
  // Read before the view is looked for, so that the values follow the controls without a page too.
  ReadControls();
  CPageEditView *view = m_preview.GetView();
  if (!view || !view->GetDocHandler()) return;
  // A direction that is off counts as 1, which means no cut: three columns with the rows off is 3
  // by 1, and with both off there is nothing to divide.
  const int vert = m_values.checkVert ? m_values.vertCount : 1;
  const int horz = m_values.checkHorz ? m_values.horzCount : 1;
  const int any = vert > 1 || horz > 1;
  // The undo is asked to refresh only when no new preview follows it.
  m_preview.TakeBack(any ? 0 : 1);
  if (!any) return;
  // With the previous preview undone, the command meets the whole panels again: going from 2 to 3
  // columns gives three, not six.
  m_preview.Made(SeparateFrameLines(view, vert, horz, m_values.rightAngle ? 0 : 1, final));
  if (m_preview.IsApplied()) m_preview.RefreshPage(0);
}

int CWFrameLineSeparateDlg::ControlsToData() {
  m_preview.End();
  // The division once more with the folders split.
  Preview(1);
  if (!m_preview.GetView()) ReadControls();
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  SavePosition();
  return 1;
}

int CWFrameLineSeparateDlg::OnCancel() {
  // Only the dialog's own step is undone. The window position is saved but the choices are not, so
  // the next dialog opens with those last confirmed.
  m_preview.TakeBack(1);
  m_preview.End();
  m_preview.RefreshPage(1);
  SavePosition();
  return 1;
}

BOOL CWFrameLineSeparateDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  // A count slider writes its edit without an edit notification; it tells the dialog itself.
  const auto *sent = msg == QV_CONTROL_SENDNOTIFY ? reinterpret_cast<const CONTROLNOTIFY *>(lParam) : nullptr;
  // lParam is read as a CONTROLNOTIFY for this one message only, as it means something else in
  // others. 1393 and 1394 are the slider buttons of the two count edits.
  if (sent && (sent->id == 1393 || sent->id == 1394) && sent->code == POPUPNOTIFY_CHANGED) {
    Preview(0);
    result = 0;
    return TRUE;
  }
  if (msg == WM_COMMAND && changes(wParam)) {
    Preview(0);
    result = 0;
    return TRUE;
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- expand

CWFrameLineExpandDlg::CWFrameLineExpandDlg(CPageEditView *view, int someNotFit, int allNotFit, int someOutside)
    : CWModalLoopDlg(UCString("FrameLineExpand")),
      m_preview(view),
      m_someNotFit(someNotFit),
      m_allNotFit(allNotFit),
      m_someOutside(someOutside) {
  LoadPosition();
}

CWFrameLineExpandDlg::~CWFrameLineExpandDlg() {
  if (CPageEditView *view = m_preview.GetView()) view->SetShowRulerLayers(1);
}

int CWFrameLineExpandDlg::DataToControls() {
  m_ready = 0;
  check(m_hWnd, 1036, m_values.rightAngle);
  check(m_hWnd, 1038, !m_values.rightAngle);
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1038), m_allNotFit ? FALSE : TRUE);
  // The side's index is added to 1044, so sides[3] belongs to box 1047; ReadControls relies on the
  // same order.
  for (int i = 0; i < 4; ++i) check(m_hWnd, 1044 + i, m_values.sides[i]);
  m_ready = 1;
  Preview();
  m_preview.Begin();
  InitPosition();
  return 1;
}

void CWFrameLineExpandDlg::ReadControls() {
  m_values.rightAngle = checked(m_hWnd, 1038) ? 0 : 1;
  for (int i = 0; i < 4; ++i) m_values.sides[i] = checked(m_hWnd, 1044 + i);
}

void CWFrameLineExpandDlg::Preview() {
  if (!m_ready) return;
  ReadControls();
  CPageEditView *view = m_preview.GetView();
  if (!view || !view->GetDocHandler()) return;
  const int *s = m_values.sides;
  // With no side checked there is nothing to extend, and the last preview is undone without a new
  // one, leaving no step behind.
  const int any = s[0] || s[1] || s[2] || s[3];
  m_preview.TakeBack(any ? 0 : 1);
  if (!any) return;
  m_preview.Made(ExpandFrameLines(view, s[0], s[1], s[2], s[3], m_values.rightAngle ? 0 : 1));
  if (m_preview.IsApplied()) m_preview.RefreshPage(0);
}

// OK keeps the last preview as the command's step.
int CWFrameLineExpandDlg::ControlsToData() {
  // The command is not run again, since that would put a second step on the preview already in the
  // history. The values are read even without a view, where they are the dialog's only result.
  ReadControls();
  if (CPageEditView *view = m_preview.GetView()) {
    m_preview.End();
    if (CPageDocHandler *handler = view->GetDocHandler()) handler->UpdateOtherViews(nullptr, 0);
    m_preview.RefreshPage(1);
  }
  SavePosition();
  return 1;
}

int CWFrameLineExpandDlg::OnCancel() {
  m_preview.TakeBack(1);
  m_preview.End();
  m_preview.RefreshPage(1);
  SavePosition();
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
