/*
 * Fills the controls of three dialogs from one record of values and writes the user's choice back.
 * DataToControls attaches the controls and sets their checks; clicks then pass through the base's
 * ProcessWindowMessage, which hands the chip's notification to OnChip and commands to OnCommand;
 * ControlsToData stores what is checked. The chip and the dialog's own choices exclude each other
 * by hand: the handler that runs checks one and clears the rest. A colour or level that was not
 * chosen is left in the record as it was.
 */
#include "app/dialogs/paintdialogs.h"

#include "app/controls/basecontrolwnd.h"
#include "app/dialogs/colorsettingsdlg.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/windows/basewindow.h"
#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

namespace {

constexpr int kChipId = 10000;

// Without an application or its colour set the answer is opaque black.
uint32_t displayColour() {
  CBaseApp *app = GetApp();
  CAppColorSet *colours = app ? app->GetColorSlots() : nullptr;
  return colours ? colours->GetCurrentDisplayColor() : 0xFF000000u;
}

// GetWindowRect answers in screen coordinates; mapping from a null window turns both corners into
// the dialog's client coordinates, which child windows are placed by.
RECT itemRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// A choice button: it shows whether it is the one chosen.
void setButton(UCWFlatButton &button, HWND dialog, int id, int bitmap, int tip) {
  button.Attach(GetDlgItem(dialog, id));
  button.SetStyle(UCWFB_TOGGLE, 0);
  button.LoadBitmap(bitmap, 0, 0, 0x00FF00FF, qvResGetModule());
  UCString text;
  ucGetStringResource()->LoadStringA(text, tip);
  button.SetToolTip(text.GetStr(), 0);
}

}  // namespace

CWSelectPaintBaseDlg::CWSelectPaintBaseDlg() { SetModule(qvResGetModule()); }

// The host window owns the chip and goes with the dialog's window.
CWSelectPaintBaseDlg::~CWSelectPaintBaseDlg() { delete m_chipHost; }

// Needs the dialog's window, so it is called from DataToControls and not from a constructor. The
// chip is reached through m_chip afterwards, but deleting it is left to the host.
void CWSelectPaintBaseDlg::PlaceChip(uint32_t colour) {
  m_chip = new CColorIcon;
  m_chip->SetColor(colour, 0);
  m_chipHost = new CBaseControlWndObject;
  m_chipHost->Create(m_hWnd, kChipId, m_chip, itemRect(m_hWnd, 2118), 1);
  m_chip->Enable(1, 0);
}

// Does nothing until the chip has been placed.
void CWSelectPaintBaseDlg::CheckChip(int on) {
  if (m_chip) m_chip->SetCheck(on, 1);
}

int CWSelectPaintBaseDlg::ChipChecked() const { return m_chip && m_chip->GetCheck() ? 1 : 0; }

