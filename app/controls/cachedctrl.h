// What the editing child windows (level slider, curve graph) share: a 32-bit picture of the whole
// window copied on paint, and the command they send their parent.
#pragma once

#include "platform/win/windows.h"

// Copies the cache into the window for clip within rect (all of rect without clip), on dc or the
// window's own context. 0 without a cache.
int CopyCacheToWindow(HWND window, HDC dc, const RECT *clip, const RECT &rect, HBITMAP cache);
// WM_COMMAND to the parent: the id in the low word, the code in the high word, the window as lParam.
void NotifyParentCommand(HWND window, int id, int code);
