// The one modal message box of the library: by default the window system's message box, a real modal
// dialog; tests may install a procedure of their own.
#pragma once

#include "platform/ulw/ulwtypes.h"

// style combines one MB_ICON* and one of MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL (and MB_DEFBUTTON*);
// the answer is IDOK, IDCANCEL, IDYES or IDNO.
using UCMessageBoxProc = int (*)(HWND owner, const char *text, const char *title, UINT style);

int ucMessageBox(HWND owner, const char *text, const char *title, UINT style);
// Installs proc and answers the one it replaces; null restores the default.
UCMessageBoxProc ucSetMessageBoxProc(UCMessageBoxProc proc);
// The answer the default procedure gives: the default button of the style.
int ucDefaultMessageBoxAnswer(UINT style);
