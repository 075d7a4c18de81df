// Limiting the stroke preview to a selection: one 256 x 256 block of a line layer masked into the masked
// layer for the common depth pairs, plain and offset masks, beside a flat reference loop doing the same
// arithmetic on plain arrays.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/benchimage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvvectorv4layer.h"

namespace {

constexpr int kBlock = 256;

// args: source bits, mask bits, mask origin (0 none; 1 and 2 off by a part of a byte, the source
// or the mask then starting inside one)
void BM_MaskOffscreen(benchmark::State &state) {
  const int sBits = static_cast<int>(state.range(0)), mBits = static_cast<int>(state.range(1));
  const int offset = static_cast<int>(state.range(2));
  qvBenchMemory();
  QVMain main;
  QVPageDocument page;
  std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0));
  layer->Create(kBlock, kBlock, sBits, 600, "layer");
  QVDummyLayerManager manager;
  manager.SetCurrentLayer(layer.get(), 1, sBits, 3, 1);
  qvBenchFillBytes(manager.GetLineLayer(0)->GetOffscreenImage(), 1);
  UCVOffscreen *mask = qvBenchImage(mBits, kBlock, kBlock);
  qvBenchFillBytes(mask, 2);
  manager.SetSelectArea(mask, offset == 0 ? UCPoint(0, 0) : offset == 1 ? UCPoint(3, 5) : UCPoint(-3, 5), UCRect(0, 0, kBlock, kBlock));
  for (auto _ : state) manager.MaskOffscreen(UCRect(0, 0, kBlock, kBlock), 0);
  state.SetItemsProcessed(state.iterations() * kBlock * kBlock);
  manager.UnsetSelectArea();
  UCVOffscreen::DeleteOffscreen(mask);
}
BENCHMARK(BM_MaskOffscreen)
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({1, 1, 2})
    ->Args({8, 8, 0})
    ->Args({8, 8, 1})
    ->Args({8, 1, 0})
    ->Args({32, 8, 0})
    ->Args({32, 1, 0});

// The reference: the same per-pixel rules over flat rows of one block.
void BM_MaskReference(benchmark::State &state) {
  const int sBits = static_cast<int>(state.range(0)), mBits = static_cast<int>(state.range(1));
  const int sRow = kBlock * sBits / 8, mRow = kBlock * mBits / 8;
  std::vector<unsigned char> s(static_cast<size_t>(sRow) * kBlock), m(static_cast<size_t>(mRow) * kBlock),
      d(s.size());
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(i * 7 + 1);
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<unsigned char>(i * 7 + 2);
  for (auto _ : state) {
    for (int y = 0; y < kBlock; ++y) {
      const unsigned char *sp = s.data() + y * sRow, *mp = m.data() + y * mRow;
      unsigned char *dp = d.data() + y * sRow;
      if (sBits == 1) {
        for (int j = 0; j < sRow; ++j) dp[j] = sp[j] & mp[j];
      } else if (sBits == 8 && mBits == 8) {
        for (int x = 0; x < kBlock; ++x) {
          const unsigned sv = sp[x], mv = mp[x];
          dp[x] = static_cast<unsigned char>(sv == 0 || mv == 0 ? 0 : mv == 255 ? sv : sv == 255 ? mv : sv * mv / 255);
        }
      } else if (sBits == 8) {
        for (int x = 0; x < kBlock; ++x) dp[x] = (mp[x >> 3] >> (7 - (x & 7))) & 1 ? sp[x] : 0;
      } else {
        for (int x = 0; x < kBlock; ++x) {
          const unsigned mv = mBits == 8 ? mp[x] : (mp[x >> 3] >> (7 - (x & 7))) & 1;
          std::memcpy(dp + 4 * x, sp + 4 * x, 4);
          if (mv == 0) {
            dp[4 * x] = dp[4 * x + 1] = dp[4 * x + 2] = 255;
            dp[4 * x + 3] = 0;
          } else if (mBits == 8) {
            const unsigned a = sp[4 * x + 3];
            dp[4 * x + 3] = static_cast<unsigned char>(a == 0 || mv == 255 ? a : a == 255 ? mv : a * mv / 255);
          }
        }
      }
    }
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock * kBlock);
}
BENCHMARK(BM_MaskReference)->Args({1, 1})->Args({8, 8})->Args({8, 1})->Args({32, 8})->Args({32, 1});

}  // namespace
