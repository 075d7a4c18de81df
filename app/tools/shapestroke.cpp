// A finished shape becomes one vector stroke, built in the scratch line layer of the core library and then
// stored in a vector layer or rendered into a raster layer, clipped by the page selection.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/shapeop.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4cut.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4draw.h"
#include "core/vector/qvvec4operation.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvrecords.h"

namespace {

const CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// The shift rounds down: the middle of 3 and 4 is 3. Smooth strokes join their curves at these
// midpoints.
UCPoint mid(const POINT &a, const POINT &b) { return UCPoint((a.x + b.x) >> 1, (a.y + b.y) >> 1); }
UCPoint pt(const POINT &p) { return UCPoint(p.x, p.y); }

// An empty rectangle must not stretch the union towards its own coordinates, so the other one is
// returned as it is.
UCRect unite(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return a | b;
}

// Stroke units to whole pixels, widened outwards.
UCRect pixelsOf(const UCRect &r16) {
  // 16 units make a pixel. A left edge of 17 becomes 1, and a right edge of 33 becomes 48 >> 4 =
  // 3, so partly covered pixels count.
  if (r16.IsRectEmpty()) return UCRect();
  return UCRect(r16.left >> 4, r16.top >> 4, (r16.right + 15) >> 4, (r16.bottom + 15) >> 4);
}

// A rectangle wholly outside the layer comes back empty rather than with its edges crossed.
UCRect clipTo(const UCRect &r, const QVLayer *layer) {
  UCRect c(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, layer->GetWidth()),
           std::min(r.bottom, layer->GetHeight()));
  return c.left < c.right && c.top < c.bottom ? c : UCRect();
}

CSelectArea *selectionOf(CPageView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  return handler ? handler->GetSelectArea() : nullptr;
}

}  // namespace

// Adds one stroke to index, with points and halfWidth in sixteenths of a pixel, and reports the
// touched area in the same unit. The stroke stays in index; the caller gets a pointer to it, or
// null for fewer than two points, a refused stroke or one left without curves.
QVVStroke *CreateShapeStroke(QVVec4Search *index, const POINT *p, int n, int smooth, uint32_t colour,
                             float halfWidth, const PEN_HEAD_STRUCT *head, int closed, int sharpCorner,
                             float startThin, float endThin, uint32_t extraFlags, int headMode, UCRect &changed) {
  changed.SetRectEmpty();
  if (!index || n < 2) return nullptr;
  // A closed stroke has no ends to taper, so both thin values are ignored there.
  const int thin = (startThin != 0 || endThin != 0) && !closed;
  uint32_t flags = extraFlags | (thin ? QVV_SCALE_RADIUS : QVV_NO_LINESCALE);
  if (!smooth) flags |= QVV_STRAIGHT;
  if (sharpCorner) flags |= QVV_CORNER_BOUND;
  // Taking QVV_NO_LINESCALE away here also sends an untapered stroke to MakeDefaultPressure
  // further down.
  if (headMode) flags = (flags & ~QVV_NO_LINESCALE) | QVV_TURN_PEN;
  const CAppPreference *pref = prefs();
  if (pref && !pref->m_toolScratchy) flags |= QVV_MIN_RADIUS;
  QVVec4DataBase *store = index->GetDataBase();
  // A pen head equal to one in the database is shared; a new one is added only if none is found.
  QVVPenHead *pen = store->GetSamePenHead(head);
  if (!pen) pen = store->AddPenHead(head);
  QVVStroke *stroke = index->AddStroke(flags, pen, halfWidth, colour, nullptr);
  if (!stroke) return nullptr;
  // Two points give one curve with its control point in the middle, which is a straight line.
  if (smooth && n == 2) {
    stroke->AddCurve(pt(p[0]), mid(p[0], p[1]));
    stroke->SetTailPoint(pt(p[1]));
  } else if (smooth && closed) {
    // The given points serve as control points and the curves meet halfway between them. Four
    // points give four curves; the last starts between p[3] and p[0], and the tail lands on the
    // middle of p[0] and p[1], where the first began.
    for (int i = 1; i < n; ++i) stroke->AddCurve(mid(p[i - 1], p[i]), pt(p[i]));
    stroke->AddCurve(mid(p[n - 1], p[0]), pt(p[0]));
    stroke->SetTailPoint(mid(p[0], p[1]));
  } else if (smooth) {
    // The quadratic B-spline of the points with clamped ends.
    stroke->AddCurve(pt(p[0]), pt(p[1]));
    // With four points the loop runs once, from the middle of p[1] and p[2] with p[2] as control.
    // With three it does not run, and a single curve goes from p[0] to p[2].
    for (int i = 2; i <= n - 2; ++i) stroke->AddCurve(mid(p[i - 1], p[i]), pt(p[i]));
    stroke->SetTailPoint(pt(p[n - 1]));
  } else {
    int curves = 0;
    for (int i = 0; i + 1 < n; ++i) {
      // Repeated points would give segments without length.
      if (p[i].x == p[i + 1].x && p[i].y == p[i + 1].y) continue;
      QVVCurve *c = stroke->AddCurve(pt(p[i]), mid(p[i], p[i + 1]));
      // The first curve has no segment before it and so gets no corner mark.
      if (curves++ > 0 && c) c->AddCorner();
    }
    if (closed) {
      // An outline whose last point repeats the first, such as a rectangle in perspective, already
      // has its closing side.
      if (p[n - 1].x != p[0].x || p[n - 1].y != p[0].y) {
        QVVCurve *c = stroke->AddCurve(pt(p[n - 1]), mid(p[n - 1], p[0]));
        if (curves++ > 0 && c) c->AddCorner();
      }
      stroke->SetTailPoint(pt(p[0]));
    } else {
      stroke->SetTailPoint(pt(p[n - 1]));
    }
  }
  if (smooth) {
    QVVEC4OPERATION::DivideTooSharpCurve(stroke, index);
    QVVEC4OPERATION::DeleteTooShortCurve(stroke, index);
  }
  // Coinciding points or the removal of short curves can leave nothing. The edit is still applied
  // after the deletion, but into a throwaway rectangle, so changed stays empty.
  if (!stroke->GetCurve().GetHead()) {
    index->DeleteStroke(stroke);
    UCRect ignored;
    index->ApplyEditStroke(ignored, 1, 1);
    return nullptr;
  }
  if (thin)
    QVVEC4OPERATION::MakeInOutPressure(stroke, startThin, endThin);
  else if (!(flags & QVV_NO_LINESCALE))
    QVVEC4OPERATION::MakeDefaultPressure(stroke);
  if (!smooth && sharpCorner) {
    QVVEC4OPERATION::RemakeCornerInStroke(stroke);
    if (closed) QVVEC4OPERATION::SharpenClosedStrokeEdge(stroke);
  }
  // The bounds are worked out after pressure and corners have been settled, since changed may fall
  // back on them.
  stroke->RecalcRect();
  index->ApplyEditStroke(changed, 1, 1);
  if (changed.IsRectEmpty()) changed = stroke->GetBound();
  return stroke;
}

