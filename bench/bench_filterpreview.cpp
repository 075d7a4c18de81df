// The filter dialogs' preview: a pass over a page-sized 8-bit layer in 100 ms slices, each step a
// 256-entry table over one image block, beside one flat loop doing the same work; and the level
// dialog's histogram at 8 and 32 bits beside a flat counting loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "app/dialogs/filterdlg.h"
#include "app/filters/filteradjust.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

// Runs one lookup table over a page image in two ways: BlockTableFilter does one block per Step
// under FilterRunSlice, and applyTable does the whole rectangle in one call. Both change the
// shared 8-bit image in place under a lock held around the whole timing loop. The histogram
// benchmark reads that same image, or a 32-bit one built on first demand, and its reference counts
// a plain vector.
constexpr int kWidth = 6071, kHeight = 8598;

UCVOffscreen *pageImage(int bits) {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), kWidth, kHeight, 600);
  image->Lock(0, 0, 1);
  const int bytes = bits / 8;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth;) {
      int n = 0;
      unsigned char *p = image->GetSpan(x, y, n);
      // i counts bytes, not pixels, so the four channels of a 32-bit pixel differ: the first pixel
      // of the page gets 0, 7, 14 and 21.
      for (int i = 0; i < n * bytes; ++i) p[i] = static_cast<unsigned char>((x + y + i) * 7);
      // An empty span still moves x on by a block, otherwise the loop would never end.
      x += n > 0 ? n : UCVOffscreen::kBlockSize;
    }
  image->Unlock();
  return image;
}

UCVOffscreen *image8() {
  static UCVOffscreen *image = pageImage(8);
  return image;
}

// The caller must hold the image's lock, as both benchmarks do.
void applyTable(UCVOffscreen *image, const UCRect &r, const unsigned char *table) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right;) {
      int n = 0;
      unsigned char *p = image->GetSpan(x, y, n);
      // A span may reach past the rectangle, so it is cut at the right edge; pixels beyond it
      // would be changed too.
      n = std::min(n, r.right - x);
      if (p)
        for (int i = 0; i < n; ++i) p[i] = table[p[i]];
      x += n > 0 ? n : UCVOffscreen::kBlockSize;
    }
}

// One block per step.
class BlockTableFilter : public CFilterSmartDraw {
 public:
  explicit BlockTableFilter(UCVOffscreen *image) : m_image(image) {
    // Inverting twice gives the old value back, so repeated passes swap the page between two
    // states and the work stays alike.
    for (int i = 0; i < 256; ++i) m_table[i] = static_cast<unsigned char>(255 - i);
    m_blocks = image->GetBlockCount(nullptr, nullptr);
  }
  int Start() override {
    m_next = 0;
    // An image without blocks is turned away here, since Step asks for a block's rectangle before
    // it compares m_next with the count.
    return m_blocks > 0 ? FILTER_DONE : FILTER_ABORTED;
  }
  int Step(int) override {
    applyTable(m_image, m_image->GetBlockRect(m_next++), m_table);
    // With three blocks the steps return MORE, MORE, DONE. After DONE, m_next is past the last
    // block and Start must rewind it.
    return m_next < m_blocks ? FILTER_MORE : FILTER_DONE;
  }
  const unsigned char *Table() const { return m_table; }

 private:
  UCVOffscreen *m_image;
  unsigned char m_table[256];
  int m_blocks = 0;
  int m_next = 0;
};

void BM_PreviewPassInSlices(benchmark::State &state) {
  UCVOffscreen *image = image8();
  BlockTableFilter filter(image);
  int64_t ticks = 0, passes = 0;
  double seconds = 0;
  image->Lock(0, 0, 1);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    filter.Restart();
    // Counts the slice that ends the pass, for which the loop below adds nothing: results true,
    // true, false make 3 ticks.
    ++ticks;
    while (FilterRunSlice(filter, 100)) ++ticks;
    ++passes;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  image->Unlock();
  state.counters["ticks_per_pass"] = static_cast<double>(ticks) / static_cast<double>(passes);
  state.counters["ms_per_tick"] = seconds * 1000.0 / static_cast<double>(ticks);
}
BENCHMARK(BM_PreviewPassInSlices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlatTableReference(benchmark::State &state) {
  UCVOffscreen *image = image8();
  BlockTableFilter filter(image);
  image->Lock(0, 0, 1);
  for (auto _ : state) applyTable(image, image->GetRect(), filter.Table());
  image->Unlock();
}
BENCHMARK(BM_FlatTableReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Histogram(benchmark::State &state) {
  static UCVOffscreen *image32 = nullptr;
  UCVOffscreen *image = state.range(0) == 8 ? image8() : (image32 ? image32 : (image32 = pageImage(32)));
  uint32_t counts[256];
  for (auto _ : state) {
    BuildBrightnessHistogram(image, counts, 0, 0, image->GetWidth(), image->GetHeight(), HISTOGRAM_DENSITY);
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(BM_Histogram)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 8-bit count over one flat buffer of the page's size.
void BM_FlatCountReference(benchmark::State &state) {
  std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  uint32_t counts[256];
  for (auto _ : state) {
    // Cleared in every pass, otherwise the counts would pile up from one pass to the next.
    std::fill(counts, counts + 256, 0u);
    for (unsigned char v : pixels) ++counts[v];
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(BM_FlatCountReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
