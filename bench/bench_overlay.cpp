// Painting the page overlays' output code images into a 32-bit page image: the crop-mark image (outside
// blanked, marks and frame) and the grid image, on an A4 page at 150 dpi, beside a reference loop that
// maps the same codes of a flat buffer into a flat 32-bit buffer. Rates are destination megapixels per
// second. The grid's reference decodes and blends the same 2-bit codes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvtombowlayer.h"

namespace {

struct Page {
  QVPageDocument page;
  UCVOffscreen *out = nullptr;
  Page() {
    static const bool ready = [] {
      ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
      return true;
    }();
    (void)ready;
    QVPageInfo *info = page.GetPageInfo();
    info->SetBaseResolution(150);
    info->EnableDimension(1);
    info->SetTombowWidth(UCLength(182, 2));
    info->SetTombowHeight(UCLength(257, 2));
    info->SetTombowDitch(UCLength(3, 2));
    out = UCVOffscreen::CreateOffscreen(32);
    out->Create(ucGetVirtualMemory(), info->GetWidthAsPixel(), info->GetHeightAsPixel(), 150);
    UCVOffscreenAutoLock lock(out, 1);
    out->RectFill(out->GetRect(), 0, 0xFF808080u);
  }
  ~Page() { UCVOffscreen::DeleteOffscreen(out); }
  _RENDERLAYERINFO Info() const {
    _RENDERLAYERINFO info;
    info.targetRect = out->GetRect();
    return info;
  }
};

// The codes of a code image as one flat buffer.
std::vector<uint8_t> Flat(UCVOffscreen *code) {
  std::vector<uint8_t> flat(size_t(code->GetWidth()) * size_t(code->GetHeight()));
  UCVOffscreenAutoLock lock(code, 0);
  for (int y = 0; y < code->GetHeight(); ++y)
    for (int x = 0; x < code->GetWidth(); ++x) {
      code->MoveCursor(x, y);
      flat[size_t(y) * size_t(code->GetWidth()) + size_t(x)] = code->Get8BitColor();
    }
  return flat;
}

void Rate(benchmark::State &state, const UCVOffscreen *out) {
  state.counters["Mpx/s"] = benchmark::Counter(double(out->GetWidth()) * out->GetHeight() * state.iterations() / 1e6,
                                               benchmark::Counter::kIsRate);
}

void BM_TombowRender(benchmark::State &state) {
  Page p;
  QVTombowLayer tombow;
  tombow.SetPageDocument(&p.page);
  tombow.Create("marks");
  tombow.InternalRender(p.out, 1, 1, 1, 0, 0);
  const _RENDERLAYERINFO info = p.Info();
  for (auto _ : state) tombow.Render(p.out, nullptr, info);
  Rate(state, p.out);
}
BENCHMARK(BM_TombowRender)->Unit(benchmark::kMillisecond);

void BM_GridRender(benchmark::State &state) {
  Page p;
  QVGridLayer grid;
  grid.SetPageDocument(&p.page);
  grid.Create(UCLength(0, 2), UCLength(0, 2), UCLength(10, 2), 4, "grid");
  grid.SetVisibility(1);
  grid.InternalRender(p.out);
  const _RENDERLAYERINFO info = p.Info();
  for (auto _ : state) grid.Render(p.out, nullptr, info);
  Rate(state, p.out);
}
BENCHMARK(BM_GridRender)->Unit(benchmark::kMillisecond);

// The same mapping of codes to colours on flat buffers: codes 2 and 3 set the colour, 1 white.
void BM_ReferenceCodes(benchmark::State &state) {
  Page p;
  QVTombowLayer tombow;
  tombow.SetPageDocument(&p.page);
  tombow.Create("marks");
  tombow.InternalRender(p.out, 1, 1, 1, 0, 0);
  const std::vector<uint8_t> codes = Flat(tombow.GetOffscreenImage());
  std::vector<uint32_t> dst(codes.size(), 0xFF808080u);
  const uint32_t colours[4] = {0, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u};
  for (auto _ : state) {
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i]) dst[i] = colours[codes[i] & 3];
    benchmark::DoNotOptimize(dst.data());
  }
  Rate(state, p.out);
}
BENCHMARK(BM_ReferenceCodes)->Unit(benchmark::kMillisecond);

// The grid's blend of 2-bit codes over the page on flat buffers.
void BM_ReferenceGridBlend(benchmark::State &state) {
  Page p;
  QVGridLayer grid;
  grid.SetPageDocument(&p.page);
  grid.Create(UCLength(0, 2), UCLength(0, 2), UCLength(10, 2), 4, "grid");
  grid.InternalRender(p.out);
  UCVOffscreen *code = grid.GetOffscreenImage();
  const int w = code->GetWidth(), h = code->GetHeight(), rowBytes = (w + 3) / 4;
  std::vector<uint8_t> codes(size_t(rowBytes) * size_t(h));
  {
    UCVOffscreenAutoLock lock(code, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        code->MoveCursor(x, y);
        codes[size_t(y) * size_t(rowBytes) + size_t(x / 4)] |= uint8_t(code->Get2BitColor() << (6 - 2 * (x & 3)));
      }
  }
  std::vector<uint8_t> dst(size_t(w) * size_t(h) * 4, 0x80);
  const uint32_t colours[4] = {0, 0, 0xFFFFFFFFu, 0xFF000000u};
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) {
      const uint8_t *c = &codes[size_t(y) * size_t(rowBytes)];
      uint8_t *d = &dst[size_t(y) * size_t(w) * 4];
      for (int x = 0; x < w; ++x) {
        const int v = (c[x / 4] >> (6 - 2 * (x & 3))) & 3;
        if (v < 2) continue;
        const uint32_t l = colours[v];
        const int o = 255;
        uint8_t *q = d + 4 * x;
        const int ch[3] = {int((l >> 16) & 0xFF), int((l >> 8) & 0xFF), int(l & 0xFF)};
        for (int i = 0; i < 3; ++i) q[i] = uint8_t((ch[i] * o + q[i] * (255 - o)) / 255);
        q[3] = uint8_t((o * 255 + q[3] * (255 - o)) / 255);
      }
    }
    benchmark::DoNotOptimize(dst.data());
  }
  Rate(state, p.out);
}
BENCHMARK(BM_ReferenceGridBlend)->Unit(benchmark::kMillisecond);

}  // namespace
