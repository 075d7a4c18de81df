// The composition between the input method (the desktop's, through the native windows, or the driver's)
// and the program's windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/windows.h"

namespace qvw {

// A pre-edit for the focus window: one attribute a character, clause offsets from 0 to the length. An
// empty text ends a running composition without a result.
void imeCompose(const std::u16string &text, const std::vector<uint8_t> &attributes,
                const std::vector<uint32_t> &clauses, int cursor, bool native);
void imeCommit(const std::u16string &text, bool native);
// Whether the window takes a composition (it was not given a null context).
bool imeTakesComposition(HWND hwnd);
// Where the candidates or the composition are to show, else the caret, in screen coordinates.
bool imeCursorRect(RECT &screen);
// The native side: the desktop's input method is told to commit or to drop its pre-edit, or that the
// point to show it at or the keyboard's window moved (surface.cpp).
void nativeImeCommit();
void nativeImeReset();
void nativeImeUpdate();

}  // namespace qvw
