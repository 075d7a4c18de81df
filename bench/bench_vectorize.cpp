// The stroke-preview merge per 256 x 256 block for four depth pairs at render types 3 and 6 (on
// arbitrary bytes, the worst case, and on a pen-like band), beside a memcpy of the same block; line-art thinning beside a flat reference loop doing the same peeling on a
// plain grid read through the image's cursor; and the vectorisation of an A4 page of 1-bit line art at
// 600 dpi.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/vector/qvdummymerge.h"
#include "core/vector/qvvectorizev4.h"

namespace {

// Times four pieces of image work by building the input before the timed loop, repeating the work
// inside it and deleting the images afterwards. The merge benchmarks work on one square block, and
// the thinning and vectorisation ones share the drawing that LineArt makes. All but the
// vectorisation report pixels as their items, so rates compare directly between a routine and its
// yardstick; the vectorisation reports its stroke count instead.
constexpr int kBlock = 256;

// The arguments are base depth, stroke depth and render type, in that order. The output image
// takes the base's depth, and all three images are filled before the loop, so the first touch of
// their memory is not timed.
void BM_Merge(benchmark::State &state) {
  const int baseBits = static_cast<int>(state.range(0)), strokeBits = static_cast<int>(state.range(1));
  const int T = static_cast<int>(state.range(2));
  UCVOffscreen *a = qvBenchImage(baseBits, kBlock, kBlock), *b = qvBenchImage(strokeBits, kBlock, kBlock);
  UCVOffscreen *o = qvBenchImage(baseBits, kBlock, kBlock);
  qvBenchFillBytes(a, 1);
  qvBenchFillBytes(b, 2);
  qvBenchFillBytes(o, 3);
  const QVDummyMergeParam param{T, 0xC0204080, 0};
  for (auto _ : state) qvDummyMergeOffscreen(a, b, o, UCRect(0, 0, kBlock, kBlock), param);
  state.SetItemsProcessed(state.iterations() * kBlock * kBlock);
  UCVOffscreen::DeleteOffscreen(o);
  UCVOffscreen::DeleteOffscreen(b);
  UCVOffscreen::DeleteOffscreen(a);
}
BENCHMARK(BM_Merge)
    ->Args({1, 1, 3})
    ->Args({1, 1, 6})
    ->Args({8, 8, 3})
    ->Args({8, 8, 6})
    ->Args({32, 8, 3})
    ->Args({32, 8, 6})
    ->Args({32, 32, 3})
    ->Args({32, 32, 6})
    ->Unit(benchmark::kMicrosecond);

// A stroke as the pen leaves it: a 40-pixel band of full coverage with 2-pixel soft edges, empty
// elsewhere, over a fully drawn base.
void StrokeBand(UCVOffscreen *image) {
  // A row's 256 pixels are written through the one address taken at its start, a byte per pixel,
  // so the image must be 8 bits deep and at least kBlock in width and height.
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < kBlock; ++y) {
    image->MoveCursor(0, y);
    unsigned char *p = image->GetCurrentAddress();
    for (int x = 0; x < kBlock; ++x) {
      // The distance from the diagonal x = y, measured along the row, so the band runs from corner
      // to corner. d = 19 gives 255, d = 20 gives 255 - 80 = 175, d = 21 gives 95, and from 22 on
      // the pixel is 0.
      const int d = x - y < 0 ? y - x : x - y;
      p[x] = d < 20 ? 255 : d < 22 ? static_cast<unsigned char>(255 - (d - 19) * 80) : 0;
    }
  }
}

