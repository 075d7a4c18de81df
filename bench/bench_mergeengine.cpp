// The merge engine on an A4 page at 600 dpi: ten 8-bit layers, each inking a 1024-pixel square at its
// own place, merged into a 1-, 8- and 32-bit target; and the selection made from one 8-bit layer of the
// page. Beside each, memcpy of as many bytes as the target image holds. Then the threshold conversion of
// a fully drawn A4 8-bit layer into a 1-bit layer at the same resolution, beside a flat loop doing the
// same compare and packing over a flat buffer of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/commands/layerfunctions.h"
#include "app/commands/layermerge.h"
#include "app/commands/standinshd.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kLayers = 10;

struct A4Page {
  A4Page() {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(1536u << 20, static_cast<const char *>(nullptr), 0);
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetUnit(2);
    page.GetPageInfo()->SetPageSize(UCLength(210, 2), UCLength(297, 2));
    width = page.GetPageInfo()->GetWidth().GetAsPixel(600);
    height = page.GetPageInfo()->GetHeight().GetAsPixel(600);
    for (int i = 0; i < kLayers; ++i) {
      auto layer = std::make_unique<QVBitmapLayer>();
      layer->SetPageDocument(&page);
      layer->Create(width, height, 8, 600, "ink");
      const int x = (i % 3) * 1400 + 200, y = (i / 3) * 1600 + 300;
      layer->GetOffscreenImage()->RectFill(UCRect(x, y, x + 1024, y + 1024), 0, 0xFF000000u);
      list.Add(layer.get());
      layers.push_back(std::move(layer));
    }
  }
  QVPageDocument page;
  std::vector<std::unique_ptr<QVBitmapLayer>> layers;
  QVLayerPtrArray list;
  int width = 0, height = 0;
};

A4Page &Page() {
  static A4Page page;
  return page;
}

void BM_MergeTenLayers(benchmark::State &state) {
  A4Page &p = Page();
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QVBitmapLayer target;
    target.SetPageDocument(&p.page);
    MergeLayersToBitmap(&target, p.list, depth, 600, "merged", 0, 1, 0);
    benchmark::DoNotOptimize(target.GetOffscreenImage());
  }
}
BENCHMARK(BM_MergeTenLayers)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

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
    std::unique_ptr<QVLayer> made(CFilterSHD::Execute(&d.layer, 600, 1, 0, 127));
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
