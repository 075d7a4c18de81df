/*
 * Keeps the limits and default as lengths and turns them into a plain number range whenever the
 * unit, the resolution or the value changes. Init and SetLength both run ApplyRange, then
 * ChooseSliderSteps, then UpdateSlider, and that order matters because the steps are read from the
 * range just set. SetUnit and SetResolution read the current length first, switch the setting and
 * show the length again through SetLength.
 */
#include "app/controls/lengthedit.h"

#include <cmath>

#include "app/controls/popupslider.h"
#include "platform/ulw/ulmath.h"

double CLengthEdit::InUnit(const UCLength &length) const {
  UCLength l = length;
  // Units 0 and 9 take the edit's resolution even if the length brings its own; other units take
  // it only when they have none. The caller's length is untouched, as this works on a copy.
  if (l.GetUnit() == 0 || l.GetUnit() == 9 || l.GetResolution() <= 0) l.Set(l.GetData(), -2, m_resolution);
  return l.GetAs(m_unit);
}

bool CLengthEdit::ApplyRange() {
  if (m_unit == 0) {
    SetNumberRange(0, m_high.GetAsPixel(m_resolution), m_low.GetAsPixel(m_resolution),
                   m_default.GetAsPixel(m_resolution), 0);
    return true;
  }
  if (m_integerOnly) {
    SetNumberRange(0, ulDouble2Int(InUnit(m_high)), ulDouble2Int(InUnit(m_low)), ulDouble2Int(InUnit(m_default)), 0);
    return true;
  }
  SetNumberRange(1.0, InUnit(m_high), InUnit(m_low), InUnit(m_default), 0, m_unit == 3 ? "%.3f" : "%.2f");
  return false;
}

void CLengthEdit::ChooseSliderSteps(bool integer) {
  const double span = GetMaximum() - GetMinimum();
  if (integer) {
    m_sliderDecimals = 0;
    m_sliderPageStep = span <= 20 ? 5 : 10;
  } else if (m_unit == 3) {
    m_sliderPageStep = 10;
    m_sliderDecimals = span <= 0.2 ? 3 : 2;
  } else {
    m_sliderPageStep = 10;
    m_sliderDecimals = span <= 2 ? 2 : 1;
  }
}

void CLengthEdit::UpdateSlider() {
  if (!m_slider) return;
  m_slider->AttachEdit(this, m_sliderDecimals);
  m_slider->m_pageStep = m_sliderPageStep;
}

void CLengthEdit::Init(int unit, const UCLength &high, const UCLength &low, const UCLength &defaultValue,
                       UCWPopupSlider *slider, double resolution, int integerOnly) {
  m_unit = unit;
  m_high = high;
  m_low = low;
  m_default = defaultValue;
  m_slider = slider;
  m_integerOnly = integerOnly ? 1 : 0;
  // A zero resolution keeps the present one. This has to precede ApplyRange, which converts pixel
  // limits with it.
  if (resolution != 0) m_resolution = resolution;
  ChooseSliderSteps(ApplyRange());
  UpdateSlider();
}

void CLengthEdit::SetLength(const UCLength &length) {
  UCString unitText;
  GetUnitText(unitText);
  const bool integer = ApplyRange();
  SetUnitText(unitText);
  if (m_unit == 0) {
    UCLength l = length;
    // A resolution the length already carries is kept here, unlike in InUnit. SetResolution relies
    // on it: 600 px read at 600 dpi becomes 300 px at 300 dpi.
    if (l.GetResolution() <= 0) l.Set(l.GetData(), -2, m_resolution);
    SetInt(l.GetAsPixel(m_resolution));
  } else if (integer) {
    const int v = std::clamp(ulDouble2Int(InUnit(length)), static_cast<int>(GetMinimum()), static_cast<int>(GetMaximum()));
    SetInt(v);
  } else {
    // Compared in thousandths, so that a value a hair above a limit is not shown as beyond it.
    const double v = InUnit(length);
    // The cast cuts off the rest: with a limit of 10, 10.0004 gives 10000 and counts as equal,
    // while 10.002 gives 10002 and is replaced by the limit.
    const auto milli = [](double x) { return static_cast<int64_t>(x * 1000); };
    const int64_t mv = milli(v), mh = milli(InUnit(m_high)), ml = milli(InUnit(m_low));
    double shown = v;
    if (mv > mh)
      shown = static_cast<double>(mh) / 1000;
    else if (mv < ml)
      shown = static_cast<double>(ml) / 1000;
    SetDouble(shown);
  }
  ChooseSliderSteps(integer);
  UpdateSlider();
}

// The length is filled in even when the text is not valid, so check the result before using it.
int CLengthEdit::GetLength(UCLength &length, int report) {
  double number = 0;
  const int valid = GetDouble(number, report);
  if (m_integerOnly) number = ulDouble2Int(number);
  length = UCLength(number, m_unit, m_resolution);
  return valid;
}

int CLengthEdit::GetValueInUnit(int unit, double &number, int report) {
  UCLength length;
  const int valid = GetLength(length, report);
  if (valid) {
    number = length.GetAs(unit);
    return valid;
  }
  // Without a valid number the caller still gets a usable one, the limit nearer to what GetDouble
  // leaves in fallback, though the result stays 0. An equal distance picks the low limit.
  double fallback = 0;
  GetDouble(fallback, 0);
  const double high = InUnit(m_high), low = InUnit(m_low);
  const bool nearerHigh = std::fabs(high - fallback) < std::fabs(low - fallback);
  UCLength limit = nearerHigh ? m_high : m_low;
  if (limit.GetResolution() <= 0) limit.Set(limit.GetData(), -2, m_resolution);
  number = limit.GetAs(unit);
  return valid;
}

void CLengthEdit::SetUnit(int unit) {
  if (unit == m_unit) return;
  UCLength length;
  // Must come before m_unit changes, because GetLength labels the number with the current unit.
  GetLength(length, 0);
  m_unit = unit;
  SetLength(length);
}

void CLengthEdit::SetResolution(double resolution) {
  if (resolution == m_resolution) return;
  UCLength length;
  GetLength(length, 0);
  m_resolution = resolution;
  SetLength(length);
}

// Holds only until the next Init or SetLength, which choose the page step anew from the range.
void CLengthEdit::SetSliderPageStep(int step) {
  m_sliderPageStep = step;
  if (m_slider) m_slider->m_pageStep = step;
}

void CLengthEdit::GetUnitText(UCString &text) const {
  text.Empty();
  if (m_showUnit) UCLength::GetUnitStr(text, m_unit, 0);
}
