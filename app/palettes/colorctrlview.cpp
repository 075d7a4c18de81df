/*
 * Runs a colour pane in which a gray slider, RGB sliders, HSV sliders and a colour area edit the
 * same current colour. The child windows exist side by side and SelectView shows one of them. A
 * control notification reaches OnControl, which brings the partner slider, edit or square into
 * step and then calls Commit, which packs the view's values with GetColor and stores them in the
 * application's colour slots. Event 3 carries a colour change the other way: a view reloads from
 * the slots unless the change was its own.
 */
#include "app/palettes/colorctrlview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulmath.h"

namespace {

// Fields are the slider mode, the lowest and highest value and the unit of the edit. Hue ends at
// 359, so the HSV view maps 359, not 360, to the top of the 16-bit span.
constexpr COLORSLIDERINFO kGray{0, 0, 255, VALUE_UNIT_NONE};
constexpr COLORSLIDERINFO kOpacity{0, 0, 255, VALUE_UNIT_NONE};
constexpr COLORSLIDERINFO kRgb[3] = {{1, 0, 255, VALUE_UNIT_NONE}, {2, 0, 255, VALUE_UNIT_NONE}, {3, 0, 255, VALUE_UNIT_NONE}};
constexpr COLORSLIDERINFO kHsv[3] = {{4, 0, 359, VALUE_UNIT_TEXT1}, {5, 0, 100, VALUE_UNIT_PERCENT}, {6, 0, 100, VALUE_UNIT_PERCENT}};

// Null without an application object, so callers test the result before using it.
CAppColorSet *slots() {
  CBaseApp *app = GetApp();
  return app ? app->GetColorSlots() : nullptr;
}

// Packed with opacity in the top byte; opaque black stands in when there are no slots.
uint32_t currentColor() {
  CAppColorSet *s = slots();
  return s ? s->GetCurrentColor() : 0xFF000000u;
}

// The whole 16-bit span: a channel of 65535 must not fold into the signed half.
uint16_t toChannel(double v) { return static_cast<uint16_t>(std::clamp(std::lround(v), 0L, 65535L)); }

// Child rectangle in the parent's client coordinates, ready for placing controls beside it. A null
// child gives an empty rectangle at the origin.
RECT childRect(HWND parent, HWND child) {
  RECT r{0, 0, 0, 0};
  if (!child) return r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

void showInt(CValueEdit &edit, int value) { edit.SetInt(value); }

}  // namespace

// The order of the names matches the ids SelectView takes: 0 to 2 are the slider views, 3 to 8 the
// modes of the colour area. Reordering them would open the wrong view.
CColorCtrlMenuMap::CColorCtrlMenuMap() {
  m_root = new CMenuItem;
  static const char *const kNames[9] = {"COLOR_SLIDER_GRAY", "COLOR_SLIDER_RGB", "COLOR_SLIDER_HSV",
                                        "COLOR_AREA_R",      "COLOR_AREA_G",     "COLOR_AREA_B",
                                        "COLOR_AREA_H",      "COLOR_AREA_S",     "COLOR_AREA_V"};
  for (int i = 0; i < 9; ++i) m_root->AddItem(CMenuItem::COMMAND, nullptr, 41205 + i, 31156 + i, 51220 + i, 56220 + i, kNames[i]);
}

CColorCtrlMenuMap::~CColorCtrlMenuMap() { delete m_root; }

// ---- the child views' common part

void CWColorCtrlChildView::OnEvent(int type, intptr_t, void *) {
  if (type != 3 || !m_hWnd) return;
  // The mark is used up by the first event 3 after a commit. Reloading after an own change would
  // lose what the packed colour can't hold: a gray has no hue, so an HSV view would drop the hue
  // just set.
  if (IsOwnChange()) SetOwnChange(0);
  else RefreshFromCurrentColor();
}

void CWColorCtrlChildView::Commit() {
  // The mark goes up before the colour is stored, so that an event 3 raised during the calls below
  // already finds it.
  SetOwnChange(1);
  if (CAppColorSet *s = slots()) {
    s->SetCurrentColor(GetColor());
    s->UpdateForCurrentLayer();
  }
}

void CWColorCtrlChildView::CreateChannelSlider(const COLORSLIDERINFO &info, int id, CWColorSliderCtrl &slider,
                                               CValueEdit &edit, int editId) {
  // The edit from the dialog template fixes the position: the slider starts 110 pixels to its
  // left, with the same top.
  const RECT r = childRect(m_hWnd, FindDlgItem(editId));
  slider.Create(m_hWnd, id, r.left - 110, r.top);
  slider.SetMode(info.mode);
  slider.m_range = info.maximum;
  edit.InitInt(m_hWnd, -1, info.maximum, info.minimum, info.minimum, 0, info.unitKind);
}

int CWColorCtrlChildView::EditInt(CValueEdit &edit) {
  int v = 0;
  edit.GetInt(v, 0);
  return v;
}

BOOL CWColorCtrlChildView::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (hwnd == m_hWnd && msg == WM_COMMAND && map == 0) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == 1 && reinterpret_cast<HWND>(lParam) && ::GetParent(reinterpret_cast<HWND>(lParam)) == m_hWnd &&
        id >= 2300) {
      // Enter in an edit: leaving it commits its value.
      FocusParent();
      return TRUE;
    }
    // OnControl does not consume the message; it still goes on to the base class below.
    OnControl(id, code);
  }
  return CWColorViewBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- gray

