/*
 * Draws vector strokes into an offscreen image, and their centre lines into an image or a bitmap.
 * Initialize sets the target and scale; the area renderers then walk a rectangle in pieces, gather
 * the strokes that meet each piece and pass them to RenderPiece. Outlines are collected in the
 * shared polygon array, which Fill hands to FillPolygon and which must be empty again before the
 * next outline. With anti-aliasing the spans go to a finer buffer that is output once the piece's
 * strokes are done. Finalize releases the locks and buffers, also after an exception.
 */
#include "core/vector/qvvec4draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/base/ucexception.h"
#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4operation.h"

namespace {

constexpr int kAbort = 0x20010004;
// Vertices farther than this from the block are pulled in, so that no 20.12 value overflows.
constexpr double kGuard = 65536;

// A vector without length gives (0, 0) instead of a division by zero; (3, 4) gives (0.6, 0.8).
UCPointF Unit(double dx, double dy) {
  const double l = std::sqrt(dx * dx + dy * dy);
  return l > 0 ? UCPointF(float(dx / l), float(dy / l)) : UCPointF(0, 0);
}
UCPointF Unit(const UCPoint &from, const UCPoint &to) { return Unit(double(to.x - from.x), double(to.y - from.y)); }

// Rounds down to 20.12 fixed point, so 2.5 becomes 10240. The clamp comes before the cast because
// converting a double outside the int32_t range is undefined.
int32_t Fixed(double v) {
  v = std::floor(v * 4096);
  return int32_t(std::clamp(v, -2147483647.0, 2147483647.0));
}

// The last anti-alias buffer of each depth given back on this thread. A pen redraws its stroke at every
// move with a new drawer, and a new buffer is megabytes to map, clear and unmap each time; every piece
// clears the part it draws and reads, so what a buffer held before does not show.
std::unique_ptr<QVVec4AntiAlias> &SpareAntiAlias(int depth) {
  // One slot serves depth 2, one depth 32 and one the rest. Whoever takes a buffer releases it
  // from its slot, so two drawers on a thread do not share one.
  thread_local std::unique_ptr<QVVec4AntiAlias> spare[3];
  return spare[depth == 2 ? 1 : depth == 32 ? 2 : 0];
}

// Whether the curve's CalcRect can meet r, from a box around its points that holds that rectangle: most
// curves of a long stroke lie far from the piece being drawn, and the box costs no calls. The end curves
// and those with a corner, which may reach further, always go on to CalcRect.
bool MayMeet(const QVVCurve *c, const UCRect &r) {
  const QVVCurve *n = c->Next();
  if (!n || !c->Prev() || (c->GetCorner() && c->GetCorner()->HasGeometry())) return true;
  const UCPoint &v = c->GetVertexPoint(), &e = n->GetVertexPoint(), &k = c->GetControlPoint();
  // A quadratic curve stays inside the triangle of its three points, so their box, widened by w,
  // encloses it. The 64-bit sums cannot wrap near the int32_t limits.
  const int64_t w = c->GetStroke()->maxHalfLineWidth;
  const int64_t left = std::min({v.x, e.x, k.x}) - w, right = std::max({v.x, e.x, k.x}) + 2 + w;
  const int64_t top = std::min({v.y, e.y, k.y}) - w, bottom = std::max({v.y, e.y, k.y}) + 2 + w;
  return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
}

}  // namespace

QVVec4Draw::QVVec4Draw(QVVec4Search *search) : m_search(search) {}

QVVec4Draw::~QVVec4Draw() { Finalize(); }

// Drops the mask pointer without unlocking it, so Finalize has to run first, as it does in both
// Initialize overloads.
void QVVec4Draw::ResetColours() {
  mask = nullptr;
  maskOffset = UCPoint(0, 0);
  drawColorSet = 0;
  drawColor = 0xFF000000;
  drawAlpha = 255;
  drawMode = erase = clipBlack = keepAlpha = pressureAlpha = 0;
  layerColor1 = 0xFF000000;
  layerColor2 = 0xFFFFFFFF;
  useMatrix = 0;
  blockOriginX = blockOriginY = 0;
  prevRotate = nullptr;
}

void QVVec4Draw::Initialize(UCVOffscreen *image, int clear) {
  Finalize();
  target = image;
  m_targetLock.Lock(image, 1);
  depth = image->GetBitCount();
  ResetColours();
  // Vector coordinates have 16 units to the pixel. The step below is 0.15 mm in these units: at
  // 300 dpi, int(300 * 0.15 / 25.4 * 16) = 28.
  unitsPerPixel = 16.0;
  pixelsPerUnit = 0.0625;
  clearBlocks = clear;
  const float R = float(image->GetResolution());
  // Below about 10.6 dpi the step would be 0, and every division by it would fail.
  stepLength = std::max(1, int(R * 0.15f / 25.4f * 16.0f));
  // Radii grow by 3.2 units, a fifth of a pixel. The minimum of 8.8 units makes a line at least
  // 1.1 pixels wide where QVV_MIN_RADIUS is set.
  radiusAdd = 16 * 0.2f;
  radiusMin = 16 * 0.55f;
}

void QVVec4Draw::Initialize(QVBitmap *display) {
  Finalize();
  bitmap = display;
  depth = display->GetBitCount();
  ResetColours();
  // One unit is one pixel here until RenderCenterLine is given a matrix.
  unitsPerPixel = pixelsPerUnit = 1.0;
  stepLength = 1;
  radiusAdd = radiusMin = 0;
  clearBlocks = 0;
}

// Sets each colour channel to 0 from 128 up and to 255 below, for contrast. 0xFF2080C0 gives
// 0xFFFF0000; the top byte stays 0xFF.
uint32_t QVVec4Draw::CalcSelectColor(uint32_t c) {
  uint32_t r = 0xFFFFFFFF;
  if ((c & 0xFF) >= 128) r -= 0xFF;
  if (((c >> 8) & 0xFF) >= 128) r -= 0xFF00;
  if (((c >> 16) & 0xFF) >= 128) r -= 0xFF0000;
  return r;
}

void QVVec4Draw::RenderCenterLine(UCRect rect, UCMatrix2D *toTarget, int selectedOnly) {
  Guarded([&] {
    if (toTarget) {
      useMatrix = 1;
      toTargetMatrix = *toTarget;
      toTarget->CalcInverse(toVectorMatrix);
      pixelsPerUnit = toTarget->GetScale();
      unitsPerPixel = pixelsPerUnit > 0 ? 1 / pixelsPerUnit : 0;
      // Four target pixels expressed in vector units: a scale of 0.0625 gives a step of 64.
      stepLength = std::max(1, int(4 / pixelsPerUnit));
    }
    clipRect = rect;
    vectorClipRect = RectOffscrToVector(rect);
    QVVStrokeIterator it;
    for (int more = it.BeginSearch(m_search, vectorClipRect); more; more = it.NextStroke())
      if (!selectedOnly || it.GetStroke()->GetTypeFlag(QVV_SELECTED)) DrawCenterLine(it.GetStroke());
  });
}

