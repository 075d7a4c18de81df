// Placement, activation and focus of windows, shared by creation, destruction and input.
#pragma once

#include "platform/win/core/wincore_p.h"

namespace qvw {

MINMAXINFO defaultMinMax(Window *w);
// Asks the window for its client area (WM_NCCALCSIZE) after its rectangle or frame changed.
void recalcClient(Window *w, WINDOWPOS *pos);
void forgetFocusState(Window *w);
// A window was hidden: the focus leaves it and, for a top-level, the activation passes on.
void leaveHidden(Window *w);
void activate(Window *top, WORD how);
Window *activeWindow();
Window *focusWindow();
void defaultActivate(HWND hwnd, WPARAM wParam);

}  // namespace qvw
