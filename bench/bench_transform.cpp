// Reductions by 2 and 4 and area-weighted resampling of a 6000 x 8500 8-bit and a 4000 x 4000 32-bit
// image, a turn by 30 degrees, and a seed fill of a 4000 x 4000 region with holes; pixman's scaled and
// rotated composites with a bilinear filter over the same pixels stand beside them. The images hold
// noise (content 1) or flat cells of one colour each (content 0); the seed fill's region has one-pixel
// holes on a grid (0) or at random (1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

#include "bench/benchpixman.h"

#include "bench/benchimage.h"

namespace {

UCVOffscreen *Blank(int bits, int w, int h) { return qvBenchImage(bits, w, h); }

// Every block written on its memory: random bytes, or cells of 97 x 89 pixels of one opaque value.
UCVOffscreen *Content(int bits, int w, int h, bool noise) {
  UCVOffscreen *image = Blank(bits, w, h);
  std::mt19937 rng(7);
  std::vector<uint32_t> cells(size_t((w + 96) / 97) * size_t((h + 88) / 89));
  for (uint32_t &c : cells) c = rng() | 0xFF000000u;
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < h; y += 256)
    for (int x = 0; x < w; x += 256) {
      image->MoveCursor(x, y);
      unsigned char *p = image->GetBaseAddress();
      const int row = image->GetBlockRowBytes(), pb = bits / 8;
      for (int j = 0; j < 256; ++j)
        for (int i = 0; i < row / pb; ++i) {
          const bool inside = x + i < w && y + j < h;
          const uint32_t c = noise || !inside
                                 ? uint32_t(rng())
                                 : cells[size_t((y + j) / 89) * size_t((w + 96) / 97) + size_t((x + i) / 97)];
          std::memcpy(p + size_t(j) * size_t(row) + size_t(i) * size_t(pb), &c, size_t(pb));
        }
    }
  return image;
}

struct Sample {
  int bits, w, h;
  bool noise;
  UCVOffscreen *image;
  std::vector<uint32_t> flat;  // the same pixels, rows of 32-bit words for pixman
};

Sample &Source(int bits, int noise) {
  static Sample samples[2][2] = {{{8, 6000, 8500, false, nullptr, {}}, {32, 4000, 4000, false, nullptr, {}}},
                                 {{8, 6000, 8500, true, nullptr, {}}, {32, 4000, 4000, true, nullptr, {}}}};
  Sample &s = samples[noise ? 1 : 0][bits == 8 ? 0 : 1];
  if (!s.image) {
    s.image = Content(bits, s.w, s.h, s.noise);
    const int stride = bits == 8 ? (s.w + 3) / 4 : s.w;
    s.flat.assign(size_t(stride) * size_t(s.h), 0);
    UCVOffscreenAutoLock lock(s.image, 0);
    for (int y = 0; y < s.h; ++y) {
      s.image->MoveCursor(0, y);
      auto *row = reinterpret_cast<unsigned char *>(s.flat.data() + size_t(y) * size_t(stride));
      for (int x = 0; x < s.w; ++x, s.image->NextCursorX()) {
        if (bits == 8)
          row[x] = s.image->Get8BitColor();
        else
          std::memcpy(row + 4 * x, s.image->GetCurrentAddress(), 4);
      }
    }
  }
  return s;
}

