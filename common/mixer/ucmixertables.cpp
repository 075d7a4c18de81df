/*
 * Computes four lookup tables in the constructor of one function-local static that every accessor
 * reaches through Get(), so the first call to any of them builds them all. The returned pointers
 * stay valid for the life of the process.
 */
#include "common/mixer/ucmixertables.h"

#include <cmath>

namespace {

struct Tables {
  unsigned char div[65026];
  unsigned char bayer[256];
  uint32_t gauss[kMixerGaussLast + 1];
  float gaussF[kMixerGaussLast + 1];

  Tables() {
    for (unsigned x = 0; x <= 65025; ++x) div[x] = static_cast<unsigned char>(x / 255);
    // Threshold bits from the top: (x^y) bit 0, y bit 0, (x^y) bit 1, y bit 1, ...
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int xy = x ^ y;
        int v = 0;
        // For x = 1, y = 0 only the top bit is set, giving 128; x = 0, y = 1 gives 128 + 64 = 192.
        for (int b = 0; b < 4; ++b) v |= ((xy >> b) & 1) << (7 - 2 * b) | ((y >> b) & 1) << (6 - 2 * b);
        bayer[y * 16 + x] = static_cast<unsigned char>(v);
      }
    for (int i = 0; i <= kMixerGaussLast; ++i) {
      // Runs from 4096 at i = 0 down to 45 at i = 384.
      gauss[i] = static_cast<uint32_t>(std::floor(4096.0 * std::exp(-double(i) * i / 32768.0)));
      gaussF[i] = static_cast<float>(std::exp(static_cast<float>(-double(i) * i / 32768.0)));
    }
  }
};

const Tables &Get() {
  static const Tables t;
  return t;
}

}  // namespace

const unsigned char *ucMixerDivTable() { return Get().div; }
const unsigned char *ucMixerBayerMatrix() { return Get().bayer; }
const uint32_t *ucMixerGaussTable() { return Get().gauss; }
const float *ucMixerGaussFloatTable() { return Get().gaussF; }
