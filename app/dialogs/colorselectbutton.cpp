#include "app/dialogs/colorselectbutton.h"

#include "app/dialogs/colorsettingsdlg.h"
#include "common/window/ucwenv.h"

int CWColorSelectButton::OpenColorPicker() {
  HWND self = m_hWnd;
  // Over the button's own dialog while one is shown modally, else over the main window.
  HWND owner = ucwGetMainWnd();
  for (HWND w = GetParent(self); w; w = GetParent(w))
    if (GetWindowLongA(w, GWL_STYLE) & WS_POPUP) {
      owner = w;
      break;
    }
  const COLORREF was = GetColor();
  CWColorSettingsDlg dialog(0, UCColor(was));
  if (dialog.DoModal(owner) != 1 || !IsWindow(self)) return 0;
  const COLORREF now = dialog.GetColor().GetColor() & 0xFFFFFF;
  const WORD code = now == (was & 0xFFFFFF) ? COLORSELECT_SAME : COLORSELECT_CHANGED;
  if (code == COLORSELECT_CHANGED) SetColor(now, 1);
  SendMessageA(GetParent(self), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), code), reinterpret_cast<LPARAM>(self));
  return 1;
}
