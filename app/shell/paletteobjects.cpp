/*
 * Fills in the window class of a palette and routes its messages, once for each of the eight
 * palette types. The template bodies live here, not in the header, so the instantiations at the
 * end are what other sources link against.
 */
#include "app/shell/paletteobjects.h"

template <class Palette>
void CPaletteObjectT<Palette>::GetWndClassInfo(WNDCLASSEXA &wc) {
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 4;
  wc.hInstance = this->ResolveModule();
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(126));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Windows takes a system colour in place of a brush when its index is raised by one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
  wc.lpszMenuName = nullptr;
  wc.hIconSm = static_cast<HICON>(LoadImageA(wc.hInstance, MAKEINTRESOURCEA(126), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
}

template <class Palette>
BOOL CPaletteObjectT<Palette>::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                    DWORD map) {
  // The palette comes first; a message is reflected only when it was left unhandled, and result
  // changes only if the reflection was handled.
  if (Palette::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map)) return TRUE;
  // Notifications go back to the child control that sent them.
  BOOL handled = FALSE;
  const LRESULT reflected = this->ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  if (handled) result = reflected;
  return handled;
}

// Each line answers an extern template in the header; without it that palette's members would be
// missing at link time.
template class CPaletteObjectT<CToolPalette>;
template class CPaletteObjectT<CToolOptionPalette>;
template class CPaletteObjectT<CLayerPalette>;
template class CPaletteObjectT<CNavigator>;
template class CPaletteObjectT<CPropertyPalette>;
template class CPaletteObjectT<CHistoryPalette>;
template class CPaletteObjectT<CMaterialPalette>;
template class CPaletteObjectT<CColorPalette>;
