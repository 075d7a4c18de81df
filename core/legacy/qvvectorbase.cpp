/*
 * Converts points, rectangles and lengths between inches, vector units and layer pixels. Going to
 * the layer, a value is scaled by the layer's resolution and the real offset, in pixels, is
 * subtracted; coming back, the offset is first turned into vector units by VectorOffset and added.
 * The layer is asked at call time, so a changed resolution or offset takes effect at the next
 * conversion. The integer forms truncate in both directions, so a round trip can lose a pixel.
 */
#include "core/legacy/qvvectorbase.h"

#include <limits>

#include "core/layers/qvlayer.h"

namespace {
constexpr double kUnits = QVVECTOR_UNITS_PER_INCH;

// Truncates toward zero; values beyond the 32-bit range saturate instead of being undefined.
int32_t Trunc(double v) {
  // NaN is the one value unequal to itself; it becomes 0 here because it would pass both range
  // tests below and reach the cast.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
}  // namespace

void QVVectorBase::PosInchToVector(const tagPOINTD &in, tagPOINT &out) {
  out = {Trunc(in.x * kUnits), Trunc(in.y * kUnits)};
}
void QVVectorBase::PosInchToVector(const tagPOINTD &in, tagPOINTD &out) { out = {in.x * kUnits, in.y * kUnits}; }
void QVVectorBase::PosVectorToInch(const tagPOINT &in, tagPOINTD &out) { out = {in.x / kUnits, in.y / kUnits}; }
void QVVectorBase::PosVectorToInch(const tagPOINTF &in, tagPOINTD &out) { out = {in.x / kUnits, in.y / kUnits}; }
void QVVectorBase::RectInchToVector(const tagRECTD &in, tagRECT &out) {
  out = {Trunc(in.left * kUnits), Trunc(in.top * kUnits), Trunc(in.right * kUnits), Trunc(in.bottom * kUnits)};
}
void QVVectorBase::RectVectorToInch(const tagRECT &in, tagRECTD &out) {
  out = {in.left / kUnits, in.top / kUnits, in.right / kUnits, in.bottom / kUnits};
}
int QVVectorBase::ScalarInchToVector(double v) { return Trunc(v * kUnits); }
double QVVectorBase::ScalarVectorToInch(int v) { return v / kUnits; }

double QVVectorBase::OffsetResolution() const {
  const double d = m_layer->GetOffsetResolution();
  // Zero means the layer has no offset resolution of its own. The fallback also supplies the
  // divisor used in VectorOffset.
  return d == 0 ? m_layer->GetDocumentOffsetResolution() : d;
}

tagPOINT QVVectorBase::VectorOffset() const {
  const double d = OffsetResolution();
  const UCPoint &o = m_layer->GetOffset();
  // An offset of 600 at 1200 per inch gives 600 * 4800 / 1200 = 2400 units.
  return {Trunc(o.x * kUnits / d), Trunc(o.y * kUnits / d)};
}

void QVVectorBase::PosVectorToLayer(const tagPOINT &in, tagPOINT &out) const {
  const double r = m_layer->GetResolution();
  const UCPoint o = m_layer->GetRealOffset();
  // Truncation comes before the subtraction, so it works toward the page origin, not the layer's:
  // -2383 units at 600 per inch is -297.875, cut to -297, and with an offset of -300 gives 3.
  out = {Trunc(in.x / kUnits * r) - o.x, Trunc(in.y / kUnits * r) - o.y};
}

void QVVectorBase::PosVectorToLayer(const tagPOINT &in, tagPOINTD &out) const {
  const double r = m_layer->GetResolution();
  const UCPoint o = m_layer->GetRealOffset();
  out = {in.x / kUnits * r - o.x, in.y / kUnits * r - o.y};
}

void QVVectorBase::PosVectorToLayer(const tagPOINT *in, int n, tagPOINT *out) const {
  for (int i = 0; i < n; ++i) PosVectorToLayer(in[i], out[i]);
}

void QVVectorBase::PosVectorToLayer(const tagPOINTF *in, int n, tagPOINTF *out) const {
  if (n <= 0) return;
  const double r = m_layer->GetResolution();
  const UCPoint o = m_layer->GetRealOffset();
  for (int i = 0; i < n; ++i)
    out[i] = {static_cast<float>(in[i].x / kUnits * r - o.x), static_cast<float>(in[i].y / kUnits * r - o.y)};
}

// A length takes no offset: 15 units at 600 per inch is 1.875, so 1.
int QVVectorBase::ScalarVectorToLayer(int v) const { return Trunc(v / kUnits * m_layer->GetResolution()); }

void QVVectorBase::RectVectorToLayer(const tagRECT &in, tagRECT &out) const {
  const double r = m_layer->GetResolution();
  const UCPoint o = m_layer->GetRealOffset();
  out = {Trunc(in.left / kUnits * r) - o.x, Trunc(in.top / kUnits * r) - o.y, Trunc(in.right / kUnits * r) - o.x,
         Trunc(in.bottom / kUnits * r) - o.y};
}

void QVVectorBase::PosLayerToVector(const tagPOINT &in, tagPOINT &out) const {
  const double r = m_layer->GetResolution();
  const tagPOINT o = VectorOffset();
  out = {o.x + Trunc(in.x / r * kUnits), o.y + Trunc(in.y / r * kUnits)};
}

void QVVectorBase::PosLayerToVector(const tagPOINTD &in, tagPOINTD &out) const {
  const double r = m_layer->GetResolution();
  const tagPOINT o = VectorOffset();
  out = {o.x + in.x / r * kUnits, o.y + in.y / r * kUnits};
}

void QVVectorBase::RectLayerToVector(const tagRECT &in, tagRECT &out) const {
  const double r = m_layer->GetResolution();
  const tagPOINT o = VectorOffset();
  out = {o.x + Trunc(in.left / r * kUnits), o.y + Trunc(in.top / r * kUnits), o.x + Trunc(in.right / r * kUnits),
         o.y + Trunc(in.bottom / r * kUnits)};
}
