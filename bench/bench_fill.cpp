// The fill engines on a B4 page at 600 dpi (6071 x 8598): a shaped 8-bit selection filled into a 32-bit
// layer, beside pixman's OVER of a solid colour through an a8 mask; a seed fill of a closed area of line
// art read from a 1-bit and from a 32-bit layer, and with gap closing at 2, 8 and 20 pixels, beside a flat
// scanline flood fill on a byte array; and the fill grown by 1, 5 and 20 pixels, beside a flat dilation of
// a byte array. Rates are megapixels of the page per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/tools/fillinselectarea.h"
#include "app/tools/selectwand.h"
#include "bench/benchimage.h"
#include "bench/benchpage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/res/qvres.h"

namespace {

// Each engine is paired with a flat loop or a pixman call on equivalent data. The selection pair
// takes its mask from coverage(); the line art exists twice, drawn into a layer by LinePage and
// computed pixel by pixel by isLine for the flat arrays, so a change to one has to be made in the
// other. Seeds lie 100 pixels inside the frame's corner in both. Images, pages and arrays are
// prepared outside the timed loops, and setRate turns the iterations into a rate.
constexpr int kWidth = 6071, kHeight = 8598;
// The frame sits 300 pixels in from each page edge and its lines are 8 thick, so the open top-left
// panel starts at 308.
constexpr int kBorder = 300, kLine = 8;

// The whole page is counted even when only part of it is filled: the seeded panel is 2727 by 3991
// pixels, about a fifth of the page. Rates are therefore comparable between benchmarks but are not
// filled pixels per second.
void setRate(benchmark::State &state) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// An ellipse of full coverage with a soft band of half coverage round it.
bool inShape(int x, int y, double grow) {
  // grow lengthens both half axes, so the same test gives the outer edge of the soft band.
  const double cx = kWidth / 2.0, cy = kHeight / 2.0, rx = kWidth / 2.2 + grow, ry = kHeight / 2.2 + grow;
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

// The inner ellipse is tested first, so 128 is left for the ring between the two. On the middle
// row, column 5795 gets 255, columns 5796 to 5801 get 128 and column 5802 gets 0.
uint8_t coverage(int x, int y) { return inShape(x, y, 0) ? 255 : inShape(x, y, 6) ? 128 : 0; }

void BM_FillShapedSelection32(benchmark::State &state) {
  UCVOffscreen *mask = qvBenchImage(8, kWidth, kHeight);
  {
    // Only non-zero coverage is written, so pixels outside the ellipse keep what qvBenchImage left
    // there. The scope ends the lock before the mask is used.
    UCVOffscreenAutoLock lock(mask, 1);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (const uint8_t c = coverage(x, y)) {
          int n = 0;
          *mask->GetSpan(x, y, n) = c;
        }
  }
  UCVOffscreen *target = qvBenchImage(32, kWidth, kHeight);
  // The grey is laid down once, not per pass, so later passes blend over earlier results; the
  // pixman reference treats its destination the same way.
  target->RectFill(target->GetRect(), 0, 0xFF808080u);
  for (auto _ : state) {
    CFillInSelectArea fill;
    benchmark::DoNotOptimize(
        fill.FillBlocks(target, mask, 0xC00000FFu, mask->GetRect(), UCPoint(), 0, 0));
  }
  setRate(state);
  UCVOffscreen::DeleteOffscreen(target);
  UCVOffscreen::DeleteOffscreen(mask);
}
BENCHMARK(BM_FillShapedSelection32)->Unit(benchmark::kMillisecond);

void BM_PixmanOverA8Reference(benchmark::State &state) {
  // Pixman needs a stride that is a multiple of four bytes, so rows of 6071 are padded to 6072.
  std::vector<uint8_t> a8(size_t(kWidth + 3) / 4 * 4 * kHeight);
  const int a8Stride = (kWidth + 3) / 4 * 4;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) a8[size_t(y) * a8Stride + x] = coverage(x, y);
  std::vector<uint32_t> dst(size_t(kWidth) * kHeight, 0xFF808080u);
  pixman_image_t *m = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t *>(a8.data()),
                                               a8Stride);
  pixman_image_t *d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
  // Pixman colours are premultiplied 16-bit channels: red equal to alpha means full red at 75
  // percent opacity.
  const pixman_color_t red{0xC000, 0, 0, 0xC000};
  pixman_image_t *s = pixman_image_create_solid_fill(&red);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  setRate(state);
  // The vectors own the pixels; unref only drops pixman's wrappers, and does so before the vectors
  // go.
  pixman_image_unref(s);
  pixman_image_unref(d);
  pixman_image_unref(m);
}
BENCHMARK(BM_PixmanOverA8Reference)->Unit(benchmark::kMillisecond);

