// Frames drawn straight onto a view's display bitmap: lines keep their screen width at every zoom.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvruler.h"
#include "core/render/qvbitmap.h"

namespace {
// Casting drops the fraction toward zero rather than rounding, so 3.9 becomes 3 and -0.5 becomes
// 0.
std::vector<UCPoint> Truncate(const UCPointD *points, int count) {
  std::vector<UCPoint> out;
  for (int i = 0; i < count; ++i) out.emplace_back(static_cast<int32_t>(points[i].x), static_cast<int32_t>(points[i].y));
  return out;
}

// Half-open pixel box of the truncated points: (3, 5) and (10, 2) give left 3, top 2, right 11,
// bottom 6. The + 1 keeps the last column and row inside. With a count of 0 the default rectangle
// is returned.
UCRect BoxOf(const UCPointD *points, int count) {
  UCRect box;
  for (int i = 0; i < count; ++i) {
    const auto x = static_cast<int32_t>(points[i].x), y = static_cast<int32_t>(points[i].y);
    if (i == 0) {
      box = UCRect(x, y, x + 1, y + 1);
    } else {
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// Samples of a kind-1 curve through the points: every piece at d divisions, the first from t = 0.
std::vector<UCPoint> CurveOf(const QVRulerObject *object, const UCPointD *points, int count, int pieces, int upper,
                             bool eachFromZero) {
  // The caller's object supplies only the closed flag and the line settings; the geometry comes
  // from the points passed in, which are already in window pixels.
  QVRulerObject temp(1);
  for (int i = 0; i < count; ++i) temp.AddVertex(points[i]);
  temp.SetClosed(object->IsClosed());
  temp.CopyLineInfo(*object);
  std::vector<UCPoint> out;
  // A negative piece count asks for every piece the curve has; a larger one is still cut off by
  // the loop below.
  const int n = pieces < 0 ? temp.GetSplineCount() : pieces;
  for (int j = 0; j < n && j < temp.GetSplineCount(); ++j) {
    UCPointD p[3];
    temp.GetSplinePoints(p, j);
    const int d = QVRulerObject::GetSplineDivideCount(p, 128, 8, upper);
    // With d = 8 the first piece gives 9 samples and each later one 8, unless eachFromZero asks
    // for the start point every time.
    for (int k = (j == 0 || eachFromZero) ? 0 : 1; k <= d; ++k) {
      UCPointD s;
      QVRulerObject::SplineCalc(s, p, double(k) / d);
      out.emplace_back(static_cast<int32_t>(s.x), static_cast<int32_t>(s.y));
    }
  }
  return out;
}

void Chain(QVBitmap *bitmap, const std::vector<UCPoint> &p, int width, uint32_t colour, bool close) {
  // Writing i + 1 < size rather than i < size - 1 matters for an empty list, where the unsigned
  // subtraction would wrap round. Fewer than two points draw nothing.
  for (size_t i = 0; i + 1 < p.size(); ++i) bitmap->DrawSegment(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, width, colour, 0);
  if (close && p.size() > 1) bitmap->DrawSegment(p.back().x, p.back().y, p.front().x, p.front().y, width, colour, 0);
}

// Pixels of the temporary bitmap with a non-zero fourth byte go onto the target inside the rectangle.
void PutOver(QVBitmap *target, const QVBitmap &temp, UCRect box) {
  // Clipping to the target keeps the row and column arithmetic inside its memory. The same
  // coordinates index the temporary bitmap, so both must have the same size, which Temp provides.
  box.IntersectRect(box, UCRect(0, 0, target->GetWidth(), target->GetHeight()));
  if (box.IsRectEmpty() || target->GetBitCount() != 32) return;
  for (int y = box.top; y < box.bottom; ++y) {
    const unsigned char *s = temp.GetBaseAddress() + static_cast<size_t>(y) * temp.GetRowBytes();
    unsigned char *t = target->GetBaseAddress() + static_cast<size_t>(y) * target->GetRowBytes();
    // A pixel is replaced whole, not blended, and one with a zero fourth byte leaves the target as
    // it is. An area cleared in the temporary bitmap therefore never erases anything on the
    // target.
    for (int x = box.left; x < box.right; ++x)
      if (s[4 * x + 3] != 0) std::memcpy(t + 4 * x, s + 4 * x, 4);
  }
}

// Scratch bitmap with the size and depth of another one. It starts as all zeros because PutOver
// and the final blend read a zero fourth byte as nothing drawn.
struct Temp {
  QVBitmap bitmap;
  explicit Temp(const QVBitmap &like) {
    bitmap.Create(like.GetWidth(), like.GetHeight(), like.GetBitCount());
    if (bitmap.GetBaseAddress())
      std::memset(bitmap.GetBaseAddress(), 0, static_cast<size_t>(bitmap.GetRowBytes()) * bitmap.GetHeight());
  }
};
}  // namespace

// The length is converted at view scale times page resolution, so at scale 0.5 on a 600 page it is
// converted at 300. Without a page, or with a resolution that is not positive, 600 stands in.
int QVFrameLineLayer::ScreenLineWidth(const QVRulerObject *object, QVPageView *view) const {
  const QVPageDocument *page = GetPageDocument();
  const double base = page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
  return object->GetLineWidth().GetAsPixel(view->GetScale() * base);
}

// Visibility is tested here and not in InternalRenderForBitmap, which calls the base class version
// by its qualified name and so passes this check by.
void QVFrameLineLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) {
  if (!IsVisibility() || !view || !bitmap || !GetRuler()) return;
  QVRulerLayer::BitmapRender(bitmap, view, area);
}

void QVFrameLineLayer::InternalRenderForBitmap(QVBitmap *bitmap, QVPageView *view, const UCRect &area) {
  if (!view || !bitmap || !GetRuler() || !bitmap->GetBaseAddress()) return;
  // The whole layer is built up on its own first, so that clearing a frame's inside affects only
  // this layer's white and lines, not what the bitmap already holds.
  Temp temp(*bitmap);
  QVBitmap *t = &temp.bitmap;
  const QVPageDocument *page = GetPageDocument();
  const double base = page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
  UCPoint origin;
  view->GetPageOriginAt(origin, base, 0);
  if (GetRuler()->GetFillWhite() && page) {
    // The white takes its top byte from the guide colour: a guide colour of 0x80FF0000 gives
    // 0x80FFFFFF.
    const uint32_t white = (GuideColour() & 0xFF000000u) | 0xFFFFFFu;
    const int w = page->GetWidth().GetAsPixel(base), h = page->GetHeight().GetAsPixel(base);
    UCPoint c[4];
    const UCPoint corner[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // Window conversion takes page positions relative to the view's page origin, so the origin is
    // subtracted from each corner, as DrawRulerForBitmap does for the frame points.
    for (int i = 0; i < 4; ++i) view->PageToWindowPoint(c[i], corner[i].x - origin.x, corner[i].y - origin.y);
    // A rotated page is no longer an upright rectangle and needs all four corners; otherwise the
    // opposite corners 0 and 2 are enough.
    if (view->IsRotate())
      t->FillPolygonConvex(c, 4, white, 0);
    else
      t->RectFill(UCRect(c[0].x, c[0].y, c[2].x, c[2].y), white, 0);
  }
  // The frames must come after the white fill, since they cut their insides out of it. The base
  // class drawing then goes on top of both.
  DrawRulerForBitmap(t, view, area);
  QVRulerLayer::BitmapRender(t, view, area);
  const int bytes = bitmap->GetBitCount() / 8;
  for (int y = 0; y < bitmap->GetHeight(); ++y) {
    const unsigned char *s = t->GetBaseAddress() + static_cast<size_t>(y) * t->GetRowBytes();
    unsigned char *d = bitmap->GetBaseAddress() + static_cast<size_t>(y) * bitmap->GetRowBytes();
    // Only 32-bit pixels have the fourth byte the blend needs; at other depths the finished rows
    // replace the target's rows.
    if (bytes != 4) {
      std::memcpy(d, s, static_cast<size_t>(bitmap->GetWidth()) * bytes);
      continue;
    }
    for (int x = 0; x < bitmap->GetWidth(); ++x, s += 4, d += 4) {
      // The sums below darken downward from white, so an empty target pixel must start as white
      // whatever colour bytes it holds.
      if (d[3] == 0) d[0] = d[1] = d[2] = 255;
      const int a = 255 - d[3];
      // The layer goes underneath what is already there: a is what the target still lets through
      // and k the layer's share of it. A target pixel with 255 in its fourth byte gives a = 0 and
      // stays unchanged.
      const int k = a * s[3] / 255;
      // Black at 128 over an empty pixel gives k = 128 and 255 - 128 = 127. The clamp stops a
      // pixel that is already dark from going below 0 and wrapping in the byte.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(std::max(d[c] - ((255 - s[c]) * k) / 255, 0));
      // In the same example this gives 255 - 127 = 128, so the coverage of an empty target becomes
      // that of the layer.
      d[3] = static_cast<unsigned char>(255 - ((255 - s[3]) * a) / 255);
    }
  }
}

void QVFrameLineLayer::DrawRulerForBitmap(QVBitmap *bitmap, QVPageView *view, const UCRect &) {
  if (!view || !bitmap || !GetRuler()) return;
  const QVPageDocument *page = GetPageDocument();
  const double base = page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
  UCPoint origin;
  view->GetPageOriginAt(origin, base, 0);
  const uint32_t colour = GuideColour();
  // The window points are worked out once and used by both passes below. The object pointers are
  // not owned here; those of converted curves belong to polylines, which must outlive the passes.
  std::vector<std::pair<const QVRulerObject *, std::vector<UCPointD>>> drawn;
  // A curve path shows as the polyline of its curve, not of its anchors.
  std::vector<std::unique_ptr<QVRulerObject>> polylines;
  for (int i = 0; i < GetRulerCount(); ++i) {
    const QVRulerObject *r = GetRulerObject(i);
    if (!r->IsVisible() || r->GetVertexCount() < 2) continue;
    if (const auto *cubic = r->GetType() == 10 ? dynamic_cast<const QVRulerCubicBezier *>(r) : nullptr) {
      polylines.emplace_back(cubic->RulerFreeToLine());
      if (!polylines.back()) continue;
      r = polylines.back().get();
    }
    // Half the line width in ruler units, with integer division: a width of 25 gives 12. It is
    // taken off x and y alike, moving the whole frame up and left before the conversion to page
    // pixels.
    const int half = r->GetLineWidth().GetAsPixel(9600) / 2;
    std::vector<UCPointD> points;
    for (int v = 0; v < r->GetVertexCount(); ++v) {
      const UCPointD p = r->GetPoint(v);
      const UCPoint pg = GetRuler()->RulerToPage(UCPointD(p.x - half, p.y - half));
      UCPoint w;
      view->PageToWindowPoint(w, pg.x - origin.x, pg.y - origin.y);
      // These are whole pixels stored as doubles, so truncating them later loses nothing; offset
      // points for double lines may have fractions.
      points.emplace_back(w.x, w.y);
    }
    drawn.emplace_back(r, std::move(points));
  }
  // All insides are cleared before the second pass draws the lines. Clearing and drawing frame by
  // frame would let a later frame wipe out the line of an earlier one that it overlaps.
  for (auto &[r, p] : drawn) DrawSingleLineForBitmap(r, p.data(), static_cast<int>(p.size()), bitmap, view, colour, 1);
  for (auto &[r, p] : drawn) {
    if (r->IsDoubleLine())
      DrawDoubleLineForBitmap(r, p.data(), static_cast<int>(p.size()), bitmap, view, colour);
    else
      DrawSingleLineForBitmap(r, p.data(), static_cast<int>(p.size()), bitmap, view, colour, 0);
  }
}

void QVFrameLineLayer::DrawSingleLineForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                               QVBitmap *bitmap, QVPageView *view, uint32_t colour, int fillPass) {
  if (fillPass) {
    // For a curve this pass also draws the outline, because the curve method strokes whatever its
    // fill argument is.
    if (object->GetType() == 1) {
      DrawSingleLineCurveForBitmap(object, points, count, bitmap, view, colour, 1);
    } else {
      const std::vector<UCPoint> p = Truncate(points, count);
      bitmap->FillPolygon(p.data(), count, 0, 0);
    }
    return;
  }
  const int width = ScreenLineWidth(object, view);
  UCRect box = BoxOf(points, count);
  // The box covers only the points themselves; growing it by the line width keeps the stroke
  // around them from being cut off in PutOver.
  box.InflateRect(width, width);
  Temp temp(*bitmap);
  if (object->GetType() == 1)
    DrawSingleLineCurveForBitmap(object, points, count, &temp.bitmap, view, colour, 0);
  else
    DrawSingleLineStraightForBitmap(object, points, count, &temp.bitmap, view, colour, 0);
  // Only the stroke arrives on the target, since the inside of the temporary bitmap is zero and is
  // skipped.
  PutOver(bitmap, temp.bitmap, box);
}

void QVFrameLineLayer::DrawSingleLineStraightForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                                       QVBitmap *bitmap, QVPageView *view, uint32_t colour, int) {
  const std::vector<UCPoint> p = Truncate(points, count);
  // On the empty scratch bitmap of DrawSingleLineForBitmap this fill changes nothing; it counts
  // when DrawDoubleLineForBitmap passes the target itself.
  bitmap->FillPolygon(p.data(), count, 0, 0);
  DrawPolygonLineForBitmap(object, points, count, bitmap, view, colour);
}

void QVFrameLineLayer::DrawSingleLineCurveForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                                    QVBitmap *bitmap, QVPageView *view, uint32_t colour, int fill) {
  QVRulerObject closed(1);
  for (int i = 0; i < count; ++i) closed.AddVertex(points[i]);
  // The outline is sampled as a closed curve even when the object is open, so that the fill and
  // the stroke share one contour.
  closed.SetClosed(1);
  const std::vector<UCPoint> s = CurveOf(&closed, points, count, -1, 64, false);
  // Fewer than three samples enclose no area.
  if (fill && s.size() > 2) bitmap->FillPolygon(s.data(), static_cast<int>(s.size()), 0, 0);
  Chain(bitmap, s, ScreenLineWidth(object, view), colour, true);
}

