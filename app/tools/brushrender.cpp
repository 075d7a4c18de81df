/*
 * Plots single dabs of a brush tip into off-screen images and rebuilds the tip that a preview
 * engine owns. RenderHeadPattern creates the image and hands it to PlotHeadDab, which binds it to
 * a local pattern-draw object, plots once and unbinds it again on both the normal and the throwing
 * path. A smart pointer owns the image until a dab has been plotted; only then does it pass to the
 * caller.
 */
#include "app/tools/brushrender.h"

#include <memory>

#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndraw.h"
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
}  // namespace

void CBrushPreviewEngine::SetShape(const CBrushShapeParam &from) {
  shape = from;
  // The old tip is freed here, so a pointer to it taken before this call is dead afterwards.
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
  // A plot count of 0 counts as failure: the smart pointer deletes the image on return and the
  // caller gets null.
  if (!PlotHeadDab(image.get(), pattern, geometry.width / 2.0, geometry.height / 2.0, diameter, opacity, hardness))
    return nullptr;
  return image.release();
}