// range(0): depth; range(1): divisor (2, 4; 3 for the area-weighted resampler); range(2): noise.
void BM_Reduce(benchmark::State &state) {
  const int bits = int(state.range(0)), f = int(state.range(1));
  Sample &s = Source(bits, int(state.range(2)));
  UCVOffscreen *dst = Blank(bits, s.w / f, s.h / f);
  for (auto _ : state) {
    if (f == 2)
      dst->ChangeResolutionHalfAll(s.image);
    else if (f == 4)
      dst->ChangeResolutionQuarterAll(s.image);
    else
      dst->ChangeResolution(0, 0, s.w / f, s.h / f, s.image, 0, 0, s.w, s.h, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * s.w * s.h);
  UCVOffscreen::DeleteOffscreen(dst);
}
BENCHMARK(BM_Reduce)
    ->ArgsProduct({{8, 32}, {2, 4, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

#if defined(__x86_64__)
// A separable area-weighted reduction by f of the same pixels, its inner loops in SSE: each row's columns
// weighed by the cell overlap, then added into a float row of sums with the row's weight. The same work as
// the area resampler. A 32-bit pixel's four channels go in one register; 8-bit cells go four side by side,
// their taps laid out per tap for the four.
struct SeparableTap {
  int first, count;
  float w[8];
};

std::vector<SeparableTap> SeparableTaps(int n, double step) {
  std::vector<SeparableTap> t(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = i * step, b = a + step;
    SeparableTap &p = t[size_t(i)];
    p.first = int(a);
    p.count = 0;
    for (int x = p.first; x < b && p.count < 8; ++x)
      p.w[p.count++] = float((std::min(b, x + 1.0) - std::max(a, double(x))) / step);
  }
  return t;
}

__attribute__((target("sse4.1"))) void SeparableRow32(const unsigned char *src, const SeparableTap *cols, int dw,
                                                     float wy, float *acc) {
  const __m128 vy = _mm_set1_ps(wy);
  for (int c = 0; c < dw; ++c) {
    const SeparableTap &cx = cols[c];
    const unsigned char *p = src + size_t(cx.first) * 4;
    __m128 v = _mm_setzero_ps();
    for (int i = 0; i < cx.count; ++i, p += 4) {
      int32_t px;
      std::memcpy(&px, p, 4);
      v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(cx.w[i]), _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(px)))));
    }
    _mm_storeu_ps(acc + 4 * c, _mm_add_ps(_mm_loadu_ps(acc + 4 * c), _mm_mul_ps(vy, v)));
  }
}

// Four cells at a time: first[4] and the weights of tap i for the four, 0 past a cell's count.
struct SeparableQuad {
  int first[4], count;
  float w[8][4];
};

__attribute__((target("sse4.1"))) void SeparableRow8(const unsigned char *src, const SeparableQuad *quads, int dw,
                                                    float wy, float *acc) {
  const __m128 vy = _mm_set1_ps(wy);
  for (int q = 0; q < dw / 4; ++q) {
    const SeparableQuad &g = quads[q];
    const unsigned char *p0 = src + g.first[0], *p1 = src + g.first[1], *p2 = src + g.first[2], *p3 = src + g.first[3];
    __m128 v = _mm_setzero_ps();
    for (int i = 0; i < g.count; ++i) {
      const __m128i px = _mm_setr_epi32(p0[i], p1[i], p2[i], p3[i]);
      v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(g.w[i]), _mm_cvtepi32_ps(px)));
    }
    _mm_storeu_ps(acc + 4 * q, _mm_add_ps(_mm_loadu_ps(acc + 4 * q), _mm_mul_ps(vy, v)));
  }
}

// The sums rounded to bytes, four at a time.
__attribute__((target("sse4.1"))) void SeparableOut(const float *acc, size_t n, unsigned char *o) {
  const __m128 half = _mm_set1_ps(0.5f), top = _mm_set1_ps(255.0f);
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_cvttps_epi32(_mm_min_ps(_mm_add_ps(_mm_loadu_ps(acc + i), half), top));
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), v));
    std::memcpy(o + i, &bytes, 4);
  }
  for (; i < n; ++i) o[i] = static_cast<unsigned char>(std::min(acc[i] + 0.5f, 255.0f));
}

