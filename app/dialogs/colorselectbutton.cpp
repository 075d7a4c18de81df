/*
 * Runs the colour dialog on the button's colour without its top byte, and stores a changed colour
 * before the parent hears of it.
 */
#include "app/dialogs/colorselectbutton.h"

#include "app/dialogs/colorsettingsdlg.h"

int CWColorSelectButton::OpenColorPicker() {
  HWND self = m_hWnd;
  const COLORREF was = GetColor() & 0xFFFFFF;
  UCColor colour(was);
  // The modal loop may outlast the button's window, hence the saved handle and its test.
  if (!PickColorDialog(self, colour) || !IsWindow(self)) return 0;
  const COLORREF now = colour.GetColor() & 0xFFFFFF;
  const WORD code = now == was ? COLORSELECT_SAME : COLORSELECT_CHANGED;
  if (code == COLORSELECT_CHANGED) SetColor(now, 1);
  SendMessageA(GetParent(self), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), code), reinterpret_cast<LPARAM>(self));
  return 1;
}
