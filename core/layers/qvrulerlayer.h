// The panel frame-line layer on the ruler layer, as far as the layer model asks about it.
#pragma once

#include "core/frames/qvrulerlayer.h"

// The panel frame-line layer (kind word 0x400001): a ruler layer whose closed panels can be filled white.
class QVFrameLineLayer : public QVRulerLayer {
 public:
  QVFrameLineLayer() { SetLayerType(QVKIND_FRAME_LINE); }
  using QVRulerLayer::Create;
  void Create(UCString name, int, int) {
    QVRulerLayer::Create(name);
    SetLayerType(QVKIND_FRAME_LINE);
  }
  int GetFillWhite() const { return m_fillWhite; }
  void SetFillWhite(int on) { m_fillWhite = on; }
  // The closed panels' outlines (filled white when the layer says so) into the drawing layer.
  int FrameLineRenderForRaster(QVLayer *target);
  int FrameLineRenderForVector(QVLayer *target);

 private:
  int m_fillWhite = 0;
};