void QVFrameLineLayer::DrawDoubleLineForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                               QVBitmap *bitmap, QVPageView *view, uint32_t colour) {
  const QVPageDocument *page = GetPageDocument();
  const double base = page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
  // The gap is converted from page pixels to window pixels because the frame points it is applied
  // to are window pixels.
  const double distance = view->PageToWindowLength(object->GetLineDitch().GetAsPixel(base));
  std::vector<UCPointD> offset(static_cast<size_t>(count));
  UCRect box;
  GetDoubleLinePoint(points, count, distance, 1, offset.data(), box);
  const int width = ScreenLineWidth(object, view);
  box.InflateRect(width, width);
  Temp temp(*bitmap);
  if (object->GetType() == 1)
    DrawDoubleLineCurveForBitmap(object, points, offset.data(), count, &temp.bitmap, view, colour);
  else
    DrawDoubleLineStraightForBitmap(object, points, offset.data(), count, &temp.bitmap, view, colour);
  // The band and its offset line go down first, then the frame's own line straight on the target.
  // Reversed, the band's pixels could cover that line.
  PutOver(bitmap, temp.bitmap, box);
  if (object->GetType() == 1)
    DrawSingleLineCurveForBitmap(object, points, count, bitmap, view, colour, 1);
  else
    DrawSingleLineStraightForBitmap(object, points, count, bitmap, view, colour, 0);
}

