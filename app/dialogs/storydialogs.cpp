/*
 * Moves settings between the story dialogs' controls and the data behind them. DataToControls
 * fills the controls, and ControlsToData reads them back into the dialog's fields or, for the
 * story information, straight into the caller's struct. The page count and the binding dialogs
 * have no ControlsToData; their ValidateControls hands the typed values to a data base class that
 * accepts or refuses them. Radio groups pass through checkRadio and radioValue, which must be
 * given the same ID list so that a value survives the round trip. Two dialogs also handle messages
 * while open, to keep dependent controls in step.
 */
#include "app/dialogs/storydialogs.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/dialogs/controlresize.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/pagetemplatectrl.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/string/ucstring.h"
#include "platform/res/qvres.h"

namespace {

// Sizes the buffer from the control's own text, so nothing is cut whatever its length. The extra
// byte holds the terminating null that GetWindowTextA counts in its limit. A control the dialog
// lacks reads as an empty string.
UCString itemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  const int length = item ? GetWindowTextLengthA(item) : 0;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  if (item) GetWindowTextA(item, text.data(), length + 1);
  return UCString(text.c_str());
}

void check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void enable(HWND dialog, int id, int on) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on ? TRUE : FALSE);
}

// The radio of a group whose value picks it; values past the last pick the last.
void checkRadio(HWND dialog, std::initializer_list<int> ids, uint32_t value) {
  // The value is an index into the list, not an offset from the first ID. With kNombrePos a value
  // of 7 is cut to index 3 and checks 1513. The value is unsigned, so a negative one converted to
  // it also lands on the last radio. The list must not be empty, as size() - 1 would wrap.
  const int *id = ids.begin();
  const int chosen = id[std::min<size_t>(value, ids.size() - 1)];
  for (int each : ids) check(dialog, each, each == chosen);
}

// The inverse of checkRadio: the position of the first checked radio in the list. With none
// checked the loop ends one past the end, so the last position is returned, 3 for a group of four.
uint32_t radioValue(HWND dialog, std::initializer_list<int> ids) {
  uint32_t value = 0;
  for (int each : ids) {
    if (DlgItemChecked(dialog, each)) return value;
    ++value;
  }
  return value - 1;
}

// The order in these lists is the order of the stored values, which is not always that of the IDs:
// in kNumberPos value 1 is control 1507 and value 2 is 1506. Sorting a list would change what
// saved values mean.
constexpr std::initializer_list<int> kTitlePos{1501, 1502};
constexpr std::initializer_list<int> kAuthorPos{1503, 1504};
constexpr std::initializer_list<int> kNumberPos{1505, 1507, 1506};
constexpr std::initializer_list<int> kNombrePos{1510, 1512, 1511, 1513};
constexpr std::initializer_list<int> kResetScope{1515, 1517, 1516};

}  // namespace

CWStoryDialogBase::CWStoryDialogBase() { SetModule(qvResGetModule()); }

// ---- story information ------------------------------------------------------------------------------

void CWStoryInfoDlg::AttachControls() {
  AttachControl(ID_NUMBER, m_number);
  AttachControl(ID_START, m_start);
}

// Takes in the page number's font, position, side texts, start edit and slider button.
// ID_VIEW_NOMBRE stays out of the list, since a disabled box could not turn the others on again;
// ID_RESET_NOMBRE is not touched either.
void CWStoryInfoDlg::EnableNombre(int on) {
  for (int id : std::initializer_list<int>{ID_FONT, ID_FONT_SIZE, 1510, 1512, 1511, 1513, ID_NOMBRE_LEFT, ID_NOMBRE_RIGHT, ID_START,
                 ID_START_SLIDER})
    enable(m_hWnd, id, on);
}

