/*
 * Runs the dialog that edits a list of text styles in place. DataToControls copies every style and
 * fills the controls once; after that LoadStyle shows the style at m_current and SaveStyle writes
 * the controls back into it before another style is shown or created. m_current indexes the style
 * list and the rows of the list control alike, so both must keep the same order and count. Check
 * boxes and radio buttons decide through EnableControls which fields can be edited. Cancelling
 * rebuilds the style list from the copies, since the edits have already gone into the styles
 * themselves.
 */
#include "app/dialogs/textstyledlg.h"

#include <algorithm>
#include <new>

#include "app/dialogs/tooldialogs.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/textsetting.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/length/uclength.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"
#include "platform/res/qvres.h"

namespace {

constexpr int kPoints = 5, kMillimetres = 2;
constexpr unsigned kAlertFirstStyle = 0x80800188;
constexpr unsigned kAlertDeleteStyle = 0xD2800038;
// Has its own check box, 1029, and is therefore kept apart from kStyleBits.
constexpr uint32_t kEdge = 0x100000;
// Style bits of the check boxes 1085 to 1090.
constexpr uint32_t kStyleBits[] = {0x1, 0x2, 0x4, 0x8, 0x1000, 0x2000};
constexpr uint32_t kRubiPositions[] = {0x10, 0x20, 0x40};
constexpr int kFontIds[] = {1539, 1541, 1542, 1543, 1544, 1545, 1546, 1547};
constexpr int kSizeIds[] = {1529, 1530, 1531, 1532, 1533, 1534, 1535, 1537};

// The class sizes, the base size 1538 and the ruby size 1536; the class faces and the ruby face 1548.
bool IsSizeBox(int id) {
  return id == 1538 || id == 1536 || std::find(std::begin(kSizeIds), std::end(kSizeIds), id) != std::end(kSizeIds);
}
bool IsFontBox(int id) {
  return id == 1548 || std::find(std::begin(kFontIds), std::end(kFontIds), id) != std::end(kFontIds);
}
// Indexes into m_numbers, whose first eight entries are the percentages of the character classes.
enum : int { kLinePercent = 8, kRubiLinePercent = 9, kDigits = 10 };
// Indexes into m_lengths. The order must match the table of control ids in the constructor and the
// ranges in DataToControls.
enum : int { kLineGap, kRubiLineGap, kWordGap, kOffset, kDistance, kRubiWordGap, kEdgeWidth };
constexpr int kOptionItems = 19;

UCString programString(int id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// Decides only in which unit sizes and lengths are shown. LoadStyle and SaveStyle exchange them in
// points whatever this returns, and a negative preference also means points.
int textUnit() {
  CBaseApp *app = GetApp();
  CAppPreference *p = app ? app->GetPreferences() : nullptr;
  return p && p->m_otherTextUnit >= 0 ? p->m_otherTextUnit : kPoints;
}

}  // namespace

// Pairs each edit field with its slider button. The position in a table is the index used
// everywhere else, so a new pair has to fit the enums above and the loop limits 11 and 7.
CWTextStyleDlg::CWTextStyleDlg(CTextStyleList *styles, int current) : m_styles(styles), m_current(current) {
  SetModule(qvResGetModule());
  static constexpr int numbers[][2] = {{1104, 1351}, {1105, 1352}, {1106, 1353}, {1107, 1354}, {1108, 1355}, {1109, 1356},
                                       {1110, 1357}, {1111, 1358}, {1098, 1348}, {1099, 1349}, {1100, 1350}};
  static constexpr int lengths[][2] = {{1084, 1342}, {1082, 1343}, {1083, 1344}, {1091, 1345},
                                       {1092, 1346}, {1097, 1347}, {1030, 1118}};
  for (int i = 0; i < 11; ++i) m_numbers[i].edit = numbers[i][0], m_numbers[i].button = numbers[i][1];
  for (int i = 0; i < 7; ++i) m_lengths[i].edit = lengths[i][0], m_lengths[i].button = lengths[i][1];
}

// The window is taken down here, while the attached control members still exist.
CWTextStyleDlg::~CWTextStyleDlg() { Destroy(); }

void CWTextStyleDlg::AttachControls() {
  AttachControl(1076, m_list);
  AttachControl(1102, m_options);
  for (int c = 0; c < QVTextStyle::kClasses; ++c) {
    AttachControl(kFontIds[c], m_fonts[c]);
    m_sizes[c] = FindDlgItem(kSizeIds[c]);
  }
  AttachControl(1548, m_rubiFont);
  m_baseSize = FindDlgItem(1538);
  m_rubiSize = FindDlgItem(1536);
  for (Number &n : m_numbers) {
    AttachControl(n.edit, n.control);
    AttachControl(n.button, n.slider);
  }
  for (Length &l : m_lengths) {
    AttachControl(l.edit, l.control);
    AttachControl(l.button, l.slider);
  }
}

int CWTextStyleDlg::DataToControls() {
  const int count = m_styles ? m_styles->GetCount() : 0;
  // The copies must be complete before anything can be edited, because OnCancel restores from
  // them. If one fails, the dialog closes with -1 rather than run with a partial set.
  try {
    for (int i = 0; i < count; ++i) m_backup.push_back(std::make_unique<QVTextStyle>(*m_styles->GetAt(i)));
  } catch (...) {
    m_backup.clear();
    EndDialog(-1);
    return 0;
  }
  QVMain *core = QVMain::GetMain();
  const UCWFontList *fonts = core ? core->m_fontList : nullptr;
  m_unit = textUnit();
  for (int c = 0; c < QVTextStyle::kClasses; ++c) {
    m_fonts[c].SetFontList(fonts);
    m_sizes[c].SetUnit(m_unit, 0, 0);
  }
  m_rubiFont.SetFontList(fonts);
  m_baseSize.SetUnit(m_unit, 0, 0);
  m_rubiSize.SetUnit(m_unit, 0, 0);

  for (int i = 0; i < 11; ++i) {
    Number &n = m_numbers[i];
    if (i < 8)
      n.control.SetNumberRange(0, 1000, 5, 100, 0);
    else if (i == kDigits)
      n.control.SetNumberRange(0, 10, 1, 1, 0);
    else
      n.control.SetNumberRange(0, 1000, 25, i == kLinePercent ? 100 : 150, 0);
    if (i != kDigits) n.control.SetUnitText("%");
    n.popup.AttachEdit(&n.control, 0);
    n.slider.SetPopup(&n.popup);
  }
  // Lowest and highest value in points for the first six lengths, in the order of the enum; Init
  // takes the highest first. The edge width follows separately because it stays in millimetres,
  // from 0.1 to 1, whatever m_unit is.
  static constexpr double ranges[][2] = {{-99, 99}, {-99, 99}, {-99, 99}, {-99, 99}, {-10, 99}, {0, 99}};
  for (int i = 0; i < 6; ++i)
    m_lengths[i].control.Init(m_unit, UCLength(ranges[i][1], kPoints), UCLength(ranges[i][0], kPoints),
                              UCLength(0, kPoints), &m_lengths[i].popup, 600, 0);
  m_lengths[kEdgeWidth].control.Init(kMillimetres, UCLength(1, kMillimetres), UCLength(0.1, kMillimetres),
                                     UCLength(0.1, kMillimetres), &m_lengths[kEdgeWidth].popup, 600, 0);
  for (Length &l : m_lengths) l.slider.SetPopup(&l.popup);

  HWND positions = FindDlgItem(1023);
  for (int i = 0; i < 3; ++i)
    SendMessageA(positions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(programString(11100 + i).GetStr()));
  SendMessageA(positions, CB_SETCURSEL, 0, 0);

  RECT client{};
  m_options.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  ::GetClientRect(m_options, &client);
  // Narrower by a scroll bar, so that the column still fits once the 19 rows need one.
  m_options.InsertColumn(0, "", client.right - GetSystemMetrics(SM_CXVSCROLL));
  for (int i = 0; i < kOptionItems; ++i) m_options.InsertItem(i, programString(11110 + i), 0, 0);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  ::GetClientRect(m_list, &client);
  m_list.InsertColumn(0, "", client.right);
  for (int i = 0; i < count; ++i) m_list.InsertItem(i, m_styles->GetAt(i)->GetName(), 0, 0);

  // An index from the caller may be out of date: 7 with three styles selects 2, and a negative one
  // selects 0.
  m_current = count > 0 ? std::clamp(m_current, 0, count - 1) : 0;
  m_list.SetItemState(m_current, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  LoadStyle();
  CenterWindow();
  return 1;
}

int CWTextStyleDlg::Checked(int id) const {
  return SendMessageA(ucwFindDlgItem(m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CWTextStyleDlg::Check(int id, int on) {
  SendMessageA(FindDlgItem(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CWTextStyleDlg::Enable(int id, int on) { ::EnableWindow(FindDlgItem(id), on ? TRUE : FALSE); }

// A missing style counts as read-only, so EnableControls then leaves nothing to edit.
int CWTextStyleDlg::ReadOnly() const {
  const QVTextStyle *style = m_styles ? m_styles->GetAt(m_current) : nullptr;
  return !style || style->IsReadOnly();
}

void CWTextStyleDlg::LoadStyle() {
  const QVTextStyle *style = m_styles ? m_styles->GetAt(m_current) : nullptr;
  if (!style) return;
  // While this is set, ProcessWindowMessage passes over its own handling of button clicks, so half
  // filled controls do not trigger it.
  m_loading = 1;
  LVITEMA item{};
  const UCString name = style->GetName();
  item.pszText = const_cast<char *>(name.GetStr());
  // The row's text is also where SaveStyle reads the name from, so it has to show the style's name
  // before any save.
  SendMessageA(m_list, LVM_SETITEMTEXTA, static_cast<WPARAM>(m_current), reinterpret_cast<LPARAM>(&item));

  Check(1112, !style->IsFontPercent());
  Check(1113, style->IsFontPercent());
  for (int c = 0; c < QVTextStyle::kClasses; ++c) {
    const auto k = static_cast<QVTextStyle::Class>(c);
    m_fonts[c].SelectFontName(style->GetFontName(k));
    m_sizes[c].SetFontSize(kPoints, style->GetFontSize(k));
    // The fraction is cut off: 87.5 percent shows as 87. SaveStyle would write the 87 back, which
    // is why it leaves read-only styles alone.
    m_numbers[c].control.SetInt(static_cast<int>(style->GetFontPercent(k)));
  }
  m_baseSize.SetFontSize(kPoints, style->GetPercentFontSize());

  m_lengths[kLineGap].control.SetValue(kPoints, style->GetLineGap());
  m_lengths[kRubiLineGap].control.SetValue(kPoints, style->GetRubiLineGap());
  m_lengths[kWordGap].control.SetValue(kPoints, style->GetWordGap());
  m_numbers[kLinePercent].control.SetInt(static_cast<int>(style->GetLinePercent()));
  m_numbers[kRubiLinePercent].control.SetInt(static_cast<int>(style->GetRubiLinePercent()));
  for (int i = 0; i < 6; ++i) Check(1085 + i, (style->GetStyle() & kStyleBits[i]) != 0);
  Check(1029, (style->GetStyle() & kEdge) != 0);
  m_rubiFont.SelectFontName(style->GetRubiFontName());
  m_rubiSize.SetFontSize(kPoints, style->GetRubiFontSize());
  Check(1055, style->IsHalfSizeRubiFont());

  const uint32_t rubi = style->GetRubiStyle();
  for (int i = 0; i < 3; ++i)
    if (rubi & kRubiPositions[i]) {
      SendMessageA(FindDlgItem(1023), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  m_lengths[kOffset].control.SetValue(kPoints, style->GetOffset());
  m_lengths[kDistance].control.SetValue(kPoints, style->GetDistance());
  // The lowest set bit wins, and 1096 stands for none of the first three. SaveStyle writes the
  // boxes back as 1, 2, 4 and 8 in the order of their ids.
  const int alignment = (rubi & 1) ? 1093 : (rubi & 2) ? 1094 : (rubi & 4) ? 1095 : 1096;
  for (int id = 1093; id <= 1096; ++id) Check(id, id == alignment);
  m_lengths[kRubiWordGap].control.SetValue(kPoints, style->GetRubiWordGap());

  Check(1056, style->IsAutoSpecialWord());
  m_numbers[kDigits].control.SetInt(style->GetATCYKuminumSize());
  m_lengths[kEdgeWidth].control.SetValue(kMillimetres, style->GetEdgeWidth());

  m_options.SetCheckState(0, style->IsAuto1_3Size());
  m_options.SetCheckState(1, style->IsChangeDoubleQuotation());
  m_options.SetCheckState(2, style->IsChangeDoublePrimeQuotation());
  // Rows 0 to 2 have flags of their own, and rows 3 to 18 are bits 0 to 15 of the option word: row
  // 5 is bit 2, value 4.
  for (int k = 0; k < 16; ++k) m_options.SetCheckState(3 + k, (style->GetOption() >> k) & 1);
  m_loading = 0;
  // Comes last because it goes by the check boxes set above.
  EnableControls();
}

// A field is open only if the style may be changed and the box it depends on is set. Sizes and
// percentages exclude each other through 1113: with percentages on, the class sizes close and the
// base size opens.
void CWTextStyleDlg::EnableControls() {
  const int editable = !ReadOnly();
  const int percent = Checked(1113);
  for (int c = 0; c < QVTextStyle::kClasses; ++c) {
    ::EnableWindow(m_sizes[c], editable && !percent);
    ::EnableWindow(m_fonts[c], editable);
    Enable(m_numbers[c].edit, editable && percent);
    Enable(m_numbers[c].button, editable && percent);
  }
  ::EnableWindow(m_baseSize, editable && percent);
  ::EnableWindow(m_rubiSize, editable && !Checked(1055));
  ::EnableWindow(m_rubiFont, editable);
  Enable(1097, editable && Checked(1096));
  Enable(1347, editable && Checked(1096));
  Enable(1100, editable && Checked(1056));
  Enable(1350, editable && Checked(1056));
  Enable(1030, editable && Checked(1029));
  Enable(1118, editable && Checked(1029));
  for (int i : {kLineGap, kRubiLineGap, kWordGap, kOffset, kDistance})
    Enable(m_lengths[i].edit, editable), Enable(m_lengths[i].button, editable);
  for (int i : {kLinePercent, kRubiLinePercent})
    Enable(m_numbers[i].edit, editable), Enable(m_numbers[i].button, editable);
  for (int id : {1023, 1102, 1085, 1086, 1087, 1088, 1089, 1090, 1029, 1055, 1056, 1093, 1094, 1095, 1096, 1112, 1113,
                 1045})
    Enable(id, editable);
}

// Returns 0 so that SaveStyle can end with it directly, leaving the focus on the field that could
// not be read.
int CWTextStyleDlg::Stop(HWND field) {
  ::SetFocus(field);
  MessageBeep(0);
  return 0;
}

int CWTextStyleDlg::SaveStyle(QVTextStyle &style) {
  // The shown percentages are whole numbers: writing them into a style nobody may change would change it.
  if (style.IsReadOnly()) return 1;
  // Each group is cleared only where it is written again, so that a stop leaves the rest as it was.
  char name[256] = {};
  LVITEMA item{};
  item.iSubItem = 0;
  item.pszText = name;
  item.cchTextMax = sizeof name;
  SendMessageA(m_list, LVM_GETITEMTEXTA, static_cast<WPARAM>(m_current), reinterpret_cast<LPARAM>(&item));
  style.SetName(name);
  const int percent = Checked(1113);
  style.SetFontPercent(percent);
  UCString font;
  for (int c = 0; c < QVTextStyle::kClasses; ++c) {
    if (!m_fonts[c].GetSelectFontName(font)) return Stop(m_fonts[c]);
    style.SetFontName(static_cast<QVTextStyle::Class>(c), font);
  }
  double value = 0;
  int whole = 0;
  // Only the set in use is read and written. The other keeps its stored values, so its closed
  // fields cannot stop the save.
  if (percent) {
    if (!m_baseSize.GetFontSize(kPoints, value, 1)) return Stop(m_baseSize);
    style.SetPercentFontSize(value);
    for (int c = 0; c < QVTextStyle::kClasses; ++c) {
      if (!m_numbers[c].control.GetInt(whole, 1)) return Stop(m_numbers[c].control);
      style.SetFontPercent(static_cast<QVTextStyle::Class>(c), whole);
    }
  } else {
    for (int c = 0; c < QVTextStyle::kClasses; ++c) {
      if (!m_sizes[c].GetFontSize(kPoints, value, 1)) return Stop(m_sizes[c]);
      style.SetFontSize(static_cast<QVTextStyle::Class>(c), value);
    }
  }
  // Fills the shared value as a side effect, so each setter has to follow its own call before the
  // next one overwrites it.
  auto length = [&](int i, int unit) { return m_lengths[i].control.GetValueInUnit(unit, value, 1); };
  if (!length(kLineGap, kPoints)) return Stop(m_lengths[kLineGap].control);
  style.SetLineGap(value);
  if (!length(kRubiLineGap, kPoints)) return Stop(m_lengths[kRubiLineGap].control);
  style.SetRubiLineGap(value);
  if (!length(kWordGap, kPoints)) return Stop(m_lengths[kWordGap].control);
  style.SetWordGap(value);
  if (!m_numbers[kLinePercent].control.GetInt(whole, 1)) return Stop(m_numbers[kLinePercent].control);
  style.SetLinePercent(whole);
  if (!m_numbers[kRubiLinePercent].control.GetInt(whole, 1)) return Stop(m_numbers[kRubiLinePercent].control);
  style.SetRubiLinePercent(whole);

  // The edge bit is carried over from the style because its box is read much later; a stop in
  // between leaves the edge as it was. The six boxes are built up from nothing, so an unchecked
  // one clears its bit.
  uint32_t bits = style.GetStyle() & kEdge;
  for (int i = 0; i < 6; ++i)
    if (Checked(1085 + i)) bits |= kStyleBits[i];
  style.SetStyle(bits);

  if (!m_rubiFont.GetSelectFontName(font)) return Stop(m_rubiFont);
  style.SetRubiFontName(font);
  // Unlike the other sizes this one does not stop the save: if it cannot be read, the old ruby
  // size stays.
  if (m_rubiSize.GetFontSize(kPoints, value, 0)) style.SetRubiFontSize(value);
  style.SetHalfSizeRubiFont(Checked(1055));
  uint32_t rubi = 0;
  const LRESULT position = SendMessageA(FindDlgItem(1023), CB_GETCURSEL, 0, 0);
  if (position >= 0 && position < 3) rubi |= kRubiPositions[position];
  if (!length(kOffset, kPoints)) return Stop(m_lengths[kOffset].control);
  style.SetOffset(value);
  if (!length(kDistance, kPoints)) return Stop(m_lengths[kDistance].control);
  style.SetDistance(value);
  for (int id = 1093; id <= 1096; ++id)
    if (Checked(id)) {
      rubi |= 1u << (id - 1093);
      break;
    }
  style.SetRubiStyle(rubi);
  if (!length(kRubiWordGap, kPoints)) return Stop(m_lengths[kRubiWordGap].control);
  style.SetRubiWordGap(value);

  // The digit count is read only while the box is on. Switching it off keeps the stored count, and
  // a bad entry in the closed field does no harm.
  if (Checked(1056)) {
    if (!m_numbers[kDigits].control.GetInt(whole, 1)) return Stop(m_numbers[kDigits].control);
    style.SetAutoSpecialWord(1);
    style.SetATCYKuminumSize(whole);
  } else {
    style.SetAutoSpecialWord(0);
  }
  if (Checked(1029)) {
    if (!length(kEdgeWidth, kMillimetres)) return Stop(m_lengths[kEdgeWidth].control);
    style.SetStyle(style.GetStyle() | kEdge);
    style.SetEdgeWidth(value);
  } else {
    style.SetStyle(style.GetStyle() & ~kEdge);
  }

  style.SetAuto1_3Size(m_options.GetCheckState(0) == 1);
  style.SetChangeDoubleQuotation(m_options.GetCheckState(1) == 1);
  style.SetChangeDoublePrimeQuotation(m_options.GetCheckState(2) == 1);
  uint32_t options = 0;
  for (int k = 0; k < 16; ++k)
    if (m_options.GetCheckState(3 + k) == 1) options |= 1u << k;
  style.SetOption(options);
  return 1;
}

// Returns 0 when a field stopped the save and 1 when it went through, also when there is no style
// to save.
int CWTextStyleDlg::ControlsToData() {
  QVTextStyle *style = m_styles ? m_styles->GetAt(m_current) : nullptr;
  return style ? SaveStyle(*style) : 1;
}

// Puts back edits, deletions and new styles together by replacing the whole list. The styles added
// are fresh objects, so pointers taken from the list earlier no longer belong to it.
int CWTextStyleDlg::OnCancel() {
  if (!m_styles) return 1;
  m_styles->DeleteAll();
  for (const auto &copy : m_backup) m_styles->Add(new QVTextStyle(*copy));
  return 1;
}

void CWTextStyleDlg::OnStyleClicked(int item) {
  if (item < 0 || item == m_current || !m_styles || item >= m_styles->GetCount()) return;
  // Must run before m_current changes, because SaveStyle reads the name from the row at m_current.
  if (QVTextStyle *style = m_styles->GetAt(m_current)) SaveStyle(*style);
  m_current = item;
  LoadStyle();
}

void CWTextStyleDlg::OnDelete() {
  if (!m_styles) return;
  // The first style cannot be deleted, so the list never runs empty here and the index computed
  // below stays at 0 or more.
  if (m_current == 0) {
    UCAlert alert;
    alert.SetAlertID(kAlertFirstStyle, 0);
    alert.doAlert(m_hWnd);
    return;
  }
  QVTextStyle *style = m_styles->GetAt(m_current);
  if (!style) return;
  UCAlert alert;
  alert.SetAlertID(kAlertDeleteStyle, 0, style->GetName());
  if (alert.doAlert(m_hWnd) != IDYES) return;
  m_list.DeleteItem(m_current);
  m_styles->Remove(style);
  // The next style moves into the gap and is shown. Only deleting the last one steps back: of
  // three styles, deleting index 2 leaves a count of 2 and selects 1.
  if (m_current >= m_styles->GetCount()) m_current = m_styles->GetCount() - 1;
  m_list.SetItemState(m_current, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  LoadStyle();
}

void CWTextStyleDlg::OnNew() {
  if (!m_styles) return;
  // Saved first, so that a new style based on the current one starts with the edits just made.
  if (QVTextStyle *style = m_styles->GetAt(m_current)) SaveStyle(*style);
  CWNewStyleDlg ask(m_styles, m_current);
  if (ask.DoModal(m_hWnd) != IDOK) return;
  QVTextStyle *style = nullptr;
  try {
    style = new QVTextStyle;
    // An index equal to or above the count means no base, and the style keeps its defaults.
    if (ask.m_baseIndex < m_styles->GetCount()) *style = *m_styles->GetAt(ask.m_baseIndex);
    style->SetName(ask.m_name);
    // A copy takes over the read-only mark of its base, which would close every field of the new
    // style.
    style->SetReadOnly(0);
    style->SetUCS(0);
    const int at = m_styles->GetCount();
    m_list.InsertItem(at, ask.m_name, 0, 0);
    m_styles->Add(style);
    // The list has the style now; clearing the pointer keeps the handlers below from deleting it
    // if a later step throws.
    style = nullptr;
    m_current = at;
    m_list.SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    LoadStyle();
  } catch (UCException &e) {
    delete style;
    if (e.GetErrorCode() != 0) e.doAlert(m_hWnd);
  } catch (const std::bad_alloc &) {
    delete style;
    UCException e(8, UC_ALERT_SYSTEM_ERROR);
    e.doAlert(m_hWnd);
  }
}

BOOL CWTextStyleDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  if (msg == WM_NOTIFY) {
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && header->idFrom == 1076 && header->code == static_cast<UINT>(NM_CLICK)) {
      OnStyleClicked(reinterpret_cast<const NMITEMACTIVATE *>(lParam)->iItem);
      result = 0;
      return TRUE;
    }
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !m_loading) {
    const int id = LOWORD(wParam);
    switch (id) {
      case 1101: OnNew(); return TRUE;
      case 1045: OnDelete(); return TRUE;
      case 1089: case 1090:
        // 1089 and 1090 exclude each other: checking one clears the other, yet both may be off,
        // unlike with radio buttons.
        if (Checked(id)) Check(id == 1089 ? 1090 : 1089, 0);
        return TRUE;
      case 1029: case 1055: case 1056: case 1093: case 1094: case 1095: case 1096: case 1112: case 1113:
        if (!ReadOnly()) EnableControls();
        return TRUE;
      default: break;
    }
  }
  // The size and font boxes work on their own notifications, so these are sent back to them,
  // whatever the code, and go no further.
  if (msg == WM_COMMAND && (IsSizeBox(LOWORD(wParam)) || IsFontBox(LOWORD(wParam)))) {
    BOOL reflected = FALSE;
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, reflected);
    result = 0;
    return TRUE;
  }
  // The slider buttons draw, click and slide themselves.
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    // Only a drawn item ends here. A slider notice goes on to the base class even after the
    // control has seen it.
    if (handled && msg == WM_DRAWITEM) return TRUE;
  }
  // The button type sits in the low four bits of the style. This test comes after the switch
  // above, so the ids listed there are dealt with first, and clicks on ordinary buttons go on to
  // the base class.
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && lParam &&
      (GetWindowLongA(reinterpret_cast<HWND>(lParam), GWL_STYLE) & 0xF) == BS_OWNERDRAW) {
    BOOL handled = FALSE;
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