namespace {
uint32_t BandWhite(const QVLayer &layer) {
  // The layer value becomes the top byte: 128 gives 0x80FFFFFF. Without the cap, 256 would shift
  // out of the 32 bits and leave a top byte of 0.
  return (static_cast<uint32_t>(std::min(layer.GetTransparency(), 255)) << 24) | 0xFFFFFFu;
}
}  // namespace

void QVFrameLineLayer::DrawDoubleLineStraightForBitmap(const QVRulerObject *object, const UCPointD *frame,
                                                       const UCPointD *offset, int count, QVBitmap *bitmap,
                                                       QVPageView *view, uint32_t colour) {
  const std::vector<UCPoint> q = Truncate(offset, count), p = Truncate(frame, count);
  // Filling the offset shape and then clearing the frame shape leaves white only where the first
  // reaches beyond the second. The order matters, as the reverse would paint the opening over.
  bitmap->FillPolygon(q.data(), count, BandWhite(*this), 0);
  bitmap->FillPolygon(p.data(), count, 0, 0);
  DrawPolygonLineForBitmap(object, offset, count, bitmap, view, colour);
}

void QVFrameLineLayer::DrawDoubleLineCurveForBitmap(const QVRulerObject *object, const UCPointD *frame,
                                                    const UCPointD *offset, int count, QVBitmap *bitmap,
                                                    QVPageView *view, uint32_t colour) {
  QVRulerObject closed(1);
  closed.SetClosed(1);
  // Both contours are sampled with the same settings, so the band follows the frame's curve on
  // both sides. The helper object only passes on the closed flag.
  const std::vector<UCPoint> q = CurveOf(&closed, offset, count, -1, 64, false);
  const std::vector<UCPoint> p = CurveOf(&closed, frame, count, -1, 64, false);
  if (q.size() > 2) bitmap->FillPolygon(q.data(), static_cast<int>(q.size()), BandWhite(*this), 0);
  if (p.size() > 2) bitmap->FillPolygon(p.data(), static_cast<int>(p.size()), 0, 0);
  Chain(bitmap, q, ScreenLineWidth(object, view), colour, true);
}

