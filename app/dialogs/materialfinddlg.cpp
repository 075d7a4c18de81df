/*
 * Asks for the conditions of a material or tone search and then shows the running search.
 * CWFindConditionDlg handles the name, keyword, kind and folder controls, and its subclasses add
 * theirs through InitExtra, AddEntries, UpdateEnabling and ReadExtra. On OK a new SEARCHCONDITION
 * is built and given to the worker, which also supplies the values shown at the next opening.
 * CWFindDlg starts that worker, receives its reports as window messages and passes the items found
 * to a receiver until the worker reports its end.
 */
#include "app/dialogs/materialfinddlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/dialogs/dialogitems.h"
#include "app/materials/browseitem.h"
#include "platform/res/qvres.h"

namespace {

constexpr int kTextToneTypes = 10140;  // four in a row
constexpr int kTextMaterialKinds = 4770;  // eight in a row
constexpr int kTextPreset = 10150;
constexpr double kLineStep = 1.0, kLineMin = 5.0, kLineMax = 85.0, kLineDefault = 60.0;
constexpr const char *kLineFormat = "%.1f";

UCString Text(int id) {
  UCString text;
  text.LoadStringA(id);
  return text;
}

// Reads the edit's text into out; on failure the focus goes back to it with a beep.
int ReadText(UCWEdit &edit, UCString &out) {
  if (edit.GetText(out)) return 1;
  // A failed read of an empty edit is accepted as empty text; only a failure with text present is
  // reported to the user.
  if (GetWindowTextLengthA(edit) == 0) {
    out.Empty();
    return 1;
  }
  ::SetFocus(edit);
  MessageBeep(0);
  return 0;
}

}  // namespace

const double CWFindToneDlg::kPresets[kPresetCount] = {27.5, 30.0, 32.5, 42.5, 50.0, 55.0, 60.0, 65.0, 70.0, 85.0};
// The order follows the eight kind texts, as row i takes text 4770 + i and these bits.
const uint16_t CWFindMaterialDlg::kEntryKinds[kEntryCount] = {0x0004 | 0x1000, 0x0002, 0x0001, 0x0008,
                                                              0x4000,          0x0040, 0x2000, 0x0010};

CWFindConditionDlg::CWFindConditionDlg(CSearchMaterialThread *worker) : m_worker(worker) {
  SetModule(qvResGetModule());
}

void CWFindConditionDlg::AttachControls() {
  AttachControl(ID_NAME, m_nameEdit);
  AttachControl(ID_KEYWORD, m_keywordEdit);
  m_kinds.Attach(FindDlgItem(ID_KINDS));
}

int CWFindConditionDlg::Checked(int id) const { return DlgItemChecked(m_hWnd, id); }

void CWFindConditionDlg::Enable(int id, int on) const { ::EnableWindow(FindDlgItem(id), on ? TRUE : FALSE); }

