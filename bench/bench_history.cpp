// Raster undo records against memcpy of the same bytes: record a changed rectangle, undo it and redo it
// on a 4000 x 4000 layer of 1, 8 and 32 bits, for rectangles of 64, 1024 and 4000 pixels square. The
// reference copies the rectangle's bytes as often as the record must move them (two copies to record,
// two to undo, one to redo). The backup check beside a pixel-by-pixel reading of both images.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/history/doitembitmap.h"
#include "app/windows/bitmaplayerbackup.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

#include "bench/benchimage.h"

namespace {

constexpr int kLayerSide = 4000;

void Fill(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); y += 1) {
    image->MoveCursor(0, y);
    for (int x = 0; x < image->GetWidth(); x += 1) {
      image->MoveCursor(x, y);
      image->SetColor(uint32_t(x * 7 + y * 13));
    }
  }
}

struct Page {
  Page(int bits) {
    qvBenchMemory();
    page = new QVPageDocument;
    qvTestGeometry(*page, kLayerSide, kLayerSide);
    handler.SetDocument(page);
    layer = qvAddLayer(*page, QVKIND_RASTER_V3, bits, "bench");
    Fill(layer->GetOffscreenImage());
    page->GetLayerArray()->SetCurrentLayer(layer, 0, 0);
    handler.BackupLayer(layer, 1);
  }
  QVTestMain main;
  CPageDocHandler handler;
  QVPageDocument *page;
  QVLayer *layer;
};

void BM_RecordUndoRedo(benchmark::State &state) {
  const int bits = int(state.range(0)), side = int(state.range(1));
  Page p(bits);
  const UCRect rect(0, 0, side, side);
  for (auto _ : state) {
    CDoItemBitmapLayer record(&p.handler, p.layer);
    record.RecordArea(rect);
    UNDO_REPORT report;
    record.Undo(report);
    record.Redo(report);
    benchmark::DoNotOptimize(report.flags);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(side) * side * bits / 8);
}

void BM_MemcpyReference(benchmark::State &state) {
  const int bits = int(state.range(0)), side = int(state.range(1));
  const size_t row = size_t(side) * bits / 8, bytes = row * size_t(side);
  std::vector<unsigned char> layer(bytes, 1), backup(bytes, 2), before(bytes), after(bytes);
  for (auto _ : state) {
    std::memcpy(before.data(), backup.data(), bytes);
    std::memcpy(backup.data(), layer.data(), bytes);
    std::memcpy(after.data(), layer.data(), bytes);
    std::memcpy(layer.data(), before.data(), bytes);
    std::memcpy(layer.data(), after.data(), bytes);
    benchmark::DoNotOptimize(layer.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(side) * side * bits / 8);
}

// The check every raster record makes, the backup held like the layer, against reading both pixel by
// pixel through the cursor as the layer's own loops once did.
void BM_BackupCheck(benchmark::State &state) {
  const int bits = int(state.range(0)), side = int(state.range(1));
  Page p(bits);
  const UCRect rect(0, 0, side, side);
  for (auto _ : state) benchmark::DoNotOptimize(DoBackupMatchesLayer(&p.handler, p.layer, rect));
  state.SetBytesProcessed(state.iterations() * int64_t(side) * side * bits / 8);
}

void BM_BackupCheckPixelReference(benchmark::State &state) {
  const int bits = int(state.range(0)), side = int(state.range(1));
  Page p(bits);
  UCVOffscreen *image = p.layer->GetOffscreenImage();
  UCVOffscreen *backup = p.handler.GetLayerBackup()->GetImage()->GetThisOffscreen();
  for (auto _ : state) {
    UCVOffscreenAutoLock lockImage(image, 0), lockBackup(backup, 0);
    int same = 1;
    for (int y = 0; y < side && same; ++y)
      for (int x = 0; x < side; ++x) {
        image->MoveCursor(x, y);
        backup->MoveCursor(x, y);
        if (image->GetColor() != backup->GetColor()) {
          same = 0;
          break;
        }
      }
    benchmark::DoNotOptimize(same);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(side) * side * bits / 8);
}

void Sizes(benchmark::internal::Benchmark *b) {
  for (int bits : {1, 8, 32})
    for (int side : {64, 1024, 4000}) b->Args({bits, side});
}

}  // namespace

BENCHMARK(BM_RecordUndoRedo)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyReference)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupCheck)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupCheckPixelReference)->Apply(Sizes)->Unit(benchmark::kMillisecond);
