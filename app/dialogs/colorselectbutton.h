// A flat button that shows a colour; a click opens the colour dialog with it, and a colour taken there
// tells the parent: WM_COMMAND with code 0x2000 when it changed, 0x8000 when it stayed the same.
#pragma once

#include "app/controls/flatbutton.h"

inline constexpr WORD COLORSELECT_CHANGED = 0x2000, COLORSELECT_SAME = 0x8000;

class CWColorSelectButton : public UCWFlatButton {
 public:
  CWColorSelectButton() : UCWFlatButton(UCWFB_COLOR) {}
  // The colour dialog instead of the picker; 1 when it was answered with OK.
  int OpenColorPicker() override;
};