void QVVec4Draw::DrawCenterLine(QVVStroke *stroke) {
  uint32_t colour = stroke->Get32BitColor();
  // The 2-bit flags take precedence over the stored colour and select one of the two layer
  // colours.
  if (stroke->GetTypeFlag(QVV_BLACK_2BIT)) colour = layerColor1;
  if (stroke->GetTypeFlag(QVV_WHITE_2BIT)) colour = layerColor2;
  // CalcSelectColor would turn black into white and white into black, so on a bitmap these two get
  // fixed colours of their own.
  if (bitmap)
    colour = colour == 0xFF000000 ? 0xFFFF00FF : colour == 0xFFFFFFFF ? 0xFF00FF00 : CalcSelectColor(colour);
  else if (depth != 32)
    colour = 0xFF000000;
  polygon.SetSize(0);
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
    Store(c->GetVertexPoint());
    if (stroke->GetTypeFlag(QVV_STRAIGHT)) continue;
    const QVBezier bz(c->GetVertexPoint(), c->GetControlPoint(), c->GetNextPoint());
    const int n = std::max(2, int(bz.CalcLengthFast() / double(stepLength)));
    // Stores inner points only: a curve's end is the next curve's vertex, or the tail point stored
    // after the loop.
    for (int i = 1; i < n; ++i) Store(bz.GetPointD(float(i) / float(n)));
  }
  Store(stroke->GetTailPoint());
  const int n = polygon.GetSize();
  for (int i = 0; n >= 2 && i + 1 < n; ++i) {
    const int x0 = int(std::floor(polygon[i].x)), y0 = int(std::floor(polygon[i].y));
    const int x1 = int(std::floor(polygon[i + 1].x)), y1 = int(std::floor(polygon[i + 1].y));
    // A segment is dropped only if both ends lie beyond the same side. One that passes outside a
    // corner still reaches the drawing call.
    if ((x0 < clipRect.left && x1 < clipRect.left) || (x0 >= clipRect.right && x1 >= clipRect.right) ||
        (y0 < clipRect.top && y1 < clipRect.top) || (y0 >= clipRect.bottom && y1 >= clipRect.bottom))
      continue;
    if (bitmap)
      bitmap->DrawSegment(x0, y0, x1, y1, 1, colour, 0);
    else
      target->DrawSegment2(x0, y0, x1, y1, 1, colour, 0, 0);
  }
  polygon.SetSize(0);
}

void QVVec4Draw::Finalize() {
  // The buffer returns to this thread's spare slot, and reset deletes the one that lay there
  // before.
  if (antiAlias) SpareAntiAlias(antiAlias->GetDepth()).reset(antiAlias);
  antiAlias = nullptr;
  m_aaActive = 0;
  // The pointers double as the record of which locks are held, so they are tested before they
  // become null.
  if (target) m_targetLock.Unlock();
  if (mask) m_maskLock.Unlock();
  target = nullptr;
  bitmap = nullptr;
  mask = nullptr;
  sideBuffer.SetSize(0);
  polygon.SetSize(0);
  hullInput.SetSize(0);
  m_edges.SetSize(0);
  m_order.SetSize(0);
  m_active.SetSize(0);
}

// The given colour replaces the strokes' own from here until the next Initialize.
void QVVec4Draw::SetDrawColor(uint32_t colour, int alpha, int mode, int er, int pressure) {
  drawColor = colour;
  drawAlpha = alpha;
  drawMode = mode;
  erase = er;
  pressureAlpha = pressure;
  drawColorSet = 1;
}

void QVVec4Draw::SetLayerColor(uint32_t colour1, uint32_t colour2) {
  layerColor1 = colour1;
  layerColor2 = colour2;
}

void QVVec4Draw::SetMask(UCVOffscreen *m, const UCPoint &offset) {
  // The old mask is unlocked while its pointer is still known; passing null just removes it.
  if (mask) m_maskLock.Unlock();
  mask = m;
  maskOffset = offset;
  if (mask) m_maskLock.Lock(mask, 0);
}

UCRect QVVec4Draw::RectOffscrToVector(const UCRect &r) const {
  // With a matrix the rectangle may turn, so its bounding box is taken. Without one, pixels (256,
  // 0, 512, 256) become units (4096, 0, 8192, 4096).
  if (useMatrix) return toVectorMatrix.MultiplyBound(r);
  return UCRect(int(std::floor(r.left * unitsPerPixel)), int(std::floor(r.top * unitsPerPixel)),
                int(std::floor(r.right * unitsPerPixel)), int(std::floor(r.bottom * unitsPerPixel)));
}

// ---- rendering blocks

template <class Fn>
void QVVec4Draw::Guarded(Fn fn) {
  // An abort ends the drawing quietly and the caller sees a normal return, while other exceptions
  // pass on. Either way Finalize has cleared the target, so Initialize must run before the next
  // drawing.
  try {
    fn();
  } catch (const UCException &e) {
    Finalize();
    if (e.GetErrorCode() != kAbort) throw;
  } catch (...) {
    Finalize();
    throw;
  }
}

void QVVec4Draw::PrepareAntiAlias(int aa, int aaDepth) {
  if (aa && !antiAlias) {
    std::unique_ptr<QVVec4AntiAlias> &spare = SpareAntiAlias(aaDepth);
    antiAlias = spare ? spare.release() : new QVVec4AntiAlias(aaDepth);
  }
  // A buffer kept from an earlier call stays idle when aa is 0.
  m_aaActive = aa && antiAlias;
}

void QVVec4Draw::RenderNormal(UCRect rect, int aa, int aaDepth) {
  Guarded([&] {
    rect.InflateRect(1, 1);
    PrepareAntiAlias(aa, aaDepth);
    useMatrix = 0;
    UCBlockGetter blocks(target, rect, 1);
    UCRect piece;
    while (blocks.GetNextBlock(piece)) RenderBlockNormal(piece);
  });
}

