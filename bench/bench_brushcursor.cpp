// The brush outline at the pointer: one move is an erase and a draw of the outline in the inverting mix,
// beside a flat loop that inverts the same circle's outline pixels in a raw buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/tools/brushcursor.h"
#include "common/bitmap/ucbitmap.h"
#include "common/window/ucgdi.h"

namespace {

constexpr int kSide = 256;


void BM_BrushOutlineMove(benchmark::State &state) {
  const int size = static_cast<int>(state.range(0));
  UCBitmap screen;
  screen.Create(nullptr, kSide, kSide, 32, 1);
  UCGdi *gdi = screen.GetGDI(nullptr);
  BRUSHSIZEINFO info;
  info.viewSize = size;
  gdi->PushROP(7);
  int x = kSide / 2;
  for (auto _ : state) {
    DrawBrushOutline(gdi, x, kSide / 2, info);  // erase the old one
    x ^= 1;
    DrawBrushOutline(gdi, x, kSide / 2, info);
  }
  gdi->PopROP();
  screen.ReleaseGDI(gdi);
}
BENCHMARK(BM_BrushOutlineMove)->Arg(6)->Arg(40)->Arg(200);

// The same two outlines by the midpoint circle walk, one inversion per pixel.
void invertCircle(std::vector<uint32_t> &px, int cx, int cy, int r) {
  int x = r, y = 0, err = 1 - r;
  auto put = [&](int px_, int py) {
    if (px_ >= 0 && py >= 0 && px_ < kSide && py < kSide) px[py * kSide + px_] ^= 0xFFFFFF;
  };
  while (x >= y) {
    put(cx + x, cy + y), put(cx - x, cy + y), put(cx + x, cy - y), put(cx - x, cy - y);
    put(cx + y, cy + x), put(cx - y, cy + x), put(cx + y, cy - x), put(cx - y, cy - x);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void BM_FlatLoopOutlineMove(benchmark::State &state) {
  const int r = static_cast<int>(state.range(0)) / 2;
  std::vector<uint32_t> px(kSide * kSide, 0xFFFFFF);
  int x = kSide / 2;
  for (auto _ : state) {
    invertCircle(px, x, kSide / 2, r);
    x ^= 1;
    invertCircle(px, x, kSide / 2, r);
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_FlatLoopOutlineMove)->Arg(6)->Arg(40)->Arg(200);

}  // namespace