void BM_SeparableReference(benchmark::State &state) {
  if (!__builtin_cpu_supports("sse4.1")) {
    state.SkipWithError("the reference needs SSE4.1");
    return;
  }
  const int bits = int(state.range(0)), f = int(state.range(1));
  Sample &s = Source(bits, int(state.range(2)));
  const int channels = bits / 8, stride = bits == 8 ? (s.w + 3) / 4 * 4 : s.w * 4;
  // 8-bit rows in whole quads of cells.
  const int dw = bits == 8 ? s.w / f / 4 * 4 : s.w / f, dh = s.h / f;
  const double step = double(s.w) / (s.w / f), stepY = double(s.h) / dh;
  const std::vector<SeparableTap> cols = SeparableTaps(dw, step), rows = SeparableTaps(dh, stepY);
  std::vector<SeparableQuad> quads(size_t(dw / 4));
  for (int q = 0; q < dw / 4; ++q) {
    SeparableQuad &g = quads[size_t(q)];
    g.count = 0;
    for (int k = 0; k < 4; ++k) {
      const SeparableTap &t = cols[size_t(4 * q + k)];
      g.first[k] = t.first;
      g.count = std::max(g.count, t.count);
      for (int i = 0; i < 8; ++i) g.w[i][k] = i < t.count ? t.w[i] : 0.0f;
    }
  }
  std::vector<float> acc(size_t(dw) * size_t(channels));
  std::vector<unsigned char> out(size_t(dw) * size_t(dh) * size_t(channels));
  const auto *bytes = reinterpret_cast<const unsigned char *>(s.flat.data());
  for (auto _ : state) {
    for (int r = 0; r < dh; ++r) {
      std::fill(acc.begin(), acc.end(), 0.0f);
      const SeparableTap &ry = rows[size_t(r)];
      for (int j = 0; j < ry.count; ++j) {
        const unsigned char *src = bytes + size_t(ry.first + j) * size_t(stride);
        if (bits == 8)
          SeparableRow8(src, quads.data(), dw, ry.w[j], acc.data());
        else
          SeparableRow32(src, cols.data(), dw, ry.w[j], acc.data());
      }
      SeparableOut(acc.data(), acc.size(), out.data() + size_t(r) * size_t(dw) * size_t(channels));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * s.w * s.h);
}
BENCHMARK(BM_SeparableReference)->ArgsProduct({{8, 32}, {3}, {0, 1}})->Unit(benchmark::kMillisecond);
#endif

// The output image is made once, as pixman's is: each round re-creates it in place. range(0):
// interpolated; range(1): noise; range(2): depth of the source and the result.
void BM_Rotate30(benchmark::State &state) {
  const int bits = int(state.range(2));
  Sample &s = Source(bits, int(state.range(1)));
  UCVOffscreen *out = UCVOffscreen::CreateOffscreen(bits);
  for (auto _ : state) out->CreateRotationImage(*s.image, 30, int(state.range(0)));
  UCVOffscreen::DeleteOffscreen(out);
  state.SetItemsProcessed(int64_t(state.iterations()) * s.w * s.h);
}
BENCHMARK(BM_Rotate30)
    ->ArgsProduct({{0, 1}, {0, 1}, {32}})
    ->Args({1, 0, 8})
    ->Args({1, 1, 8})
    ->Unit(benchmark::kMillisecond);

// The seed fill's 4000 x 4000 8-bit reference: one value with one-pixel holes every 37 pixels each way
// (range 0), or with a random quarter of the pixels holes of random values (1).
constexpr int kFill = 4000;

const std::vector<unsigned char> &FillReference(int noise) {
  static std::vector<unsigned char> refs[2];
  std::vector<unsigned char> &r = refs[noise ? 1 : 0];
  if (r.empty()) {
    r.assign(size_t(kFill) * kFill, 0);
    std::mt19937 rng(11);
    for (int y = 0; y < kFill; ++y)
      for (int x = 0; x < kFill; ++x) {
        unsigned char &v = r[size_t(y) * kFill + size_t(x)];
        if (noise) {
          const uint32_t n = rng();
          if ((n & 3) == 0) v = static_cast<unsigned char>(1 + (n >> 8) % 255);
        } else if (y % 37 == 0 && x % 37 == 0) {
          v = 200;
        }
      }
    r[size_t(kFill) + 1] = 0;  // the seed
  }
  return r;
}

UCVOffscreen *FillReferenceImage(int noise) {
  static UCVOffscreen *images[2] = {nullptr, nullptr};
  UCVOffscreen *&image = images[noise ? 1 : 0];
  if (!image) {
    image = Blank(8, kFill, kFill);
    const std::vector<unsigned char> &r = FillReference(noise);
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < kFill; ++y)
      for (int x = 0; x < kFill;) {
        int count = 0;
        unsigned char *d = image->GetSpan(x, y, count);
        std::memcpy(d, &r[size_t(y) * kFill + size_t(x)], size_t(count));
        x += count;
      }
  }
  return image;
}

// A flat scan-line fill of the same region: the same reference on one plain buffer, spans of matching
// pixels written into a plain target, with a stack of row segments. Answers the pixels filled.
int64_t FlatFloodFill(const std::vector<unsigned char> &ref, std::vector<unsigned char> &target) {
  constexpr int kW = kFill, kH = kFill;
  int64_t filled = 0;
  struct Seg {
    int y, x1, x2;
  };
  std::vector<Seg> stack{{1, 1, 1}};
  const unsigned char seed = ref[size_t(kW) + 1];
  auto open = [&](int x, int y) {
    const size_t i = size_t(y) * kW + size_t(x);
    return ref[i] == seed && !target[i];
  };
  while (!stack.empty()) {
    const Seg s = stack.back();
    stack.pop_back();
    int x = s.x1;
    if (!open(x, s.y)) continue;
    while (x > 0 && open(x - 1, s.y)) --x;
    int e = s.x1;
    while (e + 1 < kW && open(e + 1, s.y)) ++e;
    std::memset(&target[size_t(s.y) * kW + size_t(x)], 255, size_t(e - x + 1));
    filled += e - x + 1;
    for (const int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= kH) continue;
      for (int i = x; i <= e; ++i)
        if (open(i, ny) && (i == x || !open(i - 1, ny))) stack.push_back({ny, i, i});
    }
  }
  return filled;
}

