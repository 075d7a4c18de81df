#include "core/layers/qvgridlayer.h"

#include <algorithm>
#include <cmath>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvtombowlayer.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_GRID, qvMakeLayer<QVGridLayer>);

constexpr int kMinStep = 8;  // view pixels between drawn lines
}  // namespace

QVGridLayer::QVGridLayer() {
  SetLayerType(QVKIND_GRID);
  m_category = QVCATEGORY_TEMPLATE;
  SetDrawable(0);
  SetVisibility(0);
  SetPrintability(0);
  Colorize(1);
  SetModifiable(1);
  m_canLock = 1;
  m_canColorize = 0;
  m_haveThumbnail = 0;
  m_haveSetting = 1;
  SetCommonLayer(1);
}

void QVGridLayer::Create(const UCLength &originX, const UCLength &originY, const UCLength &spacing, int divisions,
                         UCString name) {
  SetLayerType(QVKIND_GRID);
  m_spacing = spacing;
  m_divisions = divisions;
  SetResolution(qvOverlayPage(*this).GetBaseResolution());
  SetName(name.GetStr());
  SetOffset(originX, originY);
}

UCLength QVGridLayer::GetOriginX() const {
  UCLength x;
  GetOffset(&x, nullptr);
  return x;
}

UCLength QVGridLayer::GetOriginY() const {
  UCLength y;
  GetOffset(nullptr, &y);
  return y;
}

void QVGridLayer::GetGridInfo(_GRIDINFO &out) const {
  GetOffset(&out.originX, &out.originY);
  out.spacing = m_spacing;
  out.divisions = m_divisions;
}

void QVGridLayer::SetGridInfo(const _GRIDINFO &in) {
  SetOffset(in.originX, in.originY);
  m_spacing = in.spacing;
  m_divisions = in.divisions;
}

int QVGridLayer::GetGridInfo(double scale, int unit, double &spacing, int &divisions) const {
  const double res = GetResolution() > 0 ? GetResolution() : qvOverlayPage(*this).GetBaseResolution();
  const double baseRes = qvOverlayPage(*this).GetBaseResolution();
  UCLength s = m_spacing;
  double px = s.GetAsPixelD(res);
  int n = m_divisions;
  spacing = unit == 0 ? px : s.GetAs(unit);
  divisions = n;
  // Without a positive spacing the step never reaches the minimum.
  if (!(px > 0) || !std::isfinite(px) || n <= 0 || !(scale > 0) || !std::isfinite(scale)) return 0;
  while (scale * (px / n) < kMinStep) {
    if (n >= 2) {
      n /= 2;
    } else {
      s = UCLength(s.GetAsPixelD(baseRes) * 2, 0, baseRes);
      px = s.GetAsPixelD(res);
    }
  }
  spacing = unit == 0 ? px : s.GetAs(unit);
  divisions = n;
  return std::isfinite(px) ? 1 : 0;
}

void QVGridLayer::OffsetOffset(const UCPoint &delta) {
  const double r = qvOverlayPage(*this).GetOffsetResolution();
  const double x = GetOriginX().GetAs(2) + delta.x * 25.4 / r;
  const double y = GetOriginY().GetAs(2) + delta.y * 25.4 / r;
  SetOffset(UCLength(x, 2, r), UCLength(y, 2, r));
}

