// Feeds arbitrary bytes to the older engine's pen sampler as live strokes: the first bytes pick the
// tolerances and tapers, then every 6 bytes are one pen sample (x and y steps, pressure, end kind).
// Every curve a call completes must carry its pressure samples inside the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/legacy/qvvectorsampling.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5) return 0;
  QVVectorSampling s;
  s.Init();
  const float line = 0.5f + data[0], in = data[1] * 8.0f, out = data[2] * 8.0f, pres = data[3] / 255.0f;
  const float corner = 0.5f + data[4];
  int x = 0, y = 0, index = 0;
  bool open = false;
  for (size_t at = 5; at + 6 <= size; at += 6) {
    const uint8_t *p = data + at;
    int end = p[5] % 3;
    if (!open) {
      if (!s.StartSampling(line, in, out, pres, corner)) std::abort();
      open = true;
      index = 0;
      end = 1;
    }
    x += static_cast<int16_t>(p[0] | p[1] << 8) / 16;
    y += static_cast<int16_t>(p[2] | p[3] << 8) / 16;
    const int n = s.Sampling(x, y, p[4] / 128.0f, 0, 1, end == 2 ? QVVSAMPLE_LAST_INDEX : index++, end);
    if (n != s.GetCurveCount()) std::abort();
    for (int i = 0; i < n; ++i) {
      const _VCURVE &c = s.GetCurve(i);
      if (c.presCount < 0 || c.firstPres < 0 || c.firstPres + c.presCount > s.GetPresCount()) std::abort();
    }
    if (end == 2) {
      s.EndSampling();
      s.Cleanup();
      open = false;
    }
  }
  return 0;
}
