// The filter kit's cloud, straight wave and wind streaks over an A4 page at 600 ppi in 8 bits, run block
// by block through the filtering, beside a flat loop doing the same per-pixel work over one buffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/vmem/ucvirtualmemory.h"
#include "core/plugins/qvfpcloud.h"
#include "core/plugins/qvfpkazeline.h"
#include "core/plugins/qvfptransform.h"
#include "core/plugins/testsupport/qvfpfakehost.h"

namespace {

// Each effect runs twice over the same page size: once as a filtering object working on the
// fixture's host layer through Blocks, and once by direct calls on the effect class over plain
// vectors. The block runs call F() before they construct the filtering, so that virtual memory,
// host and layer exist by then. The flat runs need no fixture and take their image description
// from Info(). Both kinds report through Pixels, so their rates compare directly.
constexpr int kWidth = 4960, kHeight = 7016;

struct Fixture {
  Fixture() {
    ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
    host.page.width = kWidth;
    host.page.height = kHeight;
    image.CreateOffscreen(kWidth, kHeight, 8, 600);
    host.layer = {&image, 1};
    QVFPOffscreenLocker lock(&image, 1);
    // Ink is sparse but spread over the page: every third row is touched, and its start shifts, to
    // x = 0 for y = 0, 1 for y = 3 and 2 for y = 6. The stored value wraps at 256, so some of
    // these pixels are 0.
    for (int y = 0; y < kHeight; y += 3)
      for (int x = (y * 5) % 7; x < kWidth; x += 7) {
        image.MoveCursor(x, y);
        image.Set8BitColor(static_cast<unsigned char>(x + y));
      }
  }
  qvfptest::Host host;
  // Built from host.record, so host must stay declared above it.
  QVFPFilterRecord record{host.record};
  qvfptest::Process process;
  QVFPOffscreen image;
};

Fixture &F() {
  static Fixture f;
  return f;
}

// The product is formed in 64 bits: a page is 34,799,360 pixels, and 62 passes already exceed a
// signed 32-bit int.
void Pixels(benchmark::State &state) { state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight); }

SFilterImageInfo Info() { return SFilterImageInfo{kWidth, kHeight, 8, 600 << 16, 0, 0, 0, 0, kWidth, kHeight}; }

template <class Filtering>
void Blocks(benchmark::State &state, Filtering &filtering) {
  for (auto _ : state) {
    filtering.ChangeParam();
    benchmark::DoNotOptimize(filtering.Filtering());
  }
  // Runs once after the loop, so its cost is not in the measured time, while ChangeParam is paid
  // for in every pass.
  filtering.FixFiltering();
  Pixels(state);
}

void BM_CloudBlocks(benchmark::State &state) {
  F();
  QVFPCloudFiltering cloud(7);
  Blocks(state, cloud);
}

void BM_CloudFlat(benchmark::State &state) {
  QVFPCloud cloud;
  cloud.SetRandomSeed(7);
  cloud.SetFilterImageInfo(Info());
  QVFPRasterImage strip;
  strip.SetSize(kWidth, 256, 8);
  std::vector<unsigned char> page(size_t(kWidth) * kHeight, 3);
  for (auto _ : state) {
    const unsigned char *table = cloud.GetColorTable(1, 0);
    for (int y = 0; y < kHeight; y += 256) {
      // The page is no multiple of 256 high: 27 full strips cover 6912 rows and the last one has
      // 104.
      const int h = std::min(256, kHeight - y);
      cloud.GetImage(strip, RECT{0, y, kWidth, y + h});
      for (int j = 0; j < h; ++j) {
        unsigned char *row = page.data() + size_t(y + j) * kWidth;
        const unsigned char *s = strip.GetLine(j);
        // The cloud value picks a row of 256 entries and the page byte the entry in it: cloud 2
        // over page 3 reads table[515]. The page is changed in place, so a later pass starts from
        // the earlier result.
        for (int x = 0; x < kWidth; ++x) row[x] = table[(s[x] << 8) + row[x]];
      }
    }
    benchmark::DoNotOptimize(page.data());
  }
  Pixels(state);
}

void BM_WaveBlocks(benchmark::State &state) {
  F();
  QVFPSimpleWaveFiltering wave;
  Blocks(state, wave);
}

// Maps every pixel of a flat page through a point mapping, reading a flat copy.
template <class Map>
void Flat(benchmark::State &state, const Map &map) {
  std::vector<unsigned char> source(size_t(kWidth) * kHeight, 5), page(source.size());
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      unsigned char *row = page.data() + size_t(y) * kWidth;
      for (int x = 0; x < kWidth; ++x) {
        int sx = x, sy = y;
        // map rewrites sx and sy through references before they are read here. They index source
        // unchecked, so a map may return true only for a position on the page.
        row[x] = map(sx, sy) ? source[size_t(sy) * kWidth + sx] : 0;
      }
    }
    benchmark::DoNotOptimize(page.data());
  }
  Pixels(state);
}

void BM_WaveFlat(benchmark::State &state) {
  QVFPSimpleWave wave;
  wave.SetFilterImageInfo(Info());
  wave.SetAmplitude(10 << 16);
  wave.SetCount(5 << 16);
  // Comes after the setters and before the first Do.
  wave.Pre();
  Flat(state, [&](int &x, int &y) { return wave.Do(x, y) != 0; });
}

class WindFiltering : public QVFPMappingFiltering {
 public:
  // The base is constructed first, so GetImageInfo() can be asked here.
  WindFiltering() : QVFPMappingFiltering(75) { Setup(m_wind, GetImageInfo()); }
  static void Setup(QVFPKazeLine &wind, const SFilterImageInfo &info) {
    wind.SetFilterImageInfo(info);
    wind.SetDirection(30 << 16);
    wind.SetRandomSeed(5);
    wind.SetLength(3 << 16);
    wind.SetLengthDisorder(40 << 16);
    wind.SetSpace(1 << 16);
    wind.SetSpaceDisorder(50 << 16);
    wind.Pre();
  }
  void DoFilterNoMask(QVFPBlockImage &d) override { Run(d, nullptr); }
  void DoFilterHaveMask(QVFPBlockImage &d, QVFPBlockImage &m) override { Run(d, &m); }

 private:
  void Run(QVFPBlockImage &d, QVFPBlockImage *m) {
    MapBlock(d, m, [this](int32_t &x, int32_t &y) { return m_wind.Do(x, y) != 0; });
  }
  QVFPKazeLine m_wind;
};

void BM_WindBlocks(benchmark::State &state) {
  F();
  WindFiltering wind;
  Blocks(state, wind);
}

void BM_WindFlat(benchmark::State &state) {
  QVFPKazeLine wind;
  WindFiltering::Setup(wind, Info());
  Flat(state, [&](int &x, int &y) { return wind.Do(x, y) != 0; });
}

BENCHMARK(BM_CloudBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindFlat)->Unit(benchmark::kMillisecond);

}  // namespace
