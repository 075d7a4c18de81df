#include "app/tools/parampreview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/tools/brushparam.h"
#include "app/tools/toolranges.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndraw.h"
#include "common/brush/ucstroke.h"
#include "common/geometry/ulnumber.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4draw.h"

namespace {
constexpr uint32_t kBlack = 0xFF000000u;

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

ImagePtr newImage(int bits, int width, int height, double dpi) {
  if (width <= 0 || height <= 0) return nullptr;
  ImagePtr image(UCVOffscreen::CreateOffscreen(bits));
  if (!image) return nullptr;
  image->Create(ucGetVirtualMemory(), width, height, dpi);
  return image;
}

bool stopped(const PARAMPREVIEWREQUEST &request) { return request.abortCount && request.abortCount->load() != 0; }

bool hasKind(const CBrushControlParam &control, uint32_t kinds) { return (control.m_flags & kinds) != 0; }

// Pen blocks are not brush blocks here: their stamp takes the size, opacity and hardness a brush block
// would fill in, from the same groups.
void fillPenDraw(const CShapeToolParamBase &pen, UCPatternDrawParam &draw) {
  const UCLength &length = pen.m_general.m_size;
  UCPatternDrawParam::PDPARAM_SIZE size;
  size.nSize =
      std::max(1, static_cast<int>(length.GetAsPixelD(length.GetResolution() > 0 ? length.GetResolution() : 600.0)));
  draw.SetSizeParam(size);
  UCPatternDrawParam::PDPARAM_COLOR color;
  color.nOpacity = pen.m_color.m_opacity * 255 / 100;
  draw.SetColorParam(color);
  UCPatternDrawParam::PDPARAM_HARDNESS hardness;
  hardness.nHardness = pen.m_general.m_hardness * 255 / 100;
  draw.SetHardnessParam(hardness);
}

UCPoint units(double x, double y) {
  return UCPoint(static_cast<int>(std::lround(x * 16)), static_cast<int>(std::lround(y * 16)));
}

// The one stroke drawn from a scratch store; null when the request has no area.
UCVOffscreen *renderVector(const PARAMPREVIEWREQUEST &request, const CBrushGeneralParam &general,
                           const CBrushShapeParam &shape, const CBrushColorParam &color,
                           const CBrushSamplingParam *sampling, int sCurve) {
  const int W = request.width, H = request.height;
  ImagePtr coverage = newImage(8, W, H, 600.0);
  if (!coverage) return nullptr;

  QVVec4DataBase store(nullptr);
  store.InitList();
  PEN_HEAD_STRUCT head{};
  head.ratio = static_cast<float>(shape.m_circleRate / 100.0);
  head.angle = static_cast<float>(shape.m_orientation);
  head.kind = static_cast<uint32_t>(shape.m_headType);
  if (head.kind == 2) {
    head.pointCount = std::clamp<int32_t>(shape.m_cornerCount, 0, CBrushShapeParam::kMaxCorners);
    for (int i = 0; i < head.pointCount; ++i) head.points[i] = UCPoint(shape.m_corners[i].x, shape.m_corners[i].y);
  }
  QVVPenHead *pen = store.GetSamePenHead(&head);
  if (!pen) pen = store.AddPenHead(&head);

  const float start = sampling && sampling->m_taperIn ? 0.0f : 1.0f;
  const float end = sampling && sampling->m_taperOut ? 0.0f : 1.0f;
  const CBrushControlParam &sizeControl = general.m_sizeControl;
  const CBrushControlParam &angleControl = shape.m_orientationControl;
  const CBrushControlParam &rateControl = shape.m_rateControl;
  uint32_t flags = QVV_BLACK_2BIT;
  if (start < 1 || end < 1 || hasKind(sizeControl, CBrushControlParam::kPressure | CBrushControlParam::kRandom))
    flags |= QVV_SCALE_RADIUS;
  if (hasKind(angleControl, CBrushControlParam::kStrokeDirection))
    flags |= QVV_TURN_PEN | QVV_SCALE_ANGLE;
  else if (hasKind(angleControl, CBrushControlParam::kRandom))
    flags |= QVV_SCALE_ANGLE;
  if (hasKind(rateControl, CBrushControlParam::kRandom)) flags |= QVV_SCALE_RATIO;

  const double fromHeight = H * request.scale1 * 8;
  const double fromSize = general.m_size.GetAsPixelD(9600.0) * 0.5 * request.scale2;
  const float halfWidth = static_cast<float>(std::min(fromHeight, fromSize));
  QVVStroke *stroke = store.AddStroke(flags, pen, halfWidth, kBlack, nullptr);

  const int randomSize = hasKind(sizeControl, CBrushControlParam::kRandom);
  const int randomAngle = hasKind(angleControl, CBrushControlParam::kRandom);
  const int randomRate = hasKind(rateControl, CBrushControlParam::kRandom);
  QVVCurve *first, *second;
  if (sCurve) {
    first = stroke->AddCurve(units(W / 16.0, 5 * H / 8.0), units(W / 4.0, H / 4.0));
    AddRandomLineScales(randomSize, first, start, 1, randomAngle, randomRate);
    second = stroke->AddCurve(units(W / 2.0, H / 2.0), units(3 * W / 4.0, 3 * H / 4.0));
    AddRandomLineScales(randomSize, second, 1, end, randomAngle, randomRate);
    stroke->SetTailPoint(units(15 * W / 16.0, 3 * H / 8.0));
  } else {
    first = stroke->AddCurve(units(W / 16.0, H / 2.0), units(W / 16.0, H / 2.0));
    AddRandomLineScales(randomSize, first, start, 1, randomAngle, randomRate);
    second = stroke->AddCurve(units(W / 2.0, H / 2.0), units(W / 2.0, H / 2.0));
    AddRandomLineScales(randomSize, second, 1, end, randomAngle, randomRate);
    stroke->SetTailPoint(units(15 * W / 16.0, H / 2.0));
  }
  stroke->RecalcRect();

  QVVec4Draw draw(nullptr);
  draw.Initialize(coverage.get(), 0);
  const int opacityLimit = std::max(1, GetToolValueRanges().colorOpacity.maximum);
  draw.SetDrawColor(kBlack, color.m_opacity * 255 / opacityLimit, 2, 0, (color.GetFlags() & 0x10000) ? 1 : 0);
  draw.RenderTempLine(UCRect(0, 0, W, H), stroke, nullptr, nullptr, nullptr, 1, 0, 0);
  draw.Finalize();

  ImagePtr picture = newImage(request.bits, W, H, 600.0);
  if (!picture) return nullptr;
  picture->CommonCopy(0, 0, W, H, coverage.get(), 0, 0, 0, 0, 0);
  return picture.release();
}
}  // namespace

