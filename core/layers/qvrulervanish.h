// The perspective ruler as far as bitmap folders and the older ruler conversion ask about it: its
// vanishing points, each with its position, six values, size, colour and through points. The concentric
// and parallel rulers, and the older ruler layers that held one such ruler each. The ruler model
// replaces these classes, and brings their drawing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/frames/qvrulerspecial.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrulerlayer.h"

class QVPageView;

class QVRulerVanishV3 : public QVRulerSpecialObject {
 public:
  void DrawThisObject(QVPageView *, QVRuler *, QVBitmap *, const _RULERRENDERINFO &) override {}
  struct _THROUGHPOINTINFO2 {
    UCPointD points[3];
    int32_t values[2] = {};
  };
  struct _VANISHPOINTINFO {
    double x = 0, y = 0;
    int32_t values[6] = {};
    double size = 0;
    uint32_t color = 0;
    std::vector<_THROUGHPOINTINFO2> through;
  };
  static constexpr int kType = 6;
  QVRulerVanishV3() : QVRulerSpecialObject(kType) {}
  int GetVanishCount() const { return static_cast<int>(m_points.size()); }
  const _VANISHPOINTINFO *GetVanishPointInfoDirect(int i) const {
    return i >= 0 && i < GetVanishCount() ? &m_points[static_cast<size_t>(i)] : nullptr;
  }
  void AddVanishPoint(const _VANISHPOINTINFO &p) { m_points.push_back(p); }
  // Index 0..2; the points up to the index are made as needed.
  void SetVanishPointInfo(const _VANISHPOINTINFO &p, int index) {
    if (index < 0 || index > 2) return;
    while (GetVanishCount() <= index) m_points.push_back(ResetVanishPoint());
    m_points[static_cast<size_t>(index)] = p;
  }
  int GetSnapPointCount() const { return GetVanishCount(); }
  // Of the vanishing points (1/9600 inch), the one whose line through the page point runs nearest to
  // the angle (degrees, either way along the line); in page pixels. The point itself without any.
  UCPointD GetSnapVanishPoint(const UCPointD &pagePoint, double angle, double resolution) const;
  // What a new vanishing point starts with.
  static _VANISHPOINTINFO ResetVanishPoint() {
    _VANISHPOINTINFO p;
    p.size = 5.0;
    p.color = 0xFFC0C0C0u;
    return p;
  }
  // Removes the point; later ones move down. 0 for an index out of range.
  int DeleteVanishPoint(int index);

  // Places the points about the centre of the view's page at half its larger side (1/9600 inch): point
  // 0 above it, the others spread round. The points carry no one-, two- or three-point kinds here, so
  // the kind changes nothing yet. Nothing without a view.
  using QVRulerObject::ResetPosition;
  void ResetPosition(QVPageView *view, int kind);

  // The eye level (through points 1 and 2) and whether it stays horizontal.
  int IsShowHorzLine() const { return m_showHorzLine; }
  void SetShowHorzLine(int on) { m_showHorzLine = on; }
  int GetEyeLevelLock() const { return m_eyeLevelLock; }
  // In force only with three points or more and the eye level shown.
  int IsEyeLevelLock() const { return GetVanishCount() >= 3 && m_showHorzLine == 1 && m_eyeLevelLock == 1; }
  // Locking needs three points and the eye level shown; it levels points 1 and 2 at their mean height.
  void SetEyeLevelLock(int on);
  void SwapEyeLevelLock() { SetEyeLevelLock(m_eyeLevelLock ? 0 : 1); }

  void CopyMembers(const QVRulerObject &src) override {
    QVRulerSpecialObject::CopyMembers(src);
    if (const auto *vanish = dynamic_cast<const QVRulerVanishV3 *>(&src)) CopyMembers(*vanish);
  }
  // Everything but the object's identity, as a dialog keeps it to go back to.
  void CopyMembers(const QVRulerVanishV3 &from) {
    m_points = from.m_points;
    m_showHorzLine = from.m_showHorzLine;
    m_eyeLevelLock = from.m_eyeLevelLock;
  }

