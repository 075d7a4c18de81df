// What the editing controls share: a 32-bit picture of the whole window copied on paint, the command
// the child windows send their parent, and plain polylines.
#pragma once

#include <functional>

#include "platform/win/windows.h"

class CBaseControl;
class UCGdi;

// Copies the cache into the window for clip within rect (all of rect without clip), on dc or the
// window's own context. 0 without a cache.
int CopyCacheToWindow(HWND window, HDC dc, const RECT *clip, const RECT &rect, HBITMAP cache);
// WM_COMMAND to the parent: the id in the low word, the code in the high word, the window as lParam.
void NotifyParentCommand(HWND window, int id, int code);
// Joins the points with plain 1-pixel segments: the drawing library's polyline lengthens every segment
// by a pixel, which drifts over a long row of points.
void JoinPoints(HDC dc, const POINT *points, int count, COLORREF colour);
// A windowless control's picture into gdi (the owner's context when null) for clip (the control's
// rectangle when null); a hidden control leaves its background there.
void PresentControlImage(const CBaseControl &control, UCGdi *gdi, const RECT *clip, HBITMAP image);
// The point whose pixel lies within 10 pixels of (x, y) both ways, the nearer in both on a closer
// match and the lower index on ties; -1 when none.
int HitNearestPoint(int count, const std::function<POINT(int)> &pixelOf, int x, int y);
