// Simplifying and smoothing existing strokes: neighbouring curves that one curve can replace within a
// tolerance are merged, corners optionally rounded off and control points relaxed, and width samples
// lying close together thinned. The tolerance grows with the smoothing level.
#pragma once

#include <cstdint>

#include "core/vector/qvrasvecintersect.h"

class QVVec4Smooth : public QVRasVecIntersect {
 public:
  QVVec4Smooth() = default;
  QVVec4Smooth(const QVVec4Smooth &) = default;
  QVVec4Smooth &operator=(const QVVec4Smooth &) = default;
  ~QVVec4Smooth() override = default;

  // mode 1 rounds corners off, 2 is the vectoriser's accumulated limit. 1 when a stroke was
  // processed; after a user abort the finished strokes are applied and 1 or 0 answered, any other
  // error is passed on after they are applied.
  int SmoothLine(QVVec4DataBase *store, QVVec4Search *search, int level, int mode, int wholeStroke, int selection,
                 UCRect &changed);
  template <class Layer>
  int SmoothLine(Layer *layer, int level, int mode, int wholeStroke, int selection, UCRect &changed) {
    return SmoothLine(layer->GetDataBase(), layer->GetSearch(), level, mode, wholeStroke, selection, changed);
  }
  void SmoothLineForVectorize(QVVec4DataBase *store, QVVec4Search *search, int level, int factor);

  void SetupParamFromSmoothLevel(int level, int factor);
  void SmoothStroke(QVVStroke *stroke, int passes, QVVec4Search *search);
  int SmoothCorner(QVVStroke *stroke);
  int SmoothCenterLine(QVVStroke *stroke);
  int CalcControlPoint(QVVCurve *first, QVVCurve *second, int check, UCPoint &control);
  // Replaces first and second by second.
  void ConnectCurve(QVVCurve *first, QVVCurve *second, const UCPoint &control);
  void ReduceCurveRatio(QVVStroke *stroke);
  int SmoothPressure(QVVStroke *stroke);

 protected:
  int InArea(QVVCurve *curve) { return wholeStroke || IsCurveInArea(curve, 0); }
  // The strokes processed so far are applied, whatever ends the run.
  int Run(QVVec4DataBase *store, QVVec4Search *search, int passes, int selectedOnly, int fromIndex, UCRect &changed,
          int sort);

  int32_t wholeStroke = 0;
  int32_t mode = 0;
  double ratio = 0;
  int32_t maxDistSq = 0;
  int32_t maxDevSq = 0;
  int32_t minSampleDistSq = 0;
  double maxArea = 0;
};