void CWColorSliderGrayView::AttachControls() { AttachControl(kEdit, m_edit); }

int CWColorSliderGrayView::DataToControls() {
  m_slider.m_orientation = 0;
  CreateChannelSlider(kGray, kSlider, m_slider, m_edit, kEdit);
  // Has to follow CreateChannelSlider, which always sets the range to 255; the percent display
  // replaces that with its own range.
  ApplyDisplayMode();
  return 0;
}

void CWColorSliderGrayView::SetDisplayMode(int mode) {
  if (mode == m_displayMode) return;
  m_displayMode = mode;
  // Without a window the mode is just recorded, and DataToControls applies it later.
  if (m_hWnd) ApplyDisplayMode();
}

void CWColorSliderGrayView::ApplyDisplayMode() {
  const uint32_t c = GetColor();
  if (m_displayMode == 0) {
    m_slider.m_range = 255;
    m_edit.SetNumberRange(0, 255, 0, 255, 1, "%d");
    m_edit.SetUnitText("");
  } else {
    // In percent display the slider counts tenths of a percent, so 45.5 in the edit is position
    // 455.
    m_slider.m_range = 1000;
    m_edit.SetNumberRange(1.0, 100, 0, 100, 1, "%.1f");
    m_edit.SetUnitText("%");
  }
  ShowColor(c);
}

void CWColorSliderGrayView::ShowColor(uint32_t c) {
  CAppColorSet *s = slots();
  // The density is on a 0 to 255 scale. A density of 128 shows as 128 in mode 0 and as 50.2 in
  // percent, and the slider is then set from the edit.
  const int d = ColorSlotDensity(c, s ? s->GetCurrentSlot() : 0);
  if (m_displayMode == 0) m_edit.SetInt(d);
  else m_edit.SetDouble(d * 100.0 / 255.0, "%.1f");
  EditToSlider();
}

void CWColorSliderGrayView::RefreshFromCurrentColor() { ShowColor(currentColor()); }

// Gray is carried by the top byte alone; the lower three bytes stay those of the current display
// colour. An empty edit keeps the present top byte in mode 0 but counts as 100 percent, thus 255,
// in percent display. For example, 50.2 percent gives 128.01, which is cut to 128.
uint32_t CWColorSliderGrayView::GetColor() {
  CAppColorSet *s = slots();
  const uint32_t c = s ? s->GetCurrentDisplayColor() : 0xFF000000u;
  uint32_t a = c >> 24;
  if (m_edit.IsValid()) {
    if (m_displayMode == 0) {
      int v = int(a);
      UCString text;
      if (m_edit.GetText(text) && !text.IsEmpty()) m_edit.GetInt(v, 0);
      a = uint32_t(std::clamp(v, 0, 255));
    } else {
      double v = 100.0;
      UCString text;
      if (m_edit.GetText(text) && !text.IsEmpty()) m_edit.GetDouble(v, 0);
      a = uint32_t(std::clamp(static_cast<int>(v * 255.0 / 100.0), 0, 255));
    }
  }
  return a << 24 | (c & 0xFFFFFF);
}

void CWColorSliderGrayView::SliderToEdit() {
  const int v = m_slider.GetChannelValue();
  if (m_displayMode == 0) m_edit.SetInt(v);
  else m_edit.SetDouble(v / 10.0, "%.1f");
}

