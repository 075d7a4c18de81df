// The process-wide picture of the user-interface environment (module, main and client windows, the
// count of dialogs shown, the host's dialog font) and the helpers around it: memory status, drop-file
// blocks, known folders, bitmaps from icons, monitors and new identifiers.
#pragma once

#include "platform/win/windows.h"

// Sets up the window helpers of the process; the host calls it once at start-up on the user-interface
// thread. From then on an abort check that is told to wait repaints the waiting windows.
void ucwInitializeWindowEnvironment();

HINSTANCE ucwGetInstanceHandle();
HINSTANCE ucwSetInstanceHandle(HINSTANCE instance);
void ucwSetMainWnd(HWND main, HWND client);
HWND ucwGetMainWnd();
HWND ucwGetClientWnd();
int ucwIsMDIChildWnd(HWND hwnd);
int ucwIsModalDlgVisible();
// Adds one for a non-zero argument, takes one away for 0; the count may go below 0.
void ucwIncrementShowDlgCount(int show);
// 1 when high-DPI scaling of dialogs is off: the screen is finer than the dialogs were laid out for.
int ucwIsHDIgnoreUI();
void ucwSetQueryHDDialogUIFontProc(HFONT (*proc)());
HFONT ucwQueryHDDialogUIFont();

LONG ucwSHGetFolderPath(HWND hwnd, int folder, void *token, uint32_t flags, char *path);
void ucwGlobalMemoryStatus(MEMORYSTATUSEX *status);

// A new, empty drop-file block for a drop at a screen point over the window (none: at 0, 0).
HDROP ucwDragCreateFiles(HWND hwnd, POINT screen);
// Appends one path; 0 when the block is null or cannot grow, and then it stays as it was.
int ucwDragAppendFile(HDROP *drop, const char *path);

int ucwIsUseCommCtlVersion60();
// A 32-bit bottom-up DIB section of the icon's colour image; null for a monochrome icon.
HBITMAP ucwCreateBitmapFromIcon(HICON icon);
// The same from an icon resource of the module at its own size; the icon is destroyed again.
HBITMAP ucwCreateBitmapFromIconResource(HINSTANCE module, int id);

int ucGetMonitorCount();
void ucGetMonitorRect(RECT &rect, int monitor, int workArea);
void ucCreateULUID(GUID &id);
