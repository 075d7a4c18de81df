// Opening and saving a B4 page at 600 dpi with 30 layers of 1, 8 and 32 bits, half of them drawn over
// 2048 x 2048 pixels, against zlib deflate and inflate (block by block, the default level, as layer
// files store their blocks) and memcpy of the same block bytes. A page that was opened keeps its
// blocks as read and saves them as they are; the page as drawn compresses every block anew.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchimage.h"
#include "bench/benchzlib.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLayers = 30;
constexpr int kDrawn = 2048;

unsigned char Sample(int x, int y, int salt) {
  return static_cast<unsigned char>(((x * 7 + y * 13 + salt) ^ ((x * 7919 + y * 104729) >> 6)) & 0xFF);
}

// Strokes of ink with empty paper between them, so the blocks compress as drawings do.
void Draw(UCVOffscreen *image, int salt) {
  UCVOffscreenAutoLock lock(image, 1);
  const int bits = image->GetBitCount();
  for (int y = 0; y < kDrawn; ++y) {
    if ((y / 8 + salt) % 3 == 0) continue;
    if (bits == 1) {
      image->RectFill(UCRect(0, y, kDrawn, y + 1), 0, 0xFF000000u);
      continue;
    }
    for (int x = 0; x < kDrawn; x += 256) {
      image->MoveCursor(x, y);
      // A block is made on first writing.
      image->Set8BitColor(1);
      image->MoveCursor(x, y);
      unsigned char *p = image->GetCurrentAddress();
      if (!p) continue;
      const int bytes = bits / 8;
      for (int i = 0; i < 256; ++i)
        for (int c = 0; c < bytes; ++c) *p++ = Sample(x + i, y, salt + c);
    }
  }
}

struct Fixture {
  Fixture() {
    qvBenchMemory();
    QVMAININITIALIZE init{};
    init.productCode = 0x51564243;  // 'QVBC'
    QVMain::Initialize(init);
    const char *tmp = std::getenv("TMPDIR");
    folder = fs::path(tmp && *tmp ? tmp : "/tmp") / ("qvbenchpage-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    QVPageDocument &page = drawn;
    page.ShowProgress(0);
    QVPageInfo *info = page.GetPageInfo();
    info->SetBaseResolution(600);
    info->SetPaperType(QVPAPER_B4, 0);
    for (int i = 0; i < kLayers; ++i) {
      const int bits = i % 3 == 0 ? 1 : i % 3 == 1 ? 8 : 32;
      QVLayer *layer = page.CreateNewLayer(0, 0, bits, 600, "layer", QVKIND_RASTER_V3, 1);
      page.GetLayerArray()->SimpleInsert(layer, -1);
      if (i % 2 == 0) {
        Draw(layer->GetOffscreenImage(), i);
        Collect(layer->GetOffscreenImage());
      }
    }
    path = (folder / "page.qpg").string();
    UCFilePath target(path.c_str());
    page.OnSaveDocument(&target);
  }
  ~Fixture() {
    fs::remove_all(folder);
    QVMain::Terminate();
  }

  // The raw bytes of every block that holds data.
  void Collect(UCVOffscreen *image) {
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < image->GetHeight(); y += 256)
      for (int x = 0; x < image->GetWidth(); x += 256) {
        image->MoveCursor(x, y);
        if (const unsigned char *base = image->GetBaseAddress()) {
          const size_t n = size_t(image->GetBlockRowBytes()) * 256;
          blocks.emplace_back(base, base + n);
        }
      }
  }

  // The page as drawn, its images never read from a file.
  QVPageDocument drawn;
  fs::path folder;
  std::string path;
  std::vector<std::vector<unsigned char>> blocks;
};

Fixture &Get() {
  static Fixture f;
  return f;
}

size_t BlockBytes() {
  size_t n = 0;
  for (const auto &b : Get().blocks) n += b.size();
  return n;
}

void Open(QVPageDocument &page) {
  page.ShowProgress(0);
  UCFilePath path(Get().path.c_str());
  page.OnOpenDocument(path);
}

void BM_PageOpen(benchmark::State &state) {
  for (auto _ : state) {
    QVPageDocument page;
    Open(page);
    benchmark::DoNotOptimize(page.GetLayerCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes()));
}

// The drawn layers changed, saved in place.
void BM_PageSaveInPlace(benchmark::State &state) {
  QVPageDocument page;
  Open(page);
  for (auto _ : state) {
    for (int i = 0; i < page.GetLayerCount(); i += 2) page.GetLayer(i)->PushModify();
    page.OnSaveDocument(nullptr);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes()));
}

void BM_PageSaveAs(benchmark::State &state) {
  QVPageDocument page;
  Open(page);
  const fs::path target = Get().folder / "copy";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    fs::create_directories(target);
    state.ResumeTiming();
    UCFilePath to((target / "page.qpg").string().c_str());
    page.OnSaveDocument(&to);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes()));
}

// The page as drawn: every block is compressed anew.
void BM_PageSaveAsDrawn(benchmark::State &state) {
  Fixture &f = Get();
  const fs::path target = f.folder / "drawn";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    fs::create_directories(target);
    state.ResumeTiming();
    UCFilePath to((target / "page.qpg").string().c_str());
    f.drawn.OnSaveDocument(&to);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes()));
}

void BM_RefDeflate(benchmark::State &state) {
  Fixture &f = Get();
  std::vector<unsigned char> out(compressBound(256 * 256 * 4));
  for (auto _ : state) {
    for (const auto &b : f.blocks) {
      uLongf n = out.size();
      compress2(out.data(), &n, b.data(), b.size(), Z_DEFAULT_COMPRESSION);
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes()));
}

void BM_RefInflate(benchmark::State &state) {
  Fixture &f = Get();
  const std::vector<std::vector<unsigned char>> packed = qvBenchPackBlocks(f.blocks);
  std::vector<unsigned char> back(256 * 256 * 4);
  for (auto _ : state) {
    for (size_t i = 0; i < packed.size(); ++i) {
      uLongf n = f.blocks[i].size();
      uncompress(back.data(), &n, packed[i].data(), packed[i].size());
      benchmark::DoNotOptimize(back.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes()));
}

void BM_RefMemcpy(benchmark::State &state) {
  Fixture &f = Get();
  std::vector<unsigned char> back(256 * 256 * 4);
  for (auto _ : state) {
    for (const auto &b : f.blocks) {
      std::memcpy(back.data(), b.data(), b.size());
      benchmark::DoNotOptimize(back.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes()));
}

BENCHMARK(BM_PageOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSaveInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSaveAs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSaveAsDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
