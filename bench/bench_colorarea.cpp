// One move over the colour area with the hue fixed: the 256 x 256 field and its strip painted anew with
// the new point, beside a flat loop turning the same hue, saturation and value grid into RGB pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/dialogs/colorcontrols.h"

namespace {

struct Area {
  HWND parent;
  CWColorDlgSquareCtrl field{COLORFIELD_SQUARE};
  CWColorDlgSquareCtrl strip{COLORFIELD_BAR};
  Area() {
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 300, nullptr, nullptr, nullptr,
                             nullptr);
    field.Create(parent, 1, 0, 0);
    strip.Create(parent, 2, 280, 0);
    field.SetMode(203);
    strip.SetMode(203);
  }
  ~Area() { DestroyWindow(parent); }
};

void BM_ColorAreaMove(benchmark::State &state) {
  Area area;
  int step = 0;
  for (auto _ : state) {
    const auto s = static_cast<uint16_t>((step * 997) & 0xFFFF), v = static_cast<uint16_t>((step * 1409) & 0xFFFF);
    ++step;
    area.field.SetChannels(12000, s, v);
    area.strip.SetChannels(12000, s, v);
    area.field.Rebuild();
    area.strip.Rebuild();
  }
  state.SetItemsProcessed(state.iterations() * (256 * 256 + 257));
}
BENCHMARK(BM_ColorAreaMove);

// The textbook six-sector conversion over the field's grid and the strip's column.
uint32_t hsvPixel(double h, double s, double v) {
  const double sector = h * 6.0, f = sector - std::floor(sector);
  const int i = static_cast<int>(sector) % 6;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (i) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
  }
  auto byte = [](double c) { return static_cast<uint32_t>(std::clamp(c, 0.0, 1.0) * 255.0 + 0.5); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

void BM_FlatHsvGrid(benchmark::State &state) {
  std::vector<uint32_t> pixels(256 * 256), strip(257 * 16);
  int step = 0;
  for (auto _ : state) {
    const double h = 12000.0 / 65535.0 + (step++ & 1) * 1e-6;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) pixels[size_t(y) * 256 + size_t(x)] = hsvPixel(h, x / 255.0, (255 - y) / 255.0);
    for (int y = 0; y <= 256; ++y) {
      const uint32_t p = hsvPixel(y / 256.0, 0.5, 0.5);
      std::fill_n(strip.begin() + ptrdiff_t(y) * 16, 16, p);
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::DoNotOptimize(strip.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (256 * 256 + 257));
}
BENCHMARK(BM_FlatHsvGrid);

}  // namespace
