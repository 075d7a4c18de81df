// Screen tones laid into a fully masked B4 page at 600 dpi (6071 x 8598), block by block (256 x 256) with
// one work-table object, as a tone layer draws: the uniform screen bilevel (mode 8) and with gray levels
// (mode 9), the threshold screen (mode 12) and the distorted mode 9, at 100 % and 25 %. Beside them
// pixman filling the same blocks from a prepared tile (a repeating source) and a flat loop writing the
// same bytes. Rates are target megapixels per second. Last, the work-table build time by pitch.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <vector>

#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/tones/qvtonedraw.h"
#include "core/tones/qvtoneworkdata.h"

namespace {

constexpr int kPageW = 6071, kPageH = 8598;

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// The fully painted mask and the distortion map, made once.
UCVOffscreen *Mask() {
  static Image mask = [] {
    Image m(qvBenchImage(8, kPageW, kPageH));
    m->RectFill(m->GetRect(), 0, 0);  // value 255 everywhere
    return m;
  }();
  return mask.get();
}

QVDistortionOffscreen *Map() {
  static std::unique_ptr<QVDistortionOffscreen> map = [] {
    std::unique_ptr<QVDistortionOffscreen> m(QVDistortionOffscreen::CreateMap(qvBenchMemory(), kPageW, kPageH, 600));
    UCVOffscreenAutoLock lock(m.get(), 1);
    for (int y = 0; y < kPageH; ++y)
      for (int x = 0; x < kPageW; ++x) {
        m->MoveCursor(x, y);
        m->SetDistortPixel(static_cast<int16_t>((x / 64) % 5 - 2), static_cast<int16_t>((y / 64) % 5 - 2));
      }
    return m;
  }();
  return map.get();
}

int Side(int page, int reduction) { return (page + reduction - 1) / reduction; }

enum Kind { kMode8, kMode9, kMode12, kMode9Distorted };

void BM_ToneDraw(benchmark::State &state, Kind kind) {
  const int reduction = static_cast<int>(state.range(0));
  const double zoom = 100.0 / reduction;
  const int w = Side(kPageW, reduction), h = Side(kPageH, reduction);
  Image target(qvBenchImage(8, w, h));
  QVTone tone;
  tone.SetLine(60);
  tone.SetDensity(30);
  if (kind == kMode12) tone.SetToneType(QVTone::TONE_GRADATION);
  // Below 3 pixels a cell would turn to plain gray: the fine view keeps the halftone's screen.
  if (reduction > 1 && kind != kMode12) tone.SetViewType(3);
  QVTone::_DRAWPARAM p{};
  p.target = target.get();
  p.mask = Mask();
  p.maskExtent = tagRECT{0, 0, kPageW, kPageH};
  p.zoom = zoom;
  p.resolution = 600;
  p.opacity = 256;
  p.lineRevision = 1;
  p.lineRevisionDpi = 600;
  // The bilevel request keeps mode 12 at 25 %, where its pitch is raised to 3.
  p.renderMode = kind == kMode8 || (kind == kMode12 && reduction > 1) ? 2 : 0;
  if (kind == kMode9Distorted) p.distortion = Map(), p.distortionActive = 1, p.noGapFill = 1;
  QVToneWorkData work;
  for (auto _ : state) {
    for (int by = 0; by < h; by += 256)
      for (int bx = 0; bx < w; bx += 256) {
        p.blockRect = tagRECT{bx, by, std::min(bx + 256, w), std::min(by + 256, h)};
        QVToneDraw().Draw(&p, &tone, &work, 0, 0);
      }
  }
  state.counters["mode"] = work.GetMode();
  state.counters["Mpix/s"] = benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// A 10 x 10 tile standing for the screen.
std::vector<unsigned char> Tile() {
  std::vector<unsigned char> t(10 * 12);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) t[size_t(y * 12 + x)] = static_cast<unsigned char>((x - 5) * (x - 5) + (y - 5) * (y - 5) < 9 ? 255 : 0);
  return t;
}

// f(block memory, block width, block height, block left, block top) for every block of a locked image.
template <class F>
void ForEachBlock(UCVOffscreen *image, int w, int h, F &&f) {
  for (int by = 0; by < h; by += 256)
    for (int bx = 0; bx < w; bx += 256) {
      int n = 0;
      unsigned char *base = image->GetSpan(bx, by, n);
      f(base, std::min(256, w - bx), std::min(256, h - by), bx, by);
    }
}

void BM_PixmanTile(benchmark::State &state) {
  const int reduction = static_cast<int>(state.range(0));
  const int w = Side(kPageW, reduction), h = Side(kPageH, reduction);
  Image target(qvBenchImage(8, w, h));
  std::vector<unsigned char> tile = Tile();
  pixman_image_t *src =
      pixman_image_create_bits(PIXMAN_a8, 10, 10, reinterpret_cast<uint32_t *>(tile.data()), 12);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
  UCVOffscreenAutoLock lock(target.get(), 1);
  const int stride = target->GetBlockRowBytes();
  for (auto _ : state) {
    ForEachBlock(target.get(), w, h, [&](unsigned char *base, int bw, int bh, int bx, int by) {
      pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8, bw, bh, reinterpret_cast<uint32_t *>(base), stride);
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, bx, by, 0, 0, 0, 0, bw, bh);
      pixman_image_unref(dst);
    });
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  state.counters["Mpix/s"] = benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_FlatLoop(benchmark::State &state) {
  const int reduction = static_cast<int>(state.range(0));
  const int w = Side(kPageW, reduction), h = Side(kPageH, reduction);
  Image target(qvBenchImage(8, w, h));
  const std::vector<unsigned char> tile = Tile();
  UCVOffscreenAutoLock lock(target.get(), 1);
  const int stride = target->GetBlockRowBytes();
  for (auto _ : state) {
    ForEachBlock(target.get(), w, h, [&](unsigned char *base, int bw, int bh, int bx, int by) {
      for (int y = 0; y < bh; ++y) {
        unsigned char *row = base + y * stride;
        const unsigned char *t = tile.data() + ((by + y) % 10) * 12;
        for (int x = 0; x < bw; ++x) row[x] = t[(bx + x) % 10];
      }
    });
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Building the tables of one request: the gray tile (mode 9) or the threshold tile (mode 12).
void BM_WorkTableBuild(benchmark::State &state, int type) {
  const double pitch = static_cast<double>(state.range(0)) + 0.2;
  Image target(qvBenchImage(8, 16, 16));
  QVTone tone;
  tone.SetToneType(type);
  tone.SetLine(600 / pitch);
  QVTone::_DRAWPARAM p{};
  p.target = target.get();
  p.zoom = 100;
  p.resolution = 600;
  p.lineRevision = 1;
  for (auto _ : state) {
    QVToneWorkData work;
    work.SetWorkData(tone, p);
    work.SetGrayLevel(1);
    if (type == QVTone::TONE_HALFTONE)
      work.SetHalfToneEx(tone);
    else
      work.SetHalfToneGradationEx(tone);
    benchmark::DoNotOptimize(work.GetTileGeometry().width);
  }
}

BENCHMARK_CAPTURE(BM_ToneDraw, Mode8, kMode8)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ToneDraw, Mode9, kMode9)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ToneDraw, Mode12, kMode12)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ToneDraw, Mode9Distorted, kMode9Distorted)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PixmanTile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FlatLoop)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_WorkTableBuild, Mode9, QVTone::TONE_HALFTONE)->DenseRange(3, 20, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorkTableBuild, Mode12, QVTone::TONE_GRADATION)->DenseRange(3, 20, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
