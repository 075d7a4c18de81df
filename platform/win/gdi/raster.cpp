// Scan conversion of shapes, polygons and lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/win/gdi/raster_p.h"

namespace qvw {

// ew and eh are the full width and height of the corner ellipse, not its radii. For a 4 x 4 circle
// at the origin the rows are [1, 3), [0, 4), [0, 4), [1, 3).
std::vector<Span> roundRectSpans(int l, int t, int r, int b, int ew, int eh) {
  std::vector<Span> out;
  if (r <= l || b <= t) return out;
  // The early return above guarantees a positive width and height, which clamp needs for its
  // limits to be in order.
  ew = std::clamp(ew, 0, r - l);
  eh = std::clamp(eh, 0, b - t);
  // Corner rows follow the ellipse inscribed in an ew x eh box, sampled at pixel centres.
  std::vector<std::pair<int, int>> corner(static_cast<size_t>(eh));
  const double rx = ew / 2.0, ry = eh / 2.0;
  for (int k = 0; k < eh; ++k) {
    double dy = (k + 0.5 - ry) / ry;
    double hw = dy * dy >= 1.0 ? 0.0 : rx * std::sqrt(1.0 - dy * dy);
    int x0 = static_cast<int>(std::ceil(rx - hw - 0.5));
    int x1 = static_cast<int>(std::floor(rx + hw - 0.5)) + 1;
    corner[static_cast<size_t>(k)] = {x0, x1};
  }
  out.reserve(static_cast<size_t>(b - t));
  for (int y = t; y < b; ++y) {
    // -1 marks a row between the corners, drawn at full width. With an odd eh the middle corner
    // row is not looked up, but the ellipse is at its widest there, so the full row is the same.
    int k = -1;
    if (y - t < eh / 2)
      k = y - t;
    else if (b - 1 - y < eh / 2)
      k = eh - (b - y);
    if (k < 0 || ew == 0) {
      out.push_back(Span{y, l, r});
      continue;
    }
    auto [x0, x1] = corner[static_cast<size_t>(k)];
    // The corner row is split: x0 is measured from the left edge and the gap ew - x1 from the
    // right. With ew = 4 and a row of [1, 3), a 10-pixel box gives [1, 9).
    int a = l + x0, e = r - (ew - x1);
    // A row whose slice of the ellipse holds no pixel centre is left out, so tall narrow shapes
    // can have fewer rows than their box.
    if (e > a) out.push_back(Span{y, a, e});
  }
  return out;
}

// Each pass keeps the pixels whose left, right, upper and lower neighbours are all in the shape. A
// 5 x 5 box shrinks to 3 x 3, then to one pixel, then to nothing.
std::vector<Span> erode(const std::vector<Span> &shape, int w) {
  std::vector<Span> cur = shape;
  for (int i = 0; i < w && !cur.empty(); ++i) {
    // Built apart from cur, so every row in a pass is compared with neighbours that have not
    // shrunk yet.
    std::vector<Span> next;
    for (size_t j = 0; j < cur.size(); ++j) {
      const Span &s = cur[j];
      const Span *up = j > 0 && cur[j - 1].y == s.y - 1 ? &cur[j - 1] : nullptr;
      const Span *dn = j + 1 < cur.size() && cur[j + 1].y == s.y + 1 ? &cur[j + 1] : nullptr;
      if (!up || !dn) continue;
      int a = std::max({s.x0 + 1, up->x0, dn->x0});
      int e = std::min({s.x1 - 1, up->x1, dn->x1});
      if (e > a) next.push_back(Span{s.y, a, e});
    }
    cur.swap(next);
  }
  return cur;
}

std::vector<Span> ring(const std::vector<Span> &outer, const std::vector<Span> &inner) {
  std::vector<Span> out;
  // One index serves the whole walk because both lists run top down.
  size_t j = 0;
  for (const Span &s : outer) {
    while (j < inner.size() && inner[j].y < s.y) ++j;
    if (j < inner.size() && inner[j].y == s.y && inner[j].x1 > inner[j].x0) {
      // The min and max keep the pieces within the outer span even if the inner one sticks out.
      // [0, 10) around [3, 7) gives [0, 3) and [7, 10).
      if (inner[j].x0 > s.x0) out.push_back(Span{s.y, s.x0, std::min(inner[j].x0, s.x1)});
      if (inner[j].x1 < s.x1) out.push_back(Span{s.y, std::max(inner[j].x1, s.x0), s.x1});
    } else {
      out.push_back(s);
    }
  }
  return out;
}

std::vector<Span> polygonSpans(const POINT *pts, const INT *counts, int polygons, int fillMode) {
  struct Edge {
    double x0, y0, x1, y1;
    // 1 for an edge that ran downwards, -1 for one that ran upwards. The ends are stored top
    // first, so this is the only trace of the direction, and the winding count needs it.
    int dir;
  };
  std::vector<Edge> edges;
  int top = 0, bottom = 0;
  bool first = true;
  const POINT *p = pts;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      POINT a = p[i], b = p[(i + 1) % n];
      if (first) {
        top = bottom = a.y;
        first = false;
      }
      top = std::min({top, static_cast<int>(a.y), static_cast<int>(b.y)});
      bottom = std::max({bottom, static_cast<int>(a.y), static_cast<int>(b.y)});
      // A level edge crosses no row centre, and its zero height would be a divisor below.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back(Edge{double(a.x), double(a.y), double(b.x), double(b.y), 1});
      else
        edges.push_back(Edge{double(b.x), double(b.y), double(a.x), double(a.y), -1});
    }
    p += n;
  }
  std::vector<Span> out;
  std::vector<std::pair<double, int>> xs;
  for (int y = top; y < bottom; ++y) {
    // Vertices are whole numbers, so a row centre never meets one and no corner is counted twice.
    const double yc = y + 0.5;
    xs.clear();
    for (const Edge &e : edges)
      if (yc >= e.y0 && yc < e.y1) xs.push_back({e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    std::sort(xs.begin(), xs.end());
    auto addSpan = [&](double xa, double xb) {
      // Picks the first pixel whose centre is at or right of the crossing: 1.5 to 3.5 covers
      // pixels 1 and 2.
      int a = static_cast<int>(std::ceil(xa - 0.5)), b = static_cast<int>(std::ceil(xb - 0.5));
      if (b > a) {
        // Touching pieces are joined, as winding fill yields neighbours when the count goes from 1
        // to 2.
        if (!out.empty() && out.back().y == y && out.back().x1 >= a)
          out.back().x1 = std::max(out.back().x1, b);
        else
          out.push_back(Span{y, a, b});
      }
    };
    if (fillMode == WINDING) {
      int wind = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        wind += xs[i].second;
        if (wind != 0) addSpan(xs[i].first, xs[i + 1].first);
      }
    } else {
      for (size_t i = 0; i + 1 < xs.size(); i += 2) addSpan(xs[i].first, xs[i + 1].first);
    }
  }
  return out;
}

