// Scan conversion shared by drawing and regions, so a filled shape and the region of the same shape
// cover the same pixels.
#pragma once

#include <vector>

#include <QRegion>

#include "platform/win/windows.h"

namespace qvw {

struct Span {
  int y, x0, x1;  // x1 exclusive
};

// Rectangle, rounded rectangle or ellipse in [left, right) x [top, bottom), one span per row, top down.
// An ellipse is a rounded rectangle whose corners are the whole box.
std::vector<Span> roundRectSpans(int left, int top, int right, int bottom, int ew, int eh);
// The same shape with w pixels taken off all round: what a pen of width w leaves inside.
std::vector<Span> erode(const std::vector<Span> &shape, int w);
// The pixels of a shape not in an inner one; both one span per row.
std::vector<Span> ring(const std::vector<Span> &outer, const std::vector<Span> &inner);
// Polygon interiors, sampled at pixel centres; the left and top edges are in, the right and bottom out.
std::vector<Span> polygonSpans(const POINT *points, const INT *counts, int polygons, int fillMode);
// The pixels of a 1-pixel line from a to b, without b.
void linePoints(POINT a, POINT b, std::vector<POINT> &out);
QRegion spansToRegion(const std::vector<Span> &spans);

}  // namespace qvw
