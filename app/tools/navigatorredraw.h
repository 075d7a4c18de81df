// What the tools tell the navigator palette after they changed the page.
#pragma once

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

// The navigator palette, when shown, draws the page rectangle again at once.
void RedrawNavigator(const UCRect &pageRect);
// The navigator palette, when shown, draws a line between two window points of the active page view.
void ShowNavigatorLine(const UCPoint &from, const UCPoint &to);
// The navigator palette refreshes its readouts; a tool dragging gives the drag's window points.
void UpdateNavigatorInfo(const UCPoint *start = nullptr, const UCPoint *end = nullptr);
