// The free transform's raster rendering on an A4 page at 600 dpi (4960 x 7016): a 30 degree turn with
// bilinear sampling at 8 and 32 bits through the general path, a reduction of an upright frame through
// the fast path (40 %, area resampling) and at 50 % (sampled like any frame), beside a memcpy of the
// layer's bytes, a flat bilinear loop over plain rows and pixman's bilinear turn of the same pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "app/view/transform.h"
#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"

#include "bench/benchpixman.h"

namespace {

// Renders a transformed page through CTransform and compares it with simpler ways of moving the
// same pixels. Source builds one random layer per depth on first use and keeps it twice, as a
// block image for RenderRaster and as plain rows for memcpy, the flat loop and pixman. Request
// turns the state of a CTransform into a render request, so the frame must be set and turned or
// scaled before it is called. Report gives every variant the same unit, a page of pixels per
// iteration.
constexpr int kW = 4960, kH = 7016;

struct Layer {
  UCVOffscreen *image = nullptr;
  std::vector<uint32_t> flat;  // the same pixels in plain rows of 32-bit words
  // Counted in 32-bit words, not bytes; users multiply it by 4.
  int stride = 0;
};

Layer &Source(int bits) {
  static Layer l8, l32;
  Layer &l = bits == 8 ? l8 : l32;
  // Only the first call for a depth fills the layer. The callers do this before their timing
  // loops, so it is not measured.
  if (!l.image) {
    l.image = qvBenchImage(bits, kW, kH);
    std::mt19937 rng(3);
    // Held to the end of this branch, since both the filling and the copy into plain rows go
    // through the image's cursor.
    UCVOffscreenAutoLock lock(l.image, 1);
    for (int y = 0; y < kH; y += 256)
      for (int x = 0; x < kW; x += 256) {
        l.image->MoveCursor(x, y);
        auto *p = reinterpret_cast<uint32_t *>(l.image->GetBaseAddress());
        // Whole blocks are filled as words, so at 8 bits one word makes four pixels. At 32 bits
        // the top byte is forced to 255, which makes every pixel opaque.
        for (int i = 0; i < l.image->GetBlockBytes() / 4; ++i) p[i] = rng() | (bits == 32 ? 0xFF000000u : 0);
      }
    // Rounds up to whole words: 4960 one-byte pixels take 1240 words, and 4961 would take 1241.
    l.stride = bits == 8 ? (kW + 3) / 4 : kW;
    l.flat.assign(size_t(l.stride) * kH, 0);
    for (int y = 0; y < kH; ++y) {
      auto *row = reinterpret_cast<unsigned char *>(l.flat.data() + size_t(y) * size_t(l.stride));
      for (int x = 0; x < kW; ++x) {
        l.image->MoveCursor(x, y);
        std::memcpy(row + x * (bits / 8), l.image->GetCurrentAddress(), size_t(bits / 8));
      }
    }
  }
  return l;
}

TRANSFORM_RENDER_REQUEST Request(CTransform &t, UCVOffscreen *src, UCVOffscreen *dst) {
  TRANSFORM_RENDER_REQUEST r;
  r.source = src;
  r.destination = dst;
  for (int i = 0; i < 4; ++i) r.dstCorners[i] = t.GetCorners()[i], r.srcCorners[i] = t.GetBeginCorners()[i];
  // Needs the corners copied above. The casts rely on the corner type having the same layout as
  // tagPOINTD.
  qvInitResolveTransform(&r.solver, reinterpret_cast<const tagPOINTD *>(r.dstCorners),
                         reinterpret_cast<const tagPOINTD *>(r.srcCorners));
  // Right and bottom go one past the solver's values: 0 to 99 there becomes 0 to 100 here.
  r.left = r.solver.left, r.top = r.solver.top, r.right = r.solver.right + 1, r.bottom = r.solver.bottom + 1;
  r.srcRight = kW, r.srcBottom = kH;
  r.antiAlias = 1;
  return r;
}

void Report(benchmark::State &state, int64_t pixels) {
  // kIsRate divides by the elapsed time: two iterations in half a second give 69.6 / 0.5, about
  // 139 Mpixel/s.
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// range(0): bits.
void BM_FreeTransformRotate30(benchmark::State &state) {
  const int bits = int(state.range(0));
  Layer &l = Source(bits);
  UCVOffscreen *dst = qvBenchImage(bits, kW, kH);
  CTransform t(nullptr);
  t.SetFrameFromRect(UCRect(0, 0, kW, kH));
  t.SetAntiAlias(1);
  t.RotateBy(30);
  for (auto _ : state) {
    TRANSFORM_RENDER_REQUEST r = Request(t, l.image, dst);
    int32_t immediate = -1;
    // The request points at a local, so each iteration makes a new request and a new -1, and both
    // live until RenderRaster has returned.
    r.blockIndex = &immediate;
    t.RenderRaster(r);
  }
  Report(state, int64_t(kW) * kH);
  UCVOffscreen::DeleteOffscreen(dst);
}
BENCHMARK(BM_FreeTransformRotate30)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(2);

// range(0): percent of the size.
void BM_FreeTransformReduce(benchmark::State &state) {
  const int percent = int(state.range(0));
  Layer &l = Source(32);
  UCVOffscreen *dst = qvBenchImage(32, kW, kH);
  CTransform t(nullptr);
  t.SetFrameFromRect(UCRect(0, 0, kW, kH));
  t.SetAntiAlias(1);
  t.SetSelectionRectangular(1);
  t.SetCentreMode(3);
  // The scale is passed as a change from full size: 40 percent becomes -60 and 50 percent becomes
  // -50.
  t.ScaleByPercent(1, 1, percent - 100, percent - 100, 2);
  for (auto _ : state) {
    TRANSFORM_RENDER_REQUEST r = Request(t, l.image, dst);
    int32_t immediate = -1;
    r.blockIndex = &immediate;
    t.RenderRaster(r);
  }
  // Counted in source pixels, the work a reduction reads.
  Report(state, int64_t(kW) * kH);
  UCVOffscreen::DeleteOffscreen(dst);
}
BENCHMARK(BM_FreeTransformReduce)->Arg(40)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemcpyLayer(benchmark::State &state) {
  const int bits = int(state.range(0));
  Layer &l = Source(bits);
  std::vector<uint32_t> out(l.flat.size());
  for (auto _ : state) {
    // The vector holds words, hence the 4. A 32-bit layer moves four times the bytes of an 8-bit
    // one for the same pixel count, which lowers its Mpixel/s.
    std::memcpy(out.data(), l.flat.data(), l.flat.size() * 4);
    benchmark::ClobberMemory();
  }
  Report(state, int64_t(kW) * kH);
}
BENCHMARK(BM_MemcpyLayer)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// The same turn over plain rows: inverse rotation, clamp, bilinear per channel.
void BM_FlatRotate30(benchmark::State &state) {
  const int bits = int(state.range(0)), bpp = bits / 8;
  Layer &l = Source(bits);
  std::vector<uint32_t> out(l.flat.size());
  // The angle is negative because the loop goes over output pixels and looks up where each came
  // from. The turn is about the page centre, so (2480, 3508) maps to itself.
  const double a = -30 * M_PI / 180, c = std::cos(a), s = std::sin(a), cx = kW / 2.0, cy = kH / 2.0;
  const auto *in = reinterpret_cast<const unsigned char *>(l.flat.data());
  auto *o = reinterpret_cast<unsigned char *>(out.data());
  const size_t rowBytes = size_t(l.stride) * 4;
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const double dx = x - cx, dy = y - cy;
        const double sx = c * dx - s * dy + cx, sy = s * dx + c * dy + cy;
        // The sample also reads the pixel to the right and the one below, so the last column and
        // row are excluded. Negative positions must go before the conversion to int, which would
        // turn -0.5 into 0. Skipped pixels keep the 0 that out starts with.
        if (sx < 0 || sy < 0 || sx >= kW - 1 || sy >= kH - 1) continue;
        const int ix = int(sx), iy = int(sy);
        const double fx = sx - ix, fy = sy - iy;
        const unsigned char *p = in + size_t(iy) * rowBytes + size_t(ix) * size_t(bpp);
        for (int ch = 0; ch < bpp; ++ch) {
          // The four weights add up to 1: fx = 0.25 and fy = 0.5 give 0.375, 0.125, 0.375 and
          // 0.125. The sum is cut, not rounded, to a byte.
          const double v = (1 - fx) * (1 - fy) * p[ch] + fx * (1 - fy) * p[bpp + ch] + (1 - fx) * fy * p[rowBytes + ch] +
                           fx * fy * p[rowBytes + bpp + ch];
          o[size_t(y) * rowBytes + size_t(x) * size_t(bpp) + size_t(ch)] = static_cast<unsigned char>(v);
        }
      }
    benchmark::ClobberMemory();
  }
  Report(state, int64_t(kW) * kH);
}
BENCHMARK(BM_FlatRotate30)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(2);