void AddRandomLineScales(int randomSize, QVVCurve *curve, float startSize, float endSize, int randomAngle,
                         int randomHeadRate) {
  if (!curve) return;
  curve->AddLineScale(startSize, 0.0f);
  if (randomSize || randomAngle || randomHeadRate) {
    for (const float at : {0.2f, 0.4f, 0.6f, 0.8f}) {
      const float size = randomSize ? static_cast<float>(ulGetRand()) : startSize + (endSize - startSize) * at;
      const float angle = randomAngle ? static_cast<float>(ulGetRand() * 360.0) : 0.0f;
      const float rate = randomHeadRate ? static_cast<float>(ulGetRand()) : 1.0f;
      curve->AddLineScale(size, at, angle, rate);
    }
  }
  curve->AddLineScale(endSize, 1.0f);
}

UCVOffscreen *MakeVectorStrokePreview(const PARAMPREVIEWREQUEST &request, const CBrushGeneralParam *general,
                                      const CBrushShapeParam *shape, const CBrushColorParam *color,
                                      const CBrushSamplingParam *sampling, int sCurve) {
  if (!general || stopped(request)) return nullptr;
  try {
    const CBrushShapeParam plainShape;
    const CBrushColorParam plainColor;
    UCVOffscreen *picture =
        renderVector(request, *general, shape ? *shape : plainShape, color ? *color : plainColor, sampling, sCurve);
    if (picture && stopped(request)) {
      UCVOffscreen::DeleteOffscreen(picture);
      return nullptr;
    }
    return picture;
  } catch (...) {
    return nullptr;
  }
}