int CWStoryInfoDlg::DataToControls() {
  HWND h = m_hWnd;
  // In Win32 this limit holds for what the user types, not for text set by the program, so a
  // longer stored title still shows in full.
  for (int id : std::initializer_list<int>{ID_TITLE, ID_SUBTITLE, ID_AUTHOR}) SendDlgItemMessageA(h, id, EM_LIMITTEXT, 80, 0);
  SetDlgItemTextA(h, ID_TITLE, m_info.title);
  SetDlgItemTextA(h, ID_SUBTITLE, m_info.subTitle);
  SetDlgItemTextA(h, ID_AUTHOR, m_info.author);
  m_number.SetNumberRange(0, 9999, 0, 0, 0);
  // Zero means no story number and is shown as a blank edit rather than as a 0.
  if (m_info.storyNumber > 0) m_number.SetInt(m_info.storyNumber);
  else m_number.SetText("");
  checkRadio(h, kTitlePos, m_info.titlePos);
  checkRadio(h, kAuthorPos, m_info.authorPos);
  checkRadio(h, kNumberPos, m_info.numberPos);
  check(h, ID_VIEW_NOMBRE, m_info.viewNombre == 1);
  checkRadio(h, kNombrePos, m_info.nombrePos);

  m_font = GetDlgItem(h, ID_FONT);
  CBaseApp *app = GetApp();
  m_font.SetFontList(app ? app->GetFontList() : nullptr);
  m_font.SelectFontName(m_info.nombreFont);
  m_fontSize = GetDlgItem(h, ID_FONT_SIZE);
  const CAppPreference *preferences = app ? app->GetPreferences() : nullptr;
  // The unit shown follows the user's preference, points without an app, but the size itself is
  // set here and read in ControlsToData in points, so the preference never changes the stored
  // number.
  m_fontSize.SetUnit(preferences ? preferences->m_otherTextUnit : CWFontSizeComboBox::kPoints, 0, 1);
  // A size of zero or less stands for none chosen and selects the combo's default.
  m_fontSize.SetFontSize(CWFontSizeComboBox::kPoints,
                         m_info.nombreFontSize > 0 ? m_info.nombreFontSize : CWFontSizeComboBox::kDefault);

  SetDlgItemTextA(h, ID_NOMBRE_LEFT, m_info.nombreLeft);
  SetDlgItemTextA(h, ID_NOMBRE_RIGHT, m_info.nombreRight);
  m_start.SetNumberRange(0, 1000, 0, 1, 0);
  m_start.SetInt(m_info.startNumber);
  m_slider.SetRange(1000, 0, m_info.startNumber);
  // The slider keeps working with m_start and the button with m_slider, so they are handed over as
  // pointers to members, which last as long as the dialog.
  m_slider.AttachEdit(&m_start, 0);
  m_slider.m_pageStep = 10;
  m_sliderButton.Attach(GetDlgItem(h, ID_START_SLIDER));
  m_sliderButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_sliderButton.SetPopup(&m_slider);
  check(h, ID_RESET_NOMBRE, m_info.resetNombre);
  check(h, ID_RESET_INFO, m_info.resetInfo);
  checkRadio(h, kResetScope, m_info.reset);

  // Only a stored value of exactly 1 counts as on, here as for the check box above, so box and
  // controls agree when the dialog opens.
  EnableNombre(m_info.viewNombre == 1);
  if (m_newStory)
    for (int id : std::initializer_list<int>{ID_RESET_INFO, 1515, 1517, 1516}) enable(h, id, 0);
  // The first showing of the copied start number; ProcessWindowMessage rewrites it on later edits.
  SetDlgItemInt(h, ID_START_COPY, static_cast<UINT>(m_info.startNumber), TRUE);
  return 1;
}

// Writes through the m_info reference, so the caller's struct changes at once and there is no copy
// to fall back on.
int CWStoryInfoDlg::ControlsToData() {
  HWND h = m_hWnd;
  m_info.title = itemText(h, ID_TITLE);
  m_info.subTitle = itemText(h, ID_SUBTITLE);
  m_info.author = itemText(h, ID_AUTHOR);
  int number = 0;
  // A number the edit does not accept is dropped, not pulled into range: 12000 against the limit
  // of 9999 is stored as 0, which shows as blank next time.
  m_info.storyNumber = m_number.GetInt(number, 0) ? number : 0;
  m_info.titlePos = radioValue(h, kTitlePos);
  m_info.authorPos = radioValue(h, kAuthorPos);
  m_info.numberPos = radioValue(h, kNumberPos);
  m_info.viewNombre = DlgItemChecked(h, ID_VIEW_NOMBRE);
  // Disabled controls are written back as shown.
  m_info.nombrePos = radioValue(h, kNombrePos);
  m_font.GetSelectFontName(m_info.nombreFont);
  double size = 0;
  m_fontSize.GetFontSize(CWFontSizeComboBox::kPoints, size, 0);
  m_info.nombreFontSize = size;
  m_info.nombreLeft = itemText(h, ID_NOMBRE_LEFT);
  m_info.nombreRight = itemText(h, ID_NOMBRE_RIGHT);
  // The result of GetInt is not needed: it leaves a usable number in start, 1000 for a typed 2000,
  // and 1 stands if it stores nothing.
  int start = 1;
  m_start.GetInt(start, 0);
  m_info.startNumber = start;
  m_info.resetNombre = DlgItemChecked(h, ID_RESET_NOMBRE);
  m_info.resetInfo = DlgItemChecked(h, ID_RESET_INFO);
  m_info.reset = radioValue(h, kResetScope);
  return 1;
}