BOOL CWSelectPaintBaseDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  // lParam is only compared, not followed, so a notification from another control goes on to the
  // base class. The test of m_chip keeps a null lParam from matching a chip that does not exist
  // yet.
  if (msg == QV_CONTROL_POSTNOTIFY && m_chip && reinterpret_cast<CBaseControl *>(lParam) == m_chip) {
    OnChip();
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    // The flat buttons toggle from the reflected click.
    HWND from = reinterpret_cast<HWND>(lParam);
    // The low four bits of a button's style are its type. lParam is null for a menu or accelerator
    // command, which has no window to ask.
    if (from && (GetWindowLongA(from, GWL_STYLE) & 0xF) == BS_OWNERDRAW) {
      BOOL handled = FALSE;
      ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    }
    // OnCommand runs after the toggle and has the last word: a click on a checked Black first
    // switches it off, then CheckOnly checks it again. An id it does not know gives FALSE.
    return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
  }
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    BOOL handled = FALSE;
    const LRESULT r = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    // A message no control took falls through to the base class.
    if (handled) {
      result = r;
      return TRUE;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- black and white

CWSelectPaintMonoDlg::CWSelectPaintMonoDlg(int blackAllowed, int whiteAllowed, int transparentAllowed)
    : m_allowed{blackAllowed ? 1 : 0, whiteAllowed ? 1 : 0, transparentAllowed ? 1 : 0} {}

// An id that is none of the three, such as 0, clears all of them.
void CWSelectPaintMonoDlg::CheckOnly(int id) {
  m_black.SetCheck(id == 2112, 1);
  m_white.SetCheck(id == 2089, 1);
  m_transparent.SetCheck(id == 2090, 1);
}

int CWSelectPaintMonoDlg::DataToControls() {
  PlaceChip(displayColour());
  setButton(m_black, m_hWnd, 2112, 828, 6050);
  setButton(m_white, m_hWnd, 2089, 832, 6051);
  setButton(m_transparent, m_hWnd, 2090, 830, 6052);
  const int ids[3] = {2112, 2089, 2090};
  for (int i = 0; i < 3; ++i) ::EnableWindow(GetDlgItem(m_hWnd, ids[i]), m_allowed[i] ? TRUE : FALSE);
  // A colour that cannot be painted gives its place to the next one that can.
  static const int kNext[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  // A reference, so the replacement goes straight into the record. With black stored but not
  // allowed and white allowed, kNext[0] is {1, 2} and mono becomes 1. A value outside 0 to 2 is
  // left alone and no button is checked for it.
  int &mono = m_values.monoColour;
  if (mono >= 0 && mono < 3 && !m_allowed[mono])
    for (int other : kNext[mono])
      if (m_allowed[other]) {
        mono = other;
        break;
      }
  if (m_values.useDrawingColour == 1) {
    CheckOnly(0);
    CheckChip(1);
  } else {
    CheckOnly(mono >= 0 && mono < 3 ? ids[mono] : 0);
    CheckChip(0);
  }
  return 1;
}

void CWSelectPaintMonoDlg::OnChip() {
  CheckOnly(0);
  CheckChip(1);
}

// Commands other than a click on the three buttons return 0, so that OK and Cancel are not
// swallowed.
int CWSelectPaintMonoDlg::OnCommand(int id, int code) {
  if (code != BN_CLICKED || (id != 2112 && id != 2089 && id != 2090)) return 0;
  CheckOnly(id);
  CheckChip(0);
  return 1;
}

// If nothing is checked the record keeps the values it came with.
int CWSelectPaintMonoDlg::ControlsToData() {
  if (ChipChecked()) {
    m_values.useDrawingColour = 1;
  } else if (m_black.GetCheck() || m_white.GetCheck() || m_transparent.GetCheck()) {
    m_values.useDrawingColour = 0;
    m_values.monoColour = m_black.GetCheck() ? 0 : m_white.GetCheck() ? 1 : 2;
  }
  return 1;
}

// ---- gray

CWPaintGrayColorControl::~CWPaintGrayColorControl() { delete m_slider; }

int CWSelectPaintGrayDlg::DataToControls() {
  // Filling the edit and the slider can send change notifications; while this is set OnCommand
  // ignores them, so they cannot uncheck the chip.
  m_settingUp = 1;
  const RECT area = itemRect(m_hWnd, 2456);
  m_slider = new CWColorSliderCtrl;
  m_slider->m_mode = 7;
  // The slider and the edit share the scale 0 to 100, so values pass between them unconverted.
  m_slider->m_range = 100;
  m_slider->Create(m_hWnd, 10001, area.left, area.top);
  m_slider->SetChannelValue(m_values.grayPercent);
  m_levelEdit.Attach(GetDlgItem(m_hWnd, 2349));
  m_levelEdit.InitInt(m_hWnd, 10002, 100, 0, 100, 0, VALUE_UNIT_PERCENT);
  m_levelEdit.SetInt(m_values.grayPercent);
  m_levelEdit.SetTop(area.top);
  // Keeps the top byte alone: 0xFF336699 becomes 0xFF000000.
  PlaceChip(displayColour() & 0xFF000000u);
  CheckChip(m_values.useDrawingColour == 1);
  m_settingUp = 0;
  return 1;
}

void CWSelectPaintGrayDlg::OnChip() { CheckChip(1); }

int CWSelectPaintGrayDlg::OnCommand(int id, int code) {
  // Notifications of the slider and the edit count as handled but do nothing here; others are
  // refused as usual.
  if (m_settingUp) return id == 10001 || id == 2349;
  if (id == 10001 && code == COLORCTRL_DRAGGING) {
    // Each shows the other's change without sending it back.
    m_settingUp = 1;
    m_levelEdit.SetInt(m_slider->GetChannelValue());
    m_settingUp = 0;
    CheckChip(0);
    return 1;
  }
  if (id == 2349 && code == EN_CHANGE) {
    int level = 100;
    m_levelEdit.GetInt(level, 0);
    m_settingUp = 1;
    m_slider->SetChannelValue(level);
    m_slider->Redraw();
    m_settingUp = 0;
    CheckChip(0);
    return 1;
  }
  return 0;
}

// With the chip checked, grayPercent keeps its old value.
int CWSelectPaintGrayDlg::ControlsToData() {
  if (ChipChecked()) {
    m_values.useDrawingColour = 1;
    return 1;
  }
  m_values.useDrawingColour = 0;
  int level = 100;
  m_levelEdit.GetInt(level, 0);
  m_values.grayPercent = level;
  return 1;
}

// ---- colour

int CWSelectPaintColorDlg::DataToControls() {
  m_colourButton.Attach(GetDlgItem(m_hWnd, 2099));
  m_colourButton.SetStyle(UCWFB_TOGGLE | UCWFB_COLOR, 0);
  m_colourButton.SetColor(m_values.colour & 0xFFFFFF, 0);
  m_opacityEdit.Attach(GetDlgItem(m_hWnd, 1227));
  m_opacityEdit.InitInt(m_hWnd, 10001, 255, 0, 255, 0, VALUE_UNIT_NONE);
  // The colour is split in two: 0x80112233 puts 0x112233 on the button and 128 in the edit.
  m_opacityEdit.SetInt(static_cast<int>(m_values.colour >> 24));
  setButton(m_transparent, m_hWnd, 2090, 830, 6052);
  PlaceChip(displayColour());
  // The chip goes before transparent, and transparent before the colour, so exactly one of the
  // three is checked.
  const int chip = m_values.useDrawingColour == 1, transparent = !chip && m_values.colourTransparent == 1;
  CheckChip(chip);
  m_transparent.SetCheck(transparent, 1);
  m_colourButton.SetCheck(!chip && !transparent, 1);
  return 1;
}

void CWSelectPaintColorDlg::OnChip() {
  m_colourButton.SetCheck(0, 1);
  m_transparent.SetCheck(0, 1);
  CheckChip(1);
}

int CWSelectPaintColorDlg::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return 0;
  if (id == 2099 || id == 2100) {
    m_colourButton.SetCheck(1, 1);
    m_transparent.SetCheck(0, 1);
    CheckChip(0);
    if (id == 2100) {
      CWColorSettingsDlg chooser(0, UCColor(m_colourButton.GetColor()));
      // Opening the chooser already selects the colour choice; cancelling keeps the old colour but
      // leaves that choice checked.
      if (chooser.DoModal(m_hWnd) == 1) m_colourButton.SetColor(chooser.GetColor().GetColor() & 0xFFFFFF, 1);
    }
    return 1;
  }
  if (id == 2090) {
    m_transparent.SetCheck(1, 1);
    m_colourButton.SetCheck(0, 1);
    CheckChip(0);
    return 1;
  }
  return 0;
}

int CWSelectPaintColorDlg::ControlsToData() {
  if (ChipChecked()) {
    m_values.useDrawingColour = 1;
    m_values.colourTransparent = 0;
  } else if (m_colourButton.GetCheck()) {
    int opacity = 255;
    m_opacityEdit.GetInt(opacity, 0);
    m_values.useDrawingColour = 0;
    m_values.colourTransparent = 0;
    // Joins the two parts again: 0x1122C8 with opacity 255 gives 0xFF1122C8. The masks keep either
    // part out of the other's bits.
    m_values.colour = (m_colourButton.GetColor() & 0xFFFFFF) | (static_cast<uint32_t>(opacity & 0xFF) << 24);
  } else if (m_transparent.GetCheck()) {
    m_values.useDrawingColour = 0;
    m_values.colourTransparent = 1;
  }
  return 1;
}
