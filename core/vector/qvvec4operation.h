// Stateless operations on strokes: blending directions and width samples, nearest points, walking by
// distance, dividing and repairing curves, joining and copying strokes, crossings of two strokes, and
// the width profile, corners and cut ends of a finished stroke. Edits that take an index stay staged
// there until its ApplyEditStroke.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "core/vector/qvlinesegment.h"
#include "core/vector/qvvec4search.h"

class QVVectorV4Layer;

namespace QVVEC4OPERATION {

struct TWO_LINE_INTERSECT {
  QVVCurve *curve;       // of the examined stroke
  float t;
  QVVCurve *otherCurve;  // for an end probe, the other stroke's first (head) or last (tail) curve
  float otherT;          // 0 for a head probe, 1 for a tail probe
  int32_t endFlag;       // found with the last end probe
};

struct HEAD_TAIL_INFO {
  QVLinearLine line;
  UCRect bound;
  int32_t head;
};

// --- measuring and reshaping ---

// A fraction u of the way from a to b, the shorter way round; degrees in [0, 360).
float CalcDirectionBetweenTwo(float a, float b, float u);
// Writes nothing for a curve without samples or a t beyond its last sample.
void CalcLineScaleFromT(QVVCurve *curve, float t, int wantAngle, int wantRatio, float &scale, float &angle,
                        float &ratio);
// bestSq is the caller's running best, so several strokes can be searched with one best.
int FindNearestPoint(QVVStroke *stroke, const UCPoint &p, int r, UCPoint &nearest, int &bestSq, QVVCurve **curve,
                     float *t);
// Examines only the curve whose vertex is nearest and the one before it.
int FindNearestPointFast(QVVStroke *stroke, const UCPoint &p, int r, UCPoint &nearest, QVVCurve **curve, float *t);
// By chord lengths; beyond is 1 when the stroke is shorter than distance.
UCPoint CalcPointFromDistanceRough(QVVStroke *stroke, double distance, int fromHead, QVVCurve *&curve, float &t,
                                   int &beyond);
// Replaces the curve by two, linked where it was.
void DivideCurve(QVVCurve *curve, float t, QVVCurve *&first, QVVCurve *&second);
void DivideCurve(QVVCurve *curve, float t);
int DivideStroke(QVVec4Search *index, UCPoint &point, QVVCurve *curve, float t, QVVStroke *&before,
                 QVVStroke *&after, int &atStart, int &atEnd);
int DivideTooSharpCurve(QVVCurve *curve);
int DivideTooSharpCurve(QVVStroke *stroke, QVVec4Search *index);
void DivideLongCurve(QVVStroke *stroke, int maxLength);
int DeleteTooShortCurve(QVVCurve *curve, QVVec4Search *index);
int DeleteTooShortCurve(QVVStroke *stroke, QVVec4Search *index);
void FixStrokeVertex(QVVStroke *stroke);
// a absorbs b: a's tail meets b's head after the optional reversals.
void ConnectStrokeEdge(QVVStroke *a, QVVStroke *b, int reverseA, int bForward, QVVec4Search *index);
// Copies are entered into the index's blocks at once.
QVVStroke *CopyStroke(QVVStroke *source, QVVec4Search *index, UCMatrix2D *matrix, int keepAllFlags);
void CopyAllStroke(QVVec4DataBase *from, QVVec4Search *to, UCMatrix2D *matrix, int keepAllFlags, int skipWhite);
// The layer kind lives above this library, so its store and index are reached where it is known.
template <class Layer>
void CopyAllStroke(Layer *from, Layer *to, UCMatrix2D *matrix, int keepAllFlags, int skipWhite) {
  CopyAllStroke(from->GetDataBase(), to->GetSearch(), matrix, keepAllFlags, skipWhite);
}
// Appends to out; b's points are taken plus offset.
int FindTwoStrokeIntersect(QVVStroke *a, QVVStroke *b, UCTArray<TWO_LINE_INTERSECT> &out, UCPoint offset,
                           int withEnds);

// --- width, corners and cut ends ---

void ClearPressure(QVVStroke *stroke);
void MakeDefaultPressure(QVVStroke *stroke);
void ScalePressureForWholeLine(QVVStroke *stroke, float factor);
// Entry and exit tapers over in and out units of arc length; type flags are left to the caller.
void MakeInOutPressure(QVVStroke *stroke, float in, float out);
// Null for a first curve.
QVVCorner *MakeCorner(QVVCurve *curve);
void RemakeCornerInStroke(QVVStroke *stroke);
void RemakeStrokeEdge(QVVStroke *stroke, int atHead);
void SharpenClosedStrokeEdge(QVVStroke *stroke);

}  // namespace QVVEC4OPERATION
