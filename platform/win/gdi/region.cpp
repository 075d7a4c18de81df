// Regions: creation from rectangles, shapes, polygons and region data, combination, queries, and
// filling them into device contexts.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/gdi/raster_p.h"

namespace qvw {

namespace {

// The object table takes over the new region, and callers hold only the handle.
HRGN makeRegion(const QRegion &r) {
  auto o = std::make_unique<Region>();
  o->rgn = r;
  return addObject(std::move(o));
}

// Puts the corners in order, so callers may pass them either way round. The right and bottom edges
// are exclusive, whereas QRect::right() and bottom() are inclusive, which is why code here adds
// width and height to get the edges back.
QRect rectOf(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

int kindOf(const QRegion &r) { return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION; }

// The shared end of the fill calls. With ternary set, rop3code decides how pixels mix and rop is
// ignored; otherwise it is the other way round.
BOOL fillRegion(HDC h, const QRegion &rgn, const Paint &p, int rop, bool ternary, DWORD rop3code) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  Target t;
  // Having no target to draw on counts as success; only an unknown device context gives FALSE.
  if (!beginTarget(dc, t)) return TRUE;
  // Regions are in logical coordinates, so the viewport origin is added to reach device pixels.
  // translated() returns a copy and leaves the caller's region where it was.
  QRegion dev = rgn.translated(dc->s.viewportOrg.x, dc->s.viewportOrg.y);
  for (const QRect &r : dev)
    for (int y = r.top(); y <= r.bottom(); ++y) {
      // The end of a span is exclusive, hence the + 1 on the inclusive right().
      if (ternary)
        fillSpanRop3(t, y, r.left(), r.right() + 1, p, rop3code);
      else
        fillSpan(t, y, r.left(), r.right() + 1, p, rop);
    }
  endTarget(t);
  return TRUE;
}

}  // namespace

}  // namespace qvw

using namespace qvw;

HRGN CreateRectRgn(int l, int t, int r, int b) { return makeRegion(QRegion(rectOf(l, t, r, b))); }

HRGN CreateRectRgnIndirect(LPCRECT r) {
  if (!r) return nullptr;
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  QRect q = rectOf(l, t, r, b);
  // The corner ellipse is as large as the box, so no straight part is left.
  return makeRegion(spansToRegion(roundRectSpans(q.left(), q.top(), q.left() + q.width(), q.top() + q.height(),
                                                 q.width(), q.height())));
}

HRGN CreateEllipticRgnIndirect(LPCRECT r) {
  if (!r) return nullptr;
  return CreateEllipticRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  QRect q = rectOf(l, t, r, b);
  // w and h need no check, because roundRectSpans limits them to the box: zero or less gives
  // square corners, and oversized values give an ellipse.
  return makeRegion(spansToRegion(roundRectSpans(q.left(), q.top(), q.left() + q.width(), q.top() + q.height(), w, h)));
}

HRGN CreatePolyPolygonRgn(const POINT *points, const INT *counts, int polygons, int fillMode) {
  if (!points || !counts || polygons <= 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Every count is checked before any point is read. Two points pass, but their edges coincide, so
  // they give a valid handle to an empty region.
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 2) {
      setLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  return makeRegion(spansToRegion(polygonSpans(points, counts, polygons, fillMode)));
}

HRGN CreatePolygonRgn(const POINT *points, int count, int fillMode) {
  INT n = count;
  return CreatePolyPolygonRgn(points, &n, 1, fillMode);
}

HRGN ExtCreateRegion(const void *xform, DWORD size, const RGNDATA *data) {
  if (xform) {
    notBuilt("ExtCreateRegion with a transform");
    return nullptr;
  }
  // The order of the tests matters: size is known to cover the header before the header is read or
  // subtracted, so the difference cannot wrap. Dividing the rest avoids the overflow that
  // multiplying nCount could cause. With 40 bytes after the header and 16 per RECT, at most 2
  // rectangles are accepted.
  if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.dwSize != sizeof(RGNDATAHEADER) ||
      data->rdh.iType != RDH_RECTANGLES || data->rdh.nCount > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<QRegion> parts;
  parts.reserve(data->rdh.nCount);
  const RECT *rects = reinterpret_cast<const RECT *>(data->Buffer);
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT q;
    // Copied out, so the read does not depend on how the caller's buffer is aligned.
    std::memcpy(&q, rects + i, sizeof q);
    // Empty or reversed rectangles are dropped here, not put in order as rectOf would do.
    if (q.right > q.left && q.bottom > q.top) parts.emplace_back(q.left, q.top, q.right - q.left, q.bottom - q.top);
  }
  // Joined in pairs, so that no union grows one rectangle at a time over the whole region.
  for (size_t step = 1; step < parts.size(); step *= 2)
    for (size_t i = 0; i + step < parts.size(); i += 2 * step) parts[i] |= parts[i + step];
  // The joining gathers everything in the first entry. With five parts, step 1 joins 1 into 0 and
  // 3 into 2, step 2 joins 2 into 0, and step 4 joins 4 into 0.
  return makeRegion(parts.empty() ? QRegion() : parts.front());
}