void CWColorSliderGrayView::EditToSlider() {
  if (m_displayMode == 0) {
    m_slider.SetChannelValue(EditInt(m_edit));
  } else {
    double v = 0;
    m_edit.GetDouble(v, 0);
    m_slider.SetChannelValue(static_cast<int>(v * 10.0));
  }
  m_slider.Redraw();
}

void CWColorSliderGrayView::OnControl(int id, int code) {
  if (id == kSlider && code == COLORCTRL_DRAGGING) {
    // GetColor reads the edit, so the slider value must be copied there before Commit. A release
    // copies nothing and commits what the edit already holds.
    SliderToEdit();
    Commit();
  } else if (id == kSlider && code == COLORCTRL_RELEASED) {
    Commit();
  } else if (id == kEdit && code == EN_KILLFOCUS) {
    EditToSlider();
    Commit();
  }
}

// ---- RGB and HSV

void CWColorSliderTripleView::AttachControls() {
  // Index 3 is opacity in the edits and sliders alike; 0 to 2 are the channels of the derived
  // view.
  for (int i = 0; i < 4; ++i) AttachControl(EditId(i), m_edits[i]);
}

int CWColorSliderTripleView::DataToControls() {
  for (int i = 0; i < 4; ++i) CreateChannelSlider(Info(i), kFirstSlider + i, m_sliders[i], m_edits[i], EditId(i));
  RefreshFromCurrentColor();
  return 0;
}

int CWColorSliderTripleView::EditIndex(int id) const {
  for (int i = 0; i < 4; ++i)
    if (EditId(i) == id) return i;
  return -1;
}

void CWColorSliderTripleView::ShowSliderValue(int i) { showInt(m_edits[i], m_sliders[i].GetChannelValue()); }

void CWColorSliderTripleView::OnControl(int id, int code) {
  if (const int s = SliderIndex(id); s >= 0) {
    // The colour is built from the edits, so the dragged value has to reach its edit before the
    // controls are set and the colour committed. Other notification codes from a slider are
    // dropped.
    if (code == COLORCTRL_DRAGGING) ShowSliderValue(s);
    if (code != COLORCTRL_DRAGGING && code != COLORCTRL_RELEASED) return;
    SetControlsFromEdits();
    Commit();
    return;
  }
  if (const int e = EditIndex(id); e >= 0 && code == EN_KILLFOCUS) {
    // A typed value goes to its own slider first, then the whole set is brought into line and
    // committed.
    m_sliders[e].SetChannelValue(EditInt(m_edits[e]));
    m_sliders[e].Redraw();
    SetControlsFromEdits();
    Commit();
  }
}

const COLORSLIDERINFO &CWColorSliderRgbView::Info(int i) const { return i < 3 ? kRgb[i] : kOpacity; }

int CWColorSliderRgbView::EditId(int i) const {
  static const int kIds[4] = {2354, 2353, 2352, kOpacityEdit};
  return kIds[i];
}

uint32_t CWColorSliderRgbView::GetColor() {
  const auto v = [this](int i) { return uint32_t(std::clamp(EditInt(m_edits[i]), 0, 255)); };
  // Edit 0 fills the lowest byte and opacity the highest: edits of 255, 128 and 0 with opacity 255
  // give FF0080FF. Clamping first keeps a value from spilling into the next byte.
  return v(3) << 24 | v(2) << 16 | v(1) << 8 | v(0);
}

void CWColorSliderRgbView::SetControls(uint32_t c) {
  const UCRgbColor rgb(c);
  for (int i = 0; i < 3; ++i) {
    // Each slider gets the whole colour and its mode selects the channel. The edit is then filled
    // from the slider, so the two agree.
    m_sliders[i].SetRgbColor(rgb);
    m_sliders[i].Redraw();
    ShowSliderValue(i);
  }
  m_sliders[3].SetChannelValue(int(c >> 24));
  m_sliders[3].Redraw();
  ShowSliderValue(3);
}

void CWColorSliderRgbView::RefreshFromCurrentColor() { SetControls(currentColor()); }

const COLORSLIDERINFO &CWColorSliderHsvView::Info(int i) const { return i < 3 ? kHsv[i] : kOpacity; }

int CWColorSliderHsvView::EditId(int i) const {
  static const int kIds[4] = {2355, 2356, 2357, kOpacityEdit};
  return kIds[i];
}

