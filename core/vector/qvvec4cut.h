// Applying an area to a layer's strokes: erasing or recolouring the parts inside, deleting the strokes
// it touches, and copying them to another layer. Strokes are cut where they cross the area's border and
// each new end is shaped along the border. Everything stays staged in the search indexes until their
// ApplyEditStroke.
#pragma once

#include <cstdint>

#include "core/vector/qvrasvecintersect.h"

class QVVec4Cut : public QVRasVecIntersect {
 public:
  struct STROKE_CUT_INFO {
    QVVStroke *stroke;
    int32_t inside;
    int32_t headType;  // 0 none, 1 cut along the edge A-B
    UCPoint headA, headB;
    int32_t tailType;
    UCPoint tailA, tailB;
  };

  // A layer to trim against: its index and (its real offset - this layer's) x 16.
  struct TRIM_LAYER {
    QVVec4Search *search;
    UCPoint offset;
  };

  QVVec4Cut() = default;
  QVVec4Cut(const QVVec4Cut &) = default;
  QVVec4Cut &operator=(const QVVec4Cut &) = default;
  ~QVVec4Cut() override = default;

  // mode 0 erases the parts inside, 1 every stroke touching the area, 2 every stroke wholly inside;
  // what is removed is copied into dest when given.
  // trim 1 erases back to the crossings with the layer's own strokes, 2 with those of the layers given
  // (the visible vector layers of the page).
  int CutLineInOffscreen(QVVec4Search *search, unsigned mode, UCRect &changed, QVVec4Search *dest, UCRect *destChanged,
                         int trim = 0, const UCTArray<TRIM_LAYER> *pageLayers = nullptr);
  template <class Layer>
  int CutLineInOffscreen(Layer *layer, unsigned mode, UCRect &changed, Layer *dest, UCRect *destChanged) {
    return CutLineInOffscreen(layer->GetSearch(), mode, changed, dest ? dest->GetSearch() : nullptr, destChanged);
  }
  void MakeEraserExtendLine(QVVStroke *stroke, int atHead, const UCPoint &target, int type);
  void CutLCurveAtOtherLine(QVVStroke *stroke, QVVec4Search *own, const UCTArray<TRIM_LAYER> &layers,
                            QVVec4Search *dest);
  // Copies the strokes inside into dest; mode 0 keeps only the parts inside.
  int CopyLineInOffscreen(QVVec4Search *search, unsigned mode, UCRect &changed, QVVec4Search *dest,
                          UCRect &destChanged);
  // The selected strokes, copied into dest when given and removed when cut is set.
  static int CutOrCopySelectedLine(QVVec4Search *search, int cut, UCRect &changed, QVVec4Search *dest,
                                   UCRect *destChanged);
  // layerDepth 16 or less recolours to 2-bit black or white.
  int ChangeColorInOffscreen(QVVec4Search *search, int layerDepth, uint32_t colour, UCRect &changed);
  void CutStrokeAtIntersect(QVVStroke *stroke, QVVec4Search *search, QVVec4Search *dest, int deleteOutside,
                            UCTArray<QVVStroke *> *kept);

  void DivideStrokeAtIntersect(QVVStroke *stroke, UCTArray<LINE_INTERSECT> &list, int inside, QVVec4Search *search,
                               UCTArray<QVVStroke *> &pieces, UCTArray<int> &flags);
  // 0 when the cut consumes the piece.
  int MakeEraserEdge(QVVStroke *stroke, int atHead, const UCPoint &A, const UCPoint &B);

 private:
  void DivideAtBorder(QVVStroke *stroke, QVVec4Search *search, UCTArray<QVVStroke *> &pieces, UCTArray<int> &flags);
  void Copy(QVVStroke *stroke, QVVec4Search *dest);
};
