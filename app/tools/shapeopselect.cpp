#include "app/tools/shapeop.h"

// The selection tools bring the selection change; until then a shape leaves the selection as it is.

int CShapeLineOp::ApplyToSelection(UCRect *out, CPageView *, int, int, CFloodParam *, int) {
  if (out) out->SetRectEmpty();
  return 0;
}

int CShapeFaceOp::ApplyToSelection(UCRect *out, CPageView *, int, int, CFloodParam *, int) {
  if (out) out->SetRectEmpty();
  return 0;
}
