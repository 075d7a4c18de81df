// The live ruler data of a ruler-carrying layer (rulers, frame lines, frame folders, balloons): its
// objects with their vertices, closed and double-line flags, selection of the object, its vertices and
// its lines, bound handles, and for cubic curves the control points. The ruler classes replace it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "core/layers/qvrulerlayer.h"

class QVRulerPolyline : public QVRulerObject {
 public:
  struct HANDLE {
    UCPointD point;
    uint32_t flag = 0;
  };
  explicit QVRulerPolyline(int type = 2) : QVRulerObject(type) {}
  virtual QVRulerPolyline *Clone() const { return new QVRulerPolyline(*this); }

  int IsClosed() const { return m_closed; }
  void SetClosed(int on) { m_closed = on; }
  int IsDoubleLine() const { return m_doubleLine; }
  void SetDoubleLine(int on) { m_doubleLine = on; }
  int GetVertexCount() const override { return static_cast<int>(m_points.size()); }
  UCPointD *GetPointDirect(int v) override { return &m_points.at(static_cast<size_t>(v)); }
  UCPointD GetPoint(int v) const { return m_points.at(static_cast<size_t>(v)); }
  // A vertex and the line from it to the next one; both unselected.
  void AddVertex(const UCPointD &p);
  int IsVertexSelected(int v) const { return m_vertexSelected.at(static_cast<size_t>(v)); }
  void SelectVertex(int v, int on) { m_vertexSelected.at(static_cast<size_t>(v)) = on; }
  int IsLineSelected(int l) const { return m_lineSelected.at(static_cast<size_t>(l)); }
  void SelectLine(int l, int on) { m_lineSelected.at(static_cast<size_t>(l)) = on; }
  int IsBoundHandle() const { return m_boundHandle; }
  void SetBoundHandle(int on) { m_boundHandle = on; }
  HANDLE &GetHandle(int i) { return m_handles[i & 3]; }
  const HANDLE &GetHandle(int i) const { return m_handles[i & 3]; }
  uint32_t GetHandleState() const { return m_handleState; }
  void SetHandleState(uint32_t state) { m_handleState = state; }
  const UCPointD &GetHandlePos() const { return m_handlePos; }
  void SetHandlePos(const UCPointD &p) { m_handlePos = p; }

 private:
  std::vector<UCPointD> m_points;
  std::vector<int> m_vertexSelected;
  std::vector<int> m_lineSelected;
  int m_closed = 0;
  int m_doubleLine = 0;
  int m_boundHandle = 0;
  HANDLE m_handles[4];
  uint32_t m_handleState = 0;
  UCPointD m_handlePos;
};

// Ruler object type 10.
class QVRulerCubicBezier : public QVRulerPolyline {
 public:
  struct VERTEX {
    UCPointD control[2];
    uint32_t flag = 0;
  };
  QVRulerCubicBezier() : QVRulerPolyline(10) {}
  QVRulerPolyline *Clone() const override { return new QVRulerCubicBezier(*this); }
  // Grows the vertex table as far as v.
  VERTEX &GetVertex(int v);
  VERTEX GetVertex(int v) const;

 private:
  std::vector<VERTEX> m_vertices;
};

class QVRulerDataBase {
 public:
  QVRulerDataBase() = default;
  QVRulerDataBase(const QVRulerDataBase &) = delete;
  QVRulerDataBase &operator=(const QVRulerDataBase &) = delete;
  ~QVRulerDataBase() { DeleteAll(); }

  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  QVRulerPolyline *GetObject(int i) const { return m_objects.at(static_cast<size_t>(i)); }
  // Takes the object over.
  void AddObject(QVRulerPolyline *object) { m_objects.push_back(object); }
  // Removes object i and deletes it.
  void DeleteObject(int i);
  void DeleteAll();
  // Becomes a full copy of the source.
  void Overwrite(const QVRulerDataBase &source);
  // The same copy into live data; the ruler classes also drop their drawing caches here.
  void OverwriteForUndo(const QVRulerDataBase &source) { Overwrite(source); }

 private:
  std::vector<QVRulerPolyline *> m_objects;
};
