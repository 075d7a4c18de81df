// Free and perspective transforms of line work by four bound points: the corners of a source box and
// the quadrilateral they are dragged to. A strictly convex target gives a plane homography; any other a
// bilinear interpolation over the target with a one-axis perspective warp per axis. Points, the
// vertices of a ruler and whole stroke stores (with their width samples) are mapped.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/vector/qvvec4search.h"

class QVRulerObject;

class QVVec4Transform {
 public:
  QVVec4Transform();
  QVVec4Transform(const QVVec4Transform &) = default;
  QVVec4Transform &operator=(const QVVec4Transform &) = default;
  virtual ~QVVec4Transform() = default;

  // Both leave everything unchanged unless the bounds are accepted and the target is a homography target.
  void TransformPoints(UCPointD *pts, int n, const UCPointD src[4], const UCPointD dst[4]);
  void TransformRuler(QVRulerObject *ruler, const UCPointD src[4], const UCPointD dst[4]);
  // Appends transformed copies of every stroke of from to the index to; changed receives the area.
  void ApplyTransform(QVVec4DataBase *from, QVVec4Search *to, const UCPointD src[4], const UCPointD dst[4],
                      int pressure, UCRect &changed);
  template <class Layer>
  void ApplyTransform(Layer *from, Layer *to, const UCPointD src[4], const UCPointD dst[4], int pressure,
                      UCRect &changed) {
    ApplyTransform(from->GetDataBase(), to->GetSearch(), src, dst, pressure, changed);
  }

  int IsFlip() const { return m_flip; }
  int IsProjective() const { return m_projective; }
  int IsDiagonal() const { return m_diagonal; }
  const double *GetCoef() const { return m_coef; }

 protected:
  int SetupBoundPoint(const UCPointD src[4], const UCPointD dst[4]);
  void CalcParam();
  UCPointD ConvTransformPoint(const UCPointD &p) const;
  UCPoint ConvTransformPoint(const UCPoint &p) const;
  void ConvTransformPres(QVVCurve *from, QVVCurve *to) const;

 private:
  struct Warp {
    double numX, numY, denX, denY, den1;
  };
  // The clamped box fractions of p and their warped forms.
  void Fractions(const UCPointD &p, double &c, double &d, double &cw, double &dw) const;
  static double ApplyWarp(const Warp &w, double c, double d, double fallback);

  UCPointD m_source[4];
  UCPointD m_target[4];
  double m_xRatioNear = 0, m_xRatioFar = 0;
  Warp m_xWarp{};
  double m_yRatioNear = 0, m_yRatioFar = 0;
  Warp m_yWarp{};
  double m_xScale = 0, m_yScale = 0;
  int32_t m_flip = 0;
  int32_t m_projective = 0;
  int32_t m_diagonal = 0;
  double m_coef[8] = {};
  double m_inverse[9] = {};
};
