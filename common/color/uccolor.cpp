#include "common/color/uccolor.h"

#include <algorithm>
#include <cmath>

namespace {

// One degree of hue on the 16-bit scale.
constexpr double kHueUnitsPerDegree = 182.04166666666666;
constexpr double kDegreesPerHueUnit = 0.005493247882810712;

uint16_t ToChannel(double v) { return static_cast<uint16_t>(v * 65535.0); }

}  // namespace

UCColor &UCColor::operator=(const tagULRGBCOLOR16 &rgb) {
  m_color = static_cast<DWORD>(rgb.red >> 8) | (static_cast<DWORD>(rgb.green >> 8) << 8) |
            (static_cast<DWORD>(rgb.blue >> 8) << 16) | (static_cast<DWORD>(rgb.alpha >> 8) << 24);
  return *this;
}

UCColor &UCColor::operator=(const tagULHSVCOLOR16 &hsv) { return *this = UCRgbColor(hsv); }

void UCColor::SetChannel(unsigned index, BYTE value) {
  if (index > 3) return;
  const unsigned shift = index * 8;
  m_color = (m_color & ~(0xFFu << shift)) | (static_cast<DWORD>(value) << shift);
}

UCRgbColor &UCRgbColor::operator=(DWORD color) {
  red = static_cast<uint16_t>((color & 0xFF) * 257);
  green = static_cast<uint16_t>(((color >> 8) & 0xFF) * 257);
  blue = static_cast<uint16_t>(((color >> 16) & 0xFF) * 257);
  alpha = static_cast<uint16_t>(((color >> 24) & 0xFF) * 257);
  return *this;
}

UCRgbColor::operator DWORD() const { return UCColor(*this).GetColor(); }

UCRgbColor &UCRgbColor::operator=(const tagULHSVCOLOR16 &hsv) {
  double degrees = hsv.hue * kDegreesPerHueUnit;
  // The top of the hue scale stays just below a full turn instead of folding back to red.
  if (degrees >= 360.0) degrees = 359.0;
  // A 16-bit hue is never negative: the turn needs folding only for an out-of-range value.
  if (degrees < 0) {
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360.0;
  }
  const double s = std::clamp(hsv.saturation / 65535.0, 0.0, 1.0);
  const double v = std::clamp(hsv.value / 65535.0, 0.0, 1.0);
  const double sector = degrees / 60.0;
  const int i = static_cast<int>(sector);
  const double f = sector - i;
  double r, g, b;
  ucHsvSextant(i, f, s, v, r, g, b);
  red = ToChannel(r);
  green = ToChannel(g);
  blue = ToChannel(b);
  alpha = hsv.alpha;
  return *this;
}

uint16_t UCRgbColor::GetChannel(unsigned index) const {
  switch (index) {
    case 0: return red;
    case 1: return green;
    case 2: return blue;
    case 3: return alpha;
    default: return 0;
  }
}

void UCRgbColor::SetChannel(unsigned index, uint16_t v) {
  switch (index) {
    case 0: red = v; break;
    case 1: green = v; break;
    case 2: blue = v; break;
    case 3: alpha = v; break;
    default: break;
  }
}

UCHsvColor &UCHsvColor::operator=(const tagULRGBCOLOR16 &rgb) {
  const double r = rgb.red / 65535.0;
  const double g = rgb.green / 65535.0;
  const double b = rgb.blue / 65535.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  alpha = rgb.alpha;
  value = ToChannel(mx);
  hue = 0;
  saturation = 0;
  if (mx == 0) return *this;
  const uint16_t s = static_cast<uint16_t>((mx - mn) * 65535.0 / mx);
  if (s == 0) return *this;
  const double d = mx - mn;
  // Later tests override earlier ones: on a tie for the maximum, blue wins over green, green over red.
  double h = 0;
  if (r == mx) h = (g - b) / d;
  if (g == mx) h = (b - r) / d + 2.0;
  if (b == mx) h = (r - g) / d + 4.0;
  double degrees = h * 60.0;
  if (degrees < 0) degrees += 360.0;
  hue = static_cast<uint16_t>(degrees * kHueUnitsPerDegree);
  saturation = s;
  return *this;
}

uint16_t UCHsvColor::GetChannel(unsigned index) const {
  switch (index) {
    case 0: return hue;
    case 1: return saturation;
    case 2: return value;
    case 3: return alpha;
    default: return 0;
  }
}

void UCHsvColor::SetChannel(unsigned index, uint16_t v) {
  switch (index) {
    case 0: hue = v; break;
    case 1: saturation = v; break;
    case 2: value = v; break;
    case 3: alpha = v; break;
    default: break;
  }
}
