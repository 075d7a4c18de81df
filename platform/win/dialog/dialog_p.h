// The dialog manager's inner pieces shared by the dialog, message box, control and common dialog files.
#pragma once

#include <string>

#include "platform/win/windows.h"

namespace qvw {

// Creates a dialog from template bytes (size 0: unbounded). key names it for the driver's scripts.
HWND createDialog(HINSTANCE instance, const void *bytes, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                  bool modal, const std::string &key);
// Runs the modal loop of a dialog made by createDialog and destroys it; answers the EndDialog result.
INT_PTR runModalDialog(HWND dialog, const std::string &key);
// Whether the driver has a script for the dialog (by key or caption).
bool hasDialogScript(HWND dialog, const std::string &key);
// Whether a window is a push button (plain or default).
bool isPushButton(HWND hwnd);
// Ends a dialog with the result; TRUE, the answer of a dialog procedure to the command it handled.
inline INT_PTR endDialogWith(HWND dialog, INT_PTR result) {
  EndDialog(dialog, result);
  return TRUE;
}

}  // namespace qvw
