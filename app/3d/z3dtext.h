// The fixed text fields of the 3D scene.
#pragma once

#include <cstddef>

// Clears the field and copies at most limit bytes of text into it, never ending inside a double-byte
// character, so the field always ends with a terminator (field size > limit).
void Z3DCopyText(char *field, size_t fieldSize, size_t limit, const char *text);
