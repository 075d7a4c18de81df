// Pictures of brushes: one dab of a tip; the engines of the stroke preview control and the request
// its pictures are drawn for (the pictures themselves are parampreview.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "app/tools/brushparam.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/thread/ucabort.h"

class UCPattern;
class UCVOffscreen;

// Asks a running render to stop while its counter is non-zero.
class ICFPIAbort : public IUCAbort {
 public:
  explicit ICFPIAbort(const std::atomic<int32_t> *counter) : m_counter(counter) {}
  int IsAbort() override { return m_counter && m_counter->load() != 0 ? 1 : 0; }

 private:
  const std::atomic<int32_t> *m_counter;
};

// What a picture is drawn into; the abort counter may be null.
struct PREVIEWGEOMETRY {
  int32_t bits = 24;
  int32_t width = 0;
  int32_t height = 0;
  double scale1 = 0.5;
  double scale2 = 0.25;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  const std::atomic<int32_t> *abortCount = nullptr;
};

// The raster-brush preview engine: a pattern-draw block, the brush's shape and the tip built from it.
struct CBrushPreviewEngine {
  CBrushPreviewEngine() = default;
  CBrushPreviewEngine(const CBrushPreviewEngine &) = delete;
  CBrushPreviewEngine &operator=(const CBrushPreviewEngine &) = delete;
  ~CBrushPreviewEngine() { FreeBrushTip(tip); }
  // Builds the tip of the shape anew.
  void SetShape(const CBrushShapeParam &from);

  UCPatternDrawParam draw;
  CBrushShapeParam shape;
  BRUSHTIPDATA *tip = nullptr;
};

// The pen and shape preview engine; pen is 1 for pen tools, 0 for shape tools.
struct CPenPreviewEngine {
  explicit CPenPreviewEngine(const QVLengthRange *sizeRange) : general(sizeRange) {}
  CBrushGeneralParam general;
  CBrushShapeParam shape;
  CBrushColorParam color;
  CBrushSamplingParam sampling;
  int32_t pen = 0;
};

// One black dab of the pattern plotted at the centre; 0 when nothing was plotted.
int PlotHeadDab(UCVOffscreen *image, UCPattern *pattern, double cx, double cy, float diameter, int opacity,
                int hardness);
// A new 24-bit image of the geometry's size with one dab at its centre, or null.
UCVOffscreen *RenderHeadPattern(const PREVIEWGEOMETRY &geometry, UCPattern *pattern, float diameter, int opacity,
                                int hardness);
