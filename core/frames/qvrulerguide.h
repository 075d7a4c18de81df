// The guide rulers the pen tools snap to: focus lines (kind 4), parallel lines (5), free-emit lines (7),
// concentric circles (8) and symmetry rays (9). They show in the page view and steer strokes; they are
// never drawn into images. Points are in ruler space (1/9600 inch).
#pragma once

#include <cstdint>

#include "core/frames/qvrulerguidebase.h"

class QVRulerConcentrateV3 : public QVRulerSpecialObject {
 public:
  static constexpr int kType = 4;
  explicit QVRulerConcentrateV3(RulerObjectType type = kType);

  using QVRulerObject::GetPoint;
  int IsSelected() const override { return IsVertexSelected(0); }
  void CopyMembers(const QVRulerObject &src) override;
  int GetVertexCount() const override { return 1; }
  UCPointD GetPoint(int) const override { return m_centre.point; }
  UCPointD *GetPointDirect(int) override { return &m_centre.point; }
  void SetPoint(int i, const UCPointD &p) override;
  int IsVertexSelected(int) const override { return m_centre.selected; }
  int IsLineSelected(int) const override { return 0; }
  int GetVertexSelectID(int) const override { return 0; }
  int GetLineSelectID(int) const override { return 0; }
  void SelectVertex(int, int value) override { m_centre.selected = value; }
  void SelectLine(int, int) override {}
  void ResetPosition(QVPageView *view) override;
  int HorzRulerLine(QVPageView *) override { return 0; }
  int VertRulerLine(QVPageView *) override { return 0; }
  void Read(UCArchive &ar) override;
  void Write(UCArchive &ar) const override;
  void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) override;
  void RenderThisThumbnail(UCVOffscreen *image, QVPageInfo *info, uint32_t colour, int) override;
  // The two directions (degrees, [0, 360)) a stroke through p may take: toward and away from the focus.
  // p is in pixels at the resolution.
  virtual void GetSnapDegree(const UCPoint &p, double out[2], double resolution) const;
};

class QVRulerParallelV3 : public QVRulerSpecialObject {
 public:
  static constexpr int kType = 5;
  QVRulerParallelV3();

  using QVRulerObject::GetPoint;
  void CopyMembers(const QVRulerObject &src) override;
  int GetVertexCount() const override { return 0; }
  UCPointD GetPoint(int) const override { return m_centre.point; }
  UCPointD *GetPointDirect(int) override { return &m_centre.point; }
  void SetPoint(int i, const UCPointD &p) override;
  int IsVertexSelected(int) const override { return m_centre.selected; }
  int IsLineSelected(int) const override { return 0; }
  int GetVertexSelectID(int) const override { return 0; }
  int GetLineSelectID(int) const override { return 0; }
  void SelectVertex(int, int value) override { SetSelectID(value == 1 ? 1 : 0); }
  void SelectLine(int, int) override {}
  void ResetPosition(QVPageView *) override { m_angle = 0; }
  int HorzRulerLine(QVPageView *view) override;
  int VertRulerLine(QVPageView *view) override;
  void Read(UCArchive &ar) override;
  void Write(UCArchive &ar) const override;
  void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) override;
  void RenderThisThumbnail(UCVOffscreen *image, QVPageInfo *info, uint32_t colour, int) override;
  // The ruler's direction and its opposite, wherever the point lies.
  void GetSnapDegree(const UCPoint &p, double out[2], double resolution) const;

  // Degrees in page coordinates, y down: 0 horizontal, 90 vertical.
  double GetAngle() const { return m_angle; }
  void SetAngle(double degrees) { m_angle = degrees; }

 private:
  double m_angle = 0;
};

// Vertex 0 is the point lines are emitted from; the further vertices shape the guide.
class QVRulerFreeEmit : public QVRulerObject {
 public:
  static constexpr int kType = 7;
  QVRulerFreeEmit();

  void CopyMembers(const QVRulerObject &src) override;
  void SelectOffset(QVPageView *view, const UCPointD &offset, int whole, UCPoint *point, int keepAngles) override;
  void ResetPosition(QVPageView *view) override;
  void Read(UCArchive &ar) override;
  void Write(UCArchive &ar) const override;
  void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) override;
};

// Concentric ellipses about the centre, equally flattened and turned. Vertex 0 is the centre, 1..4 the
// axis handles of the reference ellipse, which drawing keeps on it.
class QVRulerCircles : public QVRulerConcentrateV3 {
 public:
  static constexpr int kType = 8;
  QVRulerCircles();

