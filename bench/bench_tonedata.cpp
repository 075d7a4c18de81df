// The installer's tone-data decoder on a B4 page at 600 dpi (6071 x 8598, 8 bits, row filters 1 to 5 in
// turn), beside zlib inflating the same stream and a flat loop that only inverts the inflated bytes: the
// decoder's own work is the filters and the image's block rows. Flat content (a dot screen on white) and
// random content.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "swatchloader/engine/mttonedata.h"
#include "swatchloader/engine/testsupport/mttonedatafile.h"

namespace {

constexpr int kWidth = 6071, kHeight = 8598;

struct Page {
  std::string path;
  std::vector<unsigned char> stream;  // the zlib stream of the filtered rows
  size_t rawSize = 0;
  explicit Page(bool random) {
    ucGetVirtualMemory()->Create(512u << 20, static_cast<const char *>(nullptr), 0);
    std::vector<std::vector<unsigned char>> rows(kHeight, std::vector<unsigned char>(kWidth, 0));
    std::mt19937 noise(5);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        rows[y][x] = random ? static_cast<unsigned char>(noise()) : ((x % 8 < 3 && y % 8 < 3) ? 160 : 0);
    const std::vector<unsigned char> filtered = MTFilterRows(rows, {1, 2, 3, 4, 5});
    rawSize = filtered.size();
    stream = MTPack(filtered);
    MTToneDataFile file;
    file.Image(kWidth, kHeight, 0, 2, stream).Name("bench");
    path = "/tmp/bench_tonedata_" + std::to_string(getpid()) + (random ? "_random.ton" : "_flat.ton");
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.bytes.data(), 1, file.bytes.size(), f);
    std::fclose(f);
  }
  ~Page() { unlink(path.c_str()); }
};

Page &Get(bool random) {
  static Page flat(false), noisy(true);
  return random ? noisy : flat;
}

void BM_ToneDataDecode(benchmark::State &state) {
  Page &page = Get(state.range(0) != 0);
  const UCFilePath file(page.path.c_str());
  for (auto _ : state) {
    UCVOffscreen *image = MTReadToneDataImage(file, nullptr);
    if (!image) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(image);
    UCVOffscreen::DeleteOffscreen(image);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_ZlibInflate(benchmark::State &state) {
  Page &page = Get(state.range(0) != 0);
  std::vector<unsigned char> out(page.rawSize);
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    uncompress(out.data(), &size, page.stream.data(), static_cast<uLong>(page.stream.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_FlatInvert(benchmark::State &state) {
  Page &page = Get(state.range(0) != 0);
  std::vector<unsigned char> in(page.rawSize), out(page.rawSize);
  uLongf size = static_cast<uLongf>(in.size());
  uncompress(in.data(), &size, page.stream.data(), static_cast<uLong>(page.stream.size()));
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); ++i) out[i] = static_cast<unsigned char>(255 - in[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

BENCHMARK(BM_ToneDataDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatInvert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
