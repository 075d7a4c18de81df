/*
 * Sends a control's notifications from its parent back to the control, so a wrapper can handle its
 * own events. The parent's side finds the control and forwards the message shifted by the
 * reflection base; the control's side hands what it did not handle to the default procedure. It
 * also chooses the module for a window's resources.
 */
#include "app/controls/ucwwindowimpl.h"

template class UCWWindowImplT<UCWindow>;

namespace {

HWND itemOf(HWND parent, UINT id) { return GetDlgItem(parent, static_cast<int>(id)); }

}  // namespace

LRESULT ucwReflectNotifications(HWND parent, HWND filter, UINT msg, WPARAM wParam, LPARAM lParam, BOOL &handled) {
  HWND target = nullptr;
  switch (msg) {
    case WM_DRAWITEM:
      // A zero wParam means a menu sent this, and there is no control to return it to.
      if (wParam) target = reinterpret_cast<DRAWITEMSTRUCT *>(lParam)->hwndItem;
      break;
    case WM_MEASUREITEM:
      // This structure carries an id but no window handle, so the control is looked up.
      if (wParam) target = itemOf(parent, reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)->CtlID);
      break;
    case WM_DELETEITEM:
      if (wParam) target = itemOf(parent, reinterpret_cast<DELETEITEMSTRUCT *>(lParam)->CtlID);
      break;
    case WM_COMPAREITEM:
      if (wParam) target = itemOf(parent, reinterpret_cast<COMPAREITEMSTRUCT *>(lParam)->CtlID);
      break;
    case WM_NOTIFY:
      target = reinterpret_cast<NMHDR *>(lParam)->hwndFrom;
      break;
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case UCW_POPUPSLIDER_NOTIFY:
      target = reinterpret_cast<HWND>(lParam);
      break;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
        target = reinterpret_cast<HWND>(lParam);
      else
        target = itemOf(parent, HIWORD(wParam));
      break;
    default:
      if (ucwIsCtlColorMessage(msg)) target = reinterpret_cast<HWND>(lParam);
      break;
  }
  // With a filter, messages of other controls stay unhandled and the parent goes on with them.
  if (!target || (filter && filter != target)) {
    handled = FALSE;
    return 0;
  }
  handled = TRUE;
  return SendMessageA(target, msg + UCW_REFLECT_BASE, wParam, lParam);
}

BOOL ucwDefaultReflectionHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  const UINT m = msg - UCW_REFLECT_BASE;
  // The values are 0x2000 plus the plain message: 0x204E is WM_NOTIFY, 0x004E. A newly reflected
  // message has to be added here too.
  const bool reflected = (msg >= 0x202B && msg <= 0x202F) || msg == 0x2039 || msg == 0x204E || msg == 0x2111 ||
                         msg == 0x2114 || msg == 0x2115 || (msg >= 0x2132 && msg <= 0x2138) || msg == 0x2210 ||
                         msg == UCW_POPUPSLIDER_NOTIFY + UCW_REFLECT_BASE;
  if (!reflected) return FALSE;
  // The default procedure knows only the unshifted number.
  result = DefWindowProcA(hwnd, m, wParam, lParam);
  return TRUE;
}

HINSTANCE ucwWindowModule(HWND own, HINSTANCE module) {
  // A live window's own instance comes first, then the given module, then the program's.
  if (own && IsWindow(own))
    if (auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(own, GWLP_HINSTANCE))) return instance;
  return module ? module : ucwGetInstanceHandle();
}