#ifdef QV_BENCH_PIXMAN
void BM_PixmanRotate30(benchmark::State &state) {
  const int bits = int(state.range(0));
  Layer &l = Source(bits);
  const pixman_format_code_t format = bits == 8 ? PIXMAN_a8 : PIXMAN_a8r8g8b8;
  // pixman works directly on the rows of l.flat, which stay owned by the layer. Its stride is in
  // bytes.
  pixman_image_t *src = pixman_image_create_bits(format, kW, kH, l.flat.data(), l.stride * 4);
  pixman_f_transform_t ft;
  // The order matters: the centre is moved to the origin, turned there and moved back. pixman's
  // transform leads from destination to source, so the sine is negative, the same -0.5 as in the
  // flat loop.
  pixman_f_transform_init_translate(&ft, -kW / 2.0, -kH / 2.0);
  pixman_f_transform_rotate(&ft, nullptr, std::cos(M_PI / 6), -std::sin(M_PI / 6));
  pixman_f_transform_translate(&ft, nullptr, kW / 2.0, kH / 2.0);
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Given no buffer, pixman allocates the pixels itself and frees them with the last unref.
  pixman_image_t *dst = pixman_image_create_bits(format, kW, kH, nullptr, 0);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
  pixman_image_unref(dst);
  pixman_image_unref(src);
  Report(state, int64_t(kW) * kH);
}
BENCHMARK(BM_PixmanRotate30)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

}  // namespace
