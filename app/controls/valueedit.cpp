/*
 * Sets up number and length edits and keeps the slider button and label beside them in step. An
 * Init call gives the edit its range and unit first and then has CValueEditParts build the button,
 * because the popup slider is linked to the edit as it stands at that moment. Enabling, showing
 * and moving go through the same parts object, which skips whatever is absent. A length edit links
 * its slider again after a change of unit.
 */
#include "app/controls/valueedit.h"

#include <algorithm>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/popupwindow.h"
#include "app/controls/sliderbutton.h"
#include "app/shell/baseapp.h"
#include "common/length/uclength.h"

UCString ValueEditUnitText(int kind) {
  // Loaded once for the process, but only once the text table answers: a call before it is ready
  // must not leave the unit empty for good.
  static UCString first, second;
  if (first.IsEmpty()) first.LoadStringA(1500);
  if (second.IsEmpty()) second.LoadStringA(1501);
  UCString text;
  switch (kind) {
    case VALUE_UNIT_PERCENT: text = "%"; break;
    case VALUE_UNIT_MM: UCLength::GetUnitStr(text, 2, 0); break;
    case VALUE_UNIT_TEXT1: text = first; break;
    case VALUE_UNIT_TEXT2: text = second; break;
    // An unknown kind gives an empty text, just as the kind for none does.
    default: break;
  }
  return text;
}

// The host object exists from the start, but its window only after CreateSlider; the other methods
// therefore test IsValid and not the pointer.
CValueEditParts::CValueEditParts() : m_host(new CBaseControlWndObject) {}

CValueEditParts::~CValueEditParts() {
  // The window goes before the object that hosts it. The edit and the label are not owned here and
  // stay.
  if (m_host->IsValid()) DestroyWindow(*m_host);
  delete m_host;
}