// Flattens the stroke into a polygon of whole pixels and fills it in black with the given alpha.
// Curves are cut into short pieces, while straight strokes need just their vertices.
void FillStrokeArea(UCVOffscreen *image, QVVStroke *stroke, int alpha) {
  if (!image || !stroke) return;
  // The length of a piece in stroke units: 0.15 mm at 600 dpi is about 3.54 pixels, so 56. The
  // lower limit of 1 keeps the division further down valid.
  const int step = std::max(1, static_cast<int>(QVMATH::MmToPixelD(0.15, image->GetResolution()) * 16));
  std::vector<UCPoint> polygon;
  polygon.reserve(256);
  auto add = [&](double x, double y) {
    if (polygon.size() == polygon.capacity()) polygon.reserve(polygon.size() + 256);
    polygon.emplace_back(static_cast<int>(x * 0.0625), static_cast<int>(y * 0.0625));
  };
  const int straight = stroke->GetTypeFlag(QVV_STRAIGHT);
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
    const UCPoint &v = c->GetVertexPoint();
    if (straight) {
      add(v.x, v.y);
      continue;
    }
    const UCPoint next = c->Next() ? c->Next()->GetVertexPoint() : stroke->GetTailPoint();
    const QVBezier curve(v, c->GetControlPoint(), next);
    // A curve 200 units long with a step of 56 gives 3 pieces, so points at 1/3 and 2/3. Its end
    // is left to the next curve or the tail.
    const int k = std::max(2, static_cast<int>(curve.CalcLengthFast() / step));
    add(v.x, v.y);
    for (int i = 1; i < k; ++i) {
      const UCPointD q = curve.GetPointD(static_cast<float>(i) / k);
      add(q.x, q.y);
    }
  }
  const UCPoint &tail = stroke->GetTailPoint();
  add(tail.x, tail.y);
  if (polygon.size() > 1)
    image->FillPolygon(polygon.data(), static_cast<int>(polygon.size()), nullptr, UCVOffscreen::ccrBlack32Bit, 0,
                       alpha);
}

