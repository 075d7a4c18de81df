// A ruler on a page: straight, polyline, curve or ellipse, and the base of every other ruler kind and of
// panel-frame borders. Vertices are in ruler space (1/9600 inch). The object keeps its selection, the
// line it is drawn with, an ellipse's four bound handles, and its record in ruler data.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"

class QVBitmap;
class QVPageInfo;
class QVPageView;
class QVRuler;
class QVRulerDataBase;
class UCArchive;
class UCVOffscreen;

// 0 straight or polyline, 1 curve, 2..10 the other kinds.
using RulerObjectType = int32_t;

struct RULERVERTEX {
  UCPointD point;
  int32_t vertexSelectID = 0;
  int32_t lineSelectID = 0;
  int32_t vertexSelected = 0;
};

// How a ruler is drawn into a view; colours carry the alpha in their top byte when drawn.
struct _RULERRENDERINFO {
  uint32_t alpha = 255;
  uint32_t selectedColor = 0;
  uint32_t selectedLineColor = 0;
  uint32_t lockedColor = 0;
  uint32_t normalColor = 0;
  uint32_t mode = 0;
  uint32_t flags = 0;  // bit 0: emphasised
};

class QVRulerObject {
 public:
  explicit QVRulerObject(RulerObjectType type = 0);
  // A ruler known only by its box in layer pixels, for holders that never look at its vertices.
  QVRulerObject(RulerObjectType type, const UCRectD &box);
  QVRulerObject(const QVRulerObject &src);
  QVRulerObject &operator=(const QVRulerObject &) = delete;
  virtual ~QVRulerObject();

