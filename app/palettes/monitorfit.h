// Keeping palettes and popups on screen.
#pragma once

#include "platform/win/windows.h"

// Moves the window to the rectangle (screen coordinates) shifted into the work area of the nearest
// monitor, its size kept. Without a rectangle: the pending move of a window whose moves are held back,
// else its current rectangle. One test per axis: a left (top) edge outside moves it right (down), else
// a right (bottom) edge outside moves it left (up), so a larger window sticks out on one side. Answers
// the rectangle used.
RECT FitWindowRectToMonitor(HWND hwnd, const RECT *rect);
// The window's size with its top-left corner at the point (the cursor when none), kept on screen.
void MoveWindowToPoint(HWND hwnd, const POINT *point);
