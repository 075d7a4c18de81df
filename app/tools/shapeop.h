// Shape operations: the geometry of one polygon, lasso or rectangle while the user draws it in a page
// view, its rubber-band feedback, and the finished shape filled into a scratch layer's image. Page
// coordinates in whole pixels; window coordinates are client pixels of the view. Least forms: no snapping,
// no symmetry copies, no rotation phase.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

class CPageView;
class QVLayer;
class CFloodParam;

class CShapeOp {
 public:
  CShapeOp() = default;
  CShapeOp(const CShapeOp &) = delete;
  CShapeOp &operator=(const CShapeOp &) = delete;
  virtual ~CShapeOp() = default;

  // Changes the page selection by the shape; mode 0 new, 1 add, 2 subtract, 3 intersect. 1 when the
  // selection changed; out (when given) receives the page rectangle to redraw.
  virtual int ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                               int antiAlias) = 0;
  virtual void Reset();
  virtual void SetEndPoint(UCPoint &point, CPageView *view);
  // The feedback between two window points, drawn in the view's XOR mode: drawing it twice removes it.
  virtual void DrawShape(CPageView *view, int startX, int startY, int endX, int endY, int erasing) = 0;

  // Starts a shape at a page point.
  void Begin(CPageView *view, UCPoint &point, uint32_t snapFlags, QVLayer *layer, int magnetDistance,
             int useVanishingRuler);
  const UCPoint &GetStartPoint() const { return m_start; }
  const UCPoint &GetEndPoint() const { return m_end; }
  void SetPreviewWidth(int width) { m_previewWidth = width; }
  // 1 while the operation may go on in that view with its layer still current; else the operation is reset.
  int IsTargetValid(CPageView *view);
  // Moves the feedback to the window point (x, y), or removes it with erase 1.
  void DrawRubberBand(CPageView *view, int x, int y, int erase);
  int IsDrawn() const { return m_drawn; }
  // Radians about the shape's centre, counter-clockwise on the screen.
  double GetRotation() const { return m_rotation; }
  void SetRotation(double radians) { m_rotation = radians; }
  CPageView *GetView() const { return m_view; }
  QVLayer *GetLayer() const { return m_layer; }

  int fromCentre = 0;
  int symmetric = 0;

 protected:
  // Runs f(gdi) between the view's XOR brackets.
  template <class F>
  void WithFeedback(CPageView *view, F f);

  UCPoint m_start{-1, -1};
  UCPoint m_end{-1, -1};
  double m_rotation = 0;
  int m_drawn = 0;
  UCPoint m_lastDrawn{-1, -1};  // window
  int m_previewWidth = 1;
  int m_snapMode = 0;
  CPageView *m_view = nullptr;
  uint32_t m_snapFlags = 0;
  QVLayer *m_layer = nullptr;
  int m_magnetDistance = 0;
};

// A chain of points: the polygon and lasso areas.
class CShapeLineOp : public CShapeOp {
 public:
  static constexpr int kHitDistance = 8;  // window pixels

  // curve 1 for the three-point curve; the areas pass 0.
  explicit CShapeLineOp(int curve = 0) : m_curveMode(curve) {}

  int ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                       int antiAlias) override;
  void Reset() override;
  // Segment from the last point to the pointer.
  void DrawShape(CPageView *view, int startX, int startY, int endX, int endY, int erasing) override;

  // Appends the page point unless it repeats the last one; 1 when appended.
  int AddPoint(UCPoint &point, int allSnapPoints);
  // Drops the last point and its segment, moving the band to the window point (x, y); 0 when the list
  // became empty (the band is then erased).
  int RemoveLastPoint(CPageView *view, int x, int y);
  // 1 when the page point lies within kHitDistance window pixels of the first point of a chain of at
  // least 2 points; out receives the first point then, else the point itself.
  int HitFirstPoint(UCPoint &out, CPageView *view, const UCPoint &point);
  // Whether the chain still takes points.
  int IsCollecting() const { return m_points.GetSize() > 0; }
  int GetPointCount() const { return m_points.GetSize(); }
  const POINT &GetPoint(int i) const { return m_points[i]; }
  const UCTArray<POINT> &GetPoints() const { return m_points; }
  // Draws the fixed segments once more (twice removes them) and the band, as after a view change.
  void Redraw(CPageView *view);
  // The closing mark at the first point; drawing it twice removes it.
  void DrawHoverMark(CPageView *view, int show);
  // Fills the chain as a polygon into the layer's image; out receives its rectangle in layer pixels.
  // 0 with fewer than 2 points.
  int FillPolygonMask(CPageView *view, QVLayer *target, UCRect &out);

 private:
  void DrawFixed(CPageView *view);

  UCTArray<POINT> m_points;
  int m_closed = 0;
  int m_curveMode = 0;
  int m_markShown = 0;
};

// A shape spanned by two corners: the rectangle area.
class CShapeFaceOp : public CShapeOp {
 public:
  int ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                       int antiAlias) override;
  void DrawShape(CPageView *view, int startX, int startY, int endX, int endY, int erasing) override;

  // The normalised rectangle of start and end in page pixels.
  void GetShapeRect(UCRect &out) const;
  void GetStartInWindow(UCPoint &out, CPageView *view) const;
  // 0 when the shape has no width or height, or both are below least window pixels.
  int IsBigEnough(CPageView *view, int least) const;
  // Fills the rectangle into the layer's image; out receives it in layer pixels. 0 when too small.
  int FillMask(CPageView *view, QVLayer *target, UCRect &out);

  int kind = 0;  // 0 rectangle
};
