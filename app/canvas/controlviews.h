// What the controls ask of the page view and its handler.
#pragma once

#include "platform/win/windows.h"

class CPageView;

// Redraws the view's overlay (0x10000), page image (0x20000) or both.
void ControlUpdateView(CPageView *view, int code);
// The same in every window of the view's page.
void ControlUpdateAllViews(CPageView *view, int code);
// The default face at the points for 100 dots per inch, bold and underlined; the caller deletes it.
HFONT ControlLabelFont(int points);
// The wait cursor while a filter draws its result again.
void ControlWaitCursor();
// The preferences' steps of the ruler keys and knobs, with their defaults when no application runs.
double ControlRulerRotateDegree();
double ControlRulerZoom();
// One step of the ruler moves, in pixels at the resolution.
double ControlRulerMoveLength(int vertical, double resolution);
// The same in the other windows of the view's page.
void ControlUpdateOtherViews(CPageView *view, int code);
