// Number and length edits with a square slider button beside them whose popup slider follows the edit's
// range; an optional label (the companion) is enabled, shown and moved with them.
#pragma once

#include <cstdint>

#include "app/controls/lengthedit.h"
#include "app/controls/ucwedit.h"
#include "core/documents/qvlengthrange.h"

class CBaseControlWndObject;
class CPopupSlider;
class CSliderButton;

// Unit kinds of the number edits.
enum : int { VALUE_UNIT_NONE = 0, VALUE_UNIT_PERCENT = 1, VALUE_UNIT_MM = 2, VALUE_UNIT_TEXT1 = 3, VALUE_UNIT_TEXT2 = 4 };
// The unit text of a kind; empty for none.
UCString ValueEditUnitText(int kind);

// The parts the two edits share: the slider host window and the companion label.
class CValueEditParts {
 public:
  CValueEditParts();
  ~CValueEditParts();
  CValueEditParts(const CValueEditParts &) = delete;
  CValueEditParts &operator=(const CValueEditParts &) = delete;

  // A square of the edit's height, 1 pixel right of it, directly after it in the z-order.
  void CreateSlider(UCWEdit &edit, HWND parent, int sliderId, UINT tipId, int digits);
  CPopupSlider *GetSlider() const;
  CSliderButton *GetButton() const;
  CBaseControlWndObject *GetHost() const { return m_host; }
  void Enable(UCWEdit &edit, int enable);
  void Show(UCWEdit &edit, int show);
  RECT SetTop(UCWEdit &edit, int y);

  int32_t m_companionId = 0;

 private:
  HWND Companion(const UCWEdit &edit) const;
  CBaseControlWndObject *m_host;
};

class CValueEdit : public UCWEdit {
 public:
  void InitInt(HWND parent, int sliderId, int maximum, int minimum, int defaultValue, UINT tipId, int unitKind);
  void InitIntRange(HWND parent, int sliderId, const IntRange &range, UINT tipId, int unitKind) {
    InitInt(parent, sliderId, range.maximum, range.minimum, range.defaultValue, tipId, unitKind);
  }
  void InitDoubleRange(HWND parent, int sliderId, const DoubleRange &range, UINT tipId, int unitKind,
                       const char *format, int sliderDigits);

  CPopupSlider *GetSlider() const { return m_parts.GetSlider(); }
  int GetSliderButtonId() const;
  void SetSliderPageStep(int step);
  void SetSliderLineStep(int step);
  void Enable(int enable) { m_parts.Enable(*this, enable); }
  void Show(int show) { m_parts.Show(*this, show); }
  RECT SetTop(int y) { return m_parts.SetTop(*this, y); }
  void SetCompanionId(int id) { m_parts.m_companionId = id; }
  CBaseControlWndObject *GetSliderHost() const { return m_parts.GetHost(); }

  int32_t m_sliderDigits = 1;

 private:
  void Finish(HWND parent, int sliderId, UINT tipId, int unitKind, int digits);
  CValueEditParts m_parts;
};

class CLengthValueEdit : public CLengthEdit {
 public:
  void InitFromLength(HWND parent, int sliderId, int unit, const UCLength &maximum, const UCLength &minimum,
                      const UCLength &defaultValue, UINT tipId);
  // The range's lengths in the preferred unit, converted into the program's length unit.
  void InitFromLengthRange(HWND parent, int sliderId, const QVLengthRange &range, UINT tipId);
  void SetUnit(int unit);

  CPopupSlider *GetSlider() const { return m_parts.GetSlider(); }
  void Enable(int enable) { m_parts.Enable(*this, enable); }
  void Show(int show) { m_parts.Show(*this, show); }
  RECT SetTop(int y) { return m_parts.SetTop(*this, y); }
  void SetCompanionId(int id) { m_parts.m_companionId = id; }
  CBaseControlWndObject *GetSliderHost() const { return m_parts.GetHost(); }

 private:
  void LinkSlider();
  CValueEditParts m_parts;
};
