// Keeping palettes and popups on screen.
#pragma once

#include "platform/win/windows.h"

// Moves and sizes the window to the rectangle (screen coordinates; none: its current one) shifted into
// the work area of the nearest monitor; where it is larger, its left and top edges stay inside. Answers
// the rectangle used.
RECT FitWindowRectToMonitor(HWND hwnd, const RECT *rect);
