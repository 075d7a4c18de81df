/*
 * Holds one colour as a packed value and as 16-bit RGB and HSV channels, and keeps edits, field,
 * bar and preview in step with it. ProcessWindowMessage receives typing, drags, chart picks and
 * radio clicks. A colour change writes m_current, along with the channels it came from if it was
 * typed or dragged, and notes its origin in m_source. Refresh uses that origin to decide which
 * channels to rebuild and which edits to rewrite, while UpdateControls repaints the field and bar.
 * m_filling marks the dialog's own writes to the edits so that they are not taken for typing.
 */
#include "app/dialogs/colorsettingsdlg.h"

#include <algorithm>

#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/shell/baseapp.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulmath.h"

namespace {

// Row order matters: rows 0-2 double as RGB channel numbers, and rows 3-5 less 3 as HSV ones. The
// range is the largest value the edit shows.
struct Channel {
  int mode, radio, edit, slider, range, unit;
};

// Red, green, blue, hue, saturation, value.
constexpr Channel kChannels[6] = {
    {200, 1523, 1472, 353, 255, VALUE_UNIT_NONE},    {201, 1524, 1473, 354, 255, VALUE_UNIT_NONE},
    {202, 1526, 1474, 355, 255, VALUE_UNIT_NONE},    {203, 1527, 1476, 350, 359, VALUE_UNIT_TEXT1},
    {204, 1528, 1477, 351, 100, VALUE_UNIT_PERCENT}, {205, 1529, 1478, 352, 100, VALUE_UNIT_PERCENT},
};
constexpr int kHiddenButtons[4] = {1530, 1531, 2315, 1522};

bool isHsvMode(int mode) { return mode >= 203; }

// These two scale between 16 bits and the shown range, with rounding. A red of 128 becomes 128 *
// 65535 / 255 = 32896, and 32896 * 255 / 65535 shows 128 again.
int shownOf(uint16_t c, int range) { return ulDouble2Int(double(c) * range / 65535.0); }
uint16_t channelOf(int v, int range) { return static_cast<uint16_t>(std::clamp(ulDouble2Int(double(v) * 65535.0 / range), 0, 65535)); }

// In the parent's client coordinates; a missing child gives an empty rectangle at the origin.
RECT childRect(HWND parent, HWND child) {
  RECT r{0, 0, 0, 0};
  if (!child) return r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

}  // namespace

CWColorSettingsDlg::CWColorSettingsDlg(int mode, const UCColor &color)
    : m_result(color.GetColor()), m_mode(mode >= 200 && mode <= 205 ? mode : 203) {
  SetModule(qvResGetModule());
}

CWColorSettingsDlg::~CWColorSettingsDlg() {}

void CWColorSettingsDlg::AttachControls() {
  AttachControl(kPreview, m_preview);
  for (int i = 0; i < 4; ++i) AttachControl(kHiddenButtons[i], m_hidden[i]);
  for (int i = 0; i < 6; ++i) {
    AttachControl(kChannels[i].edit, m_edits[i]);
    AttachControl(kChannels[i].radio, m_radios[i]);
  }
}

int CWColorSettingsDlg::DataToControls() {
  // Stays set until the controls are filled, so that SetInt below cannot come back through Typed
  // as user input.
  m_filling = 1;
  SetFromColor(m_result);
  m_preview.SetStyle(UCWFB_TOGGLE | UCWFB_COLOR, 0);
  m_preview.SetColor(m_current & 0xFFFFFF, 0);
  if (HFONT font = QueryDialogUIFont()) ::SendMessageA(m_preview, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  for (int i = 0; i < 6; ++i) {
    const Channel &c = kChannels[i];
    m_edits[i].InitInt(m_hWnd, c.slider, c.range, 0, 0, 0, c.unit);
    m_edits[i].SetInt(m_shown[i]);
  }
  SIZE chart{0, 0};
  m_chart.CalcSize(chart, 16, 8, 1);
  // The first hidden button only marks the place: the chart takes its left edge.
  const RECT anchor = childRect(m_hWnd, FindDlgItem(kHiddenButtons[0]));
  m_chart.Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kChart, "", anchor.left, 30,
                 chart.cx, chart.cy);
  for (int id : {2585, 4}) ::ShowWindow(FindDlgItem(id), SW_HIDE);
  for (UCWFlatButton &b : m_hidden) ::ShowWindow(b, SW_HIDE);
  for (int i = 0; i < 6; ++i) ::SendMessageA(m_radios[i], BM_SETCHECK, BST_UNCHECKED, 0);
  m_field.Create(m_hWnd, kField, 255, 14);
  m_bar.Create(m_hWnd, kBar, 470, 14);
  // Comes after the field and bar are created, because it renders both.
  SetMode(m_mode);
  m_filling = 0;
  return 1;
}

// Nothing else writes m_result after construction, so on Cancel it still holds the opening colour
// while m_current may hold an edited one.
int CWColorSettingsDlg::ControlsToData() {
  m_result = m_current;
  return 1;
}

void CWColorSettingsDlg::SetFromColor(uint32_t color) {
  m_current = color;
  m_hsv = UCHsvColor(static_cast<DWORD>(color));
  m_rgb = UCRgbColor(static_cast<DWORD>(color));
  for (int i = 0; i < 3; ++i) m_shown[i] = shownOf(m_rgb.GetChannel(unsigned(i)), kChannels[i].range);
  for (int i = 3; i < 6; ++i) m_shown[i] = shownOf(m_hsv.GetChannel(unsigned(i - 3)), kChannels[i].range);
}

// Leaves the colour alone. Both controls need the new mode before UpdateControls, which hands them
// RGB channels below 203 and HSV channels from 203 up.
void CWColorSettingsDlg::SetMode(int mode) {
  m_mode = mode;
  for (int i = 0; i < 6; ++i)
    ::SendMessageA(m_radios[i], BM_SETCHECK, kChannels[i].mode == mode ? BST_CHECKED : BST_UNCHECKED, 0);
  m_field.SetMode(mode);
  m_bar.SetMode(mode);
  UpdateControls(kFullForm);
}

void CWColorSettingsDlg::ShowValues(int first, int last) {
  // The former value is put back at the end, not 0, so a caller already filling the controls stays
  // guarded.
  const int was = m_filling;
  m_filling = 1;
  for (int i = first; i <= last; ++i) {
    const uint16_t c = i < 3 ? m_rgb.GetChannel(unsigned(i)) : m_hsv.GetChannel(unsigned(i - 3));
    m_shown[i] = shownOf(c, kChannels[i].range);
    if (m_edits[i].IsValid()) m_edits[i].SetInt(m_shown[i]);
  }
  m_filling = was;
}

// Sources 100-105 are typed channels, 106 is the chart and 107 a drag. For a typed channel only
// the other model's edits are rewritten, which leaves the text being typed alone.
void CWColorSettingsDlg::Refresh() {
  const DWORD current = m_current;
  if (m_source >= 100 && m_source <= 102) {
    // Rebuilt only when the 8-bit colour moved, so the 16-bit channels typed stay as they were.
    if (current != static_cast<DWORD>(m_hsv)) m_hsv = UCHsvColor(current);
    ShowValues(3, 5);
  } else if (m_source >= 103 && m_source <= 105) {
    // Hue 240 typed onto black leaves the packed colour black, so nothing is rebuilt and m_hsv
    // keeps the hue until a value is typed.
    if (current != static_cast<DWORD>(m_rgb)) m_rgb = UCRgbColor(current);
    ShowValues(0, 2);
  } else if (m_source == 106) {
    m_hsv = UCHsvColor(current);
    m_rgb = UCRgbColor(current);
    ShowValues(0, 5);
  } else {
    // A drag has just written the model that fits the mode, so only the other one is rebuilt: RGB
    // from the packed colour, HSV from the 16-bit RGB channels.
    if (isHsvMode(m_mode)) m_rgb = UCRgbColor(current);
    else m_hsv = UCHsvColor(static_cast<const tagULRGBCOLOR16 &>(m_rgb));
    ShowValues(0, 5);
  }
  if (m_preview.IsValid()) m_preview.SetColor(m_current & 0xFFFFFF, 1);
}

void CWColorSettingsDlg::UpdateControls(int form) {
  // While the bar is pressed and moving, the field is not rendered again; the release handler in
  // ProcessWindowMessage does that at the end.
  if (form == kGuardedFieldForm) {
    if (m_bar.IsPressed() && m_bar.IsMoved()) return;
    form = kFieldForm;
  }
  const bool hsv = isHsvMode(m_mode);
  const uint16_t a = hsv ? m_hsv.hue : m_rgb.red, b = hsv ? m_hsv.saturation : m_rgb.green,
                 c = hsv ? m_hsv.value : m_rgb.blue;
  for (CWColorDlgSquareCtrl *control : {&m_field, &m_bar}) {
    if (!(form & (control == &m_field ? kFieldForm : kBarForm))) continue;
    control->SetChannels(a, b, c);
    control->RenderField();
    control->Redraw();
  }
}

void CWColorSettingsDlg::TakeFrom(const CWColorDlgSquareCtrl &control) {
  // The controls carry no alpha of their own: the colour keeps the one it came with.
  if (isHsvMode(m_mode)) {
    const uint16_t alpha = m_hsv.alpha;
    m_hsv = control.GetHsvColor();
    m_hsv.alpha = alpha;
    m_current = static_cast<DWORD>(m_hsv);
  } else {
    const uint16_t alpha = m_rgb.alpha;
    m_rgb = control.GetRgbColor();
    m_rgb.alpha = alpha;
    m_current = static_cast<DWORD>(m_rgb);
  }
}

void CWColorSettingsDlg::Typed(int channel) {
  // Must be set before Refresh, which picks its branch by it: red gives 100, value 105.
  m_source = 100 + channel;
  int v = 0;
  m_edits[channel].GetInt(v, 0);
  const int range = kChannels[channel].range;
  // Outside the channel's range nothing moves.
  if (v < 0 || v > range) return;
  if (channel < 3) {
    m_rgb.SetChannel(unsigned(channel), channelOf(v, range));
    m_current = static_cast<DWORD>(m_rgb);
  } else {
    m_hsv.SetChannel(unsigned(channel - 3), channelOf(v, range));
    m_current = static_cast<DWORD>(m_hsv);
  }
  // Recorded by hand, since Refresh skips the typed channel's own group.
  m_shown[channel] = v;
  Refresh();
  UpdateControls(kFullForm);
}

BOOL CWColorSettingsDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  // Skipped while m_filling is set, as the notice may then come from the dialog's own SetInt.
  if (hwnd == m_hWnd && msg == QV_CONTROL_SENDNOTIFY && !m_filling) {
    // An edit's slider writes the edit without an edit notification.
    const auto *sent = reinterpret_cast<const CONTROLNOTIFY *>(lParam);
    if (sent && sent->code == POPUPNOTIFY_CHANGED)
      for (int i = 0; i < 6; ++i)
        if (sent->id == kChannels[i].slider) {
          Typed(i);
          result = 0;
          return TRUE;
        }
  }
  if (hwnd == m_hWnd && msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    for (int i = 0; i < 6; ++i) {
      if (id == kChannels[i].radio && code == BN_CLICKED) {
        SetMode(kChannels[i].mode);
        return TRUE;
      }
      if (id == kChannels[i].edit && code == EN_CHANGE) {
        // Without the focus the change did not come from typing, so it is consumed with no effect
        // on the colour.
        if (!m_filling && ::GetFocus() == HWND(m_edits[i])) Typed(i);
        return TRUE;
      }
    }
    if ((id == kField || id == kBar) && (code == COLORCTRL_DRAGGING || code == COLORCTRL_RELEASED)) {
      if (id == kField) {
        TakeFrom(m_field);
        // Can run before Refresh because it reads only the current mode's model, which TakeFrom
        // has just written. The control being dragged is not rendered from here.
        UpdateControls(kBarForm);
      } else {
        TakeFrom(m_bar);
        UpdateControls(kGuardedFieldForm);
      }
      m_source = 107;
      Refresh();
      // Brings the field up to the final bar position, which the guarded update may have skipped
      // during the drag.
      if (id == kBar && code == COLORCTRL_RELEASED) UpdateControls(kFieldForm);
      return TRUE;
    }
    if (id == kChart && (code == TLN_CLICK || code == TLN_SELCHANGE)) {
      const int selected = m_chart.GetSelected();
      // With no chart item selected there is no colour to take, and the notice is still consumed.
      if (const QVColorItem *item = m_chart.GetColors().GetItem(selected)) {
        m_current = item->GetColor();
        // Marks both channel models as stale, so Refresh rebuilds them from the packed colour.
        m_source = 106;
        Refresh();
        UpdateControls(kFullForm);
      }
      return TRUE;
    }
    if (id == kPreview) return TRUE;
    HWND from = reinterpret_cast<HWND>(lParam);
    // The low four style bits hold the button type. Owner-drawn buttons get their own clicks
    // reflected back; a command with no control handle skips this.
    if (from && (::GetWindowLongA(from, GWL_STYLE) & 0xF) == BS_OWNERDRAW) {
      BOOL handled = FALSE;
      ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
      if (handled) return TRUE;
    }
  }
  // Windows sends draw requests to the parent, so they are passed back to the control that has to
  // paint itself.
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    BOOL handled = FALSE;
    const LRESULT r = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) {
      result = r;
      return TRUE;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

int PickColorDialog(HWND owner, UCColor &color) {
  CWColorSettingsDlg dialog(203, color);
  // The argument is evaluated before this dialog opens, so the test concerns a modal dialog that
  // was already showing.
  if (dialog.DoModal(ucwIsModalDlgVisible() ? owner : ucwGetMainWnd()) != 1) return 0;
  color = dialog.GetColor();
  return 1;
}
