// The region of a shaped splash picture built in batches of 250 runs joined by union, beside one region
// made at once from the same runs, both read from the same 32-bit picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/controls/splashwindow.h"

namespace {

constexpr int kW = 320, kH = 200;
constexpr uint32_t kMagenta = 0x00FF00FF;

// A picture whose rows hold runs of three pixels between magenta ones: 80 runs a row.
HBITMAP benchPicture() {
  static HBITMAP picture = [] {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto *px = static_cast<uint32_t *>(bits);
    for (int i = 0; i < kW * kH; ++i) px[i] = (i % kW + i / kW) % 4 ? 0x00204080u : kMagenta;
    return b;
  }();
  return picture;
}

void BM_RegionFromBitmapInBatches(benchmark::State &state) {
  HBITMAP picture = benchPicture();
  for (auto _ : state) {
    HRGN rgn = ucwCreateRegionFromBitmap(picture, kMagenta);
    benchmark::DoNotOptimize(rgn);
    DeleteObject(rgn);
  }
}
BENCHMARK(BM_RegionFromBitmapInBatches);

void BM_RegionFromAllRunsAtOnce(benchmark::State &state) {
  HBITMAP picture = benchPicture();
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  for (auto _ : state) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, picture, 0, kH, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    std::vector<RECT> runs;
    for (int y = 0; y < kH; ++y) {
      const uint32_t *row = px.data() + static_cast<size_t>(kH - 1 - y) * kW;
      for (int x = 0; x < kW;) {
        if (row[x] == kMagenta) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < kW && row[x] != kMagenta) ++x;
        runs.push_back(RECT{start, y, x, y + 1});
      }
    }
    std::vector<uint8_t> buffer(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto *data = reinterpret_cast<RGNDATA *>(buffer.data());
    const DWORD n = static_cast<DWORD>(runs.size());
    data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, n, n * DWORD{sizeof(RECT)}, RECT{0, 0, kW, kH}};
    std::memcpy(data->Buffer, runs.data(), runs.size() * sizeof(RECT));
    HRGN rgn = ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
    benchmark::DoNotOptimize(rgn);
    DeleteObject(rgn);
  }
}
BENCHMARK(BM_RegionFromAllRunsAtOnce);

}  // namespace