UCHsvColor CWColorSliderHsvView::ReadHsv() {
  double v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) m_edits[i].GetDouble(v[i], 0);
  // Stretches an edit value to 16 bits with rounding: hue 180 of 359 gives 32858.77, stored as
  // 32859. The clamp comes before the cast, so a value out of range stops at the end of the span
  // instead of wrapping.
  const auto scaled = [](double x, double range) { return static_cast<uint16_t>(std::clamp(x * 65535.0 / range + 0.5, 0.0, 65535.0)); };
  UCHsvColor hsv;
  // SetColor takes opacity first, hence edit 3 ahead of hue, saturation and value.
  hsv.SetColor(scaled(v[3], 255), scaled(v[0], 359), scaled(v[1], 100), scaled(v[2], 100));
  return hsv;
}

uint32_t CWColorSliderHsvView::GetColor() { return static_cast<DWORD>(ReadHsv()); }

void CWColorSliderHsvView::SetControls(const UCHsvColor &hsv) {
  for (int i = 0; i < 3; ++i) {
    m_sliders[i].SetHsvColor(hsv);
    m_sliders[i].Redraw();
    ShowSliderValue(i);
  }
  // Opacity goes back from 16 to 8 bits. ReadHsv stores 128 as 32896, and 32896 * 255 / 65535
  // gives 128 again, so whole values survive the round trip.
  m_sliders[3].SetChannelValue(static_cast<int>(hsv.alpha * 255u / 65535u));
  m_sliders[3].Redraw();
  ShowSliderValue(3);
}

void CWColorSliderHsvView::RefreshFromCurrentColor() { SetControls(UCHsvColor(static_cast<DWORD>(currentColor()))); }

// ---- the colour area

void CWColorAreaView::AttachControls() {
  for (int i = 0; i < 3; ++i) AttachControl(kEdit1 + i, m_edits[i]);
  AttachControl(kOpacityEdit, m_edits[3]);
}

// Splits the room beside the frame between the strip and the opacity bar, less margins. With the
// frame at left 10, 200 wide, in a client 300 wide: (100 - 20 - 10) / 2 = 35.
int CWColorAreaView::StripWidth(const RECT &frame, int clientWidth) {
  const int width = frame.right - frame.left;
  return (std::abs(clientWidth - width) - 2 * frame.left - 10) / 2;
}

// Here the room is measured from the first label instead of the client width, which is ignored. A
// frame at left 5, 200 wide, with the label at 60 gives (135 - 20 - 20) / 2 = 47.
int CWColorAreaToolsetView::StripWidth(const RECT &frame, int) {
  const RECT label = childRect(m_hWnd, FindDlgItem(kLabel1));
  const int width = frame.right - frame.left;
  return (std::abs(width - label.left - 5) - 4 * frame.left - 20) / 2;
}

int CWColorAreaView::DataToControls() {
  const RECT p = childRect(m_hWnd, FindDlgItem(kFrame));
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int size = p.right - p.left - 10;
  // A narrow dialog can make the computed width zero or negative; the bar is kept at least one
  // pixel wide.
  const int e = std::max(1, StripWidth(p, client.right));
  for (CWColorDlgSquareCtrl *c : {&m_field, &m_strip}) {
    c->m_size = size;
    c->m_barWidth = e;
  }
  m_field.Create(m_hWnd, kField, p.left, p.top);
  m_strip.Create(m_hWnd, kStrip, p.left + p.right, p.top);
  // The strip is measured after its creation, because the opacity bar takes its length and
  // position from the real window.
  const RECT strip = childRect(m_hWnd, m_strip);
  m_opacity.m_orientation = 1;
  m_opacity.m_length = std::max(1, int(strip.bottom - strip.top) - 10);
  m_opacity.m_thickness = e;
  m_opacity.Create(m_hWnd, kOpacity, strip.right + p.left + 5, p.top);
  m_opacity.SetMode(0);
  m_opacity.m_range = 255;
  m_edits[3].InitInt(m_hWnd, -1, 255, 0, 0, 0, VALUE_UNIT_NONE);
  // The mode sets labels, units and edit ranges, so it comes before the colour is filled in.
  ApplyMode();
  RefreshFromCurrentColor();
  return 0;
}

void CWColorAreaView::SetMode(int mode) {
  m_mode = mode;
  if (!m_hWnd) return;
  ApplyMode();
  RefreshFromCurrentColor();
}

