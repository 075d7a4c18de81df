// The merge engine on an A4 page at 600 dpi: ten 8-bit layers, each inking a 1024-pixel square at its
// own place (flat ink, content 0, or noise densities, content 1), merged into a 1-, 8- and 32-bit target;
// beside it a flat compositing loop over the same layers' bytes: each square's bytes composed into a
// flat page of densities, then the page written at the target's depth. And the selection made from one
// 8-bit layer of the page, beside memcpy of as many bytes as the target image holds. Then the threshold
// conversion of a fully drawn A4 8-bit layer into a 1-bit layer at the same resolution, beside a flat
// loop doing the same compare and packing over a flat buffer of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/commands/layerfunctions.h"
#include "app/commands/layermerge.h"
#include "app/filters/filtershd.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kLayers = 10;
constexpr int kSquare = 1024;

struct A4Page {
  explicit A4Page(bool noise) {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(1536u << 20, static_cast<const char *>(nullptr), 0);
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetUnit(2);
    page.GetPageInfo()->SetPageSize(UCLength(210, 2), UCLength(297, 2));
    width = page.GetPageInfo()->GetWidth().GetAsPixel(600);
    height = page.GetPageInfo()->GetHeight().GetAsPixel(600);
    std::mt19937 rng(5);
    for (int i = 0; i < kLayers; ++i) {
      auto layer = std::make_unique<QVBitmapLayer>();
      layer->SetPageDocument(&page);
      layer->Create(width, height, 8, 600, "ink");
      const int x = (i % 3) * 1400 + 200, y = (i / 3) * 1600 + 300;
      UCVOffscreen *image = layer->GetOffscreenImage();
      squares.push_back(UCRect(x, y, x + kSquare, y + kSquare));
      bytes.emplace_back(size_t(kSquare) * kSquare, 255);
      if (noise)
        for (unsigned char &b : bytes.back()) b = static_cast<unsigned char>(rng());
      UCVOffscreenAutoLock lock(image, 1);
      for (int row = 0; row < kSquare; ++row)
        for (int col = 0; col < kSquare;) {
          int count = 0;
          unsigned char *d = image->GetSpan(x + col, y + row, count);
          count = std::min(count, kSquare - col);
          std::memcpy(d, &bytes.back()[size_t(row) * kSquare + size_t(col)], size_t(count));
          col += count;
        }
      list.Add(layer.get());
      layers.push_back(std::move(layer));
    }
  }
  QVPageDocument page;
  std::vector<std::unique_ptr<QVBitmapLayer>> layers;
  QVLayerPtrArray list;
  std::vector<UCRect> squares;
  std::vector<std::vector<unsigned char>> bytes;  // each square's densities, row by row
  int width = 0, height = 0;
};

A4Page &Page(int noise = 0) {
  if (noise) {
    static A4Page page(true);
    return page;
  }
  static A4Page page(false);
  return page;
}

// range(0): depth; range(1): content.
void BM_MergeTenLayers(benchmark::State &state) {
  A4Page &p = Page(int(state.range(1)));
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QVBitmapLayer target;
    target.SetPageDocument(&p.page);
    MergeLayersToBitmap(&target, p.list, depth, 600, "merged", 0, 1, 0);
    benchmark::DoNotOptimize(target.GetOffscreenImage());
  }
}
BENCHMARK(BM_MergeTenLayers)->ArgsProduct({{1, 8, 32}, {0, 1}})->Unit(benchmark::kMillisecond);