void QVVec4Draw::RenderBlockNormal(const UCRect &piece) {
  clipRect = piece;
  vectorClipRect = RectOffscrToVector(piece);
  // Four multiples of 256 mean a whole block, as in (256, 0, 512, 256), and the block's strokes
  // are then taken without testing their bounds. A bottom of 200 would make the piece partial.
  const int full = !((piece.left | piece.top | piece.right | piece.bottom) & 255);
  m_pieceStrokes.SetSize(0);
  const UCSize size = m_search->GetImageSize();
  // The list is looked up only for a corner inside the image. Outside it the piece has no strokes
  // but still goes to RenderPiece, which may have to clear it.
  if (vectorClipRect.left >= 0 && vectorClipRect.top >= 0 && vectorClipRect.left < size.cx &&
      vectorClipRect.top < size.cy)
    for (auto *n = m_search->GetBlockStroke(vectorClipRect.left, vectorClipRect.top).GetHead(); n; n = n->next)
      if (full || n->data->GetBound().IsIntersectRect(&vectorClipRect)) m_pieceStrokes.Add(n->data);
  RenderPiece(piece, m_pieceStrokes.GetData(), m_pieceStrokes.GetSize(), 1, 1);
}

void QVVec4Draw::RenderTransform(UCRect rect, const UCMatrix2D &toTarget, int aa, int aaDepth) {
  Guarded([&] {
    rect.InflateRect(1, 1);
    PrepareAntiAlias(aa, aaDepth);
    useMatrix = 1;
    toTargetMatrix = toTarget;
    // The inverse carries each piece back to vector space, where the stroke search works.
    toTarget.CalcInverse(toVectorMatrix);
    pixelsPerUnit = toTarget.GetScale();
    unitsPerPixel = pixelsPerUnit > 0 ? 1 / pixelsPerUnit : 0;
    const float u = float(unitsPerPixel), R = float(target->GetResolution());
    // Far zoomed in the step would be 0, and every division by it would fail.
    stepLength = std::max(1, int(u * R * 0.15f / 25.4f));
    // Both values are fixed in target pixels and converted by u, so the widening looks the same at
    // any zoom. At a scale of 0.125, u is 8 and radiusAdd is 1.6 units.
    radiusAdd = u * 0.2f;
    radiusMin = u * 0.55f;
    UCBlockGetter blocks(target, rect, 1);
    UCRect piece;
    while (blocks.GetNextBlock(piece)) {
      clipRect = piece;
      vectorClipRect = RectOffscrToVector(piece);
      m_pieceStrokes.SetSize(0);
      QVVStrokeIterator it;
      for (int more = it.BeginSearch(m_search, vectorClipRect); more; more = it.NextStroke())
        m_pieceStrokes.Add(it.GetStroke());
      RenderPiece(piece, m_pieceStrokes.GetData(), m_pieceStrokes.GetSize(), 1, 1);
    }
  });
}

void QVVec4Draw::RenderTempLine(UCRect rect, QVVStroke *s1, QVVStroke *s2, QVVStroke *s3, QVVStroke *s4, int aa,
                                int black, int alpha) {
  Guarded([&] {
    rect.InflateRect(1, 1);
    PrepareAntiAlias(aa, 1);
    clipBlack = black;
    keepAlpha = alpha;
    // Null entries are skipped and the others are drawn in argument order, s4 last.
    QVVStroke *const given[4] = {s1, s2, s3, s4};
    UCBlockGetter blocks(target, rect, 1);
    UCRect piece;
    while (blocks.GetNextBlock(piece)) {
      clipRect = piece;
      vectorClipRect = RectOffscrToVector(piece);
      QVVStroke *drawn[4];
      int count = 0;
      for (QVVStroke *s : given)
        if (s && s->GetBound().IsIntersectRect(&vectorClipRect)) drawn[count++] = s;
      // The first 0 leaves the second layer colour out of the output; the second has an empty
      // whole block filled instead of destroyed.
      RenderPiece(piece, drawn, count, 0, 0);
    }
  });
}

void QVVec4Draw::RenderPiece(const UCRect &piece, QVVStroke *const *strokes, int count, int bothColours,
                             int releaseFull) {
  if (count) {
    if (clearBlocks) target->RectFill(piece, 1, 0);
    // FillPolygon asks the target for a base address without naming a block, so the cursor must
    // stand on the piece beforehand.
    target->MoveCursor(piece.left, piece.top);
    // The corner of the 256-pixel block that holds the piece: a left edge of 300 gives 256. Direct
    // spans are counted from here.
    blockOriginX = piece.left & ~255;
    blockOriginY = piece.top & ~255;
    if (m_aaActive) antiAlias->ClearRect(piece, blockOriginX, blockOriginY);
    for (int i = 0; i < count; ++i) RenderStroke(strokes[i]);
    if (m_aaActive) {
      target->MoveCursor(piece.left, piece.top);
      antiAlias->Output(target, drawMode == 2 ? 1 : 0, piece, blockOriginX, blockOriginY, &layerColor1,
                        bothColours ? &layerColor2 : nullptr);
    }
  } else if (clearBlocks) {
    // Nothing to draw: a whole block is released if the caller allows it, and otherwise only an
    // area that holds data is filled.
    const int full = !((piece.left | piece.top | piece.right | piece.bottom) & 255);
    if (full && releaseFull)
      target->DestroyBlock(piece.left, piece.top);
    else if (target->CheckAreaType(piece.left, piece.top) == UCVOffscreen::AREA_DATA)
      target->RectFill(piece, 1, 0);
  }
}

// ---- values along a stroke

QVVec4Draw::Values QVVec4Draw::ValuesAt(QVVStroke *stroke, QVVCurve *curve, float t) const {
  Values v;
  if (stroke->GetTypeFlag(QVV_NO_LINESCALE)) return v;
  float s = 1, a = 0, r = 1;
  QVVEC4OPERATION::CalcLineScaleFromT(curve, t, 1, 1, s, a, r);
  v.scale = s;
  v.angle = a;
  v.ratio = r;
  return v;
}

float QVVec4Draw::RadiusOf(QVVStroke *stroke, const Values &v) const {
  // With radiusAdd 3.2 and radiusMin 8.8, a pen radius of 4 scaled by 0.5 gives 5.2, which
  // QVV_MIN_RADIUS raises to 8.8.
  float r = stroke->GetPenRadius() * (stroke->GetTypeFlag(QVV_SCALE_RADIUS) ? v.scale : 1.0f) + radiusAdd;
  if (stroke->GetTypeFlag(QVV_MIN_RADIUS) && radiusMin > r) r = radiusMin;
  return r;
}