 private:
  std::vector<_VANISHPOINTINFO> m_points;
  int32_t m_showHorzLine = 1;
  int32_t m_eyeLevelLock = 1;
};

class QVRulerConcentrateV3 : public QVRulerSpecialObject {
 public:
  void DrawThisObject(QVPageView *, QVRuler *, QVBitmap *, const _RULERRENDERINFO &) override {}
  static constexpr int kType = 4;
  QVRulerConcentrateV3() : QVRulerSpecialObject(kType) {}
  void CopyMembers(const QVRulerObject &src) override {
    QVRulerSpecialObject::CopyMembers(src);
    if (const auto *same = dynamic_cast<const QVRulerConcentrateV3 *>(&src)) m_center = same->m_center;
  }
  void SetCenterPos(const UCPointD &p) { m_center = p; }
  const UCPointD &GetCenterPos() const { return m_center; }
  // The two directions (degrees, 0..360) of the line through a page pixel toward the centre.
  void GetSnapDegree(const UCPointD &pagePoint, double resolution, double out[2]) const;

 private:
  UCPointD m_center;
};

class QVRulerParallelV3 : public QVRulerSpecialObject {
 public:
  void DrawThisObject(QVPageView *, QVRuler *, QVBitmap *, const _RULERRENDERINFO &) override {}
  static constexpr int kType = 5;
  QVRulerParallelV3() : QVRulerSpecialObject(kType) {}
  void CopyMembers(const QVRulerObject &src) override {
    QVRulerSpecialObject::CopyMembers(src);
    if (const auto *same = dynamic_cast<const QVRulerParallelV3 *>(&src)) degree = same->degree;
  }
  // Turns its own angle; its points stay.
  void OffsetRotate(double degrees, const UCPointD &centre, int update) override {
    degree -= degrees;
    QVRulerObject::OffsetRotate(degrees, centre, update);
  }
  // The ruler's direction and its opposite, wherever the point lies.
  void GetSnapDegree(const UCPointD &pagePoint, double resolution, double out[2]) const;
  double degree = 0;
};

// A free-emit ruler: a drawn line whose shape is repeated, turned about its first vertex, through
// any press point (1/9600 inch).
class QVRulerFreeEmit : public QVRulerSpecialObject {
 public:
  void DrawThisObject(QVPageView *, QVRuler *, QVBitmap *, const _RULERRENDERINFO &) override {}
  static constexpr int kType = 7;
  explicit QVRulerFreeEmit(std::vector<UCPointD> points = {}) : QVRulerSpecialObject(kType), m_points(std::move(points)) {}
  void CopyMembers(const QVRulerObject &src) override {
    QVRulerSpecialObject::CopyMembers(src);
    if (const auto *same = dynamic_cast<const QVRulerFreeEmit *>(&src)) m_points = same->m_points;
  }
  using QVRulerObject::GetPoint;
  int GetVertexCount() const override { return static_cast<int>(m_points.size()); }
  UCPointD GetPoint(int i) const override { return m_points.at(static_cast<size_t>(i)); }
  UCPointD *GetPointDirect(int i) override { return &m_points.at(static_cast<size_t>(i)); }
  const std::vector<UCPointD> &GetPoints() const { return m_points; }

 private:
  std::vector<UCPointD> m_points;
};

