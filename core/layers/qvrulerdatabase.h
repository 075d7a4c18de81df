// The live ruler data of a ruler-carrying layer (rulers, frame lines, frame folders, balloons): its ruler
// objects, the numbering of their selection and the framing of their records; and the ruler settings a
// holder draws its rulers with. The ruler container classes replace both.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvrulerlayer.h"

class QVBitmap;
class QVPageView;
class UCArchive;

// Ruler object kind 10: a cubic Bezier ruler whose vertices carry two control points each.
class QVRulerCubicBezier : public QVRulerObject {
 public:
  struct VERTEX {
    UCPointD control[2];
    uint32_t flag = 0;  // bit 0 vertex selected, bit 1 line selected
  };
  QVRulerCubicBezier() : QVRulerObject(10) {}
  void CopyMembers(const QVRulerObject &src) override;
  void ShiftVertexIndex(int start) override;
  int IsVertexSelected(int v) const override { return GetVertex(v).flag & 1; }
  int IsLineSelected(int v) const override { return (GetVertex(v).flag >> 1) & 1; }
  // Grows the vertex table as far as v.
  VERTEX &GetVertex(int v);
  VERTEX GetVertex(int v) const;

 private:
  std::vector<VERTEX> m_cubic;
};

class QVRuler {
 public:
  // Kinds 0..10; null for any other value. The caller owns the object.
  static QVRulerObject *CreateRulerObject(int type);

  double GetResolution() const { return m_resolution; }
  void SetResolution(double resolution) { m_resolution = resolution; }
  UCPointD RulerToPageD(const UCPointD &p) const {
    return UCPointD(p.x * m_resolution / 9600, p.y * m_resolution / 9600);
  }
  UCPointD PageToRuler(const UCPointD &p) const {
    return UCPointD(p.x * 9600 / m_resolution, p.y * 9600 / m_resolution);
  }
  // Draws a visible ruler through its own drawing, the alpha held to 255.
  void DrawObject(QVPageView *view, QVBitmap *bitmap, QVRulerObject *ruler, uint32_t alpha, uint32_t flags,
                  uint32_t mode);

  uint32_t m_color = 0x00FF6000u;
  uint32_t m_selectColor = 0x000000FFu;
  uint32_t m_selectLineColor = 0x0000C0FFu;
  uint32_t m_lockedColor = 0x00808080u;

 private:
  double m_resolution = 600;
};

class QVRulerDataBase {
 public:
  QVRulerDataBase() = default;
  QVRulerDataBase(const QVRulerDataBase &) = delete;
  QVRulerDataBase &operator=(const QVRulerDataBase &) = delete;
  ~QVRulerDataBase() { DeleteAll(); }

  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  QVRulerObject *GetObject(int i) const { return m_objects.at(static_cast<size_t>(i)); }
  // Takes the object over and becomes its owner.
  void AddObject(QVRulerObject *object);
  // Removes object i and deletes it.
  void DeleteObject(int i);
  void DeleteAll();
  // Becomes a full copy of the source.
  void Overwrite(const QVRulerDataBase &source);
  // The same copy into live data; the ruler classes also drop their drawing caches here.
  void OverwriteForUndo(const QVRulerDataBase &source) { Overwrite(source); }

  // Selection requests of the objects; every non-zero selection takes the next number while counting.
  void SelectVertex(QVRulerObject *ruler, int index, int value);
  void SelectLine(QVRulerObject *ruler, int index, int flag);
  void SelectBoundHandle(QVRulerObject *ruler, int index, int value);
  int GetSelectCounter() const { return m_counter; }
  void SetCounting(int on) { m_counting = on; }

  // One object's record framed with its kind and group id; an unknown kind reads as null.
  static void WriteRulerObject(UCArchive &ar, const QVRulerObject &ruler);
  static QVRulerObject *ReadRulerObject(UCArchive &ar);

 private:
  void Advance() {
    if (m_counting) ++m_counter;
  }

  std::vector<QVRulerObject *> m_objects;
  int m_counter = 1;
  int m_counting = 1;
};