// A frame of lines with a cross inside: four closed panels; the seed is in the top-left one.
bool isLine(int x, int y) {
  // Half-open like the rectangles in LinePage: the middle vertical line covers columns 3035 to
  // 3042.
  const auto near = [](int v, int at) { return v >= at && v < at + kLine; };
  // This bounds the two middle lines, which would otherwise run on to the page edges.
  const bool inside = x >= kBorder && y >= kBorder && x < kWidth - kBorder && y < kHeight - kBorder;
  if (!inside) return false;
  return near(x, kBorder) || near(y, kBorder) || near(x, kWidth - kBorder - kLine) ||
         near(y, kHeight - kBorder - kLine) || near(x, kWidth / 2) || near(y, kHeight / 2);
}

// A page holding just a 32-bit paint layer and a line layer of the requested depth. The page is
// deleted with the struct, and the two layer pointers are only valid until then.
struct LinePage {
  QVPageDocument *page = nullptr;
  QVLayer *lines = nullptr, *paint = nullptr;
  explicit LinePage(int bits) {
    qvBenchMain();
    page = new QVPageDocument;
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(kWidth, 0, 600), UCLength(kHeight, 0, 600));
    // Layers set up by CreateNewPage are removed by the loop below, leaving the array empty for
    // the two added next.
    page->CreateNewPage(info, 0);
    while (page->GetLayerArray()->GetCount()) page->GetLayerArray()->Delete(0, 1);
    paint = qvAddLayer(*page, QVKIND_RASTER_V3, 32, "paint");
    lines = qvAddLayer(*page, QVKIND_RASTER_V3, bits, "lines");
    UCVOffscreen *image = lines->GetOffscreenImage();
    const uint32_t ink = 0xFF000000u;
    image->RectFill(UCRect(kBorder, kBorder, kWidth - kBorder, kBorder + kLine), 0, ink);
    image->RectFill(UCRect(kBorder, kHeight - kBorder - kLine, kWidth - kBorder, kHeight - kBorder), 0, ink);
    image->RectFill(UCRect(kBorder, kBorder, kBorder + kLine, kHeight - kBorder), 0, ink);
    image->RectFill(UCRect(kWidth - kBorder - kLine, kBorder, kWidth - kBorder, kHeight - kBorder), 0, ink);
    image->RectFill(UCRect(kWidth / 2, kBorder, kWidth / 2 + kLine, kHeight - kBorder), 0, ink);
    image->RectFill(UCRect(kBorder, kHeight / 2, kWidth - kBorder, kHeight / 2 + kLine), 0, ink);
    // The line layer is made current, while the paint layer is the one handed to the wand in Fill.
    page->SetCurrentLayer(lines);
  }
  ~LinePage() { delete page; }
  // Each call builds and prepares its own wand, so that cost is part of every timed fill. If
  // Execute fails, it returns 0 without filling.
  int Fill(int expand, int gap = 0) {
    CSelectWand wand(0);
    if (!wand.Execute(nullptr, page, paint, nullptr, nullptr, nullptr)) return 0;
    UCRect out;
    return wand.FillAt(UCPoint(kBorder + 100, kBorder + 100), 0xFF0000FFu, gap, 10, expand, 255, out, nullptr,
                       nullptr);
  }
};