float QVVec4Draw::AngleOf(QVVStroke *stroke, QVVPenHead *, const Values &v) const {
  // A turning pen gets 0 here because its angle follows the direction of the curve.
  return stroke->GetTypeFlag(QVV_SCALE_ANGLE) && !stroke->GetTypeFlag(QVV_TURN_PEN) ? v.angle : 0.0f;
}

float QVVec4Draw::RatioOf(QVVStroke *stroke, const Values &v) const {
  return stroke->GetTypeFlag(QVV_SCALE_RATIO) ? v.ratio : 1.0f;
}

void QVVec4Draw::Fill(float scale) {
  if (!pressureAlpha) {
    FillPolygon(m_colour, m_white, drawAlpha);
    return;
  }
  // Pressure scales the opacity: 200 at a scale of 0.5 gives 100.
  const int d = int(float(drawAlpha) * scale);
  if (d < 1) {
    // Outlines are appended to polygon, so one too faint to draw must still be removed or its
    // points would join the next.
    polygon.SetSize(0);
    return;
  }
  // The top byte is computed from drawAlpha each time, so successive pieces do not fade one
  // another. Mode 1 keeps the colour and passes the strength on as the threshold alone.
  if (drawMode != 1) m_colour = (m_colour & 0x00FFFFFF) | (uint32_t(std::min(d, 255)) << 24);
  FillPolygon(m_colour, m_white, d);
}

// ---- pen-head outlines

void QVVec4Draw::StorePenHeadPoint(const UCPoint &centre, QVVPenHead *head, float radius, float angleAdd,
                                   float ratioFactor) {
  if (!head) return;
  // E scales the head along its own x axis before the rotation, so a ratio of 0.5 halves the width
  // and leaves the height at C.
  const float C = radius, E = head->ratio * ratioFactor;
  const float A = (head->angle + angleAdd) * 3.14159265f / 180.0f;
  const float ca = std::cos(A), sa = std::sin(A);
  auto rot = [&](float x, float y) { return UCPointD(double(x * ca - y * sa), double(x * sa + y * ca)); };
  const UCPointD c(centre.x, centre.y);
  if (head->kind == 0) {
    // The steps per half turn grow with the radius: 35 units at a step of 28 give 2 * (1 + 5) =
    // 12. The limit is 32.
    const int P = std::min(32, 2 * (1 + int(4 * C / float(stepLength))));
    sideBuffer.SetSize(0);
    for (int i = 0; i <= P; ++i) {
      const float s = float(i) * 3.14159265f / float(P);
      const UCPointD v = E == 1.0f ? UCPointD(double(C * std::cos(s)), double(C * std::sin(s)))
                                   : rot(C * E * std::cos(s), C * std::sin(s));
      Store(UCPointD(c.x + v.x, c.y + v.y));
      // The opposite point waits in sideBuffer, so a sweep of 180 degrees yields both halves, and
      // appending them in the same order completes the turn.
      sideBuffer.Add(UCPointD(c.x - v.x, c.y - v.y));
    }
    for (int i = 0; i < sideBuffer.GetSize(); ++i) Store(sideBuffer[i]);
    sideBuffer.SetSize(0);
  } else if (head->kind == 1) {
    const UCPointD q[4] = {rot(C * E, C), rot(-C * E, C), rot(-C * E, -C), rot(C * E, -C)};
    for (const UCPointD &v : q) Store(UCPointD(c.x + v.x, c.y + v.y));
  } else if (head->kind == 2) {
    // A coordinate of 30 lands on the radius: with C = 60 and E = 0.5, the point (30, 30) becomes
    // (30, 60) before rotation.
    for (int i = std::min(head->pointCount, 32) - 1; i >= 0; --i) {
      const UCPointD v = rot(float(head->points[i].x) * C * E / 30.0f, float(head->points[i].y) * C / 30.0f);
      Store(UCPointD(c.x + v.x, c.y + v.y));
    }
  }
}

void QVVec4Draw::StoreCornerPoint(const UCPoint &vertex, QVVCorner *corner, int minRadius) {
  const UCPointF *dirs[3] = {&corner->first, &corner->tip, &corner->second};
  const float lengths[3] = {corner->firstLength, corner->tipLength, corner->secondLength};
  for (int i = 0; i < 3; ++i) {
    // Corner lengths get the same widening and minimum as pen radii, so the corner keeps in step
    // with the sides it joins.
    float L = lengths[i] + radiusAdd;
    if (minRadius && radiusMin > L) L = radiusMin;
    Store(UCPointD(vertex.x + double(L * dirs[i]->x), vertex.y + double(L * dirs[i]->y)));
  }
}

void QVVec4Draw::StoreCutPoints(QVVStroke *stroke, const UCPoint &p1, const UCPoint &p2, const UCPointF &u,
                                const UCPoint &v) {
  float m = radiusAdd;
  if (stroke->GetTypeFlag(QVV_MIN_RADIUS)) {
    // The cross product is the distance of p1 from the line through v along u. For a distance of
    // 4, with radiusAdd 3.2 and radiusMin 8.8, m becomes 4.8, which makes up exactly the missing
    // part. Both points then move apart at right angles to u.
    const float d = std::fabs(u.y * float(p1.x - v.x) - u.x * float(p1.y - v.y));
    if (radiusMin > d + radiusAdd) m = radiusMin - d;
  }
  Store(UCPointD(p1.x + double(m * u.y), p1.y - double(m * u.x)));
  Store(UCPointD(p2.x - double(m * u.y), p2.y + double(m * u.x)));
}

void QVVec4Draw::Farest(QVVStroke *stroke, QVVPenHead *head, const Values &v, const UCPointF &dir, int startPlace,
                        UCPointF &o1, UCPointF &o2) const {
  o1 = o2 = UCPointF(0, 0);
  float angle = head->FarestAngle(AngleOf(stroke, head, v));
  int relative = stroke->GetTypeFlag(QVV_TURN_PEN);
  // At a curve's start a set prevRotate replaces the angle and is taken as absolute, not relative
  // to dir. Strokes that scale their angle without turning the pen keep their own.
  if (startPlace && prevRotate && !(stroke->GetTypeFlag(QVV_SCALE_ANGLE) && !stroke->GetTypeFlag(QVV_TURN_PEN))) {
    angle = *prevRotate;
    relative = 0;
  }
  head->CalcFarestPoint(RadiusOf(stroke, v), dir, angle, RatioOf(stroke, v), relative, o1, o2);
}

// ---- strokes