void CWColorAreaView::ApplyMode() {
  for (CWColorDlgSquareCtrl *c : {&m_field, &m_strip}) {
    c->SetMode(m_mode);
    c->RenderField();
    c->Redraw();
  }
  // Modes 200 to 202 work in RGB and 203 to 205 in HSV.
  const bool hsv = m_mode >= 203;
  static const char *const kRgbLabels[3] = {"R", "G", "B"}, *const kHsvLabels[3] = {"H", "S", "V"};
  for (int i = 0; i < 3; ++i) {
    ::SetDlgItemTextA(m_hWnd, kLabel1 + i, hsv ? kHsvLabels[i] : kRgbLabels[i]);
    const int unit = !hsv ? VALUE_UNIT_NONE : i == 0 ? VALUE_UNIT_TEXT1 : VALUE_UNIT_PERCENT;
    m_edits[i].SetUnitText("");
    m_edits[i].InitInt(m_hWnd, -1, Range(i), 0, 0, 0, unit);
  }
}

void CWColorAreaView::EditsFrom(const CWColorDlgSquareCtrl &control) {
  uint16_t c[3];
  control.GetChannels(c[0], c[1], c[2]);
  // Scales 16-bit channels to the edit's units: with a range of 255, 32896 shows as 128.
  for (int i = 0; i < 3; ++i) showInt(m_edits[i], ulDouble2Int(double(Range(i)) * c[i] / 65535.0));
}

// The reverse of EditsFrom: 128 of 255 becomes 32896. The control receives the whole units shown
// in the edits, not the finer position of the control that was dragged.
void CWColorAreaView::ControlFromEdits(CWColorDlgSquareCtrl &control) {
  uint16_t c[3];
  for (int i = 0; i < 3; ++i) c[i] = toChannel(EditInt(m_edits[i]) * 65535.0 / Range(i));
  control.SetChannels(c[0], c[1], c[2]);
  control.RenderField();
  control.Redraw();
}

void CWColorAreaView::ShowColor(uint32_t c) {
  uint16_t ch[3];
  if (m_mode >= 203) {
    const UCHsvColor hsv(static_cast<DWORD>(c));
    ch[0] = hsv.hue, ch[1] = hsv.saturation, ch[2] = hsv.value;
  } else {
    const UCRgbColor rgb(static_cast<DWORD>(c));
    ch[0] = rgb.red, ch[1] = rgb.green, ch[2] = rgb.blue;
  }
  for (CWColorDlgSquareCtrl *control : {&m_field, &m_strip}) {
    control->SetChannels(ch[0], ch[1], ch[2]);
    control->RenderField();
    control->Redraw();
  }
  EditsFrom(m_field);
  m_opacity.SetChannelValue(int(c >> 24));
  m_opacity.Redraw();
  showInt(m_edits[3], m_opacity.GetChannelValue());
}

void CWColorAreaView::RefreshFromCurrentColor() { ShowColor(currentColor()); }

uint32_t CWColorAreaView::GetColor() {
  // The colour comes from the field, not from the edits or the strip, so the field must be up to
  // date before each Commit.
  return uint32_t(m_opacity.GetChannelValue()) << 24 | (static_cast<DWORD>(m_field.GetRgbColor()) & 0xFFFFFF);
}

void CWColorAreaView::OnControl(int id, int code) {
  const bool drag = code == COLORCTRL_DRAGGING, release = code == COLORCTRL_RELEASED;
  if (id == kField && (drag || release)) {
    // The dragged field keeps its exact channels; just the strip is rebuilt from the edits.
    EditsFrom(m_field);
    ControlFromEdits(m_strip);
    Commit();
  } else if (id == kStrip && drag) {
    // A strip drag travels through the edits into the field, because GetColor reads the field.
    EditsFrom(m_strip);
    ControlFromEdits(m_field);
    Commit();
  } else if ((id == kStrip || id == kOpacity) && release) {
    // The drag has already carried the value over, so a release commits again without copying.
    Commit();
  } else if (id == kOpacity && drag) {
    showInt(m_edits[3], m_opacity.GetChannelValue());
    Commit();
  } else if (id == kOpacityEdit && code == EN_KILLFOCUS) {
    m_opacity.SetChannelValue(EditInt(m_edits[3]));
    m_opacity.Redraw();
    Commit();
  } else if (id >= kEdit1 && id < kEdit1 + 3 && code == EN_KILLFOCUS) {
    ControlFromEdits(m_field);
    ControlFromEdits(m_strip);
    Commit();
  }
}