// Messages handled here return TRUE and do not reach the base class; everything else is passed on
// to it.
BOOL CWStoryInfoDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  if (hwnd == m_hWnd && msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == ID_VIEW_NOMBRE && code == BN_CLICKED) {
      EnableNombre(DlgItemChecked(hwnd, ID_VIEW_NOMBRE));
      return TRUE;
    }
    if (id == ID_FONT && code == CBN_DROPDOWN) {
      m_font.OnDropDown();
      return TRUE;
    }
    // Every command from the size combo is sent back to the control, which does its own handling,
    // and counts as handled whatever reflected says.
    if (id == ID_FONT_SIZE) {
      BOOL reflected = FALSE;
      ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, reflected);
      return TRUE;
    }
    // The copy shows the number that would be stored, not the typed text, so typing 2000 shows
    // 1000 straight away.
    if (id == ID_START && code == EN_CHANGE && m_start.IsValid()) {
      int start = 1;
      m_start.GetInt(start, 0);
      SetDlgItemInt(hwnd, ID_START_COPY, static_cast<UINT>(start), TRUE);
      return TRUE;
    }
  }
  return CWStoryDialogBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- crop marks -------------------------------------------------------------------------------------

CWChangeTombowDlg::CWChangeTombowDlg(const QVPageInfo &info, UCVOffscreen *image) : m_pageInfo(info), m_image(image) {
  m_pane.m_pageInfo = info;
  m_pane.m_options &= ~(CWPageInputCtrl::OPT_ALTERNATIVE | CWPageInputCtrl::OPT_SIZE);
}

int CWChangeTombowDlg::DataToControls() {
  HWND h = m_hWnd;
  HWND panePlace = GetDlgItem(h, ID_PANE_PLACE);
  // The hidden placeholder gives only the pane's top left corner; the pane keeps its own size.
  const RECT paneSpot = ucwChildRect(h, panePlace);
  if (panePlace) ::ShowWindow(panePlace, SW_HIDE);
  RECT paneRect{};
  if (m_pane.Create(static_cast<UCWMessageLoop *>(nullptr), h)) {
    SetWindowPos(m_pane, nullptr, paneSpot.left, paneSpot.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_pane, SW_SHOW);
    // Measured after the move, because the preview is laid out against the pane's final place.
    paneRect = ucwChildRect(h, m_pane);
  }
  if (HWND place = GetDlgItem(h, ID_PREVIEW_PLACE)) ::ShowWindow(place, SW_HIDE);
  if (m_preview.Create(static_cast<UCWMessageLoop *>(nullptr), h)) {
    m_preview.SetDetailMode(0);
    m_preview.SetPageInfo(&m_pageInfo, m_image, 0);
    RECT client{};
    ::GetClientRect(h, &client);
    // The preview takes the room right of the pane with a margin of 12 on both sides, at the
    // pane's height. With the pane ending at 300 in a client area 600 wide, it runs from 312 to
    // 588.
    ucwMoveChild(m_preview, RECT{paneRect.right + 12, paneRect.top, client.right - 12, paneRect.bottom});
    ::ShowWindow(m_preview, SW_SHOW);
  }
  return 1;
}

int CWChangeTombowDlg::ControlsToData() {
  // When the pane refuses its input, m_pageInfo keeps its earlier values.
  if (!m_pane.Validate(nullptr)) return 0;
  m_pageInfo = m_pane.m_pageInfo;
  return 1;
}