void QVVec4Draw::Directions(QVVCurve *curve, int straight, UCPointF &b, UCPointF &f) const {
  const UCPoint S = curve->GetVertexPoint(), E = curve->GetNextPoint(), c = curve->GetControlPoint();
  if (straight) {
    f = Unit(S, E);
    b = UCPointF(-f.x, -f.y);
    return;
  }
  // b points backward from the start and f forward from the end. At a joint without a corner both
  // curves use the line between their control points, so their outlines meet: control points (0,
  // 0) and (10, 0) give f = (1, 0) on the first curve and b = (-1, 0) on the second. Otherwise,
  // also when the control points coincide and that line has no length, the curve's own tangent
  // serves.
  QVVCurve *p = curve->Prev(), *n = curve->Next();
  b = p && !curve->GetCorner() && p->GetControlPoint() != c ? Unit(c, p->GetControlPoint()) : Unit(c, S);
  f = n && !n->GetCorner() && n->GetControlPoint() != c ? Unit(c, n->GetControlPoint()) : Unit(c, E);
}

void QVVec4Draw::StoreCap(QVVStroke *stroke, QVVCurve *curve, const UCPoint &centre, float t, int testRect) {
  const Values v = ValuesAt(stroke, curve, t);
  const float r = RadiusOf(stroke, v);
  if (testRect) {
    // The square reaches past a circle of radius r on all sides; r = 20 gives h = 31.
    const int h = 1 + int(std::floor(1.5f * r));
    const UCRect sq(centre.x - h, centre.y - h, centre.x + h, centre.y + h);
    if (!sq.IsIntersectRect(&vectorClipRect)) return;
  }
  float angle = AngleOf(stroke, stroke->GetPenHead(), v);
  if (stroke->GetTypeFlag(QVV_TURN_PEN) && !stroke->GetTypeFlag(QVV_NO_LINESCALE))
    angle = curve->CalcDirection(t) - 90.0f;
  // Caps at corners pass testRect 0, so prevRotate affects only the cap at the stroke's head.
  if (t == 0 && testRect && prevRotate) angle = *prevRotate;
  StorePenHeadPoint(centre, stroke->GetPenHead(), r, angle, RatioOf(stroke, v));
  Fill(v.scale);
}

void QVVec4Draw::RenderStroke(QVVStroke *stroke) {
  QVVPenHead *head = stroke->GetPenHead();
  QVVCurve *first = stroke->GetCurve().GetHead();
  if (!head || !first) return;
  m_white = stroke->GetTypeFlag(QVV_WHITE_2BIT);
  if (!drawColorSet)
    m_colour = stroke->Get32BitColor();
  else if (erase)
    m_colour = 0;
  else {
    m_colour = drawColor;
    if (depth > 7 && drawAlpha < 255) m_colour = (m_colour & 0x00FFFFFF) | (uint32_t(drawAlpha) << 24);
  }
  const int straight = stroke->GetTypeFlag(QVV_STRAIGHT);
  // Rectangles and polygons take the hull path, where the head's own outline forms the ends. Other
  // heads need a cap at each uncut end and at corners of kind 0 or 3.
  if (head->kind == 1 || head->kind == 2) {
    for (QVVCurve *c = first; c; c = c->Next())
      if (MayMeet(c, vectorClipRect) && c->CalcRect().IsIntersectRect(&vectorClipRect))
        RenderCurveByConvex(c, straight, stroke->GetPenRadius(), head);
    return;
  }
  if (!stroke->GetTypeFlag(QVV_HEAD_CUT)) StoreCap(stroke, first, first->GetVertexPoint(), 0, 1);
  const int noSamples = stroke->GetTypeFlag(QVV_NO_LINESCALE);
  for (QVVCurve *c = first; c; c = c->Next()) {
    if (MayMeet(c, vectorClipRect) && c->CalcRect().IsIntersectRect(&vectorClipRect)) {
      if (!pressureAlpha || noSamples) {
        StoreCurvePoint(c, straight, noSamples, stroke->GetPenRadius(), head);
        Fill(1);
      } else {
        RenderPencilCurve(c, straight, stroke->GetPenRadius(), head);
      }
    }
    QVVCorner *k = c->GetCorner();
    if (k && (k->kind == 0 || k->kind == 3)) StoreCap(stroke, c, c->GetVertexPoint(), 0, 0);
  }
  if (!stroke->GetTypeFlag(QVV_TAIL_CUT)) StoreCap(stroke, stroke->GetCurve().GetTail(), stroke->GetTailPoint(), 1, 1);
}

void QVVec4Draw::StoreCurvePoint(QVVCurve *curve, int straight, int noSamples, float, QVVPenHead *head) {
  QVVStroke *stroke = curve->GetStroke();
  const UCPoint S = curve->GetVertexPoint(), E = curve->GetNextPoint(), ctl = curve->GetControlPoint();
  if (S == E) return;
  // A quadratic curve whose control point sits on one end is a straight line, and its tangent at
  // that end would have no length.
  straight = straight || ctl == S || ctl == E;
  UCPointF b, f, o1, o2;
  Directions(curve, straight, b, f);
  UCPoint p1, p2;
  if (!curve->Prev() && stroke->GetHeadCutPoint(p1, p2) && stroke->GetTypeFlag(QVV_HEAD_CUT)) {
    StoreCutPoints(stroke, p1, p2, b, S);
  } else {
    // b looks backward, so the second point found here lies on the side along which the body's
    // first points continue.
    Farest(stroke, head, ValuesAt(stroke, curve, 0), b, 1, o1, o2);
    Store(UCPointD(S.x + double(o1.x), S.y + double(o1.y)));
    if (curve->GetCorner() && curve->GetCorner()->HasGeometry())
      StoreCornerPoint(S, curve->GetCorner(), stroke->GetTypeFlag(QVV_MIN_RADIUS));
    Store(UCPointD(S.x + double(o2.x), S.y + double(o2.y)));
  }
  sideBuffer.SetSize(0);
  auto body = [&](const UCPointD &P, const UCPointF &T, float t) {
    Farest(stroke, head, ValuesAt(stroke, curve, t), T, 0, o1, o2);
    Store(UCPointD(P.x + double(o1.x), P.y + double(o1.y)));
    // One side goes straight to the polygon while the other waits here. It is appended in reverse
    // after the far end, so that the outline runs round instead of crossing itself.
    sideBuffer.Add(UCPointD(P.x + double(o2.x), P.y + double(o2.y)));
  };
  if (!straight) {
    const QVBezier bz(S, ctl, E);
    // A length of 280 units at a step of 28 gives 10 parts, so body runs from t = 0.1 to 0.9; both
    // ends are stored separately.
    const int n = std::max(2, int(bz.CalcLengthFast() / double(stepLength)));
    for (int i = 1; i < n; ++i) {
      const float t = float(i) / float(n);
      body(bz.GetPointD(t), bz.CalcTangent(t), t);
    }
  } else if (!noSamples) {
    // A straight piece needs points in between only where a sample sets new values.
    for (QVVLineScale *w = curve->GetLineScale().GetHead(); w; w = w->Next())
      if (w->t > 0 && w->t < 1)
        body(UCPointD(S.x + (E.x - S.x) * double(w->t), S.y + (E.y - S.y) * double(w->t)), f, w->t);
  }
  if (!curve->Next() && stroke->GetTailCutPoint(p1, p2) && stroke->GetTypeFlag(QVV_TAIL_CUT)) {
    StoreCutPoints(stroke, p1, p2, f, E);
  } else {
    Farest(stroke, head, ValuesAt(stroke, curve, 1), f, 0, o1, o2);
    Store(UCPointD(E.x + double(o1.x), E.y + double(o1.y)));
    Store(UCPointD(E.x + double(o2.x), E.y + double(o2.y)));
  }
  for (int i = sideBuffer.GetSize() - 1; i >= 0; --i) Store(sideBuffer[i]);
  sideBuffer.SetSize(0);
}