// The same layers' bytes composed bottom to top into a flat page as the union of densities, then the page
// written into a flat target of the depth: 1 bit through a 16 x 16 ordered threshold, 8 bits as they are,
// 32 bits as black of that alpha.
void BM_FlatCompositingLoop(benchmark::State &state) {
  A4Page &p = Page(int(state.range(1)));
  const int depth = static_cast<int>(state.range(0));
  const size_t pixels = size_t(p.width) * size_t(p.height);
  std::vector<unsigned char> work(pixels);
  const size_t rowBytes = depth == 1 ? size_t(p.width + 7) / 8 : size_t(p.width) * size_t(depth / 8);
  std::vector<unsigned char> out(rowBytes * size_t(p.height));
  unsigned char threshold[16][16];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) threshold[y][x] = static_cast<unsigned char>((y * 16 + x) * 37 % 256);
  for (auto _ : state) {
    std::memset(work.data(), 0, pixels);
    for (int i = kLayers - 1; i >= 0; --i) {
      const UCRect &r = p.squares[size_t(i)];
      const unsigned char *s = p.bytes[size_t(i)].data();
      for (int y = 0; y < kSquare; ++y) {
        unsigned char *d = work.data() + size_t(r.top + y) * size_t(p.width) + size_t(r.left);
        const unsigned char *row = s + size_t(y) * kSquare;
        for (int x = 0; x < kSquare; ++x) d[x] = static_cast<unsigned char>(d[x] + row[x] - d[x] * row[x] / 255);
      }
    }
    for (int y = 0; y < p.height; ++y) {
      const unsigned char *w = work.data() + size_t(y) * size_t(p.width);
      unsigned char *o = out.data() + size_t(y) * rowBytes;
      if (depth == 1) {
        for (int x = 0; x < p.width; x += 8) {
          unsigned byte = 0;
          for (int k = 0; k < 8 && x + k < p.width; ++k) byte |= (w[x + k] > threshold[y & 15][(x + k) & 15]) << (7 - k);
          o[x >> 3] = static_cast<unsigned char>(byte);
        }
      } else if (depth == 8) {
        std::memcpy(o, w, size_t(p.width));
      } else {
        for (int x = 0; x < p.width; ++x) {
          const uint32_t v = uint32_t(w[x]) << 24;
          std::memcpy(o + 4 * size_t(x), &v, 4);
        }
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FlatCompositingLoop)->ArgsProduct({{1, 8, 32}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_MemcpyTargetBytes(benchmark::State &state) {
  A4Page &p = Page();
  const size_t bytes = static_cast<size_t>(p.width) * p.height * static_cast<size_t>(state.range(0)) / 8;
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_MemcpyTargetBytes)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_SelectionFromLayer(benchmark::State &state) {
  A4Page &p = Page();
  for (auto _ : state) {
    std::unique_ptr<QVLayer> mask(QVLayer::CreateLayer(QVKIND_SELECT_AREA, 3, &p.page, 0));
    mask->Create(p.width, p.height, 8, 600, "");
    CopyLayerToSelectionMask(mask.get(), p.layers[0].get());
    benchmark::DoNotOptimize(mask->GetOffscreenImage());
  }
}
BENCHMARK(BM_SelectionFromLayer)->Unit(benchmark::kMillisecond);

// Every pixel drawn, so that every block exists: a ramp across the page.
uint8_t Ramp(int x, int y) { return static_cast<uint8_t>((x + y) & 255); }

struct DrawnLayer {
  DrawnLayer() {
    A4Page &p = Page();
    layer.SetPageDocument(&p.page);
    layer.Create(p.width, p.height, 8, 600, "drawn");
    UCVOffscreen *image = layer.GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 1);
    flat.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width;) {
        int count = 0;
        unsigned char *d = image->GetSpan(x, y, count);
        for (int i = 0; i < count; ++i) d[i] = flat[static_cast<size_t>(y) * p.width + x + i] = Ramp(x + i, y);
        x += count;
      }
  }
  QVBitmapLayer layer;
  std::vector<uint8_t> flat;
};

DrawnLayer &Drawn() {
  static DrawnLayer drawn;
  return drawn;
}

void BM_ThresholdA4Layer(benchmark::State &state) {
  DrawnLayer &d = Drawn();
  for (auto _ : state) {
    CFilterSHD filter;
    filter.BeginProgress(10);
    std::unique_ptr<QVLayer> made(filter.Execute(&d.layer, 600, 1, 0, 127));
    filter.EndProgress();
    benchmark::DoNotOptimize(made->GetOffscreenImage());
  }
}
BENCHMARK(BM_ThresholdA4Layer)->Unit(benchmark::kMillisecond);

void BM_ThresholdFlatLoop(benchmark::State &state) {
  DrawnLayer &d = Drawn();
  const int width = Page().width, height = Page().height, rowBytes = (width + 7) / 8;
  std::vector<uint8_t> out(static_cast<size_t>(rowBytes) * height);
  const int threshold = 127;
  for (auto _ : state) {
    for (int y = 0; y < height; ++y) {
      const uint8_t *s = d.flat.data() + static_cast<size_t>(y) * width;
      uint8_t *o = out.data() + static_cast<size_t>(y) * rowBytes;
      for (int x = 0; x < width; x += 8) {
        unsigned byte = 0;
        for (int k = 0; k < 8 && x + k < width; ++k) byte |= (255 - s[x + k] < threshold ? 1u : 0u) << (7 - k);
        o[x >> 3] = static_cast<uint8_t>(byte);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ThresholdFlatLoop)->Unit(benchmark::kMillisecond);

}  // namespace
