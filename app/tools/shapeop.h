// Shape operations: the geometry of one line, polyline, curve, rectangle, ellipse or polygon while the user
// drags it out in a page view, its feedback drawn in the view's inverting mode, and the finished shape
// turned into a change of the selection, a filled mask, a stroke in a layer or a ruler object. Page
// coordinates in whole pixels; window coordinates are client pixels of the view. Angles are radians
// counter-clockwise on the screen.
#pragma once

#include <cstdint>
#include <functional>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "common/window/ucrgn.h"

class CBrushShapeParam;
class CFloodParam;
class CPageView;
class CSnap;
class QVLayer;
class QVPageView;
class QVRulerObject;
class QVRulerVanishV3;
class QVVec4Search;
class UCGdi;
class UCVOffscreen;
struct PEN_HEAD_STRUCT;
struct QVVStroke;

// The drawing settings a shape tool hands to a commit.
struct SHAPE_DRAW_INFO {
  UCLength width;
  const CBrushShapeParam *head = nullptr;
  int32_t fill = 0;
  int32_t sharpCorner = 0;
  int32_t frame = 0;      // drawn as a frame ruler (used by ruler layers only)
  uint32_t colour = 0;    // 0xAARRGGBB; an alpha byte of 0 means no colour
  int32_t opacity = 100;  // percent
};

// The normalised rectangle of a shape from start to end (start the centre with fromCentre), in window
// pixels when inWindow is 1.
void CalcShapeRect(UCRect &out, CPageView *view, int startX, int startY, int endX, int endY, int fromCentre,
                   int inWindow);

class CShapeOp {
 public:
  CShapeOp() = default;
  CShapeOp(const CShapeOp &) = delete;
  CShapeOp &operator=(const CShapeOp &) = delete;
  virtual ~CShapeOp();

  // Changes the page selection by the shape; mode 0 new, 1 add, 2 subtract, 3 intersect. 1 when the
  // selection changed; out (when given) receives the page rectangle to redraw.
  virtual int ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                               int antiAlias) = 0;
  // Draws the shape into the layer; out receives the changed page rectangle. 1 when something was drawn.
  virtual int Commit(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info) = 0;
  virtual void Reset();
  virtual void SetEndPoint(UCPoint &point, CPageView *view);
  // The feedback between two window points, drawn in the view's inverting mode: drawing it twice
  // removes it.
  virtual void DrawShape(UCGdi &gdi, CPageView *view, int startX, int startY, int endX, int endY, int erasing) = 0;
  virtual void SetPerspectiveCorners(const UCPointD &) {}
  virtual void SnapToPerspective(UCPointD &point, int chooseCorners) = 0;

  // Starts a shape at a page point, which snapping may move.
  void Begin(CPageView *view, UCPoint &point, uint32_t snapFlags, QVLayer *layer, int magnetDistance,
             int allowPerspective);
  const UCPoint &GetStartPoint() const { return m_start; }
  const UCPoint &GetEndPoint() const { return m_end; }
  void SetPreviewWidth(int width) { m_previewWidth = width; }
  // 1 while the operation may go on in that view with its layer still current; else it is reset.
  int IsTargetValid(CPageView *view);
  // Moves the feedback to the window point (x, y), or removes it with erase 1.
  void DrawRubberBand(CPageView *view, int x, int y, int erase);
  // Shows the feedback at a new rotation, or removes it with erase 1.
  void DrawRotated(CPageView *view, double angle, int erase);
  // The rotation a page pointer gives to the finished shape, snapped to multiples of step degrees.
  double CalcRotation(int x, int y, int step) const;
  // 1 once the pointer has turned the shape by more than 5 degrees.
  int IsRotationStarted(int x, int y) const;
  // Moves a later point by the same snapping as the start point.
  void SnapPoint(UCPoint &point);
  // Appends a point to a chain (line shapes); 1 when at least one point was appended.
  virtual int AddPoint(UCPoint &point, int allSnapPoints);

  int IsDrawn() const { return m_drawn; }
  double GetRotation() const { return m_rotation; }
  void SetRotation(double radians) { m_rotation = radians; }
  CPageView *GetView() const { return m_view; }
  QVLayer *GetLayer() const { return m_layer; }
  int GetSnapMode() const { return m_snapMode; }
  int IsPerspectiveActive() const { return m_perspectiveActive; }
  QVRulerVanishV3 *GetPerspectiveRuler() const { return m_perspectiveRuler; }

  int fromCentre = 0;
  int symmetric = 0;

 protected:
  // Runs f(gdi) between the view's inverting brackets.
  void WithFeedback(CPageView *view, const std::function<void(UCGdi &)> &f);
  // Face shapes need two snapping vanishing points, line shapes one.
  virtual int LeastVanishPoints() const { return 1; }
  int StartSnap(UCPoint &point);

  UCPoint m_start{-1, -1};
  UCPoint m_end{-1, -1};
  double m_rotation = 0;
  int m_drawn = 0;
  UCPoint m_lastDrawn{-1, -1};  // window
  int m_previewWidth = 1;
  int m_snapMode = 0;
  CPageView *m_view = nullptr;
  uint32_t m_snapFlags = 0;
  int m_perspectiveActive = 0;
  QVLayer *m_layer = nullptr;
  int m_magnetDistance = 0;
  QVRulerVanishV3 *m_perspectiveRuler = nullptr;
};

