// The one modal message box of the library. The window system routes it through a real dialog by
// installing its own procedure; until then the default writes the text to stderr and answers the
// default button.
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