// Concentric circles about a centre (1/9600 inch): ellipses turned by the degree and squeezed across
// their axis by the flatness (1 a circle). Type 0 is the only circle type so far.
class QVRulerCircles : public QVRulerSpecialObject {
 public:
  void DrawThisObject(QVPageView *, QVRuler *, QVBitmap *, const _RULERRENDERINFO &) override {}
  static constexpr int kType = 8;
  QVRulerCircles() : QVRulerCircles(UCPointD(), 0, 1) {}
  void CopyMembers(const QVRulerObject &src) override {
    QVRulerSpecialObject::CopyMembers(src);
    if (const auto *same = dynamic_cast<const QVRulerCircles *>(&src))
      m_centre = same->m_centre, m_degree = same->m_degree, m_flatness = same->m_flatness;
  }
  QVRulerCircles(const UCPointD &centre, double degree, double flatness)
      : QVRulerSpecialObject(kType), m_centre(centre), m_degree(degree), m_flatness(flatness) {}
  using QVRulerObject::GetPoint;
  int GetVertexCount() const override { return 1; }
  UCPointD GetPoint(int) const override { return m_centre; }
  UCPointD *GetPointDirect(int i) override { return i == 0 ? &m_centre : nullptr; }
  const UCPointD &GetCenter() const { return m_centre; }
  double GetDegree() const { return m_degree; }
  double GetFlatness() const { return m_flatness; }
  int GetCircleType() const { return 0; }

 private:
  UCPointD m_centre;
  double m_degree;
  double m_flatness;
};

// The symmetry ruler: copies mirrored across axes through its first point, or turned about it.
class QVRulerSymmetry : public QVRulerSpecialObject {
 public:
  void DrawThisObject(QVPageView *, QVRuler *, QVBitmap *, const _RULERRENDERINFO &) override {}
  static constexpr int kType = 9;
  QVRulerSymmetry() : QVRulerSymmetry(UCPointD(), 2, 0, 0) {}
  void CopyMembers(const QVRulerObject &src) override {
    QVRulerSpecialObject::CopyMembers(src);
    if (const auto *same = dynamic_cast<const QVRulerSymmetry *>(&src))
      m_centre = same->m_centre, m_count = same->m_count, m_point = same->m_point, m_angle = same->m_angle;
  }
  QVRulerSymmetry(const UCPointD &centre, int count, int pointSymmetric, double angle)
      : QVRulerSpecialObject(kType), m_centre(centre), m_count(count), m_point(pointSymmetric), m_angle(angle) {}
  using QVRulerObject::GetPoint;
  int GetVertexCount() const override { return 1; }
  UCPointD GetPoint(int) const override { return m_centre; }
  UCPointD *GetPointDirect(int i) override { return i == 0 ? &m_centre : nullptr; }
  int GetSymmetricCount() const { return m_count; }
  int IsPointSymmetric() const { return m_point; }
  double GetSymmetryAngle() const { return m_angle; }

 private:
  UCPointD m_centre;  // 1/9600 inch
  int m_count;
  int m_point;
  double m_angle;
};

// The older ruler layers (kind words 0x4000001 perspective, 0x8000001 concentric, 0x10000001 parallel).
class QVRulerVanishLayer : public QVLayer {
 public:
  QVRulerVanishLayer() = default;
  virtual void GetVanishPointInfo(QVRulerSpecialObject::_VANISHPOINTINFO &out, int index) const {
    out = m_points[index < 0 ? 0 : index > 2 ? 2 : index];
  }
  void SetVanishPointInfo(const QVRulerSpecialObject::_VANISHPOINTINFO &p, int index) {
    if (index >= 0 && index <= 2) m_points[index] = p;
  }
  void GetCenterPos(UCPointD &out) const { out = m_center; }
  void SetCenterPos(const UCPointD &p) { m_center = p; }
  double GetParallelDegree() const { return m_degree; }
  void SetParallelDegree(double d) { m_degree = d; }

  // The class section stays as stored until the ruler classes read it.
  void ReadSelf(UCArchive &ar) override { m_stored.Read(ar); }
  void WriteSelf(UCArchive &ar) override { m_stored.Write(ar); }

 private:
  QVRulerSpecialObject::_VANISHPOINTINFO m_points[3];
  UCPointD m_center;
  double m_degree = 0;
  QVStoredSection m_stored;
};