// dst must already be a region, and may be the same as a or b, since each result is complete
// before it is assigned. An unknown mode leaves dst unchanged.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  Region *d = regionOf(dst), *ra = regionOf(a);
  // A copy does not use b, so its handle is not looked up and may be null.
  Region *rb = mode == RGN_COPY ? nullptr : regionOf(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) {
    setLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  switch (mode) {
    case RGN_AND: d->rgn = ra->rgn & rb->rgn; break;
    case RGN_OR: d->rgn = ra->rgn | rb->rgn; break;
    case RGN_XOR: d->rgn = ra->rgn ^ rb->rgn; break;
    case RGN_DIFF: d->rgn = ra->rgn - rb->rgn; break;
    case RGN_COPY: d->rgn = ra->rgn; break;
    default: setLastError(ERROR_INVALID_PARAMETER); return ERROR;
  }
  return kindOf(d->rgn);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region *ra = regionOf(a), *rb = regionOf(b);
  // An invalid handle equals nothing, not even itself.
  return ra && rb && ra->rgn == rb->rgn;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region *r = regionOf(rgn);
  if (!r) return ERROR;
  r->rgn.translate(dx, dy);
  return kindOf(r->rgn);
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  Region *o = regionOf(rgn);
  if (!o) return FALSE;
  // Replaces the contents under the same handle, so whoever holds it sees the new shape.
  o->rgn = QRegion(rectOf(l, t, r, b));
  return TRUE;
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
  Region *r = regionOf(rgn);
  if (!r || !rect) return ERROR;
  QRect b = r->rgn.boundingRect();
  *rect = r->rgn.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return kindOf(r->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region *r = regionOf(rgn);
  return r && r->rgn.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN rgn, LPCRECT rect) {
  Region *r = regionOf(rgn);
  // The rectangle's corners may come in either order.
  return r && rect && r->rgn.intersects(rectOf(rect->left, rect->top, rect->right, rect->bottom));
}

// Meant to be called twice: with null data it returns the bytes needed, then it fills a buffer of
// that size. Two rectangles need 32 + 2 * 16 = 64 bytes. ExtCreateRegion accepts the same layout.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA *data) {
  Region *r = regionOf(rgn);
  if (!r) return 0;
  const DWORD count = static_cast<DWORD>(r->rgn.rectCount());
  const DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
  if (!data) return need;
  if (size < need) {
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  QRect b = r->rgn.boundingRect();
  data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, count, count * static_cast<DWORD>(sizeof(RECT)),
                            r->rgn.isEmpty() ? RECT{0, 0, 0, 0}
                                             : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()}};
  char *out = data->Buffer;
  for (const QRect &q : r->rgn) {
    RECT rc{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
    std::memcpy(out, &rc, sizeof rc);
    out += sizeof rc;
  }
  return need;
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
  DC *dc = findDC(h);
  Region *r = regionOf(rgn);
  if (!dc || !r) return FALSE;
  // Uses the brush passed in and plain copying, so the context's own brush and mix mode play no
  // part.
  return fillRegion(h, r->rgn, brushPaint(dc, brush), R2_COPYPEN, false, 0);
}

BOOL PaintRgn(HDC h, HRGN rgn) {
  DC *dc = findDC(h);
  Region *r = regionOf(rgn);
  if (!dc || !r) return FALSE;
  // Unlike FillRgn, this takes both the brush and the mix mode from the device context.
  return fillRegion(h, r->rgn, brushPaint(dc, dc->s.brush), dc->s.rop2, false, 0);
}

BOOL InvertRgn(HDC h, HRGN rgn) {
  Region *r = regionOf(rgn);
  if (!r) return FALSE;
  // DSTINVERT reads only the pixels already there, so an empty Paint is enough. The context is not
  // looked up here because fillRegion does that and returns FALSE if it is unknown.
  return fillRegion(h, r->rgn, Paint{}, 0, true, DSTINVERT);
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int ht) {
  DC *dc = findDC(h);
  Region *r = regionOf(rgn);
  if (!dc || !r || w <= 0 || ht <= 0) return FALSE;
  // The frame is what the region loses when it is shrunk by w across and ht down.
  QRegion inner = r->rgn & r->rgn.translated(w, 0) & r->rgn.translated(-w, 0) & r->rgn.translated(0, ht) &
                  r->rgn.translated(0, -ht);
  // A 10 x 10 square with w = 2 and ht = 1 keeps an inner part of 6 x 8, and the rest is painted.
  // A rectangle no wider than 2 * w has no inner part and is painted whole.
  return fillRegion(h, r->rgn - inner, brushPaint(dc, brush), R2_COPYPEN, false, 0);
}
