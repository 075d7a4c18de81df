// The shaded face of the assistant's buttons, also used by lists drawn in button style.
#pragma once

#include "platform/win/windows.h"

class UCGdi;

// A flat upper half over a band of six grey steps, darker when selected, lighter under the mouse.
void DrawButtonFace(UCGdi *gdi, const RECT &rect, int pressed, int hover, int selected);
// The grey of the flat half for the states; the steps darken from it.
int ButtonFaceLevel(int pressed, int hover, int selected);
