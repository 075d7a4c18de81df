// Shapes committed into layers that carry ruler objects (panel frames, ruler layers, frame folders)
// become rulers instead of ink.
#include <algorithm>
#include <memory>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/textframecontrol.h"
#include "app/tools/shapeop.h"
#include "app/view/pageview.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

namespace {
// The factory of ruler objects; tests may put their own in its place.
QVRulerObject *makeRuler(RulerObjectType kind) { return QVRuler::CreateRulerObject(kind); }

// Without a view or a document the layer's own resolution stands in, so the layer must not be null
// here.
double pageResolutionOf(CPageView *view, QVLayer *layer) {
  QVPageDocument *page = view ? view->GetDocument() : nullptr;
  return page ? page->GetBaseResolution() : layer->GetResolution();
}

// Page points in the ruler space of the layer (1/9600 inch).
struct RulerSpace {
  QVRulerFunction *function = nullptr;
  // The constructor replaces this default in every case.
  double resolution = 600;
  RulerSpace(QVLayer *layer, CPageView *view)
      : function(dynamic_cast<QVRulerFunction *>(layer)), resolution(pageResolutionOf(view, layer)) {}
  // A layer with a ruler function does its own conversion. Otherwise pixels are scaled by the page
  // resolution: 300 pixels at 600 per inch become 4800 units.
  UCPointD operator()(const UCPointD &p) const {
    return function ? function->PageToLayer(p) : UCPointD(p.x * 9600 / resolution, p.y * 9600 / resolution);
  }
  // Layers that keep rulers: the ruler function's, or a balloon's own list.
  bool Holds(QVLayer *layer) const { return function || dynamic_cast<QVTextFrameV4Layer *>(layer); }
};
}  // namespace

// Called with 1 for smooth chains and ellipses and with 0 for straight-edged shapes. The caller
// owns the returned object; on null the commit functions return 1 without adding a ruler.
ShapeRulerFactory g_shapeRulerFactory = &makeRuler;

// Takes ownership of the ruler in every case: it is deleted when the layer can't hold it,
// otherwise handed to the control, the balloon or the ruler function. The result is 0 on all
// paths, and out is written only where a changed area is worked out, so callers should set it
// beforehand.
int FinishShapeRuler(QVRulerObject *ruler, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info,
                     const UCLength &startThin, const UCLength &endThin, UCRect *out) {
  auto *function = dynamic_cast<QVRulerFunction *>(layer);
  auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(layer);
  if (!ruler || (!function && !balloon)) {
    delete ruler;
    return 0;
  }
  QVMain *core = QVMain::GetMain();
  const uint32_t kind = layer->GetLayerType();
  const double resolution = pageResolutionOf(view, layer);
  UCLength width = info.width;
  // The first ruler of a balloon sets the line colour and keeps the width from info. Later ones
  // take the average width of the balloon, to match the lines already there.
  if (balloon) {
    if (balloon->GetRulerData()->GetObjectCount() < 1)
      balloon->SetLineColor(0xFF000000u);
    else
      balloon->GetLineWidthAverage(width);
  } else if (kind == QVKIND_FRAME_LINE) {
    // Frame lines use the common width setting instead of the one in info, provided the main
    // object exists.
    if (core) width = core->m_frameLineWidth;
    ruler->SetClosed(1);
  } else if (kind == QVKIND_FRAME_FOLDER) {
    ruler->SetClosed(1);
  }
  ruler->SetLineWidth(width);
  // A taper is switched on by its length alone, so a zero length at either end means no taper
  // there.
  ruler->SetIn(startThin.GetData() > 0);
  ruler->SetInLength(startThin);
  ruler->SetOut(endThin.GetData() > 0);
  ruler->SetOutLength(endThin);
  // Mode 1 draws the line, mode 2 is used for a closed shape with both frame and fill. Fill
  // without frame stays at 0, except in a frame folder, which is always 1. At 0 neither the draw
  // mode nor the changed rectangle is set below. IsClosed() is asked here, so the SetClosed()
  // calls have to come first.
  uint32_t mode = 0;
  if (kind == QVKIND_FRAME_FOLDER)
    mode = 1;
  else if (info.frame)
    mode = ruler->IsClosed() && info.fill ? 2 : 1;
  if (balloon) {
    ruler->SetTail(1);
    // The view's text-frame control keeps the balloon it edits; a view without one takes the ruler
    // straight into the balloon.
    auto *control = view ? static_cast<CTextFrameControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME))
                         : nullptr;
    if (control) {
      // The control must hold this balloon before AddTail(), or the ruler would go to the one it
      // was editing before.
      if (control->GetBalloon() != layer) control->SetBalloon(layer, view, 0);
      control->AddTail(ruler);
      control->SetMode(0);
      // The palette's tail button comes up with the mode.
      control->NotifyPropertyPalette();
    } else {
      balloon->GetRulerData()->AddObject(ruler);
    }
    // Read after the ruler was added, so that the extent can take in the new tail; the line width
    // is then added on each side.
    RECT extent;
    layer->GetExtentRect(extent);
    const int grow = width.GetAsPixel(resolution);
    if (out) *out = UCRect(extent.left - grow, extent.top - grow, extent.right + grow, extent.bottom + grow);
    return 0;
  }
  ruler->SetLineDitch(0, core ? core->m_frameLineDitch : UCLength(5, 2));
  if (mode && (layer->IsRulerInLayer() || kind == QVKIND_FRAME_FOLDER)) ruler->SetDrawMode(mode);
  // From here on the returned object is used, not the one passed in. If none comes back, out stays
  // as it was.
  QVRulerObject *stored = function->AddRulerObject(ruler);
  function->RefreshRulerImage();
  if (out && mode && stored) {
    // The box is in layer units, so two opposite corners are mapped to the page before the margin
    // of twice the line width is added in pixels.
    const UCRectD box = stored->GetBoundingBox();
    const UCPointD a = function->LayerToPage(UCPointD(box.left, box.top));
    const UCPointD b = function->LayerToPage(UCPointD(box.right, box.bottom));
    const int grow = 2 * width.GetAsPixel(resolution);
    *out = UCRect(static_cast<int>(a.x) - grow, static_cast<int>(a.y) - grow, static_cast<int>(b.x) + grow,
                  static_cast<int>(b.y) + grow);
  }
  return 0;
}

