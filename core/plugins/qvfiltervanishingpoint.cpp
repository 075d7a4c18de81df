/*
 * Keeps the vanishing points of a guide-ray filter, stores them in an archive, and draws their
 * rays as black segments into the layer's image. Points are in page pixels, so a change of
 * resolution moves them, while the line width is in millimetres and is converted at drawing time.
 * Count is clamped again wherever it is used, because the fields are public and the arrays hold
 * ten entries.
 */
#include "core/plugins/qvfiltervanishingpoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/legacy/qvvectormath.h"

namespace {

bool Has(UCArchive &ar, uint32_t bytes) { return ar.GetRemainingSectionSize() >= bytes; }

// Drops the fraction and keeps the result inside int32_t, where a direct cast of a larger double
// would be undefined: 2.9 gives 2, 1e12 gives 2000000000, NaN or infinity gives 0.
int32_t Whole(double v) {
  v = std::trunc(v);
  return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2e9, 2e9)) : 0;
}

}  // namespace

void QVFilterVPData::Init() {
  DefaultStep = 10.0;
  LineWidth = 0.1;
  std::memset(Points, 0, sizeof Points);
  std::fill(std::begin(Steps), std::end(Steps), 0.0);
  Count = 0;
}

void QVFilterVPData::Serialize(UCArchive &ar) {
  ar.BeginSection();
  if (ar.IsSaving()) {
    const int n = std::clamp<int32_t>(Count, 0, QVFILTER_VP_POINTS);
    // The whole-number step goes first and the exact one last, so a step of 7.5 is stored as 7
    // here and as 7.5 at the end.
    ar << Whole(DefaultStep) << LineWidth << int32_t(n);
    for (int i = 0; i < n; ++i) ar << Points[i][0] << Points[i][1];
    for (int i = 0; i < n; ++i) ar << Steps[i];
    ar << DefaultStep;
    ar.EndSection();
    return;
  }
  int32_t whole = 0, stored = 0;
  ar >> whole >> LineWidth >> stored;
  Count = std::clamp<int32_t>(stored, 0, QVFILTER_VP_POINTS);
  // Pairs beyond the tenth are read and dropped; the section bounds how many there can be.
  for (int32_t i = 0; i < stored && Has(ar, 8); ++i) {
    int32_t x, y;
    ar >> x >> y;
    if (i < QVFILTER_VP_POINTS) Points[i][0] = x, Points[i][1] = y;
  }
  // A section that ends after the points carries no steps of its own; each loaded point then takes
  // the whole-number default.
  if (Has(ar, 8)) {
    for (int32_t i = 0; i < stored && Has(ar, 8); ++i) {
      double step;
      ar >> step;
      if (i < QVFILTER_VP_POINTS) Steps[i] = step;
    }
    if (Has(ar, 8)) ar >> DefaultStep;
  } else {
    DefaultStep = whole;
    for (int i = 0; i < Count; ++i) Steps[i] = DefaultStep;
  }
  ar.EndSection();
}

void QVFilterVanishingPoint::ChangeResolution(double newResolution, double oldResolution, UCPoint offset) {
  if (oldResolution == 0) return;
  // Going from 300 to 600 with an offset of 5 moves a coordinate of 100 to 205.
  const double k = newResolution / oldResolution;
  for (int i = 0; i < std::clamp<int32_t>(m_vpData.Count, 0, QVFILTER_VP_POINTS); ++i) {
    m_vpData.Points[i][0] = Whole(k * m_vpData.Points[i][0] + offset.x);
    m_vpData.Points[i][1] = Whole(k * m_vpData.Points[i][1] + offset.y);
  }
}

void QVFilterVanishingPoint::Copy(const QVFilter &source) {
  QVFilter::Copy(source);
  if (const auto *o = dynamic_cast<const QVFilterVanishingPoint *>(&source)) m_vpData = o->m_vpData;
}

int32_t QVFilterVanishingPoint::ScalarMMToLayer(double mm) const {
  const QVBitmapLayer *layer = GetLayer();
  return layer ? Whole(mm / 25.4 * layer->GetResolution()) : 0;
}

int QVFilterVanishingPoint::RayCount(double step) {
  if (!(step > 0)) return 0;
  // A last, narrower gap still needs its ray, hence the rounding up: step 10 gives 36 rays, step 7
  // gives 52. The cap is tested before the cast, so a tiny step cannot overflow int.
  const double n = 360 / step;
  return n >= QVFILTER_MAX_VP_RAYS ? QVFILTER_MAX_VP_RAYS : static_cast<int>(std::ceil(n));
}

void QVFilterVanishingPoint::DoFilter(int) {
  CountRender();
  QVFilter::DoFilter(0);
  UCVOffscreen *image = GetLayer() ? GetLayer()->GetOffscreenImage() : nullptr;
  if (!image) return;
  UCVOffscreenAutoLock lock(image, 1);
  const UCRect &pr = GetPageRect();
  const tagRECTD page{double(pr.left), double(pr.top), double(pr.right), double(pr.bottom)};
  int32_t w = ScalarMMToLayer(m_vpData.LineWidth);
  // A thin line can truncate to nothing: 0.1 mm at 200 dpi is 0.78 pixels, drawn as 1.
  if (w == 0) w = 1;
  for (int i = 0; i < std::clamp<int32_t>(m_vpData.Count, 0, QVFILTER_VP_POINTS); ++i) {
    const double x = m_vpData.Points[i][0], y = m_vpData.Points[i][1];
    const double n = 360 / m_vpData.Steps[i];
    const int rays = RayCount(m_vpData.Steps[i]);
    for (int k = 0; k < rays; ++k) {
      const double angle = k * (360 / n) * 2 * M_PI / 360;
      // Image rows grow downwards, so subtracting the sine turns the rays counter-clockwise. The
      // far end is only a distant point for the clip to cut back.
      const tagPOINTD segment[2] = {{x, y}, {x + std::cos(angle) * 120000, y - std::sin(angle) * 120000}};
      tagPOINTD clipped[2];
      if (!QVVectorMath::LineFrameClip(segment, page, clipped)) continue;
      const UCPoint a = PageToLayer(UCPoint(Whole(clipped[0].x), Whole(clipped[0].y)));
      const UCPoint b = PageToLayer(UCPoint(Whole(clipped[1].x), Whole(clipped[1].y)));
      image->DrawSegment(a.x, a.y, b.x, b.y, w, UCVOffscreen::ccrBlack32Bit, 0, 0);
    }
  }
}