// The target is cleared with its blocks kept, as the flat fill's buffer is: no round pays for new blocks.
// The region filled must be the flat fill's, pixel for pixel.
void BM_FloodFill(benchmark::State &state) {
  UCVOffscreen *ref = FillReferenceImage(int(state.range(0)));
  UCVOffscreen *target = Blank(8, kFill, kFill);
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    target->RectFill(target->GetRect(), 1, 0);
    state.ResumeTiming();
    UCRect result;
    target->FloodFill(result, UCPoint(1, 1), 0xFF000000, ref, nullptr, UCPoint(0, 0), target->GetRect(), 0, &count,
                      0);
  }
  std::vector<unsigned char> flat(size_t(kFill) * kFill, 0);
  const int64_t flatCount = FlatFloodFill(FillReference(int(state.range(0))), flat);
  bool same = flatCount == count;
  {
    UCVOffscreenAutoLock lock(target, 0);
    for (int y = 0; y < kFill && same; ++y)
      for (int x = 0; x < kFill && same;) {
        int n = 0;
        const unsigned char *p = target->GetSpan(x, y, n);
        same = p && std::memcmp(p, &flat[size_t(y) * kFill + size_t(x)], size_t(n)) == 0;
        x += n;
      }
  }
  if (!same) state.SkipWithError("the region differs from the flat fill's");
  state.counters["filled"] = count;
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  UCVOffscreen::DeleteOffscreen(target);
}
BENCHMARK(BM_FloodFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FlatFloodFill(benchmark::State &state) {
  const std::vector<unsigned char> &ref = FillReference(int(state.range(0)));
  std::vector<unsigned char> target(ref.size());
  int64_t filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(target.begin(), target.end(), 0);
    state.ResumeTiming();
    filled = FlatFloodFill(ref, target);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["filled"] = double(filled);
  state.SetItemsProcessed(int64_t(state.iterations()) * filled);
}
BENCHMARK(BM_FlatFloodFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef QV_BENCH_PIXMAN
// pixman's bilinear composite of the same pixels: scale by 1/f (range(1)) or turn by 30 degrees (f 0).
void BM_Pixman(benchmark::State &state) {
  const int bits = int(state.range(0)), f = int(state.range(1));
  Sample &s = Source(bits, int(state.range(2)));
  const pixman_format_code_t format = bits == 8 ? PIXMAN_a8 : PIXMAN_a8r8g8b8;
  const int stride = bits == 8 ? (s.w + 3) / 4 * 4 : s.w * 4;
  pixman_image_t *src = pixman_image_create_bits(format, s.w, s.h, s.flat.data(), stride);
  int dw = f ? s.w / f : 0, dh = f ? s.h / f : 0;
  pixman_transform_t t;
  if (f) {
    pixman_transform_init_scale(&t, pixman_int_to_fixed(f), pixman_int_to_fixed(f));
  } else {
    const double a = 30 * 3.141592653589793 / 180, c = std::cos(a), sn = std::sin(a);
    dw = int(s.w * c + s.h * sn) + 1, dh = int(s.w * sn + s.h * c) + 1;
    pixman_f_transform_t ft;
    pixman_f_transform_init_translate(&ft, -dw / 2.0, -dh / 2.0);
    pixman_f_transform_rotate(&ft, nullptr, c, -sn);
    pixman_f_transform_translate(&ft, nullptr, s.w / 2.0, s.h / 2.0);
    pixman_transform_from_pixman_f_transform(&t, &ft);
  }
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_t *dst = pixman_image_create_bits(format, dw, dh, nullptr, 0);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
  state.SetItemsProcessed(int64_t(state.iterations()) * s.w * s.h);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}
BENCHMARK(BM_Pixman)
    ->ArgsProduct({{8, 32}, {2, 4, 3}, {0, 1}})
    ->Args({32, 0, 0})
    ->Args({32, 0, 1})
    ->Args({8, 0, 0})
    ->Args({8, 0, 1})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
