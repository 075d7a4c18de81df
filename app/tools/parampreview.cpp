#include "app/tools/parampreview.h"

UCVOffscreen *MakeParamPreview(const PARAMPREVIEWREQUEST &, CToolParam *, int) { return nullptr; }

UCVOffscreen *MakeVectorStrokePreview(const PARAMPREVIEWREQUEST &, const CBrushGeneralParam *,
                                      const CBrushShapeParam *, const CBrushColorParam *,
                                      const CBrushSamplingParam *, int) {
  return nullptr;
}

UCVOffscreen *MakeRasterStrokePreview(const PARAMPREVIEWREQUEST &, UCPatternDrawParam &) { return nullptr; }

UCVOffscreen *MakeDabPreview(const PARAMPREVIEWREQUEST &, UCPattern *, int, int, int) { return nullptr; }

void AddRandomLineScales(int, QVVCurve *, float, float, int, int) {}