// Cuts the curve into four-sided pieces and fills each by itself, because one outline can carry
// only one opacity.
void QVVec4Draw::RenderPencilCurve(QVVCurve *curve, int straight, float, QVVPenHead *head) {
  QVVStroke *stroke = curve->GetStroke();
  const UCPoint S = curve->GetVertexPoint(), E = curve->GetNextPoint(), ctl = curve->GetControlPoint();
  if (S == E) return;
  straight = straight || ctl == S || ctl == E;
  UCPointF b, f, q1, q2, p1, p2;
  Directions(curve, straight, b, f);
  Values prev = ValuesAt(stroke, curve, 0);
  // b is turned round so that q1 and q2 lie on the same sides as the later p1 and p2; otherwise
  // the first piece would be twisted.
  Farest(stroke, head, prev, UCPointF(-b.x, -b.y), 1, q1, q2);
  UCPointD qa(S.x, S.y);
  auto place = [&](const UCPointD &P, const UCPointF &T, float t) {
    const Values v = ValuesAt(stroke, curve, t);
    Farest(stroke, head, v, T, 0, p1, p2);
    Store(UCPointD(qa.x + double(q2.x), qa.y + double(q2.y)));
    Store(UCPointD(qa.x + double(q1.x), qa.y + double(q1.y)));
    Store(UCPointD(P.x + double(p1.x), P.y + double(p1.y)));
    Store(UCPointD(P.x + double(p2.x), P.y + double(p2.y)));
    // The stronger end decides: scales of 0.25 and 0.5 at an opacity of 200 fill with 100. The far
    // edge then becomes the near edge of the next piece.
    Fill(std::max(prev.scale, v.scale));
    q1 = p1;
    q2 = p2;
    qa = P;
    prev = v;
  };
  if (straight) {
    for (QVVLineScale *w = curve->GetLineScale().GetHead(); w; w = w->Next())
      if (w->t > 0) place(UCPointD(S.x + (E.x - S.x) * double(w->t), S.y + (E.y - S.y) * double(w->t)), f, w->t);
  } else {
    const QVBezier bz(S, ctl, E);
    const int n = std::max(2, int(bz.CalcLengthFast() / double(stepLength)));
    for (int i = 1; i <= n; ++i) {
      const float t = float(i) / float(n);
      // The last part uses the joint direction f instead of the tangent, so that it meets the
      // start of the next curve.
      place(bz.GetPointD(t), i == n ? f : bz.CalcTangent(t), t);
    }
  }
}

void QVVec4Draw::RenderCurveByConvex(QVVCurve *curve, int straight, float, QVVPenHead *head) {
  QVVStroke *stroke = curve->GetStroke();
  const UCPoint S = curve->GetVertexPoint(), E = curve->GetNextPoint(), ctl = curve->GetControlPoint();
  if (S == E) return;
  straight = straight || ctl == S || ctl == E;
  const int savedStep = stepLength;
  // Each hull bridges the gap between two neighbouring outlines of the head, so steps four times
  // as long suffice: 1120 units at a step of 28 give 10 hulls. The end of the method puts the old
  // step back for the curves that follow.
  stepLength *= 4;
  const int noSamples = stroke->GetTypeFlag(QVV_NO_LINESCALE);
  const int turn = stroke->GetTypeFlag(QVV_TURN_PEN) && !noSamples;
  auto outline = [&](const UCPoint &at, float t, UCTArray<UCPointD> &out) {
    const Values v = ValuesAt(stroke, curve, t);
    float angle = AngleOf(stroke, head, v);
    if (turn) angle = curve->CalcDirection(t) - 90.0f;
    if (t == 0 && prevRotate) angle = *prevRotate;
    // Uses polygon as scratch space: the outline is appended past keep, copied out and cut off
    // again.
    const int keep = polygon.GetSize();
    StorePenHeadPoint(at, head, RadiusOf(stroke, v), angle, RatioOf(stroke, v));
    for (int i = keep; i < polygon.GetSize(); ++i) out.Add(polygon[i]);
    polygon.SetSize(keep);
    return v.scale;
  };
  UCTArray<UCPointD> previous, current;
  float prevScale = outline(S, 0, previous);
  UCPoint h1, h2, t1, t2;
  const int headCut = !curve->Prev() && stroke->GetTypeFlag(QVV_HEAD_CUT) && stroke->GetHeadCutPoint(h1, h2);
  const int tailCut = !curve->Next() && stroke->GetTypeFlag(QVV_TAIL_CUT) && stroke->GetTailCutPoint(t1, t2);
  const UCPointF firstDir = straight ? Unit(S, E) : Unit(S, ctl), lastDir = straight ? Unit(S, E) : Unit(ctl, E);
  auto step = [&](const UCPoint &at, float t, int firstStep, int lastStep) {
    current.SetSize(0);
    const float scale = outline(at, t, current);
    hullInput.SetSize(0);
    for (int i = 0; i < previous.GetSize(); ++i) hullInput.Add(previous[i]);
    for (int i = 0; i < current.GetSize(); ++i) hullInput.Add(current[i]);
    // Corner and cut points also pass through polygon on their way to the hull's input; polygon is
    // then emptied to receive the hull itself.
    const int keep = polygon.GetSize();
    if (firstStep && curve->GetCorner() && curve->GetCorner()->HasGeometry())
      StoreCornerPoint(S, curve->GetCorner(), stroke->GetTypeFlag(QVV_MIN_RADIUS));
    else if (firstStep && headCut)
      StoreCutPoints(stroke, h1, h2, UCPointF(-firstDir.x, -firstDir.y), S);
    if (lastStep && tailCut) StoreCutPoints(stroke, t1, t2, lastDir, E);
    for (int i = keep; i < polygon.GetSize(); ++i) hullInput.Add(polygon[i]);
    polygon.SetSize(0);
    QVMATH::ConvexPolygon(hullInput, polygon);
    Fill(std::max(prevScale, scale));
    std::swap(previous, current);
    prevScale = scale;
  };
  if (straight) {
    QVVLineScale *w = noSamples ? nullptr : curve->GetLineScale().GetHead();
    while (w && !(w->t > 0)) w = w->Next();
    // With no sample past 0 the whole line is one hull. It is first and last step at once and so
    // takes the extra points of both ends.
    if (!w) {
      step(E, 1, 1, 1);
    } else {
      for (int first = 1; w; w = w->Next(), first = 0) {
        const UCPoint at(int(S.x + (E.x - S.x) * double(w->t)), int(S.y + (E.y - S.y) * double(w->t)));
        step(at, w->t, first, w->Next() == nullptr);
      }
    }
  } else {
    const QVBezier bz(S, ctl, E);
    const int n = std::max(2, int(bz.CalcLengthFast() / double(stepLength)));
    for (int i = 1; i <= n; ++i) {
      const float t = float(i) / float(n);
      const UCPointD p = bz.GetPointD(t);
      step(UCPoint(int(std::floor(p.x)), int(std::floor(p.y))), t, i == 1, i == n);
    }
  }
  stepLength = savedStep;
}