// ---- the pane

CWColorCtrlView::~CWColorCtrlView() {
  // Takes the child windows down in the reverse of their creation order, passing over views
  // without a window.
  for (CWColorViewBase *v : {static_cast<CWColorViewBase *>(&m_area), static_cast<CWColorViewBase *>(&m_hsv),
                             static_cast<CWColorViewBase *>(&m_rgb), static_cast<CWColorViewBase *>(&m_gray)})
    if (v->IsValid()) v->Destroy();
}

void CWColorCtrlView::AttachControls() { AttachControl(kMenuButton, m_menuButton); }

int CWColorCtrlView::DataToControls() {
  m_menuButton.LoadIcon(20060, 0, qvResGetModule());
  UCString tip;
  tip.LoadStringA(4100);
  m_menuButton.SetToolTip(tip, 0, m_hWnd);
  for (CWColorViewBase *v : {static_cast<CWColorViewBase *>(&m_gray), static_cast<CWColorViewBase *>(&m_rgb),
                             static_cast<CWColorViewBase *>(&m_hsv), static_cast<CWColorViewBase *>(&m_area)})
    v->Create(m_hWnd);
  m_gray.SetDisplayMode(1);
  // Runs after the children are created, since a view without a window can't be shown.
  SelectView(m_currentId);
  return 0;
}

void CWColorCtrlView::SelectView(int id) {
  CWColorCtrlChildView *views[4] = {&m_gray, &m_rgb, &m_hsv, &m_area};
  for (CWColorCtrlChildView *v : views)
    if (v->IsValid()) v->ShowPane(0);
  // An id outside 0 to 8 leaves every view hidden and keeps m_currentId, so SaveSettings still
  // writes the last real choice.
  if (id < 0 || id > 8) return;
  CWColorCtrlChildView *taken = id <= 2 ? views[id] : &m_area;
  // Ids 3 to 8 share the area view and become modes 200 to 205; id 7, for instance, gives mode
  // 204, the second HSV mode.
  if (id >= 3) m_area.SetMode(197 + id);
  m_currentId = id;
  // Before the windows exist the choice is only recorded, and DataToControls selects it again
  // later.
  if (!taken->IsValid() || !m_hWnd) return;
  SetPanePosition(*taken, 0, 0);
  taken->ShowPane(1);
  // Heights settle from the inside out: the child first, then this pane around it, then the
  // palette that holds the pane.
  FitPaneHeight(*taken);
  FitPaneHeight(*this);
  if (m_palette) m_palette->ApplyLayout();
}

int CWColorCtrlView::GetCommandState(int id) {
  // Commands outside this menu's range are answered as disabled; within it the current view is
  // checked.
  if (id < kFirstCommand || id > kLastCommand) return APPCMD_DISABLED;
  return id - kFirstCommand == m_currentId ? APPCMD_CHECKED : APPCMD_ENABLED;
}

void CWColorCtrlView::LoadSettings(UCRegKey &key) {
  int32_t id = m_currentId;
  key.GetValue(id, "ColorCtrlCurrentViewId");
  // Below 0 counts as beyond the last view: all hidden.
  SelectView(id < 0 ? 9 : id);
}

void CWColorCtrlView::SaveSettings(UCRegKey &key) { key.SetValue(static_cast<int32_t>(m_currentId), "ColorCtrlCurrentViewId"); }

void CWColorCtrlView::OnEvent(int type, intptr_t value, void *pointer) {
  // Hidden views get the event too, so they hold the current colour when they are next shown.
  m_gray.OnEvent(type, value, pointer);
  m_rgb.OnEvent(type, value, pointer);
  m_hsv.OnEvent(type, value, pointer);
  m_area.OnEvent(type, value, pointer);
}

BOOL CWColorCtrlView::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) {
  if (hwnd == m_hWnd && msg == WM_COMMAND && LOWORD(wParam) == kMenuButton && HIWORD(wParam) == 0) {
    const int chosen = TrackViewMenu(CColorCtrlMenuMap(), m_menuButton);
    // A result outside the command range changes nothing, and focus goes back to the parent either
    // way.
    if (chosen >= kFirstCommand && chosen <= kLastCommand) SelectView(chosen - kFirstCommand);
    FocusParent();
    return TRUE;
  }
  return CWColorViewBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