int CWFindConditionDlg::IsEntryChecked(int entry) const {
  // A list view keeps the state image number in bits 12 to 15: image 2 is a ticked box and image 1
  // an empty one. A ticked row gives 0x2000, and shifted by 12 that is 2.
  return (m_kinds.GetItemState(entry, LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 0;
}

void CWFindConditionDlg::SetEntryChecked(int entry, int on) {
  m_kinds.SetItemState(entry, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CWFindConditionDlg::DataToControls() {
  const SEARCHCONDITION &c = m_worker->GetCondition();
  m_nameEdit.SetImeKeepOn(1);
  m_keywordEdit.SetImeKeepOn(1);
  m_nameEdit.SetText(c.name.GetStr());
  m_keywordEdit.SetText(c.keyword.GetStr());
  InitExtra();
  // The check box style has to be on before AddEntries, which sets a tick for each row it inserts.
  m_kinds.SetExtendedStyle(LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  RECT client{};
  ::GetClientRect(m_kinds, &client);
  // Leaving room for the vertical scroll bar keeps the column from being wider than the visible
  // area when the bar appears.
  m_kinds.InsertColumn(0, "", client.right - client.left - GetSystemMetrics(SM_CXVSCROLL));
  AddEntries();
  CheckDlgItem(m_hWnd, ID_USE_NAME, c.useName);
  CheckDlgItem(m_hWnd, ID_MATCH_CASE, c.matchCase);
  CheckDlgItem(m_hWnd, ID_WHOLE_NAME, c.wholeName);
  CheckDlgItem(m_hWnd, ID_USE_KEYWORD, c.useKeyword);
  CheckDlgItem(m_hWnd, ID_USE_KIND, c.useKind);
  CheckDlgItem(m_hWnd, ID_SUB_FOLDERS, c.subFolders);
  // Comes last because it reads the check boxes filled above, including the one InitExtra sets in
  // the tone dialog.
  UpdateEnabling();
  return 1;
}

void CWFindConditionDlg::UpdateEnabling() {
  const int name = Checked(ID_USE_NAME), keyword = Checked(ID_USE_KEYWORD), kind = Checked(ID_USE_KIND);
  for (int id : {ID_NAME, ID_WHOLE_NAME, ID_MATCH_CASE}) Enable(id, name);
  Enable(ID_KEYWORD, keyword);
  Enable(ID_KINDS, kind);
  // OK needs at least one condition switched on; a search by subfolders alone is not enough.
  Enable(IDOK, name || keyword || kind);
}

// Builds the whole condition before handing it over, so a field that cannot be read returns 0 and
// leaves the worker's condition unchanged. Conditions that are switched off keep their earlier
// values from the worker, so the texts are still there when the dialog opens again.
int CWFindConditionDlg::ControlsToData() {
  const SEARCHCONDITION &was = m_worker->GetCondition();
  SEARCHCONDITION c;
  c.useName = Checked(ID_USE_NAME);
  if (c.useName) {
    if (!ReadText(m_nameEdit, c.name)) return 0;
    c.wholeName = Checked(ID_WHOLE_NAME);
    c.matchCase = Checked(ID_MATCH_CASE);
  } else {
    c.name = was.name;
    c.wholeName = was.wholeName;
    c.matchCase = was.matchCase;
  }
  c.useKeyword = Checked(ID_USE_KEYWORD);
  if (c.useKeyword) {
    if (!ReadText(m_keywordEdit, c.keyword)) return 0;
  } else {
    c.keyword = was.keyword;
  }
  c.useKind = Checked(ID_USE_KIND);
  // A fresh record: what these dialogs do not ask goes to the worker as 0.
  c.toneType1 = 0;
  c.lineLower = c.lineUpper = 0;
  c.subFolders = 0;
  if (!ReadExtra(c)) return 0;
  c.subFolders = Checked(ID_SUB_FOLDERS);
  // Only a result of 1 from the worker counts as accepted; anything else is returned as 0, like an
  // unreadable field.
  return m_worker->SetCondition(m_hWnd, Mode(), c) == 1 ? 1 : 0;
}

BOOL CWFindConditionDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (hwnd == m_hWnd && msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    // ID_USE_LINES exists in the tone dialog but is handled here, because the virtual
    // UpdateEnabling reaches that dialog's own version.
    if (id == ID_USE_NAME || id == ID_USE_KEYWORD || id == ID_USE_KIND || id == CWFindToneDlg::ID_USE_LINES) {
      UpdateEnabling();
      result = 0;
      return TRUE;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

void CWFindToneDlg::AttachControls() {
  CWFindConditionDlg::AttachControls();
  AttachControl(ID_LOWER, m_lower);
  AttachControl(ID_UPPER, m_upper);
  m_lowerMenu.Attach(FindDlgItem(ID_LOWER_MENU));
  m_upperMenu.Attach(FindDlgItem(ID_UPPER_MENU));
}

void CWFindToneDlg::InitExtra() {
  const SEARCHCONDITION &c = m_worker->GetCondition();
  for (UCWEdit *edit : {&m_lower, &m_upper})
    edit->SetNumberRange(kLineStep, kLineMax, kLineMin, kLineDefault, 0, kLineFormat);
  m_lower.SetDouble(c.lineLower, kLineFormat);
  m_upper.SetDouble(c.lineUpper, kLineFormat);
  for (UCWFlatButton *button : {&m_lowerMenu, &m_upperMenu}) button->SetStyle(button->GetStyle() | UCWFB_ARROW, 1);
  CheckDlgItem(m_hWnd, ID_USE_LINES, c.useLineRange);
}

void CWFindToneDlg::AddEntries() {
  const SEARCHCONDITION &c = m_worker->GetCondition();
  // The order must match the texts and the row numbers 0 to 3 that ReadExtra uses.
  const int32_t ticked[4] = {c.toneType1, c.toneType2, c.toneType3, c.toneType45};
  for (int i = 0; i < 4; ++i) {
    m_kinds.InsertItem(i, Text(kTextToneTypes + i).GetStr(), 0, 0);
    SetEntryChecked(i, ticked[i]);
  }
}

void CWFindToneDlg::UpdateEnabling() {
  // The base class runs first because it sets OK from its own three boxes. The line range can then
  // switch OK on by itself; in the other order the base would switch it off again.
  CWFindConditionDlg::UpdateEnabling();
  const int lines = Checked(ID_USE_LINES);
  for (int id : {ID_LOWER, ID_LOWER_MENU, ID_UPPER, ID_UPPER_MENU}) Enable(id, lines);
  if (lines) Enable(IDOK, 1);
}

int CWFindToneDlg::ReadExtra(SEARCHCONDITION &c) {
  const SEARCHCONDITION &was = m_worker->GetCondition();
  if (c.useKind) {
    c.toneType1 = IsEntryChecked(0);
    c.toneType2 = IsEntryChecked(1);
    c.toneType3 = IsEntryChecked(2);
    c.toneType45 = IsEntryChecked(3);
  } else {
    c.toneType1 = was.toneType1;
    c.toneType2 = was.toneType2;
    c.toneType3 = was.toneType3;
    c.toneType45 = was.toneType45;
  }
  c.useLineRange = Checked(ID_USE_LINES);
  if (c.useLineRange) {
    // An unreadable limit puts the focus on its edit and returns 0, which ends ControlsToData
    // before the worker is asked.
    if (!m_lower.GetDouble(c.lineLower, 1)) {
      ::SetFocus(m_lower);
      return 0;
    }
    if (!m_upper.GetDouble(c.lineUpper, 1)) {
      ::SetFocus(m_upper);
      return 0;
    }
  } else {
    c.lineLower = was.lineLower;
    c.lineUpper = was.lineUpper;
  }
  return 1;
}

void CWFindToneDlg::ChoosePreset(int edit, int button) {
  UCWEdit &field = edit == ID_LOWER ? m_lower : m_upper;
  UCString text;
  // -1 matches no preset, so a text without a number shows a menu with no tick. strtod leaves end
  // at the start of the text when it finds no number.
  double current = -1;
  if (field.GetText(text)) {
    char *end = nullptr;
    const double v = std::strtod(text.GetStr(), &end);
    if (end && end != text.GetStr()) current = v;
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const UCString format = Text(kTextPreset);
  for (int i = 0; i < kPresetCount; ++i) {
    char label[64];
    std::snprintf(label, sizeof label, format.GetStr(), kPresets[i]);
    const UINT flags = MF_STRING | (std::fabs(current - kPresets[i]) < 1e-9 ? MF_CHECKED : 0u);
    // The commands count from 1 because TrackPopupMenu returns 0 when the menu is closed without a
    // choice.
    AppendMenuA(menu, flags, static_cast<UINT_PTR>(i + 1), label);
  }
  RECT r{};
  ::GetWindowRect(FindDlgItem(button), &r);
  // TPM_RETURNCMD returns the choice here instead of sending a WM_COMMAND, which could clash with
  // the dialog's control ids. The menu opens at the button's lower left corner.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left,
                                                       r.bottom, 0, m_hWnd, nullptr));
  DestroyMenu(menu);
  // A return of 3 picks kPresets[2], which is 32.5.
  if (chosen >= 1 && chosen <= static_cast<UINT>(kPresetCount)) field.SetDouble(kPresets[chosen - 1], kLineFormat);
}

BOOL CWFindToneDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                         DWORD map) {
  if (hwnd == m_hWnd) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == ID_LOWER_MENU || LOWORD(wParam) == ID_UPPER_MENU)) {
      ChoosePreset(LOWORD(wParam) == ID_LOWER_MENU ? ID_LOWER : ID_UPPER, LOWORD(wParam));
      result = 0;
      return TRUE;
    }
    // The flat buttons draw from the reflected drawing.
    if (msg == WM_DRAWITEM) {
      BOOL handled = FALSE;
      result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
      if (handled) return TRUE;
    }
  }
  return CWFindConditionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

void CWFindMaterialDlg::AddEntries() {
  const uint16_t kinds = m_worker->GetCondition().materialKinds;
  for (int i = 0; i < kEntryCount; ++i) {
    m_kinds.InsertItem(i, Text(kTextMaterialKinds + i).GetStr(), 0, 0);
    // The first entry stands for layers and layer sets; it is ticked by the layer bit alone.
    const uint16_t bit = i == 0 ? 0x0004 : kEntryKinds[i];
    SetEntryChecked(i, (kinds & bit) != 0);
  }
}

int CWFindMaterialDlg::ReadExtra(SEARCHCONDITION &c) {
  if (c.useKind) {
    // Ticked rows are joined bit by bit: the first two give 0x1004 | 0x0002 = 0x1006. With no row
    // ticked the kinds are 0.
    uint16_t kinds = 0;
    for (int i = 0; i < kEntryCount; ++i)
      if (IsEntryChecked(i)) kinds |= kEntryKinds[i];
    c.materialKinds = kinds;
  } else {
    c.materialKinds = m_worker->GetCondition().materialKinds;
  }
  return 1;
}

CWFindDlg::CWFindDlg(CSearchMaterialThread *worker, Receiver receiver)
    : m_worker(worker), m_receiver(std::move(receiver)) {
  SetModule(qvResGetModule());
}

// The thread has to finish before this dialog goes away, so the destructor waits for its signal
// and then closes it. A dialog without a worker or a created thread has nothing to wait for.
CWFindDlg::~CWFindDlg() {
  if (m_worker && m_worker->IsCreateThread()) {
    m_worker->WaitForSignal();
    m_worker->CloseThread();
  }
}

int CWFindDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, ID_FOLDER, "");
  // The window must be known before the worker starts, or its first reports would have nowhere to
  // go.
  m_worker->SetNotifyWindow(m_hWnd);
  m_worker->Start();
  return 1;
}

// Cancelling asks the worker to stop and does not end the dialog here; that happens in OnReport
// when the end report arrives.
int CWFindDlg::OnCancel() {
  m_worker->Stop();
  return 0;
}

void CWFindDlg::OnReport(int code, CBrowseItem *item) {
  // The report hands over ownership of the item, which is deleted on return whatever the code. The
  // receiver therefore gets a pointer that is valid only during its call and must copy what it
  // wants to keep.
  std::unique_ptr<CBrowseItem> owned(item);
  if (code == SEARCHMATERIAL_ENDED) {
    // The window is withdrawn from the worker before the dialog ends, so later reports are not
    // aimed at a window about to be destroyed.
    m_worker->SetNotifyWindow(nullptr);
    EndDialog(2);
  } else if (code == SEARCHMATERIAL_FOUND) {
    if (item && (item->IsTone() || item->IsMaterial()) && m_receiver) m_receiver(item);
  } else if (code == SEARCHMATERIAL_FOLDER) {
    if (item && item->IsFolder()) {
      UCString path;
      item->GetPath().GetFullPath(path);
      SetDlgItemTextA(m_hWnd, ID_FOLDER, path.GetStr());
    }
  }
}

BOOL CWFindDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) {
  if (hwnd == m_hWnd && msg == SEARCHMATERIAL_MESSAGE) {
    OnReport(LOWORD(wParam), reinterpret_cast<CBrowseItem *>(lParam));
    result = 0;
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