// The vanishing points of a perspective ruler that snap, in page pixels; directions for parallel points.
struct ShapeVanishPoint {
  UCPointD position;
  int direction = 0;   // 1: position is a unit direction
  double degree = 0;   // the direction's angle
  int index = 0;       // in the ruler
};
// All snapping vanishing points of the ruler (up to its ten), in index order, skipping except.
void GatherVanishPoints(const QVRulerVanishV3 *ruler, double resolution, int except,
                        UCTArray<ShapeVanishPoint> &out);
// The second point of the line from q towards a vanishing point.
UCPointD TowardsVanish(const UCPointD &q, const ShapeVanishPoint &v);

// A chain of points: lines, polylines, curves, the lasso and polygon areas.
class CShapeLineOp : public CShapeOp {
 public:
  static constexpr int kHitDistance = 8;  // window pixels

  // curve 1 for the three-point curve; every other user passes 0.
  explicit CShapeLineOp(int curve = 0) : m_smooth(curve), m_curveMode(curve) {}
  ~CShapeLineOp() override;

  int ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                       int antiAlias) override;
  int Commit(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info) override;
  void Reset() override;
  void SetEndPoint(UCPoint &point, CPageView *view) override;
  // The segment (or curve piece) from the last point to the pointer.
  void DrawShape(UCGdi &gdi, CPageView *view, int startX, int startY, int endX, int endY, int erasing) override;
  void SnapToPerspective(UCPointD &point, int) override;
  int AddPoint(UCPoint &point, int allSnapPoints) override;

  void SetLineParams(int smooth, int closed, const UCLength &in, const UCLength &out, int angleLock, int angleStep);
  // [A, B] becomes [A, point, B].
  void InsertControlPoint(const UCPoint &point);
  // Drops the last point and its segment, moving the band to the window point (x, y); 0 when the list
  // became empty (the band is then erased).
  int RemoveLastPoint(CPageView *view, int x, int y);
  // 1 when the page point lies within kHitDistance window pixels of the first point of a chain of at
  // least 2 points; out receives the first point then, else the point itself.
  int HitFirstPoint(UCPoint &out, CPageView *view, const UCPoint &point);
  // The same against the last point, which replaces the caller's point.
  int HitLastPoint(CPageView *view, UCPoint &point);
  // Snaps the segment from the last point to multiples of the angle step (angle lock or Shift).
  void LockAngle(UCPoint &point, CPageView *view, int snap);
  // The fixed part of the chain; drawing it twice removes it.
  void DrawPathPreview(CPageView *view);
  // Moves the point onto the crossing with a line from an earlier point towards another vanishing point,
  // when within 6 window pixels.
  void SnapToVanishingLines(UCPointD &point, int usedIndex);

  int IsCollecting() const { return m_points.GetSize() > 0; }
  int GetPointCount() const { return m_points.GetSize(); }
  const POINT &GetPoint(int i) const { return m_points[i]; }
  const UCTArray<POINT> &GetPoints() const { return m_points; }
  int IsSmooth() const { return m_smooth; }
  int IsClosed() const { return m_closed; }
  void SetClosed(int closed) { m_closed = closed; }
  // Draws the fixed part once more (twice removes it) and the band, as after a view change.
  void Redraw(CPageView *view);
  // The closing mark at the first point; drawing it twice removes it.
  void DrawHoverMark(CPageView *view, int show);
  // Fills the chain as a polygon into the layer's image; out receives its rectangle in layer pixels.
  // 0 with fewer than 2 points.
  int FillPolygonMask(CPageView *view, QVLayer *target, UCRect &out);
  int CommitToRuler(QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info, UCRect *out);

 private:
  int CommitToLayer(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info);

  UCTArray<POINT> m_points;
  int m_smooth = 0;
  int m_closed = 0;
  UCLength m_inLength{0, 2};
  UCLength m_outLength{0, 2};
  int m_curveMode = 0;
  int m_angleLock = 0;
  int m_angleStep = 45;
  int m_markShown = 0;
};

