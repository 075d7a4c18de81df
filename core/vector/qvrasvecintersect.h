// An area, a rectangle in stroke units or a 1-bit mask image with a scale and an offset, tested
// against strokes: points, curves and strokes inside it, and the places where strokes cross its border
// or other strokes. The erasers, joining and smoothing restrict their work with it.
#pragma once

#include <cstdint>

#include "common/image/ucvoffscreenlock.h"
#include "core/vector/qvvec4search.h"

class QVRasVecIntersect {
 public:
  struct LINE_INTERSECT {
    int32_t kind;  // 0 enters the area, 1 leaves it, 2 crosses another line
    QVVCurve *curve;
    float t;
    UCPoint edgeFrom;  // the cutting edge's direction, when asked for
    UCPoint edgeTo;
    int32_t otherEndCut;
    int32_t sameDirection;
    UCPoint buttPoint;
    UCPoint otherEnd;
  };
  struct OTHER_LINE {
    QVVStroke *stroke;
    UCPoint offset;  // added to the other stroke's coordinates
  };

  QVRasVecIntersect() = default;
  QVRasVecIntersect(const QVRasVecIntersect &src);
  QVRasVecIntersect &operator=(const QVRasVecIntersect &src);
  virtual ~QVRasVecIntersect() = default;

  void SetIntersectAreaByVecRect(const UCRect &rect);
  // resolution: of the vector layer; clip and offset in mask pixels.
  void SetIntersectAreaByOffscr(UCVOffscreen *mask, double resolution, const UCRect *clip, const UCPoint *offset);
  void SetOffset(const UCPoint &offset);
  void ClearIntersectArea();
  UCRect &GetBound() { return bound; }
  int HasArea() const { return hasArea; }

  UCPoint PosOffscrToVector(const UCPoint &q) const;
  UCPoint PosVectorToOffscr(const UCPoint &p) const;
  UCRect RectVectorToOffscr(const UCRect &r) const;
  UCRect RectOffscrToVector(const UCRect &r) const;

  int IsPointInArea(const UCPoint &p);
  // whole 1: entirely inside; 0: any part inside.
  int IsCurveInArea(QVVCurve *curve, int whole);
  int IsStrokeInArea(QVVStroke *stroke, int whole);
  // Marks the strokes inside with the selected flag; earlier marks stay. The layer kind lives above
  // this library, so its index and selection flag are reached where it is known.
  int SelectStroke(QVVec4Search *search, int whole);
  template <class Layer>
  int SelectStroke(Layer *layer, int whole) {
    const int any = SelectStroke(layer->GetSearch(), whole);
    if (any) layer->SetVectorSelect(1);
    return any;
  }

  // inside carries the state from curve to curve; prime it with the stroke's first point.
  int IntersectCurve(QVVCurve *curve, int straight, UCTArray<LINE_INTERSECT> &out, int &inside, int withEdge);
  int IntersectStroke(QVVStroke *stroke, UCTArray<LINE_INTERSECT> &out, int &inside, int withEdge);
  // Appends the crossings with the other lines (kind 2).
  int IntersectStrokeAtOtherLine(QVVStroke *stroke, UCTArray<OTHER_LINE> &others, UCTArray<LINE_INTERSECT> &out,
                                 int withEdge);

 protected:
  void TraceSeveralPixel(const UCPoint &in, const UCPoint &out, int steps, UCPoint &first, UCPoint &second);
  void TraceShortVector(QVVCurve *curve, float t, UCPoint &after, UCPoint &before);
  // Where this stroke's outline meets the cut edge of the other line's end; 0 when that end has no cut.
  int CalcButtPoint(QVVStroke *stroke, QVVCurve *curve, float t, QVVStroke *other, QVVCurve *otherCurve, float otherT,
                    const UCPoint &d, LINE_INTERSECT &r);
  int MaskPixel(int x, int y);
  UCRect CurveBox(QVVCurve *curve, int straight) const;

  UCVOffscreen *areaMask = nullptr;
  UCVOffscreenAutoLock maskLock;
  int32_t byMask = 0;
  UCRect bound{0, 0, 0, 0};
  UCRect maskRect{0, 0, 0, 0};
  int32_t hasArea = 0;
  double scale = 1.0;
  double invScale = 1.0;
  UCPoint offset{0, 0};
};
