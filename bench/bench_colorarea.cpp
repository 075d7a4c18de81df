// The 256 x 256 colour field rendered anew in every mode and style, beside a flat loop turning the same
// hue, saturation and value grid into RGB pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/dialogs/colorcontrols.h"

namespace {

// Times redrawing the colour field control, with a plain loop over hsvPixel as the yardstick. Each
// run builds one Field, which opens a parent window, sets the size and mode and only then creates
// the control in it; every iteration then changes two channels and calls RenderField. The parent
// window is destroyed while the control object still exists, since a destructor's body runs before
// its members go.
struct Field {
  HWND parent;
  CWColorDlgSquareCtrl field;
  Field(int style, int mode) : field(style) {
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 300, nullptr, nullptr, nullptr,
                             nullptr);
    field.m_size = 256;
    field.SetMode(mode);
    field.Create(parent, 1, 0, 0);
  }
  ~Field() { DestroyWindow(parent); }
};

// Arguments: the style (210 square, 211 bar, 212 circle) and the mode (200-205).
void BM_ColorFieldRender(benchmark::State &state) {
  Field f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int step = 0;
  for (auto _ : state) {
    // The two channels step through the 16-bit range at different paces, so successive renders get
    // different values: step 1 gives 997 and 1409, step 66 gives 65802 & 0xFFFF = 266 and 27458.
    const auto a = static_cast<uint16_t>((step * 997) & 0xFFFF), b = static_cast<uint16_t>((step * 1409) & 0xFFFF);
    ++step;
    f.field.SetChannels(12000, a, b);
    f.field.RenderField();
  }
  const int64_t pixels = state.range(0) == COLORFIELD_BAR ? 256 : 256 * 256;
  state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_ColorFieldRender)->ArgsProduct({{COLORFIELD_SQUARE, COLORFIELD_BAR, COLORFIELD_CIRCLE}, {200, 201, 202, 203, 204, 205}});

// The textbook six-sector conversion over the field's grid and the strip's column.
uint32_t hsvPixel(double h, double s, double v) {
  // For h = 0.5 and s = v = 1 the sector is 3 and f is 0, so p = 0 and q = 1 give 0x00FFFF. A hue
  // of 1.0 makes sector 6, which the modulo folds back to 0, the same colour as hue 0.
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
    // Row 256 has hue 1.0 and closes the circle. Each row is converted once and copied 16 times,
    // so the strip counts as 257 items.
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
