// The perspective ruler (kind 6): up to ten vanishing points, each with guides through a middle point
// the user drags, an eye level through points 1 and 2, locks, and fans of assist lines. A point of type
// 1 stands for a direction: its guides are parallel. Positions are in ruler space (1/9600 inch).
#pragma once

#include <cstdint>

#include "core/frames/qvrulerguidebase.h"

class QVRulerVanishV3 : public QVRulerSpecialObject {
 public:
  static constexpr int kType = 6;
  static constexpr int kMaxPoints = 10;
  using _GUIDE = QVRulerSpecialObject::_THROUGHPOINTINFO2;
  using _POINT = QVRulerSpecialObject::_VANISHPOINTINFO;

  explicit QVRulerVanishV3(RulerObjectType type = kType);

  using QVRulerObject::ResetPosition;
  int IsSelected() const override;
  void CopyMembers(const QVRulerObject &src) override;
  int GetVertexCount() const override;
  UCPointD GetPoint(int i, QVPageView *) const override { return GetPoint(i); }
  UCPointD GetPoint(int i) const override;
  UCPointD *GetPointDirect(int i) override;
  void SetPoint(int i, const UCPointD &p) override;
  int IsVertexSelected(int i) const override;
  int IsLineSelected(int i) const override;
  int GetVertexSelectID(int) const override { return 0; }
  int GetLineSelectID(int) const override { return 0; }
  void SelectVertex(int i, int on) override;
  void SelectLine(int, int) override {}
  void SelectOffset(QVPageView *view, const UCPointD &delta, int all, UCPoint *cursor, int) override;
  void SelectOffsetEnd() override;
  void ResetPosition(QVPageView *view) override { ResetPosition(view, 3); }
  int HorzRulerLine(QVPageView *view) override;
  int VertRulerLine(QVPageView *view) override;
  void OffsetPosition(const UCPointD &offset) override;
  void OffsetRotate(double degrees, const UCPointD &centre, int update) override;
  void OffsetZoom(double factor, const UCPointD &centre) override;
  void Read(UCArchive &ar) override;
  void Write(UCArchive &ar) const override;
  void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) override;
  void RenderThisThumbnail(UCVOffscreen *image, QVPageInfo *page, uint32_t colour, int) override;

  // Points and guides.
  int GetVanishCount() const { return m_vanishCount; }
  int GetPerspective() const;
  int GetSnapPointCount() const;
  void GetVanishPointInfo(_POINT &out, int i) const { out = m_points[i]; }
  void SetVanishPointInfo(const _POINT &in, int i) { m_points[i] = in; }
  _POINT *GetVanishPointInfoDirect(int i) { return &m_points[i]; }
  const _POINT *GetVanishPointInfoDirect(int i) const { return &m_points[i]; }
  int AddVanishPoint(const UCPointD &position, const UCPointD &through, int assistVisible, double assistStep,
                     uint32_t assistColor);
  int DeleteVanishPoint(int i);
  void ResetVanishPoint(int i);
  static void ResetGuidePosition(_POINT &point, const UCPointD &through, double degrees, double length);
  int AddVanishGuide(int i, const UCPointD &middle);
  int AddVanishGuide(int i);
  // Both refuse to leave a point fewer than two guides, with the warning when alert is 1.
  int DeleteVanishGuide(int i, int alert);
  int DeleteVanishGuide2(int i, int j, int alert);
  void CopyAssistLineInfo(const QVRulerObject &src);

  // Flags.
  uint32_t GetVanishType(int i) const { return m_points[i].vanishType; }
  int IsVanishSnap(int i) const { return m_points[i].snap; }
  void SetVanishSnap(int on, int i) { m_points[i].snap = on; }
  void SwapVanishSnap(int i) { m_points[i].snap = m_points[i].snap ? 0 : 1; }
  int IsVanishLock(int i) const { return m_points[i].lock; }
  void SetVanishLock(int on, int i);
  void SwapVanishLock(int i) { SetVanishLock(m_points[i].lock ? 0 : 1, i); }
  int IsShowHorzLine() const { return m_showHorzLine; }
  void SetShowHorzLine(int on) { m_showHorzLine = on; }
  int GetEyeLevelLock() const { return m_eyeLevelLock; }
  int IsEyeLevelLock() const { return EyeLevelUsable() && m_eyeLevelLock == 1; }
  void SetEyeLevelLock(int on);
  void SwapEyeLevelLock() { SetEyeLevelLock(m_eyeLevelLock ? 0 : 1); }
  int GetPointStab() const { return m_pointStab; }
  int IsPointStab() const { return EyeLevelUsable() && m_pointStab == 1; }
  void SetPointStab(int on);
  void SwapPointStab() { SetPointStab(m_pointStab ? 0 : 1); }
  const UCPointD &GetStabOffset() const { return m_stabOffset; }

  // Dragging.
  void SelectRotateOffset(QVPageView *view, int i, const UCPointD &delta, const UCPoint *cursor);
  void SelectMidOffset(QVPageView *view, int i, const UCPointD &delta, const UCPoint *cursor, int guide, int handle);
  void RevisionMidPoint(QVPageView *view, int i, int j);
  void RevisionMidPoint(QVPageView *view);

  // Kinds and snapping.
  void SwapVanishType(QVPageView *view, int i);
  int ChangePerspective(QVPageView *view, int kind);
  void ResetPosition(QVPageView *view, int kind);
  double GetParallelDegree(int i, const UCPointD &position, double resolution) const;
  // start in page pixels, angle in degrees; the result in page pixels.
  UCPointD GetSnapVanishPoint(const UCPointD &start, double angle, double resolution, int &index) const;

  // The assist lines into an image whose origin (pixels at its resolution) lies at the page's origin.
  void DrawVanishLine(QVRuler *ruler, UCVOffscreen *image, const UCPoint &origin, int32_t width) const;

 protected:
  void PointAlignStab(int i, const UCPointD &delta, const UCPoint *cursor, double tolerance);
  static void DrawPoint(QVPageView *view, QVBitmap *bitmap, const UCPointD &p, uint32_t colour, int kind);
  // Start and end angles (degrees) of the fan from P that covers the area, one line along P-G. P and G
  // in page pixels; with a view the corners are measured on screen.
  static void GetAssistLineAngle(const UCRect &area, const UCPoint &p, const UCPoint &g, QVPageView *view,
                                 double step, double &start, double &end);

 private:
  bool EyeLevelUsable() const { return m_vanishCount >= 3 && m_showHorzLine == 1; }
  // Vertex index to point, guide (-1 the point itself) and guide point; false beyond the last vertex.
  bool Locate(int index, int &point, int &guide, int &which) const;
  int AnyLocked() const;
  void MoveOntoEyeLevel(int i);
  void PlaceTwoGuides(int k, double degrees, double radius);
  void ToParallelBare(QVPageView *view, int i);
  void ToConverging(QVPageView *view, int i);

  int32_t m_vanishCount = 3;
  _POINT m_points[kMaxPoints];
  int32_t m_showHorzLine = 1;
  int32_t m_dragVanish = -1, m_dragGuide = -1, m_dragHandle = -1;
  int32_t m_dragRotateGuide = -1;
  int32_t m_eyeLevelLock = 1;
  int32_t m_pointStab = 0;
  UCPointD m_stabOffset;
};