// Takes only base depth and render type, since StrokeBand needs an 8-bit stroke image.
void BM_MergeBand(benchmark::State &state) {
  const int baseBits = static_cast<int>(state.range(0)), T = static_cast<int>(state.range(1));
  UCVOffscreen *a = qvBenchImage(baseBits, kBlock, kBlock), *b = qvBenchImage(8, kBlock, kBlock);
  UCVOffscreen *o = qvBenchImage(baseBits, kBlock, kBlock);
  qvBenchFillBytes(a, 1);
  StrokeBand(b);
  qvBenchFillBytes(o, 3);
  const QVDummyMergeParam param{T, 0xFF204080, 0};
  for (auto _ : state) qvDummyMergeOffscreen(a, b, o, UCRect(0, 0, kBlock, kBlock), param);
  state.SetItemsProcessed(state.iterations() * kBlock * kBlock);
  UCVOffscreen::DeleteOffscreen(o);
  UCVOffscreen::DeleteOffscreen(b);
  UCVOffscreen::DeleteOffscreen(a);
}
BENCHMARK(BM_MergeBand)->Args({8, 3})->Args({8, 6})->Args({32, 3})->Args({32, 6})->Unit(benchmark::kMicrosecond);

// The floor: copying the block's bytes once.
void BM_MergeMemcpy(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  // Multiplied by the depth before the division, so 1 bit gives 8192 bytes, 8 bits 65536 and 32
  // bits 262144.
  const size_t bytes = static_cast<size_t>(kBlock) * kBlock * bits / 8;
  std::vector<unsigned char> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock * kBlock);
}
BENCHMARK(BM_MergeMemcpy)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// Line art: a panel grid of 4-pixel borders with crossing hatches.
UCVOffscreen *LineArt(int width, int height) {
  // The caller owns the image and must delete it. The height must exceed 204, or the remainder
  // below has no positive divisor.
  UCVOffscreen *image = qvBenchImage(1, width, height);
  for (int x = 100; x < width - 100; x += 400) image->RectFill(UCRect(x, 100, x + 4, height - 100), 0, 0xFF000000);
  for (int y = 100; y < height - 100; y += 400) image->RectFill(UCRect(100, y, width - 100, y + 4), 0, 0xFF000000);
  for (int k = 0; k < width - 200; k += 2) {
    // Each 4 x 4 square lies 2 pixels right of and 14 below the last, wrapping at the foot: at
    // height 2048 the divisor is 1844, so k = 264 gives 1848 % 1844 = 4 and y = 104. The largest y
    // is height - 105, which keeps squares above the lower margin.
    const int x = 100 + k, y = 100 + (k * 7) % (height - 204);
    image->RectFill(UCRect(x, y, x + 4, y + 4), 0, 0xFF000000);
  }
  return image;
}

class Thinner : public QVFilterThining {};

void BM_Thinning(benchmark::State &state) {
  UCVOffscreen *image = LineArt(2048, 2048);
  Thinner t;
  for (auto _ : state) {
    // Setup is repeated and timed in each round, as the reference also refills its grid each
    // round. MarkEdgeAndCross has no counterpart there, so its cost shows in this figure alone.
    t.SetupImage(image, 0xFF000000, image->GetRect(), 0, 0);
    t.Thinning(2, 1, 1);
    t.MarkEdgeAndCross();
  }
  state.SetItemsProcessed(state.iterations() * 2048 * 2048);
  UCVOffscreen::DeleteOffscreen(image);
}
BENCHMARK(BM_Thinning)->Unit(benchmark::kMillisecond);