// ---- scan conversion

void QVVec4Draw::FillSpan(unsigned char *row, int a, int b, int bits, uint32_t colour, int white, int aa) {
  if (bits == 1) {
    const int a0 = a >> 3, b0 = b >> 3;
    // Pixels run from the high bit down and both ends are included. For a = 3 and b = 12 the masks
    // are 0x1F in byte 0 and 0xF8 in byte 1. Within one byte, a = 2 and b = 5 give 0x3F & 0xFC =
    // 0x3C.
    const uint8_t m0 = uint8_t(0xFF >> (a & 7)), m1 = uint8_t(0xFF << (7 - (b & 7)));
    // The anti-alias buffer records coverage, so an erasing stroke sets bits there too.
    const bool clear = erase && !aa;
    auto put = [&](unsigned char &p, uint8_t m) { p = clear ? uint8_t(p & ~m) : uint8_t(p | m); };
    if (a0 == b0) {
      put(row[a0], uint8_t(m0 & m1));
      return;
    }
    put(row[a0], m0);
    if (b0 > a0 + 1) std::memset(row + a0 + 1, clear ? 0 : 0xFF, size_t(b0 - a0 - 1));
    put(row[b0], m1);
  } else if (bits == 2) {
    const int v = erase ? 0 : (white ? 2 : 3);
    // OR with 2 makes an empty pixel white but leaves a black 3 unchanged, so white does not cover
    // black.
    const bool orWhite = !erase && white && clipBlack;
    for (int x = a; x <= b; ++x) {
      unsigned char &p = row[x >> 2];
      // The first pixel of a byte sits in its two highest bits: x = 5 means byte 1 and a shift of
      // 4.
      const int sh = 6 - 2 * (x & 3);
      if (orWhite)
        p = uint8_t(p | (2 << sh));
      else
        p = uint8_t((p & ~(3 << sh)) | (v << sh));
    }
  } else if (bits == 8) {
    std::memset(row + a, int(colour >> 24), size_t(b - a + 1));
  } else if (bits == 32) {
    unsigned char *p = row + 4 * a;
    for (int x = a; x <= b; ++x, p += 4) {
      // The colour's low byte is stored third. With keepAlpha the fourth byte of the pixel stays
      // as it was.
      p[0] = uint8_t(colour >> 16);
      p[1] = uint8_t(colour >> 8);
      p[2] = uint8_t(colour);
      if (!keepAlpha) p[3] = uint8_t(colour >> 24);
    }
  }
}

