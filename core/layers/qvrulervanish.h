// The perspective ruler as far as bitmap folders and the older ruler conversion ask about it: its
// vanishing points, each with its position, six values, size, colour and through points; and the older
// ruler layers that held one such ruler each. The ruler model replaces these classes, and brings their
// drawing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulerguidebase.h"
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
