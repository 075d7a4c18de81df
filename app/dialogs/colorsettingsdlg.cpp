#include "app/dialogs/colorsettingsdlg.h"

#include "platform/win/wincolordlg.h"

INT_PTR CWColorSettingsDlg::DoModal(HWND owner) {
  static COLORREF custom[16] = {};
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = owner;
  // The dialog works on the low 24 bits; the alpha byte goes back as it came.
  cc.rgbResult = m_color.GetColor() & 0xFFFFFF;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  (void)m_mode;
  if (!ChooseColorA(&cc)) return 0;
  m_color = (m_color.GetColor() & 0xFF000000u) | (cc.rgbResult & 0xFFFFFF);
  return 1;
}