template <class Line>
void QVGridLayer::EachLine(double scale, Line &&line) {
  double spacing = 0;
  int n = 0;
  if (!GetGridInfo(scale, 2, spacing, n)) return;
  const double res = GetResolution() > 0 ? GetResolution() : qvOverlayPage(*this).GetBaseResolution();
  const double step = UCLength(spacing / n, 2).GetAsPixelD(res);
  if (!(step > 0) || !std::isfinite(step)) return;
  // Passes out of a far-away origin start at the first line near the bounds; i keeps its count.
  auto pass = [&](int vertical, double origin, double lo, double hi) {
    if (!std::isfinite(origin)) return;
    long long i = origin > hi ? std::max(0LL, static_cast<long long>((origin - hi) / step) - 1) : 0;
    for (;; ++i) {
      const double p = origin - double(i) * step;
      if (p > hi) continue;
      if (p < lo) break;
      line(vertical, p, i % n == 0);
    }
    i = origin < lo ? std::max(1LL, static_cast<long long>((lo - origin) / step) - 1) : 1;
    for (;; ++i) {
      const double p = origin + double(i) * step;
      if (p < lo) continue;
      if (p >= hi) break;
      line(vertical, p, i % n == 0);
    }
  };
  pass(1, GetOriginX().GetAsPixelD(res), m_boundLeft, m_boundRight);
  pass(0, GetOriginY().GetAsPixelD(res), m_boundTop, m_boundBottom);
}

void QVGridLayer::DrawGrid(UCVOffscreen *image) {
  const QVPageInfo &page = qvOverlayPage(*this);
  const double res = GetResolution();
  if (!image || !(res > 0)) return;
  m_boundLeft = m_boundTop = 0;
  m_boundRight = page.GetWidth().GetAsPixelD(res);
  m_boundBottom = page.GetHeight().GetAsPixelD(res);
  const uint32_t main = qvOverlayColour(*this, 0), sub = qvOverlayColour(*this, 1);
  EachLine(image->GetResolution() / res,
           [&](int vertical, double p, bool isMain) { DrawGridLine(image, vertical, p, isMain ? main : sub); });
}

void QVGridLayer::DrawGridLine(UCVOffscreen *image, int vertical, double position, uint32_t colour) {
  const double f = image->GetResolution() / GetResolution();
  const double at = std::trunc(position);
  if (vertical) {
    const int x = static_cast<int>(at * f);
    if (x < 0 || x >= image->GetWidth()) return;
    const int y0 = std::clamp(static_cast<int>(m_boundTop * f), 0, image->GetHeight());
    const int y1 = std::clamp(static_cast<int>(m_boundBottom * f), 0, image->GetHeight());
    image->DrawSegment(x, y0, x, y1, 1, colour, 1, 0);
  } else {
    const int y = static_cast<int>(at * f);
    if (y < 0 || y >= image->GetHeight()) return;
    const int x0 = std::clamp(static_cast<int>(m_boundLeft * f), 0, image->GetWidth());
    const int x1 = std::clamp(static_cast<int>(m_boundRight * f), 0, image->GetWidth());
    image->DrawSegment(x0, y, x1, y, 1, colour, 1, 0);
  }
}

void QVGridLayer::DrawGrid(QVBitmap *bitmap, QVPageView *view, const UCRect &update) {
  const QVPageInfo &page = qvOverlayPage(*this);
  const double res = GetResolution();
  if (!bitmap || !view || !(res > 0)) return;
  m_boundLeft = m_boundTop = 0;
  m_boundRight = page.GetWidth().GetAsPixel(res);
  m_boundBottom = page.GetHeight().GetAsPixel(res);
  if (view->GetTargetLayer() && !view->IsShowLayerFrameArea()) {
    UCPoint origin;
    UCSize size;
    view->GetPageOriginAt(origin, page.GetOffsetResolution(), 0);
    view->GetPageSizeAt(size, page.GetBaseResolution(), 0);
    m_boundLeft = origin.x * res / page.GetOffsetResolution();
    m_boundTop = origin.y * res / page.GetOffsetResolution();
    m_boundRight = m_boundLeft + size.cx * res / page.GetBaseResolution();
    m_boundBottom = m_boundTop + size.cy * res / page.GetBaseResolution();
  }
  const uint32_t main = qvOverlayColour(*this, 0), sub = qvOverlayColour(*this, 1);
  EachLine(view->GetScale(), [&](int vertical, double p, bool isMain) {
    DrawGridLine(bitmap, view, update, vertical, p, isMain ? main : sub);
  });
}

