#include "app/tools/brushrender.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/tools/toolvalues.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndraw.h"
#include "common/brush/ucstroke.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {
struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

ImagePtr newImage(int bits, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  ImagePtr image(UCVOffscreen::CreateOffscreen(bits));
  if (!image) return nullptr;
  image->Create(ucGetVirtualMemory(), width, height, 150.0);
  return image;
}

void attach(UCPatternDraw &draw, UCVOffscreen *image) {
  UCPatternDraw::PDOFFSCREENINFO info;
  info.pDst = image;
  info.bUseComposite = 0;
  draw.SetOffscreen(info, 0);
}

// The tip of a shape in a pattern-draw block.
void applyTip(UCPatternDrawParam &draw, const BRUSHTIPDATA *tip, int headType) {
  UCPatternDrawParam::PDPARAM_PATTERN pattern;
  pattern.nKind = std::clamp(headType, 0, 3);
  if (tip && tip->pattern) {
    pattern.nKind = UCPatternDrawParam::KIND_IMAGES;
    pattern.pPatterns[0] = tip->pattern;
    pattern.nPatternCount = 1;
  }
  draw.SetPatternParam(pattern);
  UCPatternDrawParam::PDPARAM_ROTATE rotate;
  rotate.fAngle = tip ? static_cast<float>(tip->angle) : 0.0f;
  draw.SetRotateParam(rotate);
}

// The sample stroke: a wave across the image; the pressure rises and falls where the ends taper.
bool drawSample(UCPatternDraw &draw, int width, int height, int taperIn, int taperOut) {
  UCLinerStroke path;
  const double left = width * 0.1, span = width * 0.8;
  const int steps = std::max(2, static_cast<int>(span / 4));
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    UCStrokePoint p;
    p.x = left + span * t;
    p.y = height / 2.0 - std::sin(t * 6.283185307179586) * height * 0.25;
    double pressure = 1.0;
    if (taperIn && t < 0.3) pressure = std::min(pressure, t / 0.3);
    if (taperOut && t > 0.7) pressure = std::min(pressure, (1.0 - t) / 0.3);
    p.pressure = static_cast<float>(std::max(0.05, pressure));
    if (i == 0)
      path.FirstStore(p);
    else
      path.Store(p);
  }
  draw.DrawStroke(nullptr, &path, 1);
  return !draw.IsStopped();
}
}  // namespace

void CBrushPreviewEngine::SetShape(const CBrushShapeParam &from) {
  shape = from;
  FreeBrushTip(tip);
  tip = BuildBrushTip(shape);
}

int PlotHeadDab(UCVOffscreen *image, UCPattern *pattern, double cx, double cy, float diameter, int opacity,
                int hardness) {
  if (!image || !pattern) return 0;
  UCPatternDraw draw;
  attach(draw, image);
  UCPatternDrawParam param;
  draw.BeginDraw(&param);
  UCPatternDrawParam::PLOTPATTERNPARAM dab;
  dab.pPattern = pattern;
  dab.crColor = 0xFF000000u;
  dab.ptCenter = UCPointD(cx, cy);
  dab.fSize = diameter;
  dab.nOpacity = opacity;
  dab.nHardness = hardness;
  dab.fSizeScale = dab.fOpacityScale = dab.fHardnessScale = 1.0f;
  int plotted = 0;
  try {
    plotted = draw.PlotPattern(nullptr, dab);
  } catch (...) {
    draw.EndDraw(nullptr);
    draw.ReleaseOffscreen();
    throw;
  }
  draw.EndDraw(nullptr);
  draw.ReleaseOffscreen();
  return plotted;
}

UCVOffscreen *RenderHeadPattern(const PREVIEWGEOMETRY &geometry, UCPattern *pattern, float diameter, int opacity,
                                int hardness) {
  if (!pattern) return nullptr;
  ImagePtr image = newImage(24, geometry.width, geometry.height);
  if (!image) return nullptr;
  if (!PlotHeadDab(image.get(), pattern, geometry.width / 2.0, geometry.height / 2.0, diameter, opacity, hardness))
    return nullptr;
  return image.release();
}

UCVOffscreen *RenderPenPreview(const PREVIEWGEOMETRY &geometry, const CPenPreviewEngine &engine,
                               const CBrushShapeParam &shape, const CBrushColorParam &color,
                               const CBrushSamplingParam &sampling, int pen) {
  ICFPIAbort abort(geometry.abortCount);
  if (abort.IsAbort()) return nullptr;
  ImagePtr image = newImage(geometry.bits, geometry.width, geometry.height);
  if (!image) return nullptr;
  BRUSHTIPDATA *tip = BuildBrushTip(shape);
  UCPatternDrawParam param;
  applyTip(param, tip, shape.m_headType);
  UCPatternDrawParam::PDPARAM_SIZE size;
  size.nSize = std::clamp(LengthToViewPixels(nullptr, engine.general.m_size, 1), 1, std::max(1, geometry.height / 3));
  const bool tapers = (sampling.GetFlags() & CBrushSamplingParam::kHasTaperToggles) &&
                      (sampling.m_taperIn || sampling.m_taperOut);
  // Pens follow the pressure; shapes keep one width.
  if (pen || tapers) size.nControl = UCPatternDrawParam::CONTROL_PRESSURE;
  param.SetSizeParam(size);
  UCPatternDrawParam::PDPARAM_COLOR ink;
  ink.nOpacity = std::clamp(color.m_opacity * 255 / 100, 0, 255);
  param.SetColorParam(ink);
  UCPatternDraw draw;
  attach(draw, image.get());
  draw.SetAbort(&abort);
  draw.BeginDraw(&param);
  bool done = false;
  try {
    done = drawSample(draw, geometry.width, geometry.height, tapers && sampling.m_taperIn,
                      tapers && sampling.m_taperOut);
  } catch (...) {
    done = false;
  }
  draw.EndDraw(nullptr);
  draw.ReleaseOffscreen();
  FreeBrushTip(tip);
  return done ? image.release() : nullptr;
}

UCVOffscreen *RenderBrushPreview(const PREVIEWGEOMETRY &geometry, const CBrushPreviewEngine &engine) {
  ICFPIAbort abort(geometry.abortCount);
  if (abort.IsAbort()) return nullptr;
  ImagePtr image = newImage(geometry.bits, geometry.width, geometry.height);
  if (!image) return nullptr;
  UCPatternDrawParam param(engine.draw);
  applyTip(param, engine.tip, engine.shape.m_headType);
  UCPatternDrawParam::PDPARAM_SIZE size;
  param.GetSizeParam(size);
  size.nSize = std::clamp(size.nSize, 1, std::max(1, geometry.height / 3));
  param.SetSizeParam(size);
  UCPatternDraw draw;
  attach(draw, image.get());
  draw.SetAbort(&abort);
  draw.BeginDraw(&param);
  bool done = false;
  try {
    done = drawSample(draw, geometry.width, geometry.height, 0, 0);
  } catch (...) {
    done = false;
  }
  draw.EndDraw(nullptr);
  draw.ReleaseOffscreen();
  return done ? image.release() : nullptr;
}