  virtual int IsSelected() const { return m_selectID != 0; }
  virtual QVRulerObject *RulerFreeToLine() const;
  virtual void Reverse();
  virtual void CopyMembers(const QVRulerObject &src);
  virtual void CopyParams(const QVRulerObject &src);
  virtual void CopyLineInfo(const QVRulerObject &src);
  virtual void CopyLineDrawInfo(const QVRulerObject &src);
  virtual void DeleteVertex(int index);
  // Index -1 appends.
  virtual void InsertVertex(const UCPointD &p, int index);
  virtual void ClearAllVertices();
  virtual void ShiftVertexIndex(int start);
  virtual int GetVertexCount() const { return static_cast<int>(m_vertices.size()); }
  virtual UCPointD GetPoint(int i, QVPageView *view) const;
  virtual UCPointD GetPoint(int i) const { return Record(i).point; }
  virtual UCPointD *GetPointDirect(int i) { return &m_vertices[static_cast<size_t>(i)].point; }
  virtual void SetPoint(int i, const UCPointD &p);
  virtual int IsVertexSelected(int i) const { return Record(i).vertexSelected; }
  virtual int IsLineSelected(int i) const { return Record(i).lineSelectID != 0; }
  virtual int GetSelectedVertexCount() const;
  virtual int GetSelectedLineCount() const;
  virtual int GetVertexSelectID(int i) const { return Record(i).vertexSelectID; }
  virtual int GetLineSelectID(int i) const { return Record(i).lineSelectID; }
  // Both ask the owning database; without one nothing happens.
  virtual void SelectVertex(int i, int value);
  virtual void SelectLine(int i, int value);
  // Moves the selected object (whole != 0) or its selected vertices by the ruler-space offset.
  virtual void SelectOffset(QVPageView *view, const UCPointD &offset, int whole, UCPoint *point, int keepAngles);
  virtual void SelectOffsetEnd() { UpdateBoundingBox(); }
  virtual void ResetPosition(QVPageView *) {}
  // Straighten the selected lines; 1 when anything moved.
  virtual int HorzRulerLine(QVPageView *view);
  virtual int VertRulerLine(QVPageView *view);
  virtual void OffsetPosition(const UCPointD &offset);
  virtual void OffsetRotate(double degrees, const UCPointD &centre, int update);
  virtual void OffsetZoom(double factor, const UCPointD &centre);
  virtual void Read(UCArchive &ar);
  virtual void Write(UCArchive &ar) const;
  virtual void UpdateBoundingBox();
  virtual void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info);
  virtual void RenderThisThumbnail(UCVOffscreen *, QVPageInfo *, uint32_t, int) {}
  // Basic rulers are always snap targets.
  virtual int GetSnapThis() const { return 1; }
  virtual void SetSnapThis(int) { m_snapThis = 1; }

  // A copy of the same kind through the factory; the caller owns it, null when the kind has no class.
  QVRulerObject *Clone() const;

  RulerObjectType GetType() const { return m_type; }
  void SetType(RulerObjectType type) { m_type = type; }
  // Kinds 0, 1 and 10.
  int IsBasicRuler() const { return m_type == 0 || m_type == 1 || m_type == 10; }
  // A value the 3D layout carries between a ruler and the object made from it; in memory only.
  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t value) { m_value = value; }
  QVRulerDataBase *GetOwner() const { return m_owner; }
  void SetOwner(QVRulerDataBase *owner) { m_owner = owner; }
  int IsVisible() const { return m_visible; }
  void SetVisible(int on) { m_visible = on; }
  int IsLocked() const { return m_locked; }
  void SetLock(int on) { m_locked = on; }
  int GetGroupID() const { return m_groupID; }
  void SetGroupID(int id) { m_groupID = id; }
  int GetSelectID() const { return m_selectID; }
  void SetSelectID(int id) { m_selectID = id; }
  int IsClosed() const { return m_closed; }
  void SetClosed(int on) { m_closed = on; }
  const UCRectD &GetBoundingBox() const { return m_boundingBox; }
  int IsTail() const { return m_tail; }
  void SetTail(int on);
  int IsDrawDivision() const { return m_drawDivision; }
  void SetDrawDivision(int on) { m_drawDivision = on; }
  const UCLength &GetLineWidth() const { return m_lineWidth; }
  void SetLineWidth(const UCLength &width) { m_lineWidth = width; }
  int IsDoubleLine() const { return m_doubleLine; }
  const UCLength &GetLineDitch() const { return m_lineDitch; }
  void SetLineDitch(int doubleLine, const UCLength &ditch) {
    m_doubleLine = doubleLine;
    m_lineDitch = ditch;
  }
  int IsWRevision() const { return m_type == 0 ? m_wRevision : 0; }
  void SetWRevision(int on) { m_wRevision = on; }
  const UCLength &GetTailWidth() const { return m_tailWidth; }
  void SetTailWidth(const UCLength &width) { m_tailWidth = width; }
  int IsIn() const { return m_in; }
  void SetIn(int on) { m_in = on; }
  int IsOut() const { return m_out; }
  void SetOut(int on) { m_out = on; }
  const UCLength &GetInLength() const { return m_inLength; }
  void SetInLength(const UCLength &l) { m_inLength = l; }
  const UCLength &GetOutLength() const { return m_outLength; }
  void SetOutLength(const UCLength &l) { m_outLength = l; }
  uint32_t GetDrawMode() const { return m_drawMode; }
  void SetDrawMode(uint32_t mode) { m_drawMode = mode; }
  void AddDrawMode(uint32_t bits) { m_drawMode |= bits; }
  void DelDrawMode(uint32_t bits) { m_drawMode &= ~bits; }
  int IsLineDraw() const { return (m_drawMode & 1) != 0; }
  int IsFillDraw() const { return (m_drawMode & 2) != 0; }
  int IsThumbDraw() const { return (m_drawMode & 4) != 0; }
  int IsLineOnly() const { return m_drawMode == 1; }
  int IsFillOnly() const { return m_drawMode == 2; }
  int IsInitHandle() const { return m_initHandle; }
  void SetInitHandle(int on) { m_initHandle = on; }
  const UCPointD &GetHandlePos() const { return m_handlePos; }
  void SetHandlePos(const UCPointD &p) { m_handlePos = p; }
  double GetHandleAngle() const { return m_handleAngle; }
  void SetHandleAngle(double degrees) { m_handleAngle = degrees; }
  int GetEllipseAxis() const { return m_ellipseAxis; }
  void SetEllipseAxis(int axis) { m_ellipseAxis = axis; }
  // Read while a ruler layer is rendered: bit 0 draw the line, bit 1 fill.
  uint32_t GetRenderFlags() const { return m_renderFlags; }
  void SetRenderFlags(uint32_t flags) { m_renderFlags = flags; }

  // Vertex editing; the box follows unless a change is running.
  void AddVertex(const UCPointD &p);
  void AddVertex(const RULERVERTEX &v);
  void AddVertices(const UCPointD *points, int count);
  const RULERVERTEX &GetVertex(int i) const { return Record(i); }
  void BeginChanging() { m_changing = 1; }
  void EndChanging();
  int IsChanging() const { return m_changing; }

  // The four bound handles of an ellipse ruler, or null.
  void CreateBoundHandle(const UCPointD points[4]);
  void DeleteBoundHandle();
  int IsBoundHandle() const { return m_boundHandles != nullptr; }
  RULERVERTEX *GetBoundHandle() const { return m_boundHandles; }
  int IsBoundHandleSelected() const;
  int IsBoundHandleSelectedAll() const;
  void SelectBoundHandle(int index, int value);
  void SetSelectAll(int value);

  // Geometry.
  static void SplineCalc(UCPointD &out, const UCPointD p[3], double t);
  static void SplineCalc(UCPoint &out, const UCPoint p[3], double t);
  void GetSplinePoints(UCPointD out[3], int segment) const;
  void GetSplinePoints(UCPointD out[3], int segment, QVPageView *view) const;
  // Segments of the curve: N closed, N - 2 open, none below three vertices.
  int GetSplineCount() const;
  static int GetSplineDivideCount(const UCPointD p[3], double step, int lower, int upper);
  static int GetSplineDivideCount(const UCPoint p[3], double step, int lower, int upper);
  int GetSkipPoints(int, const UCPoint &offset, double resolution, std::vector<UCPointD> &out) const;
  void GetSkipPoints(int);
  void SetEllipse();
  void SetEllipse(int on);
  int IsEllipse() const { return m_ellipseAxis != -1; }
  int IsEllipseRuler() const { return IsEllipse() && m_type == 1; }
  int CalcEllipseAxis(UCPointD out[4]) const;
  void RotateEllipse(double degrees);
  void RotateEllipse(double degrees, const UCPointD &centre);
  void RulerClockwise();
  QVRulerObject *RulerLTAdjust() const;
  UCPointD GetRotatePoint() const;
  int IsConnectable() const { return IsBasicRuler() && !m_tail && !m_closed; }
  int IsUnconnectable() const { return IsBasicRuler() && !m_tail; }
  static void ThroughSegmentPoint(UCPointD &a, UCPointD &b, const UCRect &rect);
  static void ThroughLinePoint(UCPointD &a, UCPointD &b, const UCRect &rect);
  static void ThroughLinePoint(const UCPointD &point, double degrees, UCPointD &a, UCPointD &b, QVPageView *view);

  // Drawing helpers the kinds share.
  void DrawRulerDivision(QVBitmap *bitmap, QVPageView *view, QVRuler *ruler, const UCPoint &a, const UCPoint &b,
                         const UCPointD &from, const UCPointD &to, int width, uint32_t colour, int mode) const;
  static void DrawConcentratePoint(QVBitmap *bitmap, const UCPointD &centre, uint32_t colour);
  static void DrawCircle(QVBitmap *bitmap, const UCPointD &centre, int, double radius, uint32_t colour, int width);

 protected:
  friend class QVRulerDataBase;
  RULERVERTEX &VertexRecord(int i) { return m_vertices[static_cast<size_t>(i)]; }
  std::vector<RULERVERTEX> &Vertices() { return m_vertices; }
  UCPoint ToView(QVPageView *view, QVRuler *ruler, const UCPointD &p, int offset) const;
  // For kinds that keep their points elsewhere and build the box themselves.
  UCRectD &BoundingBoxRef() { return m_boundingBox; }
  // What the open section still holds, no more than the data really has.
  static uint32_t BytesLeft(const UCArchive &ar);
  int m_snapThis = 1;
  int m_tail = 0;

 private:
  // Kinds that keep their points elsewhere answer through the slots; their base records read as cleared.
  const RULERVERTEX &Record(int i) const {
    static const RULERVERTEX kNone;
    return i >= 0 && i < static_cast<int>(m_vertices.size()) ? m_vertices[static_cast<size_t>(i)] : kNone;
  }
  void WidenBox(const UCPointD &p);

  RulerObjectType m_type;
  QVRulerDataBase *m_owner = nullptr;
  int m_visible = 1;
  int m_locked = 0;
  int m_groupID = -1;
  int m_selectID = 0;
  std::vector<RULERVERTEX> m_vertices;
  int m_closed = 0;
  int m_changing = 0;
  UCRectD m_boundingBox;
  RULERVERTEX *m_boundHandles = nullptr;
  int m_ellipseAxis = -1;
  int m_drawDivision = 1;
  UCLength m_lineWidth{1, 2, 600};
  int m_doubleLine = 0;
  UCLength m_lineDitch{5, 2, 600};
  int m_wRevision = 1;
  UCLength m_tailWidth{2, 2, 600};
  int m_in = 1;
  int m_out = 1;
  UCLength m_inLength{10, 2, 600};
  UCLength m_outLength{10, 2, 600};
  uint32_t m_drawMode = 0;
  int m_initHandle = 0;
  UCPointD m_handlePos;
  double m_handleAngle = 0;
  uint32_t m_renderFlags = 1;
  int32_t m_value = 0;
};