// Builds the stroke in the shared line layer, then copies it into a vector target or merges its
// coverage into a raster one. changedOut is cleared at once and filled only if the stroke could be
// made, with the area in layer pixels.
void DrawShapeStroke(QVLayer *target, CPageView *view, const POINT *points, int count, int smooth, int closed,
                     const SHAPE_DRAW_INFO *info, float startThin, float endThin, UCRect *changedOut) {
  if (changedOut) changedOut->SetRectEmpty();
  QVMain *core = QVMain::GetMain();
  QVDummyLayerManager *manager = core ? core->m_dummyLayerManager : nullptr;
  if (!target || !info || !manager || count < 2) return;
  const double r = target->GetResolution();
  const uint32_t kindWord = target->GetLayerType();
  const int vector = kindWord == QVKIND_VECTOR_V4;
  const int bits = target->GetBitCount();
  CSelectArea *area = selectionOf(view);

  // Half the width in sixteenths of a layer pixel: a pen 10 pixels wide gives 80.
  const float hw = static_cast<float>(info->width.GetAsPixelD(r * 16) * 0.5);
  int o = info->opacity * 255 / 100;
  int aa = 0;
  if (vector)
    aa = core->m_vectorSetting ? core->m_vectorSetting->IsAntiAlias() : 0;
  else if (bits >= 8)
    aa = info->head ? info->head->m_antiAlias : 0;

  PEN_HEAD_STRUCT head{};
  int headMode = 0;
  if (const CBrushShapeParam *h = info->head) {
    head.ratio = static_cast<float>(h->m_circleRate / 100.0);
    // The head turns against the view's rotation and is brought back into one turn: 10 minus 30 is
    // -20 and becomes 340.
    double angle = h->m_orientation - (view ? view->GetRotation() : 0);
    if (angle < 0) angle += 360;
    if (angle >= 360) angle -= 360;
    head.angle = static_cast<float>(angle);
    head.kind = static_cast<uint32_t>(h->m_headType);
    if (head.kind == 2) {
      head.pointCount = std::clamp<int32_t>(h->m_cornerCount, 0, 32);
      for (int i = 0; i < head.pointCount; ++i) head.points[i] = UCPoint(h->m_corners[i].x, h->m_corners[i].y);
    }
    headMode = h->GetFlags() == 0x100000u;
  } else {
    head.ratio = 1;
  }

  // A colour without an alpha byte stands for no colour: black.
  uint32_t colour = info->colour;
  const int drawMode = 3;
  if (colour < 0x1000000u) colour = UCVOffscreen::ccrBlack32Bit;
  // From here on each way out has to call EndDraw, the early returns and the exceptions included.
  manager->SetCurrentLayer(target, 1, aa ? 8 : 1, drawMode, 0);
  QVVectorV4Layer *line = manager->GetLineLayer(0);
  if (!line) {
    manager->EndDraw(1);
    return;
  }

  // Selection: a rectangle or a mask limits the drawing.
  const uint32_t state = area ? area->GetState() : static_cast<uint32_t>(SELECTAREA_NONE);
  int clipped = 0;
  UCRect selRect;
  if (state == SELECTAREA_RECT || state == SELECTAREA_SHAPE) {
    area->GetLayerRect(selRect, target);
    UCVOffscreen *mask = nullptr;
    UCPoint at(0, 0);
    if (state == SELECTAREA_SHAPE) {
      int factor = 0;
      mask = area->GetReducedMask(r, &factor);
      UCPoint origin;
      area->GetOffset(origin);
      // The difference of the offsets is scaled to the layer's resolution: 100 at an offset
      // resolution of 600 becomes 50 on a 300 dpi layer. With neither offset resolution known it
      // is taken unscaled.
      double offsetRes = target->GetOffsetResolution();
      if (offsetRes == 0) offsetRes = target->GetDocumentOffsetResolution();
      const double k = offsetRes > 0 ? r / offsetRes : 1.0;
      const UCPoint d = origin - target->GetOffset();
      at = UCPoint(static_cast<int>(d.x * k), static_cast<int>(d.y * k));
    }
    manager->SetSelectArea(mask, at, selRect);
    clipped = 1;
  } else {
    // The manager is shared, so the limit of an earlier selection must not stay in force.
    manager->UnsetSelectArea();
  }

  uint32_t extra = 0;
  if ((vector && bits < 32) || bits < 8) extra = colour == UCVOffscreen::ccrWhite32Bit ? 0x200u : QVV_BLACK_2BIT;

  UCRect changed16;
  QVVStroke *stroke = CreateShapeStroke(line->GetSearch(), points, count, smooth, colour, hw, &head, closed,
                                        info->sharpCorner, startThin, endThin, extra, headMode, changed16);
  if (!stroke) {
    manager->EndDraw(1);
    return;
  }
  UCRect changed = clipTo(pixelsOf(changed16), target);

  try {
    if (vector) {
      // The target gets its own copy, because the stroke itself belongs to the line layer.
      auto *layer = dynamic_cast<QVVectorV4Layer *>(target);
      QVVec4Search *search = layer ? layer->GetSearch() : nullptr;
      QVVStroke *copy = search ? QVVEC4OPERATION::CopyStroke(stroke, search, nullptr, 0) : nullptr;
      UCRect applied;
      if (search) search->ApplyEditStroke(applied, 1, 1);
      // The copy goes in whole and is then cut along the selection's outline. The cut can touch
      // more than the stroke did, so both areas are united.
      if (copy && clipped && area) {
        QVVec4Cut cut;
        area->SetupVectorIntersect(cut, target);
        cut.CutStrokeAtIntersect(copy, search, nullptr, 1, nullptr);
        search->ApplyEditStroke(applied, 1, 1);
        changed = unite(changed, clipTo(pixelsOf(applied), target));
      }
      if (layer && !changed.IsRectEmpty()) {
        QVVec4Draw *draw = layer->GetDraw();
        // A clipped or smoothed stroke needs the area rendered from the layer again.
        if (clipped || aa || !copy || !draw || !layer->GetOffscreenImage()) {
          const int a = aa;
          layer->DrawOffscreen(changed, &a);
        } else {
          // Alone on top, the new stroke is drawn over what the layer shows, in its own colour.
          draw->Initialize(layer->GetOffscreenImage(), 0);
          try {
            draw->RenderTempLine(changed, copy, nullptr, nullptr, nullptr, 0, 0, 0);
          } catch (...) {
            // Initialize and Finalize stay paired when the rendering throws.
            draw->Finalize();
            throw;
          }
          draw->Finalize();
        }
      }
    } else {
      UCVOffscreen *scratch = line->GetOffscreenImage();
      UCVOffscreen *image = target->GetOffscreenImage();
      // The scratch image takes the coverage in black; the merge lays it on in the colour.
      int mode = 0;
      if (scratch && image && !changed.IsRectEmpty()) {
        if (image->GetBitCount() >= 8) {
          if (aa) mode = 2;
          if (o < 255) {
            // Opacity is folded into the colour's alpha: 255 at o = 127 gives 127, and 128 gives
            // 63.
            const uint32_t alpha = (colour >> 24) * static_cast<uint32_t>(o) / 255;
            colour = (colour & 0xFFFFFFu) | (alpha << 24);
            o = 255;
          }
        } else {
          const CAppPreference *pref = prefs();
          // Below 8 bits, partial opacity can show only as a pattern of dots: o becomes the
          // density and the colour itself turns opaque. Without dithering the shape is drawn
          // solid.
          const int dither = kindWord == QVKIND_RASTER_V3 && (!pref || pref->m_toolUseDither);
          if (dither) {
            o = static_cast<int>((colour >> 24) * static_cast<uint32_t>(o) / 255);
            if (o < 255) mode = 1;
          } else {
            o = 255;
          }
          colour |= 0xFF000000u;
        }
        const int straight = stroke->GetTypeFlag(QVV_STRAIGHT);
        // hw below 32 means less than 4 pixels wide. The pen is rounded and at least 1 pixel: hw =
        // 20 gives 2.5 and so 3.
        if (startThin == 0 && endThin == 0 && !aa && straight && hw < 32 && mode != 1) {
          // Thin straight lines skip the stroke rasteriser.
          const int pen = std::max(1, static_cast<int>(hw * 2 * 0.0625 + 0.5));
          UCVOffscreenAutoLock lock(scratch, 1);
          for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
            const UCPoint a = c->GetVertexPoint();
            const UCPoint b = c->Next() ? c->Next()->GetVertexPoint() : stroke->GetTailPoint();
            scratch->DrawSegment2(a.x / 16, a.y / 16, b.x / 16, b.y / 16, pen, UCVOffscreen::ccrBlack32Bit, 0, 0);
          }
        } else if (QVVec4Draw *draw = line->GetDraw()) {
          draw->Initialize(scratch, 0);
          draw->SetDrawColor(UCVOffscreen::ccrBlack32Bit, mode == 1 ? o : 255, mode, 0, 0);
          draw->RenderTempLine(changed, stroke, nullptr, nullptr, nullptr, aa, 0, 0);
          draw->Finalize();
        }
        // The fill joins the outline in the scratch image before the merge, so the colour is laid
        // on once where the two overlap.
        if (info->fill && closed) {
          UCVOffscreenAutoLock lock(scratch, 1);
          FillStrokeArea(scratch, stroke, mode == 1 ? o : 255);
        }
        manager->SetDrawColor(colour);
        manager->MergeOffscreen(image, changed, 3, 0, 0);
        if (UCVOffscreen *merged = manager->GetMergedOffscreen())
          image->Copy(changed.left, changed.top, changed.Width(), changed.Height(), merged, changed.left, changed.top,
                      0);
      }
    }
  } catch (...) {
    manager->EndDraw(1);
    throw;
  }
  if (changedOut) *changedOut = changed;
  manager->EndDraw(1);
}
