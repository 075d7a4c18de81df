// The glossy face of the assistant's cells and of lists drawn in button style: one plain half and one
// half of six grey bands.
#pragma once

#include "platform/win/windows.h"

class UCGdi;

// White over bands of 240 to 245 (the bands above when gradientOnTop); inverted, black over 15 to 10.
void DrawGlossRect(UCGdi *gdi, RECT rect, int gradientOnTop, int unused, int inverted);