UCVOffscreen *MakeRasterStrokePreview(const PARAMPREVIEWREQUEST &request, UCPatternDrawParam &draw) {
  if (stopped(request)) return nullptr;
  try {
    ImagePtr picture = newImage(request.bits, request.width, request.height, 150.0);
    if (!picture) return nullptr;
    draw.SetDrawColor(kBlack);
    UCPatternDrawParam::PDPARAM_SIZE size;
    draw.GetSizeParam(size);
    const double diameter = std::min(size.nSize * request.scale2, request.height * request.scale1);
    size.nSize = std::max(1, static_cast<int>(diameter));
    draw.SetSizeParam(size);
    UCPatternDrawParam::PDPARAM_ETC etc;
    draw.GetEtcParam(etc);
    etc.bOverSampling = 1;
    etc.bNotChangeAlpha = 0;
    draw.SetEtcParam(etc);

    UCPatternDraw::PDOFFSCREENINFO info;
    info.pDst = picture.get();
    info.nReserved = static_cast<uint32_t>(request.reserved2);
    info.dScale = 1.0;
    ImagePtr composite;
    if (draw.IsGrayscaleRendering()) {
      composite = newImage(request.bits, request.width, request.height, 150.0);
      info.pComposite = composite.get();
    }
    UCBezierStroke path;
    path.CreatePreview(UCRect(0, 0, request.width, request.height));
    ICFPIAbort abort(request.abortCount);
    UCPatternDraw drawer;
    drawer.SetAbort(&abort);
    drawer.SetOffscreen(info, 0);
    bool done = false;
    try {
      drawer.BeginDraw(&draw);
      drawer.DrawStroke(nullptr, &path, 1);
      done = !drawer.IsStopped();
    } catch (...) {
      done = false;
    }
    drawer.EndDraw(nullptr);
    drawer.ReleaseOffscreen();
    return done && !stopped(request) ? picture.release() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

UCVOffscreen *MakeDabPreview(const PARAMPREVIEWREQUEST &request, UCPattern *pattern, int size, int opacity,
                             int hardness) {
  if (!pattern) return nullptr;
  try {
    const float diameter = static_cast<float>(std::min(size * request.scale2, request.height * request.scale1));
    return RenderHeadPattern(request, pattern, diameter, opacity, hardness);
  } catch (...) {
    return nullptr;
  }
}

UCVOffscreen *MakeParamPreview(const PARAMPREVIEWREQUEST &request, CToolParam *block, int stroke) {
  auto *brush = dynamic_cast<CBrushToolParam *>(block);
  auto *shapeBlock = dynamic_cast<CShapeToolParamBase *>(block);
  if (!brush && !shapeBlock) return nullptr;
  auto *penBlock = dynamic_cast<CPenToolParamBase *>(block);
  try {
    UCPatternDrawParam draw;
    if (brush)
      brush->FillDrawParam(draw, nullptr, nullptr);
    else if (penBlock)
      fillPenDraw(*penBlock, draw);
    CBrushShapeParam &shape = brush ? brush->m_shape : shapeBlock->m_shape;

    if (stroke) {
      if (dynamic_cast<CRasterbrushToolParam *>(block)) {
        UCPattern *tip = shape.CreateHeadPattern();
        if (!tip) return nullptr;
        UCVOffscreen *picture = MakeRasterStrokePreview(request, draw);
        shape.ReleaseHeadPattern(tip);
        return picture;
      }
      if (brush) return MakeVectorStrokePreview(request, &brush->m_general, &shape, &brush->m_color, nullptr, 1);
      // Pen blocks draw the S-curve with their tapers, other shape blocks the straight line.
      return MakeVectorStrokePreview(request, &shapeBlock->m_general, &shape, &shapeBlock->m_color,
                                     &shapeBlock->m_sampling, penBlock ? 1 : 0);
    }

    UCPattern *tip = shape.CreateHeadPattern();
    if (!tip) return nullptr;
    UCPatternDrawParam::PDPARAM_SIZE size;
    UCPatternDrawParam::PDPARAM_COLOR color;
    UCPatternDrawParam::PDPARAM_HARDNESS hardness;
    draw.GetSizeParam(size);
    draw.GetColorParam(color);
    draw.GetHardnessParam(hardness);
    UCVOffscreen *picture = MakeDabPreview(request, tip, size.nSize, color.nOpacity, hardness.nHardness);
    shape.ReleaseHeadPattern(tip);
    return picture;
  } catch (...) {
    return nullptr;
  }
}
