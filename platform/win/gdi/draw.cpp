// Lines and shapes. The pen and the brush both go through the DC's SetROP2 code; the right and bottom
// edges of a shape's box are outside it, and a line leaves out its last pixel.
#include <algorithm>
#include <map>

#include "platform/win/core/surface_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/gdi/raster_p.h"

namespace qvw {

namespace {

// Draws lines, polygons, boxes, ellipses and recorded paths by breaking them into horizontal spans
// that fillSpan clips and combines. Each drawing call makes a Drawing, which opens the DC's pixel
// target, and its destructor closes the target, so early returns still write back and flush. A
// null dc means a bad handle, whereas ok being false means there is nothing to draw on, which most
// shape calls report as success. While a path is open, line and polygon calls record logical
// points in the DC instead of drawing; the path must be ended before it can be filled, stroked or
// made into a region.
struct Drawing {
  DC *dc;
  Target t;
  bool ok;
  explicit Drawing(HDC h) : dc(findDC(h)), ok(dc && beginTarget(dc, t)) {}
  ~Drawing() {
    if (ok) endTarget(t);
  }
  POINT dev(int x, int y) const { return POINT{x + dc->s.viewportOrg.x, y + dc->s.viewportOrg.y}; }
};

void fillSpans(Target &t, const std::vector<Span> &spans, const Paint &p, int rop) {
  for (const Span &s : spans) fillSpan(t, s.y, s.x0, s.x1, p, rop);
}

// Pixels of a wide pen gathered first, so that each is written once whatever the raster code.
struct SpanSet {
  // Keyed by row, with half-open spans in any order. A row exists only once add has put a span in
  // it, so fill can read v[0] without a check.
  std::map<int, std::vector<std::pair<int, int>>> rows;
  void add(int y, int x0, int x1) { rows[y].push_back({x0, x1}); }
  void add(const std::vector<Span> &spans) {
    for (const Span &s : spans) add(s.y, s.x0, s.x1);
  }
  void fill(Target &t, const Paint &p, int rop) {
    for (auto &[y, v] : rows) {
      std::sort(v.begin(), v.end());
      int a = v[0].first, b = v[0].second;
      for (size_t i = 1; i < v.size(); ++i) {
        // Overlapping and touching spans are joined: [0, 5), [3, 8) and [10, 12) are drawn as [0,
        // 8) and [10, 12). Without this, an XOR pen would cancel itself wherever two stamps
        // overlap.
        if (v[i].first <= b) {
          b = std::max(b, v[i].second);
          continue;
        }
        fillSpan(t, y, a, b, p, rop);
        a = v[i].first;
        b = v[i].second;
      }
      fillSpan(t, y, a, b, p, rop);
    }
  }
};

void stampLine(SpanSet &set, POINT a, POINT b, int width) {
  std::vector<POINT> pts;
  linePoints(a, b, pts);
  // linePoints leaves out the end point. A wide line needs a disc there as well, so that its end
  // is rounded and adjoining segments meet without a gap.
  pts.push_back(b);
  // Centres the disc on the line point: with a width of 5, h is 2 and the disc covers p - 2 to p +
  // 2.
  const int h = width / 2;
  const std::vector<Span> disc = roundRectSpans(0, 0, width, width, width, width);
  for (POINT p : pts)
    for (const Span &s : disc) set.add(p.y - h + s.y, p.x - h + s.x0, p.x - h + s.x1);
}

// Adds a logical point to the open path. When there is no figure yet, or the last one was closed,
// a new one starts from the current position. figures and closed run in parallel, so each push to
// one needs a push to the other.
void pathPoint(DC *dc, POINT p) {
  if (dc->path.figures.empty() || dc->path.closed.back()) {
    dc->path.figures.push_back({dc->s.pos});
    dc->path.closed.push_back(false);
  }
  dc->path.figures.back().push_back(p);
}

void strokeSegments(Drawing &d, const POINT *pts, int n, bool closed) {
  Paint pen = penPaint(d.dc);
  if (pen.null || n < 2) return;
  const int rop = d.dc->s.rop2;
  const int w = penWidth(d.dc);
  // A closed outline has one more segment, back to the first point through the modulo below: 4
  // points give 4 segments closed and 3 open.
  int segments = closed ? n : n - 1;
  if (w <= 1) {
    std::vector<POINT> line;
    for (int i = 0; i < segments; ++i) {
      line.clear();
      // Each segment leaves out its last pixel and the next one starts on it, so a corner is
      // written once and does not cancel under XOR.
      linePoints(d.dev(pts[i].x, pts[i].y), d.dev(pts[(i + 1) % n].x, pts[(i + 1) % n].y), line);
      for (POINT p : line) fillSpan(d.t, p.y, p.x, p.x + 1, pen, rop);
    }
    return;
  }
  // All segments go into one set before anything is drawn, so their overlapping joints are also
  // written only once.
  SpanSet set;
  for (int i = 0; i < segments; ++i)
    stampLine(set, d.dev(pts[i].x, pts[i].y), d.dev(pts[(i + 1) % n].x, pts[(i + 1) % n].y), w);
  set.fill(d.t, pen, rop);
}

// Rectangle, RoundRect and Ellipse: the pen rings the shape, the brush fills what the ring leaves.
BOOL shape(HDC h, int l, int t, int r, int b, int ew, int eh, bool ellipse) {
  Drawing d(h);
  if (!d.dc) return FALSE;
  // A DC that is fully clipped or has no surface is not an error, only nothing to draw.
  if (!d.ok) return TRUE;
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  POINT a = d.dev(l, t), z = d.dev(r, b);
  Paint pen = penPaint(d.dc), brush = brushPaint(d.dc, d.dc->s.brush);
  const int rop = d.dc->s.rop2;
  if (ellipse) {
    // An ellipse is a rounded rectangle whose corner ellipse is as large as the box.
    ew = z.x - a.x;
    eh = z.y - a.y;
  }
  if (pen.null) {
    // Without a pen the shape is one pixel smaller, as where the ring would have been.
    fillSpans(d.t, roundRectSpans(a.x, a.y, z.x - 1, z.y - 1, ellipse ? ew - 1 : ew, ellipse ? eh - 1 : eh), brush, rop);
    return TRUE;
  }
  int w = penWidth(d.dc);
  Pen *p = objectAs<Pen>(d.dc->s.pen, ObjKind::Pen);
  bool inside = p && (p->style & PS_STYLE_MASK) == PS_INSIDEFRAME;
  if (w > 1 && !inside) {
    // A wide pen is centred on the edge pixels a thin pen would draw.
    a.x -= (w - 1) / 2;
    a.y -= (w - 1) / 2;
    z.x += w / 2;
    z.y += w / 2;
  }
  std::vector<Span> outer = roundRectSpans(a.x, a.y, z.x, z.y, ellipse ? z.x - a.x : ew, ellipse ? z.y - a.y : eh);
  // The brush gets the eroded inside and the pen gets the rest, so the two do not overlap and each
  // pixel meets the raster code once.
  std::vector<Span> inner = erode(outer, w);
  fillSpans(d.t, inner, brush, rop);
  fillSpans(d.t, ring(outer, inner), pen, rop);
  return TRUE;
}

}  // namespace

}  // namespace qvw

