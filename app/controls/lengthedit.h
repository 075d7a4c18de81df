// A numeric edit of a length: the number in one display unit with the unit's short name after it, limits
// and a default kept as lengths, conversions between units (pixels through a resolution), and a popup
// slider driven with the matching decimals and page step.
#pragma once

#include <cstdint>

#include "app/controls/ucwedit.h"
#include "common/length/uclength.h"

class UCWPopupSlider;

class CLengthEdit : public UCWEdit {
 public:
  CLengthEdit() = default;

  void Init(int unit, const UCLength &high, const UCLength &low, const UCLength &defaultValue, UCWPopupSlider *slider,
            double resolution, int integerOnly);
  void SetLength(const UCLength &length);
  void SetValue(int unit, double number) { SetLength(UCLength(number, unit)); }
  int GetLength(UCLength &length, int report);
  int GetValueInUnit(int unit, double &number, int report);
  void SetUnit(int unit);
  void SetResolution(double resolution);
  void SetSliderPageStep(int step);
  void GetUnitText(UCString &text) const;

  int GetUnit() const { return m_unit; }
  double GetResolution() const { return m_resolution; }
  int GetSliderDecimals() const { return m_sliderDecimals; }
  int GetSliderPageStep() const { return m_sliderPageStep; }
  void SetShowUnit(int show) { m_showUnit = show ? 1 : 0; }

 protected:
  // The range (and format) for the current unit; answers whether it is an integer one.
  bool ApplyRange();
  void ChooseSliderSteps(bool integer);
  void UpdateSlider();
  double InUnit(const UCLength &length) const;

  int32_t m_unit = 1;
  double m_resolution = 600.0;
  UCWPopupSlider *m_slider = nullptr;
  UCLength m_high;
  UCLength m_low;
  UCLength m_default;
  int32_t m_sliderDecimals = 0;
  int32_t m_sliderPageStep = 10;
  uint32_t m_integerOnly = 0;
  uint32_t m_showUnit = 1;
};
