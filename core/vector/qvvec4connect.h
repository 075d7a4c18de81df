// Joining a new stroke with the existing strokes of the same colour and pen head that it runs along or
// touches within a distance: the new stroke keeps its geometry where they overlap, the other stroke's
// overlapping part goes, its parts beyond the overlap are attached to the new stroke's ends, and the
// widths merge to the wider of the two.
#pragma once

#include <cstdint>

#include "core/vector/qvrasvecintersect.h"

class QVVec4Connect : public QVRasVecIntersect {
 public:
  struct PRES_PAIR_DATA {
    QVVCurve *curveA;
    float tA, scaleA, angleA, ratioA;
    QVVCurve *curveB;
    float tB, scaleB, angleB, ratioB;
  };

  QVVec4Connect() = default;
  QVVec4Connect(const QVVec4Connect &) = default;
  QVVec4Connect &operator=(const QVVec4Connect &) = default;
  ~QVVec4Connect() override = default;

  // 1 when a join was made; deleted receives the strokes the join freed. When a join fails, the strokes
  // are left as they were, nothing is staged, and the error is passed on.
  int ConnectStroke(QVVec4Search *search, QVVStroke *&stroke, int distance, UCRect &changed,
                    UCTArray<QVVStroke *> *deleted);

 protected:
  int SearchNearestStroke(const UCPoint &p, QVVStroke *&found);
  int FindMergeStartPoint(QVVCurve *curve, QVVCurve *&found, float &t);
  void FindSeparatePoint(QVVCurve *curve, float t, QVVCurve *&separation);
  int CheckHeadAndTailB(int &direction);
  int DecideMerge(int direction);
  void MergeTwoStroke(QVVec4Search *search);
  void MergePressure(float R);
  PRES_PAIR_DATA CreatePresPair(QVVCurve *curveA, float tA, QVVCurve *curveB, float tB) const;
  void MakeLineScaleFromPair(const PRES_PAIR_DATA &pair, QVVLineScale *sample, float t, float R) const;
  void ClearTempParam();
  // Gives s back the contents of its copy, allocating nothing.
  static void Restore(QVVStroke *s, QVVStroke *copy);

  QVVStroke *stroke = nullptr;
  QVVStroke *partner = nullptr;
  int32_t distance = 0;
  int32_t noPressure = 0, partnerNoPressure = 0, useAngle = 0, partnerUseAngle = 0, useRatio = 0, partnerUseRatio = 0;
  UCTArray<QVVStroke *> candidates;
  UCTArray<PRES_PAIR_DATA> pairs;
  int32_t headMode = 0, tailMode = 0, onePair = 0;
  float partnerRadius = 0;  // B's radius before the merge
  struct SAVED_STROKE {
    QVVStroke *stroke, *copy;
    int32_t complete;
  };
  UCTArray<SAVED_STROKE> saved;
};