void QVVec4Draw::FillPolygon(uint32_t colour, int white, int threshold) {
  // Empties the shared arrays on each way out, early returns included, so that no points are left
  // for the next outline to be added to.
  struct Empty {
    QVVec4Draw *d;
    ~Empty() {
      d->polygon.SetSize(0);
      d->m_edges.SetSize(0);
      d->m_order.SetSize(0);
      d->m_active.SetSize(0);
      d->m_live.SetSize(0);
    }
  } empty{this};
  const int n = polygon.GetSize();
  if (n < 2) return;
  const UCPointD *pt = polygon.GetData();
  const double cl = clipRect.left, ct = clipRect.top, cr = clipRect.right, cb = clipRect.bottom;
  // A first vertex inside the clip is enough to go on, so the bounding box is worked out only
  // otherwise. The 1 added to its right and bottom keeps a box without width or height from
  // counting as empty.
  if (!(pt[0].x >= cl && pt[0].x < cr && pt[0].y >= ct && pt[0].y < cb)) {
    double l = pt[0].x, t = pt[0].y, r = pt[0].x + 1, b = pt[0].y + 1;
    for (int i = 1; i < n; ++i) {
      l = std::min(l, pt[i].x), r = std::max(r, pt[i].x);
      t = std::min(t, pt[i].y), b = std::max(b, pt[i].y);
    }
    if (!(l < cr && r > cl && t < cb && b > ct)) return;
  }
  const int aa = m_aaActive;
  // Anti-aliasing uses four sub-pixels each way, so a 256-pixel block has 1024 columns and rows,
  // and the clip is scaled to match.
  const int k = aa ? 4 : 1, ox = blockOriginX, oy = blockOriginY;
  const int L = (clipRect.left - ox) * k, T = (clipRect.top - oy) * k, R = (clipRect.right - ox) * k,
            B = (clipRect.bottom - oy) * k;
  unsigned char *base;
  int rowBytes, bits, rowFill = 0, fillMode = 0;
  if (aa) {
    base = antiAlias->GetBaseAddress();
    rowBytes = antiAlias->GetRowBytes();
    bits = antiAlias->GetDepth();
  } else {
    base = target->GetBaseAddress();
    rowBytes = target->GetBlockRowBytes();
    bits = depth;
    // In mode 0 spans are written straight to memory unless the depth, a mask, black clipping or a
    // null base address calls for the target's own row functions.
    if (drawMode == 0)
      rowFill = bits == 16 || bits == 24 || mask || clipBlack || !base;
    else {
      rowFill = 1;
      fillMode = drawMode == 2 ? 1 : drawMode == 3 ? 3 : 0;
      if (drawMode == 1 && !erase) colour |= 0xFF000000;
    }
  }
  // Block-relative vertices, pulled into the guard band.
  auto vx = [&](const UCPointD &p) { return std::clamp(p.x - ox, -kGuard, 256 + kGuard) * k; };
  // The largest clamped value is (256 + 65536) * 4 * 4096 = 1077936128, about half of what an
  // int32_t holds.
  auto vy = [&](const UCPointD &p) { return std::clamp(p.y - oy, -kGuard, 256 + kGuard) * k; };
  // Rounding up gives an edge its rows: 2.3 to 5.7 crosses 3, 4 and 5, with the bottom value 6
  // excluded. An edge that goes on from 5.7 starts at 6, so a shared vertex is not counted twice.
  auto scan = [&](const UCPointD &p) { return int(std::ceil(vy(p))); };
  int ymax = scan(pt[0]);
  for (int i = 0; i < n; ++i) {
    const UCPointD &p = pt[i], &q = pt[(i + 1) % n];
    const int Y1 = scan(p), Y2 = scan(q);
    if (!((Y1 >= T - 1 || Y2 >= T - 1) && (Y1 <= B || Y2 <= B))) continue;
    ymax = std::max(ymax, Y2);
    // An edge that crosses no row adds nothing, and skipping it also rules out a division by zero
    // height.
    if (Y1 == Y2) continue;
    const bool down = Y1 < Y2;
    const UCPointD &u = down ? p : q, &w = down ? q : p;
    const double xa = vx(u), ya = vy(u), xb = vx(w), yb = vy(w);
    const int Ya = down ? Y1 : Y2, Yb = down ? Y2 : Y1;
    const double s = (xb - xa) / (yb - ya);
    POLYGON_SEGMENT e;
    e.yTop = Ya;
    e.yBottom = Yb;
    e.dx = int32_t(std::clamp(std::floor(s * 4096 + 0.5), -536870912.0, 536870912.0));
    // The crossing is taken at the edge's first row, not at its vertex: from (10, 2.3) with a
    // slope of 0.5, x at row 3 is 10.35.
    e.x = Fixed(xa + s * (Ya - ya));
    e.xEnd = Fixed(xb);
    e.xNext = Ya + 1 < Yb ? e.x + e.dx : e.xEnd;
    m_edges.Add(e);
  }
  const int ne = m_edges.GetSize();
  if (!ne) return;
  POLYGON_SEGMENT *edges = m_edges.GetData();
  m_order.SetSize(ne);
  int32_t *order = m_order.GetData();
  for (int i = 0; i < ne; ++i) order[i] = i;
  std::stable_sort(order, order + ne, [&](int a, int b) { return edges[a].yTop < edges[b].yTop; });
  // One place per edge is enough, because a live edge adds a single crossing to a row.
  m_active.SetSize(ne);
  int32_t *act = m_active.GetData();
  // Edges join the live list by their top and leave it past their bottom, so that a row looks only at the
  // edges it crosses; the crossings are sorted by value, so the list's order does not matter. Rows above
  // the clip draw nothing: an edge's crossing there is its start plus a whole number of steps, so the scan
  // begins at the clip with each edge moved on by as many steps.
  m_live.SetSize(ne);
  POLYGON_SEGMENT *live = m_live.GetData();
  int nextEdge = 0, liveCount = 0;
  const int firstRow = std::max(edges[order[0]].yTop, T);
  for (; nextEdge < ne && edges[order[nextEdge]].yTop < firstRow; ++nextEdge) {
    POLYGON_SEGMENT e = edges[order[nextEdge]];
    if (e.yBottom <= firstRow) continue;
    // The jump is computed unsigned because a wrap is defined there, while signed overflow is not.
    const uint32_t k = uint32_t(firstRow - e.yTop), x0 = uint32_t(e.x), dx = uint32_t(e.dx);
    e.x = int32_t(x0 + k * dx);
    e.xNext = firstRow + 1 < e.yBottom ? int32_t(x0 + (k + 1) * dx) : e.xEnd;
    live[liveCount++] = e;
  }
  for (int y = firstRow; y < B && y <= ymax; ++y) {
    while (nextEdge < ne && edges[order[nextEdge]].yTop <= y) live[liveCount++] = edges[order[nextEdge++]];
    int count = 0;
    for (int j = 0; j < liveCount;) {
      POLYGON_SEGMENT &e = live[j];
      if (y >= e.yBottom) {
        // The last live edge moves into the freed place, and j stays put so that this edge is
        // examined as well.
        e = live[--liveCount];
        continue;
      }
      ++j;
      int at = count;
      // Inserts the crossing by its x value, which keeps act sorted for the pairing below.
      for (; at > 0 && act[at - 1] > e.x; --at) act[at] = act[at - 1];
      act[at] = e.x;
      ++count;
      e.x = e.xNext;
      e.xNext = y < e.yBottom - 2 ? e.xNext + e.dx : e.xEnd;
    }
    if (y < T) continue;
    const unsigned char *dither = nullptr;
    if (rowFill) {
      target->MoveCursor(clipRect.left, y + oy);
      if (mask) mask->MoveCursor(maskOffset.x + clipRect.left, maskOffset.y + oy + y);
      if (drawMode == 1) dither = UCVOffscreen::GetDitherTable256() + ((y + oy) & 15) * 16;
    }
    for (int i = 0; i + 1 < count; i += 2) {
      // Crossings pair up as entry and exit, so an area that one outline covers twice stays open.
      // The span stops before the exit pixel: 10.5 to 20.25 fills 10 to 19, and a neighbour
      // entering at 20.25 goes on from 20 without overlap.
      const int a = std::max(act[i] >> 12, L), b = std::min((act[i + 1] >> 12) - 1, R - 1);
      if (b < a) continue;
      // FillSpan counts columns from the block's origin, while the target's row functions take
      // image columns, hence the added ox.
      if (!rowFill)
        FillSpan(base + size_t(y) * size_t(rowBytes), a, b, bits, colour, white, aa);
      else if (clipBlack)
        target->FillLineRowForPolygonClipBlack(a + ox, b + ox, colour, fillMode, mask, maskOffset.x, dither, threshold);
      else
        target->FillLineRowForPolygon(a + ox, b + ox, colour, fillMode, mask, maskOffset.x, dither, threshold);
    }
  }
  // The rows moved the cursor, and the next polygon reads its base address through it, so it
  // returns to the piece.
  if (rowFill) target->MoveCursor(clipRect.left, clipRect.top);
}