using namespace qvw;

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  Drawing d(h);
  if (!d.dc || !d.ok) return CLR_INVALID;
  POINT p = d.dev(x, y);
  Paint paint;
  paint.colour = toPixel(color);
  // Always a plain copy: the code set by SetROP2 does not apply to single pixels.
  fillSpan(d.t, p.y, p.x, p.x + 1, paint, R2_COPYPEN);
  return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC h, int x, int y) {
  DC *dc = findDC(h);
  if (!dc) return CLR_INVALID;
  POINT p{x + dc->s.viewportOrg.x, y + dc->s.viewportOrg.y};
  // Reads the bitmap directly. Going through beginTarget would convert the whole bitmap for one
  // pixel when it is not 32 bits deep.
  if (dc->kind == DC::Memory) {
    Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
    if (!b || p.x < 0 || p.y < 0 || p.x >= b->width || p.y >= b->height) return CLR_INVALID;
    if (dc->s.hasClip && !dc->s.clip.contains(QPoint(p.x, p.y))) return CLR_INVALID;
    return toColour(readPixel(*b, p.x, p.y));
  }
  if (dc->kind == DC::WindowDC) {
    Window *w = findWindow(dc->hwnd);
    // PtVisible adds the viewport origin itself, so it is given the logical x and y, not p.
    // Passing also means the point lies inside the visible part of the window.
    if (!w || !PtVisible(h, x, y)) return CLR_INVALID;
    Window *top = topLevelOf(w);
    POINT o = surfaceOrigin(w, dc->whole);
    const QImage &img = top->surface->Image();
    return toColour(reinterpret_cast<const uint32_t *>(img.constScanLine(o.y + p.y))[o.x + p.x] & 0xFFFFFF);
  }
  return RGB(255, 255, 255);
}

BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  if (old) *old = dc->s.pos;
  dc->s.pos = POINT{x, y};
  // In an open path each move starts a new figure. A move that no line follows leaves a figure of
  // one point, which both filling and stroking skip.
  if (dc->path.open) {
    dc->path.figures.push_back({POINT{x, y}});
    dc->path.closed.push_back(false);
  }
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, LPPOINT pt) {
  DC *dc = findDC(h);
  if (!dc || !pt) return FALSE;
  *pt = dc->s.pos;
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  if (DC *dc = findDC(h); dc && dc->path.open) {
    pathPoint(dc, POINT{x, y});
    dc->s.pos = POINT{x, y};
    return TRUE;
  }
  Drawing d(h);
  if (!d.dc) return FALSE;
  // The start is read before the position changes. The position then moves even when nothing could
  // be drawn, so a chain of LineTo calls stays connected.
  POINT pts[2] = {d.dc->s.pos, POINT{x, y}};
  if (d.ok) strokeSegments(d, pts, 2, false);
  d.dc->s.pos = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC h, const POINT *points, int count) {
  if (DC *dc = findDC(h); dc && dc->path.open && points && count >= 2) {
    // Starts a separate figure, so the polyline is not joined to whatever the path held before.
    MoveToEx(h, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i) pathPoint(dc, points[i]);
    return TRUE;
  }
  Drawing d(h);
  if (!d.dc || !points || count < 2) return FALSE;
  if (d.ok) strokeSegments(d, points, count, false);
  return TRUE;
}

BOOL PolyPolygon(HDC h, const POINT *points, const INT *counts, int polygons) {
  if (DC *dc = findDC(h); dc && dc->path.open && points && counts) {
    const POINT *p = points;
    for (int i = 0; i < polygons; ++i) {
      dc->path.figures.emplace_back(p, p + counts[i]);
      dc->path.closed.push_back(true);
      p += counts[i];
    }
    return TRUE;
  }
  Drawing d(h);
  if (!d.dc || !points || !counts || polygons <= 0) return FALSE;
  if (!d.ok) return TRUE;
  int total = 0;
  for (int i = 0; i < polygons; ++i) {
    // The counts are checked before any point is read or drawn, so a bad polygon leaves the DC
    // untouched.
    if (counts[i] < 2) return FALSE;
    total += counts[i];
  }
  std::vector<POINT> dev(points, points + total);
  for (POINT &p : dev) p = d.dev(p.x, p.y);
  Paint brush = brushPaint(d.dc, d.dc->s.brush);
  // The polygons are filled together, so the fill mode decides what happens where they overlap;
  // filled one by one, a hole made by an inner polygon would be painted over.
  fillSpans(d.t, polygonSpans(dev.data(), counts, polygons, d.dc->s.fillMode), brush, d.dc->s.rop2);
  const POINT *p = points;
  for (int i = 0; i < polygons; ++i) {
    // The outlines go on top of the fill. strokeSegments converts to device coordinates itself, so
    // it gets the original points; passing dev would add the viewport origin twice.
    strokeSegments(d, p, counts[i], true);
    p += counts[i];
  }
  return TRUE;
}

BOOL Polygon(HDC h, const POINT *points, int count) {
  INT n = count;
  return PolyPolygon(h, points, &n, 1);
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) { return shape(h, l, t, r, b, 0, 0, false); }
BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int ht) { return shape(h, l, t, r, b, w, ht, false); }
BOOL Ellipse(HDC h, int l, int t, int r, int b) { return shape(h, l, t, r, b, 0, 0, true); }