void QVFrameLineLayer::DrawPolygonLineForBitmap(const QVRulerObject *object, const UCPointD *points, int count,
                                                QVBitmap *bitmap, QVPageView *view, uint32_t colour) {
  const int width = ScreenLineWidth(object, view);
  if (object->GetType() != 1) {
    Chain(bitmap, Truncate(points, count), width, colour, true);
    return;
  }
  // Each piece from t = 0, joined within the piece.
  QVRulerObject temp(1);
  for (int i = 0; i < count; ++i) temp.AddVertex(points[i]);
  temp.SetClosed(object->IsClosed());
  // A piece takes three points, so five points give three pieces when open and five when closed.
  // Fewer than three open points give none.
  const int pieces = object->IsClosed() ? count : count - 2;
  for (int j = 0; j < pieces && j < temp.GetSplineCount(); ++j) {
    UCPointD c[3];
    temp.GetSplinePoints(c, j);
    const int d = QVRulerObject::GetSplineDivideCount(c, 128, 8, 60);
    std::vector<UCPoint> s;
    for (int k = 0; k <= d; ++k) {
      UCPointD v;
      QVRulerObject::SplineCalc(v, c, double(k) / d);
      s.emplace_back(static_cast<int32_t>(v.x), static_cast<int32_t>(v.y));
    }
    // The chain stays open, since closing it would draw a chord from the end of the piece back to
    // its start.
    Chain(bitmap, s, width, colour, false);
  }
}