  using QVRulerObject::GetPoint;
  int IsSelected() const override;
  void CopyMembers(const QVRulerObject &src) override;
  int GetVertexCount() const override { return QVRulerObject::GetVertexCount() + 1; }
  UCPointD GetPoint(int i) const override;
  UCPointD GetPoint(int i, QVPageView *) const override { return GetPoint(i); }
  UCPointD *GetPointDirect(int i) override;
  void SetPoint(int i, const UCPointD &p) override;
  int IsVertexSelected(int i) const override;
  void SelectVertex(int i, int value) override;
  void SelectOffset(QVPageView *view, const UCPointD &offset, int whole, UCPoint *point, int keepAngles) override;
  void Read(UCArchive &ar) override;
  void Write(UCArchive &ar) const override;
  void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) override;

  // A new ruler along the reference ellipse (the caller owns it): a closed 32-vertex curve for a
  // non-zero mode, its straightened form for 0.
  QVRulerObject *CreateSampleCircle(QVPageView *view, uint32_t mode) const;

  double GetFlatness() const { return m_flatness; }
  void SetFlatness(double f) { m_flatness = f; }
  double GetScale() const { return m_scale; }
  void SetScale(double s) { m_scale = s; }
  double GetRadius() const { return m_radius; }
  void SetRadius(double r) { m_radius = r; }
  double GetRotation() const { return m_rotation; }
  void SetRotation(double degrees) { m_rotation = degrees; }
  uint32_t GetCirclesType() const { return m_circlesType; }
  void SetCirclesType(uint32_t type) { m_circlesType = type; }

  // A point of the ellipse of radius r at angle a (degrees): the drawing form, or the sample circle's
  // (walked from the other end of the first axis).
  UCPointD EllipsePoint(double a, double r, int sampleForm) const;

 private:
  double m_flatness = 1.0;
  double m_scale = 1.0;
  double m_radius = 6400.0;
  double m_rotation = 0.0;
  uint32_t m_circlesType = 0;
};

// A centre and 2..12 rays evenly spaced about it. Vertex 0 is the centre, vertex i guide i - 1.
class QVRulerSymmetry : public QVRulerSpecialObject {
 public:
  static constexpr int kType = 9;
  static constexpr int kMaxGuides = 12;
  struct GUIDE {
    UCPointD point;
    int32_t selected = 0;
  };
  QVRulerSymmetry();

  using QVRulerObject::GetPoint;
  using QVRulerObject::ResetPosition;
  int IsSelected() const override { return IsVertexSelected(0); }
  void CopyMembers(const QVRulerObject &src) override;
  int GetVertexCount() const override { return m_count >= 2 ? m_count + 1 : 0; }
  UCPointD GetPoint(int i) const override;
  UCPointD *GetPointDirect(int i) override;
  void SetPoint(int i, const UCPointD &p) override;
  int IsVertexSelected(int i) const override;
  int IsLineSelected(int i) const override;
  int GetVertexSelectID(int) const override { return 0; }
  int GetLineSelectID(int) const override { return 0; }
  void SelectVertex(int i, int value) override;
  void SelectLine(int i, int value) override { SelectVertex(i, value); }
  void SelectOffset(QVPageView *view, const UCPointD &offset, int whole, UCPoint *point, int keepAngles) override;
  void ResetPosition(QVPageView *view) override { ResetPosition(view, 1, 2); }
  int HorzRulerLine(QVPageView *view) override;
  int VertRulerLine(QVPageView *view) override;
  void Read(UCArchive &ar) override;
  void Write(UCArchive &ar) const override;
  void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) override;
  void RenderThisThumbnail(UCVOffscreen *image, QVPageInfo *info, uint32_t colour, int) override;
  // Mode non-zero: 2..12 rays; mode 0: 2 or 4.
  virtual void ResetPosition(QVPageView *view, int mode, int count);
  // Leaves the output as it was: strokes are repeated, not steered.
  virtual void GetSnapDegree(const UCPoint &, double[2], double) const {}

  // The direction of the centre seen from guide 0, plus 90 degrees, not normalised.
  double GetSymmetryAngle() const;
  // Lays the rays out again for the new count about an unselected guide, and deselects every guide.
  void SetSymmetricCount(QVPageView *view, int count);
  int GetSymmetricCount() const { return m_count; }
  int GetSymmetryMode() const { return m_mode; }

 protected:
  // Spaces every ray evenly, keeping guide a's direction, at a fixed distance on screen.
  void SetGuide(QVPageView *view, int a);

 private:
  int32_t m_count = 0;
  int32_t m_mode = 1;
  GUIDE m_guides[kMaxGuides];
};