// Returns 0 when the layer keeps no rulers or the chain is too short, and 1 once the chain has
// been taken on.
int CShapeLineOp::CommitToRuler(QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info, UCRect *out) {
  const int n = m_points.GetSize();
  const RulerSpace toRuler(layer, view);
  // Two points are enough for an open line, but frame line layers need three: FinishShapeRuler()
  // closes the ruler there, and two points enclose no area.
  if (!toRuler.Holds(layer) || n < 2 || (n < 3 && layer->IsFrameLineLayer())) return 0;
  std::unique_ptr<QVRulerObject> ruler(g_shapeRulerFactory(m_smooth ? 1 : 0));
  if (!ruler) return 1;
  for (int i = 0; i < n; ++i) ruler->AddVertex(toRuler(UCPointD(m_points[i].x, m_points[i].y)));
  if (m_closed) ruler->SetClosed(1);
  // release() gives up ownership, because FinishShapeRuler() deletes or passes on the ruler
  // itself.
  FinishShapeRuler(ruler.release(), layer, view, info, m_inLength, m_outLength, out);
  return 1;
}

int CShapeFaceOp::CommitToRuler(QVLayer *layer, CPageView *view, int aligned, const SHAPE_DRAW_INFO &info,
                                const UCPoint &a, const UCPoint &b, int shapeKind, double rotation, int vertices,
                                UCRect *out) {
  const RulerSpace toRuler(layer, view);
  if (!toRuler.Holds(layer)) return 0;
  const int ellipse = shapeKind == 1;
  // Room for 16 vertices and the closing point of an ellipse.
  const int capacity = ellipse ? 17 : 64;
  UCPointD pts[64];
  const int inPerspective = m_perspectiveRuler && m_candidates.GetSize() > 0;
  // The last argument asks for ellipses to be circumscribed, so the vertices lie outside the curve
  // and the edges touch it at their middles.
  int n = inPerspective ? PerspectiveOutline(pts, capacity, 16, ellipse)
                        : MakeShapeOutlineInPage(view, aligned, a, b, pts, capacity, rotation, shapeKind, vertices, 16,
                                                 ellipse);
  if (n < 3) return 0;
  std::unique_ptr<QVRulerObject> ruler(g_shapeRulerFactory(ellipse ? 1 : 0));
  if (!ruler) return 1;
  // The outline repeats its first point at the end. That copy is left out and SetClosed() joins
  // the ends: a rectangle of five points becomes four vertices.
  for (int i = 0; i < n - 1; ++i) ruler->AddVertex(toRuler(pts[i]));
  ruler->SetClosed(1);
  if (ellipse && layer->GetLayerType() != QVKIND_FRAME_FOLDER) ruler->SetEllipse(1);
  // The handle angle is in degrees while rotation is in radians: pi / 2 becomes 90.
  ruler->SetHandleAngle(rotation * 180 / 3.1415926535897932384626433832795);
  // Ellipses and polygons also get a handle around their bounding box, since their vertices don't
  // give its corners.
  if (shapeKind != 0) {
    UCPointD corners[5];
    int k = 0;
    if (inPerspective) {
      // The drag's two points are opposite corners and m_corners holds the other two, so the order
      // runs around the box.
      corners[0] = UCPointD(a.x, a.y), corners[1] = m_corners[0], corners[2] = UCPointD(b.x, b.y),
      corners[3] = m_corners[1];
      k = 5;
    } else {
      // Kind 0 yields the rectangle around the same drag with the same rotation; its four corners
      // and closing point just fill the capacity of 5.
      k = MakeShapeOutlineInPage(view, aligned, a, b, corners, 5, rotation, 0, 4, 16, 0);
    }
    if (k >= 5) {
      for (int i = 0; i < 4; ++i) corners[i] = toRuler(corners[i]);
      ruler->CreateBoundHandle(corners);
    }
  }
  FinishShapeRuler(ruler.release(), layer, view, info, UCLength(0, 2), UCLength(0, 2), out);
  return 1;
}
