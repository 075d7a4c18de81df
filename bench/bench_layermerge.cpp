// A folder of 30 layers on a B4 page merged into its preview (16 bits at the page's lower resolution),
// timed per block of the preview, beside memcpy of one 16-bit block; and the preview refresh of an
// unchanged folder, which only compares the contents with its snapshot.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"

namespace {

constexpr int kLayers = 30;
constexpr int kSide = 256;

// Each member inks a 1024-pixel square (600 dpi, 8 bits) at its own place on the page.
struct FolderPage {
  FolderPage() {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(512u << 20, static_cast<const char *>(nullptr), 0);
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetPageSize(UCLength(257, 2), UCLength(364, 2));
    for (int i = 0; i < kLayers; ++i) {
      auto *layer = new QVBitmapLayer;
      layer->SetPageDocument(&page);
      layer->Create(1024, 1024, 8, 600, "member");
      layer->GetOffscreenImage()->RectFill(UCRect(0, 0, 1024, 1024), 0, 0xFF000000u | uint32_t(i * 8));
      layer->SetOffset(UCPoint((i % 5) * 1800, (i / 5) * 2600));  // offsets at 1200
      layer->SetPaletteIndent(1);
      layer->SetLayerID(QVLayer::NextLayerID());
      page.GetLayerArray()->SimpleInsert(layer, -1);
      members.Add(layer);
    }
    folder = static_cast<QVFolderLayer *>(QVLayer::CreateLayer(QVKIND_FOLDER, 0, &page, 0));
    folder->SetUsePreview(1);
    page.GetLayerArray()->SimpleInsert(folder, -1);
    folder->SetOpen(0);
  }
  QVMain main;
  QVPageDocument page;
  QVLayerPtrArray members;
  QVFolderLayer *folder = nullptr;
};

void BM_LayerMergeFolderPreview(benchmark::State &state) {
  FolderPage f;
  const double resolution = f.page.GetPageInfo()->GetLowerResolution();
  int blocks = 0;
  for (auto _ : state) {
    UCVOffscreen *image = QVBitmapLayer::LayerMerge(&f.page, f.members, 16, resolution, 1, 0, 1);
    int across = 0, down = 0;
    image->GetBlockCount(&across, &down);
    blocks = across * down;
    UCVOffscreen::DeleteOffscreen(image);
  }
  state.counters["blocks"] = blocks;
  // Per block of the preview.
  state.SetItemsProcessed(state.iterations() * blocks);
  state.counters["per_block"] = benchmark::Counter(
      static_cast<double>(blocks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayerMergeFolderPreview)->Unit(benchmark::kMillisecond);

// The reference: copying one 16-bit block.
void BM_MemcpyBlock16(benchmark::State &state) {
  std::vector<unsigned char> a(kSide * kSide * 2, 7), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyBlock16);

void BM_RefreshPreviewUnchanged(benchmark::State &state) {
  FolderPage f;
  f.folder->RefreshPreview(1);
  for (auto _ : state) f.folder->RefreshPreview(0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshPreviewUnchanged);

}  // namespace
