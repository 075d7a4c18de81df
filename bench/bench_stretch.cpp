// Scaled copies of display bitmaps (nearest pixel) at 0.5, 0.75, 1.5 and 2.0, 8 into 24 and 32 into 32 bits,
// beside pixman's nearest-filter scaled composite of the same buffers (SRC operator); the polygon fill and
// the thick segment beside pixman_fill of the same pixel count. Rates are destination megapixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "core/render/qvbitmap.h"

namespace {

constexpr int kSide = 512;
// The benchmark argument picks the scale. From a side of 512 the destination sides are 256, 384,
// 768 and 1024, all exact, so the cast in Pair drops nothing.
const double kScales[] = {0.5, 0.75, 1.5, 2.0};

// Fills whole rows by GetRowBytes, including any padding, so it works at every depth. The fixed
// seed gives our copy and pixman's the same source bytes.
void Randomise(QVBitmap &b) {
  std::mt19937 rng(7);
  unsigned char *p = b.GetBaseAddress();
  for (int i = 0; i < b.GetRowBytes() * b.GetHeight(); ++i) p[i] = uint8_t(rng());
}

// Both sides of a comparison build their bitmaps here, so sizes, depths and source contents match.
// Only the source is filled; the destination is there to be overwritten.
struct Pair {
  QVBitmap src, dst;
  Pair(int srcBits, int dstBits, double scale) {
    src.Create(kSide, kSide, srcBits);
    Randomise(src);
    const int d = int(kSide * scale);
    dst.Create(d, d, dstBits);
  }
};

void SetRate(benchmark::State &state, int64_t pixels) {
  state.counters["MP/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_StretchCopy(benchmark::State &state, int srcBits, int dstBits) {
  const double scale = kScales[state.range(0)];
  Pair p(srcBits, dstBits, scale);
  const int d = p.dst.GetWidth();
  for (auto _ : state) {
    p.src.StretchCopy(p.dst, 0, 0, d, d, 0, 0, kSide, kSide);
    benchmark::DoNotOptimize(p.dst.GetBaseAddress());
  }
  SetRate(state, int64_t(d) * d);
}

// The formats must agree with the bit counts, since the counts size the buffers and the formats
// tell pixman how to read them: a8 goes with 8, r8g8b8 with 24.
void BM_Pixman(benchmark::State &state, pixman_format_code_t srcFormat, pixman_format_code_t dstFormat, int srcBits,
               int dstBits) {
  const double scale = kScales[state.range(0)];
  Pair p(srcBits, dstBits, scale);
  const int d = p.dst.GetWidth();
  // The image borrows the bitmap's memory, so p must live until the unref. The stride is the
  // bitmap's own row size in bytes, which pixman requires to be a multiple of 4.
  pixman_image_t *src = pixman_image_create_bits(srcFormat, kSide, kSide,
                                                 reinterpret_cast<uint32_t *>(p.src.GetBaseAddress()),
                                                 p.src.GetRowBytes());
  pixman_image_t *dst = pixman_image_create_bits(dstFormat, d, d, reinterpret_cast<uint32_t *>(p.dst.GetBaseAddress()),
                                                 p.dst.GetRowBytes());
  pixman_transform_t t;
  // The transform runs from destination to source, so it takes the inverse of the scale: at 0.5
  // each destination pixel steps 2 source pixels, at 2.0 half of one.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(1 / scale), pixman_double_to_fixed(1 / scale));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, d, d);
    benchmark::DoNotOptimize(p.dst.GetBaseAddress());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  SetRate(state, int64_t(d) * d);
}

void BM_Stretch8x24(benchmark::State &s) { BM_StretchCopy(s, 8, 24); }
void BM_Stretch32x32(benchmark::State &s) { BM_StretchCopy(s, 32, 32); }
void BM_Pixman8x24(benchmark::State &s) { BM_Pixman(s, PIXMAN_a8, PIXMAN_r8g8b8, 8, 24); }
void BM_Pixman32x32(benchmark::State &s) { BM_Pixman(s, PIXMAN_a8r8g8b8, PIXMAN_a8r8g8b8, 32, 32); }
// The range 0 to 3 covers kScales. Each pixman run is registered right after the copy it is
// compared with, so the results print next to each other.
BENCHMARK(BM_Stretch8x24)->DenseRange(0, 3);
BENCHMARK(BM_Pixman8x24)->DenseRange(0, 3);
BENCHMARK(BM_Stretch32x32)->DenseRange(0, 3);
BENCHMARK(BM_Pixman32x32)->DenseRange(0, 3);

// A 64-point star of radius 240 around the middle of a 512 x 512 32-bit bitmap.
std::vector<UCPoint> Star() {
  std::vector<UCPoint> pts;
  for (int i = 0; i < 64; ++i) {
    // The angle advances by pi / 32, so 64 points close one turn. Even points lie at radius 240
    // and odd ones at 120: point 0 is (496, 256), point 1 is (375, 267). Coordinates stay within
    // 16 to 496, inside the bitmap.
    const double a = i * M_PI / 32, r = i % 2 ? 120 : 240;
    pts.push_back(UCPoint(256 + int(r * std::cos(a)), 256 + int(r * std::sin(a))));
  }
  return pts;
}

// Counts pixels whose fourth byte is not zero. It needs a 32-bit bitmap that was cleared before
// drawing, and a colour that leaves that byte set.
int64_t CountSet(const QVBitmap &b) {
  int64_t n = 0;
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) n += b.GetBaseAddress()[y * b.GetRowBytes() + 4 * x + 3] != 0;
  return n;
}

void BM_FillPolygon(benchmark::State &state) {
  QVBitmap b;
  b.Create(kSide, kSide, 32);
  // Without this clearing, CountSet could take leftover bytes for filled pixels and raise the
  // rate.
  std::memset(b.GetBaseAddress(), 0, size_t(b.GetRowBytes()) * kSide);
  const std::vector<UCPoint> pts = Star();
  for (auto _ : state) {
    b.FillPolygon(pts.data(), int(pts.size()), 0xFF204080, 0);
    benchmark::DoNotOptimize(b.GetBaseAddress());
  }
  // Every iteration fills the same polygon, so the pixels set at the end are the count for a
  // single pass. Counting after the loop keeps it out of the timing.
  SetRate(state, CountSet(b));
}
BENCHMARK(BM_FillPolygon);

// Thick segments across the bitmap at sizes 1, 4 and 16.
void BM_DrawSegment(benchmark::State &state) {
  QVBitmap b;
  b.Create(kSide, kSide, 32);
  std::memset(b.GetBaseAddress(), 0, size_t(b.GetRowBytes()) * kSide);
  const int size = int(state.range(0));
  for (auto _ : state) {
    b.DrawSegment(0, 10, 500, 400, size, 0xFF204080, 0);
    benchmark::DoNotOptimize(b.GetBaseAddress());
  }
  // Stamps written: (D + 1) squares of size x size.
  SetRate(state, int64_t(501) * size * size);
}
// The argument is the square's side. The rate counts 501, 8016 and 128256 pixels per segment;
// overlapping squares count again, so it measures writes and not distinct pixels.
BENCHMARK(BM_DrawSegment)->Arg(1)->Arg(4)->Arg(16);

// The same number of pixels filled by pixman in one rectangle, for scale.
void BM_PixmanFill(benchmark::State &state) {
  QVBitmap b;
  b.Create(kSide, kSide, 32);
  const int rows = int(state.range(0));
  for (auto _ : state) {
    // Here pixman takes the stride in 32-bit words, not bytes, hence the division by 4.
    pixman_fill(reinterpret_cast<uint32_t *>(b.GetBaseAddress()), b.GetRowBytes() / 4, 32, 0, 0, kSide, rows,
                0xFF204080);
    benchmark::DoNotOptimize(b.GetBaseAddress());
  }
  SetRate(state, int64_t(kSide) * rows);
}
// 256 rows of 512 make 131072 pixels, close to the 128256 counted for the size 16 segment. The
// argument must not exceed kSide, the bitmap's height.
BENCHMARK(BM_PixmanFill)->Arg(256);

}  // namespace