int FillRect(HDC h, LPCRECT rect, HBRUSH brush) {
  Drawing d(h);
  if (!d.dc || !rect) return 0;
  if (!d.ok) return 1;
  Paint p = brushPaint(d.dc, brush);
  POINT a = d.dev(rect->left, rect->top), z = d.dev(rect->right, rect->bottom);
  // Copies the brush whatever SetROP2 says. A rectangle whose right or bottom lies before its left
  // or top draws nothing, as the corners are not swapped here.
  for (int y = a.y; y < z.y; ++y) fillSpan(d.t, y, a.x, z.x, p, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC h, LPCRECT rect, HBRUSH brush) {
  Drawing d(h);
  if (!d.dc || !rect) return 0;
  if (!d.ok || IsRectEmpty(rect)) return 1;
  Paint p = brushPaint(d.dc, brush);
  POINT a = d.dev(rect->left, rect->top), z = d.dev(rect->right, rect->bottom);
  fillSpan(d.t, a.y, a.x, z.x, p, R2_COPYPEN);
  // The first and last rows take the corners, and the loop draws only the sides between them. For
  // a box 4 wide and 3 high, rows 0 and 2 are full and row 1 gets pixels 0 and 3. The two tests
  // stop a box one pixel high or wide from being drawn twice.
  if (z.y - 1 > a.y) fillSpan(d.t, z.y - 1, a.x, z.x, p, R2_COPYPEN);
  for (int y = a.y + 1; y < z.y - 1; ++y) {
    fillSpan(d.t, y, a.x, a.x + 1, p, R2_COPYPEN);
    if (z.x - 1 > a.x) fillSpan(d.t, y, z.x - 1, z.x, p, R2_COPYPEN);
  }
  return 1;
}

BOOL InvertRect(HDC h, LPCRECT rect) {
  if (!rect) return FALSE;
  // Inverting needs no brush, and doing it a second time restores the pixels.
  return PatBlt(h, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

namespace {

// The closed figures of a path as one set of polygons.
void pathPolygons(const DC::Path &path, std::vector<POINT> &pts, std::vector<INT> &counts) {
  for (size_t i = 0; i < path.figures.size(); ++i) {
    const auto &f = path.figures[i];
    if (f.size() < 2) continue;
    pts.insert(pts.end(), f.begin(), f.end());
    counts.push_back(static_cast<INT>(f.size()));
  }
}

void clearPath(DC *dc) { dc->path = DC::Path{}; }

BOOL paintPath(HDC h, bool fill, bool stroke) {
  DC *dc = findDC(h);
  if (!dc || !dc->path.done) {
    setLastError(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
  }
  // The path is copied and cleared before drawing, so it is used up even when the clip is empty
  // and nothing gets painted.
  DC::Path path = dc->path;
  clearPath(dc);
  Drawing d(h);
  if (!d.ok) return TRUE;
  if (fill) {
    std::vector<POINT> pts;
    std::vector<INT> counts;
    pathPolygons(path, pts, counts);
    // Points were recorded in logical coordinates, so the viewport origin in force now, not the
    // one at recording time, decides where the path lands.
    for (POINT &p : pts) p = d.dev(p.x, p.y);
    if (!counts.empty())
      fillSpans(d.t, polygonSpans(pts.data(), counts.data(), static_cast<int>(counts.size()), dc->s.fillMode),
                brushPaint(dc, dc->s.brush), dc->s.rop2);
  }
  if (stroke)
    for (size_t i = 0; i < path.figures.size(); ++i) {
      const auto &f = path.figures[i];
      // Figures filled are closed by the fill; stroked ones only when closed.
      strokeSegments(d, f.data(), static_cast<int>(f.size()), path.closed[i] || fill);
    }
  return TRUE;
}

}  // namespace

BOOL BeginPath(HDC h) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  // Drops any earlier path, finished or not, so done is false again until EndPath.
  clearPath(dc);
  dc->path.open = true;
  return TRUE;
}

BOOL EndPath(HDC h) {
  DC *dc = findDC(h);
  if (!dc || !dc->path.open) return FALSE;
  // Moves the path from recording to finished. From here LineTo and the others draw again, and the
  // fill, stroke and region calls accept the path.
  dc->path.open = false;
  dc->path.done = true;
  return TRUE;
}

BOOL AbortPath(HDC h) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  clearPath(dc);
  return TRUE;
}

BOOL CloseFigure(HDC h) {
  DC *dc = findDC(h);
  if (!dc || !dc->path.open || dc->path.figures.empty()) return FALSE;
  // Only marks the figure; the closing segment is added when it is stroked. The next recorded line
  // starts a new figure at the current position.
  dc->path.closed.back() = true;
  return TRUE;
}

BOOL StrokePath(HDC h) { return paintPath(h, false, true); }
BOOL FillPath(HDC h) { return paintPath(h, true, false); }
BOOL StrokeAndFillPath(HDC h) { return paintPath(h, true, true); }

HRGN PathToRegion(HDC h) {
  DC *dc = findDC(h);
  if (!dc || !dc->path.done) return nullptr;
  std::vector<POINT> pts;
  std::vector<INT> counts;
  pathPolygons(dc->path, pts, counts);
  // The path is used up here as it is by painting; its points and the fill mode are already held
  // in locals.
  int mode = dc->s.fillMode;
  clearPath(dc);
  // A finished path with no usable figure gives an empty region, so null is left to mean that
  // there was no finished path or that making the region failed.
  if (counts.empty()) return CreateRectRgn(0, 0, 0, 0);
  return CreatePolyPolygonRgn(pts.data(), counts.data(), static_cast<int>(counts.size()), mode);
}
