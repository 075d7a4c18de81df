// Dialogs from resource templates under the DPI rule, and the bookkeeping that holds the other
// top-level windows while a modal dialog is up.
#pragma once

#include <cstddef>

#include "common/dialog/uchidpihelper.h"
#include "platform/win/windows.h"

// The process-wide helper, read from the screen when the library starts.
CHiDpiHelper *ucwGetHiDpiHelper();

// Called by dialog procedures when they initialise: under the DPI rule every descendant gets the host's
// dialog font, and check boxes, radio buttons, group boxes and owner-drawn buttons of 18 pixels or less
// are made 19 pixels high.
void ucwDlgInitialize(HWND dialog);
// A modal dialog from a template by name or MAKEINTRESOURCE id; -1 when the template cannot be had.
INT_PTR ucwDoModalDialog(HINSTANCE module, const char *name, HWND owner, DLGPROC proc, LPARAM param);
HWND ucwCreateModelessDialog(HINSTANCE module, const char *name, HWND owner, DLGPROC proc, LPARAM param);
// Replaces the font point size of a template copy by the helper's conversion. The title's end is looked
// for among at most 256 words and never past size; false (nothing changed) when it is not found.
bool ucwPatchDialogFontPoint(unsigned char *copy, size_t size, CHiDpiHelper &helper);

void ucwModalDlgInitialize(HWND dialog, LONG_PTR user);
void ucwModalDlgDestroy(HWND dialog);
// Centres a dialog over its parent (child dialogs) or owner, or over the window given instead of the
// owner, inside the work area.
void ucwCenterDialog(HWND dialog, HWND over = nullptr);
