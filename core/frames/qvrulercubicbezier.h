// Ruler object kind 10: an open or closed path of cubic Bezier segments, each anchor with an incoming
// and an outgoing control point, smooth or cornered. A curved ruler and a curved panel or balloon
// border. Its anchors live in its own vertex table; the base class's stays empty.
#pragma once

#include <cstdint>
#include <vector>

#include "core/frames/qvrulerobject.h"

class QVPageDocument;
class QVVectorizeV4;

class QVRulerCubicBezier : public QVRulerObject {
 public:
  struct CUBIC_VERTEX {
    UCPointD point;
    UCPointD ctrlPrev;
    UCPointD ctrlNext;
    int32_t corner = 0;  // 0 smooth
    int32_t vertexSelectID = 0;
    int32_t lineSelectID = 0;
    uint32_t flags = 0;  // bit 0 anchor, bit 1 incoming control, bit 2 outgoing control selected
  };

  QVRulerCubicBezier();
  ~QVRulerCubicBezier() override = default;

  QVRulerObject *RulerFreeToLine() const override;
  void Reverse() override;
  void CopyMembers(const QVRulerObject &src) override;
  void DeleteVertex(int index) override;
  void InsertVertex(const UCPointD &p, int index) override;
  void ClearAllVertices() override;
  void ShiftVertexIndex(int shift) override;
  int GetVertexCount() const override { return static_cast<int>(m_vertices.size()); }
  UCPointD GetPoint(int i, QVPageView *) const override { return GetPoint(i); }
  UCPointD GetPoint(int i) const override { return m_vertices.at(static_cast<size_t>(i)).point; }
  UCPointD *GetPointDirect(int i) override { return &m_vertices.at(static_cast<size_t>(i)).point; }
  void SetPoint(int i, const UCPointD &p) override;
  int IsVertexSelected(int i) const override { return Vertex(i).flags & 1u; }
  int IsLineSelected(int i) const override { return Vertex(i).lineSelectID != 0; }
  int GetVertexSelectID(int i) const override { return Vertex(i).vertexSelectID; }
  int GetLineSelectID(int i) const override { return Vertex(i).lineSelectID; }
  int HorzRulerLine(QVPageView *view) override;
  int VertRulerLine(QVPageView *view) override;
  void OffsetPosition(const UCPointD &offset) override;
  void OffsetRotate(double degrees, const UCPointD &centre, int update) override;
  void OffsetZoom(double factor, const UCPointD &centre) override;
  void Read(UCArchive &ar) override;
  void Write(UCArchive &ar) const override;
  void UpdateBoundingBox() override;
  void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) override;

  const CUBIC_VERTEX &GetVertex(int i) const { return m_vertices.at(static_cast<size_t>(i)); }
  CUBIC_VERTEX &GetVertex(int i) { return m_vertices.at(static_cast<size_t>(i)); }
  int IsCtrlPrevSelected(int i) const { return (Vertex(i).flags >> 1) & 1u; }
  int IsCtrlNextSelected(int i) const { return (Vertex(i).flags >> 2) & 1u; }
  void SetSelectFlag(int i, uint32_t mask, int flag);
  void SetLineSelectID(int i, int id) { m_vertices.at(static_cast<size_t>(i)).lineSelectID = id; }
  // Flags and selection numbers of every vertex.
  void ClearSelectAll();
  int IsSharpCorner() const { return m_sharpCorner; }
  void SetSharpCorner(int on) { m_sharpCorner = on; }

  static UCPointD CalcBezierPoint(const UCPointD p[4], double t);
  static UCPointD CalcBezierPoint(const UCPoint p[4], double t);
  UCPointD CalcBezierPoint(int segment, double t) const;
  static double CalcBezierLengthFast(const UCPointD p[4]);
  // Anchor, outgoing control, next incoming control, next anchor.
  void GetBezierPoints(int segment, UCPointD out[4]) const;
  // Segments: n - 1 open, n closed.
  int GetSegmentCount() const;

  void AddVertex(const UCPointD &p, const UCPointD &ctrlPrev, const UCPointD &ctrlNext, int corner);
  void AddVertex(const CUBIC_VERTEX &v);
  using QVRulerObject::AddVertex;
  // Index -1 appends.
  void InsertVertex(const UCPointD &p, const UCPointD &ctrlPrev, const UCPointD &ctrlNext, int corner, int index);
  void ChangeCornerType(int index);
  // Moves the anchor, or with a non-zero flag only its selected controls.
  void OffsetVertex(int index, const UCPointD &offset, int flag);
  // Joins the other path at this path's selected end.
  void ConnectRuler(const QVRulerCubicBezier &other);

  // The path as one stroke of the sampler, in pixels at the resolution less the origin.
  void DrawSingleLine(const UCPoint &origin, double resolution, int, QVVectorizeV4 *sampler, UCRect &touched,
                      std::vector<UCPoint> *samples) const;
  // The frame line and, with the fill switch, its area into an image.
  void DrawSingleLine(QVPageDocument *page, const UCPoint &origin, double resolution, UCVOffscreen *image,
                      int lineSwitch, uint32_t lineColour, uint32_t fillColour, int fill) const;

 private:
  const CUBIC_VERTEX &Vertex(int i) const {
    static const CUBIC_VERTEX kNone;
    return i >= 0 && i < GetVertexCount() ? m_vertices[static_cast<size_t>(i)] : kNone;
  }
  void Changed() {
    if (!IsChanging()) UpdateBoundingBox();
  }
  void Widen(const CUBIC_VERTEX &v);
  int Level(int vertical);

  std::vector<CUBIC_VERTEX> m_vertices;
  int32_t m_sharpCorner = 0;
};
