// A fully masked B4 tone layer at 600 dpi (6071 x 8598) drawn into a 32-bit page image block by block
// (256 x 256 target pixels), as the page view asks for it, at 100 %, 50 % and 12.5 %: a 60 L halftone,
// a sand (noise) tone and a pattern tone. Beside them pixman compositing a repeating 10 x 10 tile in
// black over the same blocks. Rates are target megapixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <vector>

#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Measures how fast a tone layer renders into a page image at three reductions, with a pixman tile
// composite as the yardstick. Layer() builds each masked layer once from ToneOf() and keeps it, so
// the timed loops hold drawing only. Both benchmarks derive the target size from Side() and walk
// it in the same 256-pixel blocks, which keeps their rates comparable.
constexpr int kPageW = 6071, kPageH = 8598;

// Lets unique_ptr release images through DeleteOffscreen, the counterpart of CreateOffscreen,
// instead of plain delete.
struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// The values index the static array in Layer(), so a further kind needs a larger array there.
enum Kind { kHalftone, kSand, kPattern };

QVTone ToneOf(Kind kind) {
  QVTone tone;
  tone.SetLine(60);
  tone.SetDensity(30);
  if (kind == kSand) tone.SetScreeningType(QVTone::SCREENING_NOISE);
  if (kind == kPattern) {
    UCVOffscreen *pattern = qvBenchImage(8, 64, 64);
    // A 32 x 32 square of value 0 inside the 64 x 64 pattern.
    pattern->RectFill(UCRect(8, 8, 40, 40), 0, 0);
    tone.SetPatternOffscreen(pattern, nullptr);
    tone.SetToneType(QVTone::TONE_PATTERN);
  }
  return tone;
}

// One layer per kind, masked whole, made once.
QVToneLayer *Layer(Kind kind) {
  static std::unique_ptr<QVToneLayer> layers[3];
  std::unique_ptr<QVToneLayer> &layer = layers[kind];
  if (!layer) {
    qvBenchMemory();
    layer = std::make_unique<QVToneLayer>();
    layer->Create(kPageW, kPageH, 1, 600, "Tone");
    layer->SetToneAndMask(ToneOf(kind), 1, nullptr);
  }
  return layer.get();
}

// Rounds up so that a partly covered last pixel still counts: 6071 at reduction 8 gives 6078 / 8 =
// 759, and 8598 gives 1075.
int Side(int page, int reduction) { return (page + reduction - 1) / reduction; }

void BM_ToneLayer(benchmark::State &state, Kind kind) {
  const int reduction = static_cast<int>(state.range(0));
  const int w = Side(kPageW, reduction), h = Side(kPageH, reduction);
  QVToneLayer *layer = Layer(kind);
  Image target(UCVOffscreen::CreateOffscreen(32));
  // The reduction shows only in the target's size and resolution, 75 dpi at 8; the render info
  // below is given just the block.
  target->Create(qvBenchMemory(), w, h, 600.0 / reduction);
  for (auto _ : state) {
    for (int by = 0; by < h; by += 256)
      for (int bx = 0; bx < w; bx += 256) {
        _RENDERLAYERINFO info;
        // Blocks at the right and bottom edges are cut to the image: at width 759 the last one
        // runs from 512 to 759.
        info.targetRect = UCRect(bx, by, std::min(bx + 256, w), std::min(by + 256, h));
        layer->Render(target.get(), nullptr, info);
      }
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_PixmanTile(benchmark::State &state) {
  const int reduction = static_cast<int>(state.range(0));
  const int w = Side(kPageW, reduction), h = Side(kPageH, reduction);
  Image target(UCVOffscreen::CreateOffscreen(32));
  target->Create(qvBenchMemory(), w, h, 600.0 / reduction);
  target->RectFill(target->GetRect(), 0, 0xFFFFFFFFu);
  // Rows of ten mask bytes are padded to 12, because pixman needs a stride that is a multiple of
  // four bytes.
  std::vector<unsigned char> tile(12 * 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      tile[size_t(y * 12 + x)] = static_cast<unsigned char>((x - 5) * (x - 5) + (y - 5) * (y - 5) < 9 ? 255 : 0);
  // pixman uses the tile's memory in place, so the vector must live as long as the mask.
  pixman_image_t *mask = pixman_image_create_bits(PIXMAN_a8, 10, 10, reinterpret_cast<uint32_t *>(tile.data()), 12);
  pixman_image_set_repeat(mask, PIXMAN_REPEAT_NORMAL);
  pixman_color_t black{0, 0, 0, 0xFFFF};
  pixman_image_t *ink = pixman_image_create_solid_fill(&black);
  UCVOffscreenAutoLock lock(target.get(), 1);
  const int stride = target->GetBlockRowBytes();
  for (auto _ : state) {
    for (int by = 0; by < h; by += 256)
      for (int bx = 0; bx < w; bx += 256) {
        int n = 0;
        // The address of the block's first pixel serves for all its rows, stepped by the block's
        // row bytes; this requires the loop's 256-pixel grid to match the image's blocks.
        unsigned char *base = target->GetSpan(bx, by, n);
        const int bw = std::min(256, w - bx), bh = std::min(256, h - by);
        pixman_image_t *dst =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, bw, bh, reinterpret_cast<uint32_t *>(base), stride);
        // Passing bx and by as the mask origin keeps the dots continuous across blocks: at bx =
        // 256 the repeating tile starts at column 6.
        pixman_image_composite32(PIXMAN_OP_OVER, ink, mask, dst, 0, 0, bx, by, 0, 0, bw, bh);
        // This frees only pixman's wrapper; the pixels belong to the target.
        pixman_image_unref(dst);
      }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(ink);
  pixman_image_unref(mask);
  state.counters["Mpix/s"] = benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Arguments 1, 2 and 8 are the 100 %, 50 % and 12.5 % views.
BENCHMARK_CAPTURE(BM_ToneLayer, Halftone, kHalftone)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ToneLayer, Sand, kSand)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ToneLayer, Pattern, kPattern)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PixmanTile)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