BOOL CWChangeTombowDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD map) {
  // Sent when the pane's values change. The preview is redrawn from the pane's current info while
  // m_pageInfo stays as it was, so a cancelled dialog leaves no trace.
  if (hwnd == m_hWnd && msg == QVWM_PANECHANGED && wParam == 1) {
    if (m_preview.IsValid()) {
      const QVPageInfo shown = m_pane.m_pageInfo;
      m_preview.SetPageInfo(&shown, m_image, 1);
    }
    result = 0;
    return TRUE;
  }
  return CWStoryDialogBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- page backup question ---------------------------------------------------------------------------

CWStoryPageBackupDlg::~CWStoryPageBackupDlg() {
  if (m_icon) DestroyIcon(m_icon);
}

// Static, so code that needs the folder can ask for it without a dialog. The subfolder's name
// comes from the string resources; without an app or user environment the path is that name alone.
UCFilePath CWStoryPageBackupDlg::BackupFolder() {
  UCFilePath folder;
  CBaseApp *app = GetApp();
  if (CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr)
    environment->GetUserDataPath(folder, UE_MATERIAL, 1);
  UCString sub;
  sub.LoadStringA(4725);
  folder.CatSubPath(sub.GetStr());
  return folder;
}

int CWStoryPageBackupDlg::DataToControls() {
  HWND h = m_hWnd;
  UCString title = CBaseApp::GetAppName();
  SetWindowTextA(h, title);
  m_icon = LoadIconA(nullptr, IDI_WARNING);
  SendDlgItemMessageA(h, ID_ICON, STM_SETICON, reinterpret_cast<WPARAM>(m_icon), 0);
  UCString text;
  alert.GetAlertMessage(text);
  SetDlgItemTextA(h, ID_MESSAGE, text);
  // The flag works both ways. Going in, 0 means no copy is on offer, so the box is cleared and
  // disabled and reads back as 0; 1 shows it checked and leaves the choice to the user.
  check(h, ID_BACKUP, backup);
  enable(h, ID_BACKUP, backup);
  UCString folder;
  BackupFolder().GetFullPath(folder);
  SetDlgItemTextA(h, ID_FOLDER, folder);
  if (HFONT font = QueryDialogUIFont()) SendDlgItemMessageA(h, ID_NOTE, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  return 1;
}

int CWStoryPageBackupDlg::ControlsToData() {
  backup = DlgItemChecked(m_hWnd, ID_BACKUP);
  return 1;
}

// Turns the closing button into a yes or no answer: IDOK gives 6, and any other command, such as
// IDCANCEL, gives 7.
void CWStoryPageBackupDlg::EndByCommand(INT_PTR result) { EndDialog(result == IDOK ? IDYES : IDNO); }

// ---- forme page count -------------------------------------------------------------------------------

void CWStoryPageCountDlg::AttachControls() { AttachControl(ID_COUNT, m_count); }

int CWStoryPageCountDlg::DataToControls() {
  m_count.SetNumberRange(0, 1000, minimum, minimum, 0);
  m_count.SetInt(count);
  return 1;
}

// Two checks in order: the edit must accept the number, then SetPageCount decides and keeps it. A
// refusal by either returns 0.
int CWStoryPageCountDlg::ValidateControls() {
  int typed = 0;
  if (!m_count.GetInt(typed, 1)) return 0;
  return SetPageCount(m_hWnd, typed);
}

// ---- binding and start ------------------------------------------------------------------------------

int CWStoryEndingStartDlg::DataToControls() {
  // CheckRadioButton clears a whole run of IDs, so the two radios of a pair must keep neighbouring
  // numbers. Nonzero pageEnding is the right side, but nonzero pageStart is the left.
  CheckRadioButton(m_hWnd, ID_BIND_RIGHT, ID_BIND_LEFT, pageEnding ? ID_BIND_RIGHT : ID_BIND_LEFT);
  CheckRadioButton(m_hWnd, ID_START_LEFT, ID_START_RIGHT, pageStart ? ID_START_LEFT : ID_START_RIGHT);
  return 1;
}

int CWStoryEndingStartDlg::ValidateControls() {
  // Both sides are passed in one call, because whether a start side is allowed depends on the
  // binding. A pair with neither radio checked reads as 1.
  return SetEndingStart(m_hWnd, DlgItemChecked(m_hWnd, ID_BIND_LEFT) ? 0 : 1,
                        DlgItemChecked(m_hWnd, ID_START_RIGHT) ? 0 : 1);
}

// ---- memo -------------------------------------------------------------------------------------------

int CWStoryMemoDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, ID_MEMO, m_memo);
  return 1;
}

int CWStoryMemoDlg::ControlsToData() {
  m_memo = itemText(m_hWnd, ID_MEMO);
  return 1;
}
