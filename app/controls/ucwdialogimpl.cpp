/*
 * Instantiates the dialog templates for UCWindow and searches a window tree depth-first by control
 * id.
 */
#include "app/controls/ucwdialogimpl.h"

template class UCWDialogImplT<UCWindow>;
template class UCWModelessDialogImplT<UCWindow>;

HWND ucwFindDlgItem(HWND dialog, int id) {
  if (!dialog) return nullptr;
  if (HWND direct = GetDlgItem(dialog, id)) {
    if (!GetWindow(direct, GW_CHILD)) return direct;
    // A container with the wanted id yields to a descendant carrying it too.
    HWND inner = ucwFindDlgItem(direct, id);
    return inner ? inner : direct;
  }
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (HWND hit = ucwFindDlgItem(child, id)) return hit;
  return nullptr;
}