// The same peeling, flat: a bounds-checked byte grid filled through the cursor pixel by pixel.
void ReferenceThinning(UCVOffscreen *image, std::vector<unsigned char> &status, std::vector<unsigned char> &thick) {
  const int w = image->GetWidth(), h = image->GetHeight();
  status.assign(static_cast<size_t>(w) * h, 0);
  thick.assign(status.size(), 0);
  {
    // Held only while the pixels are copied; the peeling works on the vectors alone.
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        image->MoveCursor(x, y);
        status[static_cast<size_t>(y) * w + x] = image->Get1BitColor() ? 1 : 0;
      }
  }
  // The eight neighbours in turn from the right, by way of above, left and below; even indices are
  // the straight ones.
  static const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1}, dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  // Outside the grid counts as empty, so ink on the image's border is exposed there.
  auto at = [&](int x, int y) -> int { return x < 0 || y < 0 || x >= w || y >= h ? 0 : status[size_t(y) * w + x]; };
  for (int i = 0, v = 2; i < 2; ++i, v += 2) {
    bool changed = false;
    // Four sweeps a round, for ink exposed on the right, above, left and below.
    for (int d = 0; d < 8; d += 2) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t k = size_t(y) * w + x;
          if (status[k] != 1) continue;
          const int side = at(x + dx[d], y + dy[d]);
          // A neighbour marked 3 still counts as present here, which limits a sweep to one layer.
          // In a run 1 1 1 swept from the left, the first pixel may become 3 and the second then
          // sees 3, not 0, and stays.
          if (side != 0 && side != 4) continue;
          changed = true;
          thick[k] = static_cast<unsigned char>(v);
          unsigned char n[8];
          int count = 0;
          for (int j = 0; j < 8; ++j) {
            n[j] = static_cast<unsigned char>(at(x + dx[j], y + dy[j]));
            // Pixels already marked 3 are left out, as they are about to go.
            count += n[j] == 1 || n[j] == 2;
          }
          // With at most one remaining neighbour the pixel is a line's end or a lone dot, and is
          // kept so that lines do not shorten. Either result differs from 1, so no pixel is
          // handled twice.
          status[k] = (count <= 1 || QVFilterThining::JudgeCorePixel(n)) ? 2 : 3;
        }
      // Cleared only now, so that the next direction sees the thinner shape.
      for (unsigned char &s : status)
        if (s == 3) s = 0;
    }
    // A round that reached no pixel changed nothing, so another would find nothing either.
    if (!changed) break;
  }
}

void BM_ThinningReference(benchmark::State &state) {
  UCVOffscreen *image = LineArt(2048, 2048);
  std::vector<unsigned char> status, thick;
  for (auto _ : state) {
    ReferenceThinning(image, status, thick);
    benchmark::DoNotOptimize(status.data());
  }
  state.SetItemsProcessed(state.iterations() * 2048 * 2048);
  UCVOffscreen::DeleteOffscreen(image);
}
BENCHMARK(BM_ThinningReference)->Unit(benchmark::kMillisecond);

// A4 at 600 dpi: 4961 x 7016 pixels.
void BM_VectorizeA4(benchmark::State &state) {
  const int w = 4961, h = 7016;
  UCVOffscreen *image = LineArt(w, h);
  for (auto _ : state) {
    // Stores and indexes are made anew, inside the timing, so no round starts with an earlier
    // one's strokes. The indexes and layers hold pointers to the stores, which are declared first
    // and therefore destroyed last.
    QVVec4DataBase workStore(nullptr), destStore(nullptr);
    workStore.InitList();
    destStore.InitList();
    QVVec4Search workIndex(&workStore), destIndex(&destStore);
    // The index spans 16 units to the pixel: 79376 x 112256 for this page.
    workIndex.Init(w * 16, h * 16);
    destIndex.Init(w * 16, h * 16);
    QVVectorizeLayer work{&workStore, &workIndex, 600, 32}, dest{&destStore, &destIndex, 600, 32};
    QVVectorizeV4 v;
    v.SetWorkLayer(&work);
    QVVectorizeV4::VECTORIZE_INFO info;
    info.targetColor = info.strokeColor = 0xFF000000;
    info.lineWidth = 4;
    info.tolerance = 2;
    info.area = image->GetRect();
    UCRect changed;
    v.Vectorize(image, &dest, info, changed, nullptr);
    // Read while destStore still exists, as it ends with the round.
    state.counters["strokes"] = destStore.GetStroke().GetCount();
  }
  UCVOffscreen::DeleteOffscreen(image);
}
BENCHMARK(BM_VectorizeA4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