// Steps along the longer axis and moves the other when the error drops below zero. (0, 0) to (4,
// 2) adds (0, 0), (1, 0), (2, 1), (3, 1); equal ends add nothing.
void linePoints(POINT a, POINT b, std::vector<POINT> &out) {
  int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int x = a.x, y = a.y;
  if (dx >= dy) {
    int err = dx / 2;
    for (int i = 0; i < dx; ++i) {
      out.push_back(POINT{x, y});
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    int err = dy / 2;
    for (int i = 0; i < dy; ++i) {
      out.push_back(POINT{x, y});
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

QRegion spansToRegion(const std::vector<Span> &spans) {
  std::vector<QRect> rects;
  rects.reserve(spans.size());
  // Rows with the same spans merge into one band, which keeps the region small.
  size_t i = 0;
  while (i < spans.size()) {
    size_t j = i;
    while (j < spans.size() && spans[j].y == spans[i].y) ++j;
    int y = spans[i].y, h = 1;
    size_t next = j;
    for (;;) {
      if (next >= spans.size()) break;
      size_t k = next;
      while (k < spans.size() && spans[k].y == y + h) ++k;
      // The following row joins the band only if it is directly below and has as many spans. Rows
      // 4 to 6 with the span [2, 8) become one rectangle at (2, 4), 6 wide and 3 high.
      if (k - next != j - i || spans[next].y != y + h) break;
      bool same = true;
      for (size_t m = 0; m < j - i && same; ++m)
        same = spans[next + m].x0 == spans[i + m].x0 && spans[next + m].x1 == spans[i + m].x1;
      if (!same) break;
      ++h;
      next = k;
    }
    for (size_t m = i; m < j; ++m) rects.push_back(QRect(spans[m].x0, y, spans[m].x1 - spans[m].x0, h));
    i = next;
  }
  QRegion r;
  // setRects takes the list as it is and relies on it being sorted by row, then left to right,
  // without overlaps or side-by-side contact.
  r.setRects(rects.data(), static_cast<int>(rects.size()));
  return r;
}

}  // namespace qvw