// A shape spanned by two corners: rectangles, ellipses and regular polygons, with rotation.
class CShapeFaceOp : public CShapeOp {
 public:
  int ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                       int antiAlias) override;
  int Commit(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info) override;
  void Reset() override;
  void DrawShape(UCGdi &gdi, CPageView *view, int startX, int startY, int endX, int endY, int erasing) override;
  void SetPerspectiveCorners(const UCPointD &point) override;
  void SnapToPerspective(UCPointD &point, int choose) override;

  // The outline in page coordinates, not window-aligned, segment length 8.
  int GetOutline(CPageView *view, UCPointD *out, int capacity) const;
  // The end point that keeps the ratio vert : horz on the pointer's side.
  void ConstrainRatio(UCPoint &out, CPageView *view, const UCPoint &pointer, double horzRate, double vertRate) const;
  // 0 when the shape has no width or height, or both are below least window pixels.
  int IsBigEnough(CPageView *view, int least) const;
  // The normalised rectangle of start and end in page pixels.
  void GetShapeRect(UCRect &out) const;
  void GetStartInWindow(UCPoint &out, CPageView *view) const;
  // Fills the shape into the layer's image; out receives its rectangle in layer pixels. 0 when too small.
  int FillMask(CPageView *view, QVLayer *target, UCRect &out);
  // The orientation phase after the release: the quadrilateral nearest the pointer.
  void PickPerspectiveQuad(CPageView *view, int x, int y);
  int CommitToRuler(QVLayer *layer, CPageView *view, int windowAligned, const SHAPE_DRAW_INFO &info,
                    const UCPoint &a, const UCPoint &b, int kind, double rotation, int vertexCount, UCRect *out);

  int GetCandidateCount() const { return m_candidates.GetSize(); }
  const UCPointD &GetCandidate(int i) const { return m_candidates[i]; }
  const UCPointD &GetCorner(int i) const { return m_corners[i]; }

  int kind = 0;  // 0 rectangle, 1 ellipse, 2 regular polygon
  int vertexCount = 4;
  int windowAligned = 1;

 protected:
  int LeastVanishPoints() const override { return 2; }

 private:
  int CommitToLayer(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info, const UCPoint &a);
  // The shape laid into the current quadrilateral, in page coordinates.
  int PerspectiveOutline(UCPointD *out, int capacity, double segment, int circumscribed) const;
  UCPoint FirstCorner() const;

  UCTArray<UCPointD> m_candidates;
  UCPointD m_corners[2];
  UCPointD m_previousCorners[2];
};

// The closed outline of a shape spanned by a and b: the number of points written with the closing point,
// or 0.
int MakeShapeOutline(const UCPointD &a, const UCPointD &b, UCPointD *out, int capacity, double angle, int kind,
                     int vertexCount, double segment, int circumscribed);
int MakeShapeOutlineInPage(CPageView *view, int windowAligned, const UCPoint &a, const UCPoint &b, UCPointD *out,
                           int capacity, double angle, int kind, int vertexCount, double segment, int circumscribed);
int MakeShapeOutlineInWindow(CPageView *view, int windowAligned, const UCPoint &a, const UCPoint &b, UCPointD *out,
                             int capacity, double angle, int kind, int vertexCount, double segment,
                             int circumscribed);
// Maps points of the rectangle box (left-top, left-bottom, right-bottom, right-top) onto a quadrilateral.
void MapBoxToQuad(const UCRectD &box, const UCPointD quad[4], UCPointD *points, int count);

// Feedback regions; every builder unites its shape with the region.
void AddClosedBandToRegion(UCRgn &region, const UCPoint *points, int count, int width);
void AddSegmentBandToRegion(UCRgn &region, const UCPoint &p0, const UCPoint &p1, int width, int startCap);
void AddSplineBandToRegion(UCRgn &region, UCPoint q0, const UCPoint &q1, UCPoint q2, int reflectFirst,
                           int reflectLast, int width, int capFlags, int drawCap);

// The stroke commit: points in sixteenths of a layer pixel.
void DrawShapeStroke(QVLayer *target, CPageView *view, const POINT *points, int count, int smooth, int closed,
                     const SHAPE_DRAW_INFO *info, float startThin, float endThin, UCRect *changed);
QVVStroke *CreateShapeStroke(QVVec4Search *index, const POINT *points, int count, int smooth, uint32_t colour,
                             float halfWidth, const PEN_HEAD_STRUCT *head, int closed, int sharpCorner,
                             float startThin, float endThin, uint32_t extraFlags, int headMode, UCRect &changed);
void FillStrokeArea(UCVOffscreen *image, QVVStroke *stroke, int alpha);
// The factory of the rulers a shape becomes; a test may put its own in its place.
using ShapeRulerFactory = QVRulerObject *(*)(int32_t kind);
extern ShapeRulerFactory g_shapeRulerFactory;
// Sets the line, thinning, frame and balloon settings of a new ruler and adds it to the layer.
int FinishShapeRuler(QVRulerObject *ruler, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info,
                     const UCLength &startThin, const UCLength &endThin, UCRect *out);
