// The tone dialogs' preview: a picture of the tone fitted into an owner-drawn static, and the drag
// that moves the tone under it.
#pragma once

#include <functional>

#include "common/geometry/ucpoint.h"
#include "platform/win/windows.h"

class UCVOffscreen;

// Draws `image` (nothing when null) scaled into the item, inside soft sunken edges, without flicker.
void PaintTonePreview(const DRAWITEMSTRUCT &item, UCVOffscreen *image);

// While the button pressed on the preview is held, moves `offset` with the pointer and calls `redraw`
// after each move, then shows the preview window at once.
void DragTonePreview(HWND preview, UCPoint &offset, const std::function<void()> &redraw);