void BM_SeedFillClosedArea(benchmark::State &state) {
  LinePage page(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(page.Fill(0));
  setRate(state);
}
BENCHMARK(BM_SeedFillClosedArea)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

// The same panel with gap closing of 2, 8 and 20 pixels, read from the 1-bit layer.
void BM_SeedFillClosingGaps(benchmark::State &state) {
  LinePage page(1);
  const int gap = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(page.Fill(0, gap));
  setRate(state);
}
BENCHMARK(BM_SeedFillClosingGaps)->Arg(2)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> flatLines() {
  // Cells are 0 for open and 1 for a line; flatFlood adds 2 for filled, which keeps lines and fill
  // apart afterwards.
  std::vector<uint8_t> walls(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) walls[size_t(y) * kWidth + x] = isLine(x, y);
  return walls;
}

// Span fill of the 4-connected zeros about a seed, marking them 2.
void flatFlood(std::vector<uint8_t> &p, int sx, int sy) {
  // A run of columns l to r on row y, from which row y + dy is still to be searched.
  struct Span {
    int y, l, r, dy;
  };
  const auto free = [&](int x, int y) { return p[size_t(y) * kWidth + x] == 0; };
  const auto mark = [&](int x, int y) { p[size_t(y) * kWidth + x] = 2; };
  // The second entry is popped first and steps back from sy + 1 to the seed's own row; the first
  // then searches the row below.
  std::vector<Span> stack{{sy, sx, sx, 1}, {sy + 1, sx, sx, -1}};
  const auto push = [&](int y, int l, int r, int dy) {
    if (y + dy >= 0 && y + dy < kHeight) stack.push_back({y, l, r, dy});
  };
  while (!stack.empty()) {
    const Span s = stack.back();
    stack.pop_back();
    const int y = s.y + s.dy;
    // Only the two starting spans can fail here, since push drops the others at the page edge.
    if (y < 0 || y >= kHeight) continue;
    int x = s.l;
    for (; x >= 0 && free(x, y); --x) mark(x, y);
    int l = x + 1;
    if (x < s.l) {
      // The run reaches further left than its parent, so the row it came from may have open cells
      // there and is searched again over just that part.
      if (l < s.l) push(y, l, s.l - 1, -s.dy);
      x = s.l + 1;
    } else {
      for (++x; x <= s.r && !free(x, y); ++x) {
      }
      l = x;
    }
    while (x <= s.r) {
      for (; x < kWidth && free(x, y); ++x) mark(x, y);
      push(y, l, x - 1, s.dy);
      // The same on the right. From row 400 the span 308 to 399 leads to row 401, where the run
      // reaches 3034; columns 400 to 3034 are sent back to row 400, which is still open from 401
      // on.
      if (x > s.r + 1) push(y, s.r + 1, x - 1, -s.dy);
      for (++x; x <= s.r && !free(x, y); ++x) {
      }
      // One parent span can cover several runs separated by lines, so the next run starts at the
      // first open cell found.
      l = x;
    }
  }
}

void BM_FlatFloodReference(benchmark::State &state) {
  const std::vector<uint8_t> walls = flatLines();
  std::vector<uint8_t> work;
  for (auto _ : state) {
    state.PauseTiming();
    // The flood marks its input, so each pass needs fresh walls; the copy is kept out of the
    // timing.
    work = walls;
    state.ResumeTiming();
    flatFlood(work, kBorder + 100, kBorder + 100);
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_FlatFloodReference)->Unit(benchmark::kMillisecond);

void BM_SeedFillGrown(benchmark::State &state) {
  LinePage page(1);
  const int e = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(page.Fill(e));
  setRate(state);
}
BENCHMARK(BM_SeedFillGrown)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// Square dilation by e: a row pass and a column pass, each tracking the distance to the last set pixel.
void flatDilate(const std::vector<uint8_t> &in, std::vector<uint8_t> &tmp, std::vector<uint8_t> &out, int e) {
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t *s = &in[size_t(y) * kWidth];
    uint8_t *d = &tmp[size_t(y) * kWidth];
    // A start far beyond any page distance means "nothing set yet", so no cell passes the test
    // before the first set pixel.
    int last = -1 << 20;
    for (int x = 0; x < kWidth; ++x) {
      if (s[x]) last = x;
      d[x] = x - last <= e;
    }
    // The first sweep only reaches rightwards, this one leftwards. With e = 5 a pixel at 100 gives
    // 100 to 105, then 95 to 100.
    last = 1 << 20;
    for (int x = kWidth - 1; x >= 0; --x) {
      if (s[x]) last = x;
      d[x] |= last - x <= e;
    }
  }
  // One distance per column lets the vertical pass walk memory row by row. It reads tmp, so the
  // row pass has to be complete by now.
  std::vector<int> last(kWidth, -1 << 20);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (tmp[size_t(y) * kWidth + x]) last[x] = y;
      // Plain assignment here overwrites the previous pass's result; the upward sweep then only
      // adds to it.
      out[size_t(y) * kWidth + x] = y - last[x] <= e;
    }
  std::fill(last.begin(), last.end(), 1 << 20);
  for (int y = kHeight - 1; y >= 0; --y)
    for (int x = 0; x < kWidth; ++x) {
      if (tmp[size_t(y) * kWidth + x]) last[x] = y;
      out[size_t(y) * kWidth + x] |= last[x] - y <= e;
    }
}

void BM_FlatDilateReference(benchmark::State &state) {
  std::vector<uint8_t> region = flatLines();
  flatFlood(region, kBorder + 100, kBorder + 100);
  // Lines drop to 0 and filled cells become 1, so only the fill is grown. Flooding is done once,
  // untimed, whereas BM_SeedFillGrown times fill and growth together.
  for (uint8_t &v : region) v = v == 2;
  std::vector<uint8_t> tmp(region.size()), out(region.size());
  const int e = static_cast<int>(state.range(0));
  for (auto _ : state) {
    flatDilate(region, tmp, out, e);
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_FlatDilateReference)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
