// The system copy of a 4000 x 6000 32-bit selection (flattened, cut to its extent and drawn block by
// block into the exported bitmap) and the import of another program's 4000 x 4000 bitmap into a layer,
// each beside memcpy of the same pixel bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/commands/clipboard.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windriver.h"

namespace {

// No display: the clipboard is the process's own.
[[maybe_unused]] const int kOffscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

struct ClipPage {
  ClipPage(int width, int height) {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetUnit(0);
    page.GetPageInfo()->SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
  }
  QVMain main;
  QVPageDocument page;
};

void BM_ClipboardExport(benchmark::State &state) {
  constexpr int kWidth = 4000, kHeight = 6000;
  ClipPage p(kWidth, kHeight);
  CClipboard *clip = CClipboard::GetInstance();
  clip->Reset(&p.page);
  QVLayer *layer = QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, &p.page, 0);
  layer->Create(kWidth, kHeight, 32, 600, "ink");
  layer->GetOffscreenImage()->RectFill(UCRect(0, 0, kWidth, kHeight), 0, 0xFF204060u);
  clip->AddLayer(layer);
  for (auto _ : state) clip->EndCopy(nullptr, 1);
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
  clip->Reset(&p.page);
}
BENCHMARK(BM_ClipboardExport)->Unit(benchmark::kMillisecond);

void BM_ClipboardImport(benchmark::State &state) {
  constexpr int kSide = 4000;
  ClipPage p(kSide, kSide);
  CClipboard *clip = CClipboard::GetInstance();
  clip->Reset(&p.page);
  std::vector<uint32_t> pixels(size_t{kSide} * kSide, 0x00336699u);
  for (auto _ : state) {
    state.PauseTiming();
    winDriverPutForeignClipboard(pixels.data(), kSide, kSide, nullptr);
    state.ResumeTiming();
    if (clip->ImportSystem(&p.page) != 1) state.SkipWithError("nothing imported");
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
  clip->Reset(&p.page);
}
BENCHMARK(BM_ClipboardImport)->Unit(benchmark::kMillisecond);

// The reference: the same bytes copied flat.
void BM_ClipboardMemcpy(benchmark::State &state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * 4000 * 4;
  std::vector<unsigned char> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ClipboardMemcpy)->Arg(6000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