void QVGridLayer::DrawGridLine(QVBitmap *bitmap, QVPageView *view, const UCRect &update, int vertical, double position,
                               uint32_t colour) {
  UCPointD a = vertical ? qvPageToViewD(view, position, m_boundTop) : qvPageToViewD(view, m_boundLeft, position);
  UCPointD b = vertical ? qvPageToViewD(view, position, m_boundBottom) : qvPageToViewD(view, m_boundRight, position);
  if (qvIsTransformedView(view)) {
    if (!qvLineMeetsRect(a, b, update)) return;
  } else if (vertical) {
    if (a.x < update.left || a.x >= update.right) return;
    a.y = std::max(a.y, double(update.top));
    b.y = std::min(b.y, double(update.bottom));
    if (a.y > b.y) return;
  } else {
    if (a.y < update.top || a.y >= update.bottom) return;
    a.x = std::max(a.x, double(update.left));
    b.x = std::min(b.x, double(update.right));
    if (a.x > b.x) return;
  }
  bitmap->DrawSegment(ulDouble2Int(a.x), ulDouble2Int(a.y), ulDouble2Int(b.x), ulDouble2Int(b.y), 1, colour, 1);
}

void QVGridLayer::InternalRender(UCVOffscreen *destination) {
  UCVOffscreen *image = qvAttachCodeImage(*this, destination, 2);
  QVLockLayerSettings lock(this, 0, 0, 0);
  SetMainColor(0xFF000000u);
  SetSubColor(0xFFFFFFFFu);
  SetTransparency(256);
  DrawGrid(image);
}

void QVGridLayer::Render(UCVOffscreen *destination, QVPageView *, const _RENDERLAYERINFO &info) {
  if (!destination) return;
  const QVOutputDetails *details = nullptr;
  if (info.renderFlags) {
    details = qvOverlayDetails(info.renderFlags);
    if (!details || details->m_paper != 1 || details->m_grid != 1) return;
  } else if (!GetTransparency() || !IsVisibility()) {
    return;
  }
  UCVOffscreen *code = GetOffscreenImage();
  if (!code || code->GetBitCount() != 2 || code->GetResolution() != destination->GetResolution()) return;
  QVLockLayerSettings lock(this, 0, 0, 0);
  if (details) qvOverlayOutputColours(*this, *details, details->m_gridColor, 1);
  QVOverlayPaint paint;
  paint.colour3 = GetMainColor();
  paint.colour2 = GetSubColor();
  paint.use2 = paint.use3 = 1;
  paint.blend = destination->GetBitCount() != 2;
  paint.opacity = GetTransparency();
  qvPaintCodes(destination, code, info.targetRect, paint);
}

void QVGridLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &update) {
  if (!bitmap || !view) return;
  QVLockLayerSettings lock(this, 0, 0, 0);
  if (const int mode = view->GetViewMode()) {
    const QVOutputDetails *details = qvOverlayDetails(uint32_t(mode));
    if (!details || details->m_paper != 1 || details->m_grid != 1) return;
    qvOverlayOutputColours(*this, *details, details->m_gridColor, 1);
  } else if (!IsVisibility()) {
    return;
  }
  DrawGrid(bitmap, view, update);
}

void QVGridLayer::ReadSelf(UCArchive &ar) {
  UCLength spacing = m_spacing;
  int32_t divisions = m_divisions;
  qvReadStoredForm([&] {
    ar.BeginSection();
    // A section that ends early leaves the later fields as they were.
    if (ar.GetRemainingSectionSize() >= 20) ar >> spacing;
    if (ar.GetRemainingSectionSize() >= 4) ar >> divisions;
    ar.EndSection();
  });
  m_spacing = spacing;
  m_divisions = divisions;
}

void QVGridLayer::WriteSelf(UCArchive &ar) {
  ar.BeginSection();
  ar << m_spacing << m_divisions;
  ar.EndSection();
}
