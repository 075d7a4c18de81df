// The colour dialog every colour button and layer colour opens: one colour in, one colour out.
// Until the full colour field and chart exist it runs the window system's colour dialog.
#pragma once

#include "common/color/uccolor.h"
#include "platform/win/windef.h"

class CWColorSettingsDlg {
 public:
  CWColorSettingsDlg(int mode, const UCColor &color) : m_mode(mode), m_color(color) {}
  ~CWColorSettingsDlg() {}

  // 1 on OK, with the chosen colour kept; 0 otherwise, the colour unchanged.
  INT_PTR DoModal(HWND owner);
  UCColor GetColor() const { return m_color; }

 private:
  int m_mode;
  UCColor m_color;
};