void CValueEditParts::CreateSlider(UCWEdit &edit, HWND parent, int sliderId, UINT tipId, int digits) {
  RECT r;
  ::GetWindowRect(edit, &r);
  // Converts both corners from screen to parent coordinates. An edit at 80, 40 of 100 by 22 gives
  // right 180 and side 22, so the button starts at x 181.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
  const int side = r.bottom - r.top;
  // There is one host for one button, so an earlier button is removed before the new one is made.
  if (m_host->IsValid()) DestroyWindow(*m_host);
  CSliderButton *button = m_host->CreateSliderButton(parent, sliderId, r.right + 1, r.top, side, side, tipId);
  if (CPopupSlider *slider = button ? button->GetSlider() : nullptr) slider->LinkEdit(&edit, digits);
  // Inserting the host after the edit makes the Tab key go from the edit to the button.
  SetWindowPos(*m_host, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

CSliderButton *CValueEditParts::GetButton() const {
  return m_host->IsValid() ? static_cast<CSliderButton *>(m_host->GetHostedControl()) : nullptr;
}

CPopupSlider *CValueEditParts::GetSlider() const {
  CSliderButton *button = GetButton();
  return button ? button->GetSlider() : nullptr;
}

HWND CValueEditParts::Companion(const UCWEdit &edit) const {
  HWND e = edit;
  // Id 0 means no label. The label is looked up among the edit's siblings at each call, so it may
  // be created after the id is set.
  return m_companionId && e ? GetDlgItem(GetParent(e), m_companionId) : nullptr;
}

void CValueEditParts::Enable(UCWEdit &edit, int enable) {
  HWND e = edit;
  // Both sides are reduced to true or false because enable may be any non-zero number; an edit
  // already in the wanted state is left alone.
  if (e && (IsWindowEnabled(e) != 0) != (enable != 0)) ::EnableWindow(e, enable ? TRUE : FALSE);
  if (CSliderButton *button = GetButton()) button->Enable(enable, 1);
  if (HWND label = Companion(edit)) ::EnableWindow(label, enable ? TRUE : FALSE);
}

void CValueEditParts::Show(UCWEdit &edit, int show) {
  const int command = show ? SW_SHOW : SW_HIDE;
  if (HWND e = edit) ::ShowWindow(e, command);
  if (m_host->IsValid()) ::ShowWindow(*m_host, command);
  if (HWND label = Companion(edit)) ::ShowWindow(label, command);
}

// Moves the edit to y and the others by the same distance, and returns the rectangle around all of
// them in parent coordinates, empty when there is no edit.
RECT CValueEditParts::SetTop(UCWEdit &edit, int y) {
  RECT all{0, 0, 0, 0};
  HWND e = edit;
  if (!e) return all;
  HWND parent = GetParent(e);
  auto placeOf = [parent](HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return r;
  };
  // Measured once before anything moves, so the windows keep their offsets: from top 40 to y 100,
  // each moves down by 60.
  const int dy = y - placeOf(e).top;
  HWND windows[3] = {e, m_host->IsValid() ? static_cast<HWND>(*m_host) : nullptr, Companion(edit)};
  for (HWND w : windows) {
    if (!w) continue;
    RECT r = placeOf(w);
    OffsetRect(&r, 0, dy);
    SetWindowPos(w, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // UnionRect ignores an empty rectangle, so the zero start value does not stretch the result to
    // the origin.
    UnionRect(&all, &all, &r);
  }
  return all;
}

void CValueEdit::InitInt(HWND parent, int sliderId, int maximum, int minimum, int defaultValue, UINT tipId,
                         int unitKind) {
  SetNumberRange(0, maximum, minimum, defaultValue, 1, "%d");
  Finish(parent, sliderId, tipId, unitKind, 0);
}

void CValueEdit::InitDoubleRange(HWND parent, int sliderId, const DoubleRange &range, UINT tipId, int unitKind,
                                 const char *format, int sliderDigits) {
  SetNumberRange(1.0, range.maximum, range.minimum, range.defaultValue, 1, format);
  m_sliderDigits = sliderDigits;
  Finish(parent, sliderId, tipId, unitKind, sliderDigits);
}

void CValueEdit::Finish(HWND parent, int sliderId, UINT tipId, int unitKind, int digits) {
  const UCString unit = ValueEditUnitText(unitKind);
  if (!unit.IsEmpty()) SetUnitText(unit);
  // Comes last, since the slider takes its limits from the range already set. An id of -1 asks for
  // no slider.
  if (parent && sliderId != -1) m_parts.CreateSlider(*this, parent, sliderId, tipId, digits);
}

int CValueEdit::GetSliderButtonId() const {
  CSliderButton *button = m_parts.GetButton();
  return button ? button->GetID() : 0;
}

void CValueEdit::SetSliderPageStep(int step) {
  // Without a slider the step is dropped, not remembered, so it has to be set after the Init call.
  if (CPopupSlider *slider = GetSlider()) slider->m_pageStep = step;
}

void CValueEdit::SetSliderLineStep(int step) {
  if (CPopupSlider *slider = GetSlider()) slider->m_lineStep = step;
}

void CLengthValueEdit::InitFromLength(HWND parent, int sliderId, int unit, const UCLength &maximum,
                                      const UCLength &minimum, const UCLength &defaultValue, UINT tipId) {
  Init(unit, maximum, minimum, defaultValue, nullptr, maximum.resolution, 0);
  SetShowUnit(1);
  UCString text;
  GetUnitText(text);
  SetUnitText(text);
  if (parent && sliderId != -1) {
    m_parts.CreateSlider(*this, parent, sliderId, tipId, GetSliderDecimals());
    // CreateSlider has linked the edit already; this call adds the page step.
    LinkSlider();
  }
}

void CLengthValueEdit::InitFromLengthRange(HWND parent, int sliderId, const QVLengthRange &range, UINT tipId) {
  UCLength maximum, minimum, defaultValue;
  range.GetPrefUnitLengthMax(maximum, 0);
  range.GetPrefUnitLengthMin(minimum, 0);
  range.GetPrefUnitLengthDef(defaultValue, 0);
  CBaseApp *app = GetApp();
  // Without an application object the unit of the maximum is used for all three lengths.
  const int unit = app ? app->GetGlobalLengthUnit() : maximum.GetUnit();
  for (UCLength *l : {&maximum, &minimum, &defaultValue}) l->SetUnit(unit);
  InitFromLength(parent, sliderId, unit, maximum, minimum, defaultValue, tipId);
}

void CLengthValueEdit::SetUnit(int unit) {
  // The base class changes first, because the slider's decimals and page step are read from the
  // edit afterwards.
  CLengthEdit::SetUnit(unit);
  LinkSlider();
}

void CLengthValueEdit::LinkSlider() {
  CPopupSlider *slider = GetSlider();
  if (!slider) return;
  slider->LinkEdit(this, GetSliderDecimals());
  slider->m_pageStep = GetSliderPageStep();
}
