// The raster layer's colour passes of merging on a drawn 1024 x 1024 image: reduction of 32-bit pixels
// to 2 and 8 bits, un-compositing from white, and white to transparency, each beside a reference that
// does the same work pixel by pixel through the image's cursor and colour accessors.
#include <benchmark/benchmark.h>

#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvbitmaplayer.h"

namespace {

// The pixel loops and the item counts all rely on this side, so images handed to them have to be
// 1024 x 1024.
constexpr int kSide = 1024;

// Partly covered grays in every pixel.
UCVOffscreen *Drawn() {
  // The caller owns the image and has to delete it. The lock ends on return, so the passes take
  // their own.
  UCVOffscreen *image = qvBenchImage(32, kSide, kSide);
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < kSide; ++y) {
    image->MoveCursor(0, y);
    for (int x = 0; x < kSide; ++x, image->NextCursorX()) {
      // Each row runs through all 256 grays and all 256 alphas four times, so the special cases of
      // alpha 0 and 255 occur as well. Pixel (1, 1) gets gray 10 and alpha 6, stored as
      // 0x060A0A0A.
      const uint32_t g = (x * 7 + y * 3) & 0xFF, a = (x + y * 5) & 0xFF;
      image->Set32BitColor(a << 24 | g * 0x010101u);
    }
  }
  return image;
}

// Weights 1, 4 and 2 for blue, green and red add up to 7, so a pure gray comes back unchanged and
// the result stays within 0 to 255.
int Gray(uint32_t c) { return ((c & 0xFF) + 4 * ((c >> 8) & 0xFF) + 2 * ((c >> 16) & 0xFF)) / 7; }

void ReferenceReduce(UCVOffscreen *dst, UCVOffscreen *src) {
  UCVOffscreenAutoLock s(src, 0), d(dst, 1);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      src->MoveCursor(x, y);
      dst->MoveCursor(x, y);
      const uint32_t c = src->Get32BitColor();
      const int alpha = int(c >> 24), g = Gray(c);
      // Alpha decides first: below 90 the pixel becomes 0 whatever its gray. Otherwise gray 165
      // and up gives 2 and darker gives 3.
      if (dst->GetBitCount() == 2)
        dst->Set2BitColor(alpha < 90 ? 0 : g >= 165 ? 2 : 3);
      else
        dst->Set8BitColor(static_cast<unsigned char>((255 - g) * alpha / 255));
    }
}

// The argument is the destination's bit count; the source is 32-bit in both cases.
void BM_Reduce(benchmark::State &state) {
  UCVOffscreen *src = Drawn();
  UCVOffscreen *dst = qvBenchImage(static_cast<int>(state.range(0)), kSide, kSide);
  for (auto _ : state) QVBitmapLayer::ReduceImageColor(dst, src, 0);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  UCVOffscreen::DeleteOffscreen(dst);
  UCVOffscreen::DeleteOffscreen(src);
}
BENCHMARK(BM_Reduce)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ReduceReference(benchmark::State &state) {
  UCVOffscreen *src = Drawn();
  UCVOffscreen *dst = qvBenchImage(static_cast<int>(state.range(0)), kSide, kSide);
  for (auto _ : state) ReferenceReduce(dst, src);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  UCVOffscreen::DeleteOffscreen(dst);
  UCVOffscreen::DeleteOffscreen(src);
}
BENCHMARK(BM_ReduceReference)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// Runs the pass over image, which gets the same picture again before every round, outside the timing:
// the passes change it.
template <class Pass>
void Rounds(benchmark::State &state, UCVOffscreen *image, Pass &&pass) {
  // A separate master copy, freed here; image remains the caller's to delete.
  UCVOffscreen *src = Drawn();
  for (auto _ : state) {
    state.PauseTiming();
    image->CopyAll(src);
    state.ResumeTiming();
    pass();
  }
  UCVOffscreen::DeleteOffscreen(src);
}

void BM_Revision(benchmark::State &state) {
  UCVOffscreen *image = qvBenchImage(32, kSide, kSide);
  Rounds(state, image, [image] { QVBitmapLayer::RevisionImageColor(image); });
  UCVOffscreen::DeleteOffscreen(image);
}
BENCHMARK(BM_Revision)->Unit(benchmark::kMillisecond);

void BM_RevisionReference(benchmark::State &state) {
  UCVOffscreen *image = qvBenchImage(32, kSide, kSide);
  Rounds(state, image, [image] {
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        image->MoveCursor(x, y);
        const uint32_t c = image->Get32BitColor(), a = c >> 24;
        // Alpha 0 would divide by zero below, and at 255 the formula returns the colour unchanged.
        if (a == 0 || a == 255) continue;
        uint32_t out = c & 0xFF000000u;
        for (int k = 0; k < 24; k += 8) {
          // Takes out the white that was blended in. At alpha 128 a value of 200 becomes 255 - 255
          // * 55 / 128 = 145, and 145 over white at that alpha gives 200 again. A value too dark
          // for its alpha, such as 100, comes out negative and is held at 0; 255 is never
          // exceeded.
          const double v = 255.0 - 255.0 * (255.0 - ((c >> k) & 0xFF)) / a;
          out |= uint32_t(v < 0 ? 0 : v) << k;
        }
        image->Set32BitColor(out);
      }
  });
  UCVOffscreen::DeleteOffscreen(image);
}
BENCHMARK(BM_RevisionReference)->Unit(benchmark::kMillisecond);

void BM_WhiteToTransparent(benchmark::State &state) {
  QVBitmapLayer layer;
  layer.Create(kSide, kSide, 32, 600, "Bench");
  // The pass works on the layer's own image, so that is what gets refilled each round, and it is
  // not deleted here.
  Rounds(state, layer.GetOffscreenImage(), [&layer] { layer.WhiteToTransparent(2); });
}
BENCHMARK(BM_WhiteToTransparent)->Unit(benchmark::kMillisecond);

void BM_WhiteToTransparentReference(benchmark::State &state) {
  UCVOffscreen *image = qvBenchImage(32, kSide, kSide);
  Rounds(state, image, [image] {
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        image->MoveCursor(x, y);
        const uint32_t c = image->Get32BitColor(), a = c >> 24;
        // Darkness scales the alpha while the colour is kept: gray 55 at alpha 128 gives 200 * 128
        // / 255 = 100. White comes to 0 at any alpha.
        const uint32_t e = a ? (255 - Gray(c)) * a / 255 : 0;
        // Pixels left without coverage all become transparent white, so no old colour stays behind
        // in them.
        image->Set32BitColor(e ? (c & 0x00FFFFFFu) | e << 24 : 0x00FFFFFFu);
      }
  });
  UCVOffscreen::DeleteOffscreen(image);
}
BENCHMARK(BM_WhiteToTransparentReference)->Unit(benchmark::kMillisecond);

}  // namespace
