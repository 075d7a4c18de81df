// The fast scan-line mixer's span rate for a round dab, and the whole-image copy and alpha composite of
// a 4096 x 4096 32-bit image, each beside memcpy of the same bytes and pixman's OVER composite of the
// same buffers. The composite runs on flat content (range 0: one colour, one weight) and on noise
// (range 1: every pixel and weight random, as a photo under a soft brush edge is).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"
#include "common/vmem/ucvirtualmemory.h"

#include "bench/benchimage.h"

namespace {

UCVOffscreen *NewImage(int bits, int width, int height) { return qvBenchImage(bits, width, height); }

// ---- a round dab of 30 px

constexpr int kDab = 30;

struct Dab {
  std::vector<int> first, last;
  int pixels = 0;
  Dab() {
    const double r = kDab / 2.0, c = kDab / 2.0;
    for (int y = 0; y < kDab; ++y) {
      const double dy = y + 0.5 - c, h = std::sqrt(std::max(0.0, r * r - dy * dy));
      first.push_back(int(c - h));
      last.push_back(int(c + h) - 1);
      pixels += last.back() - first.back() + 1;
    }
  }
};

// Dabs along a row of a 256 x 256 block, blended at half opacity.
void BM_FastMixerDab(benchmark::State &state) {
  const int bits = int(state.range(0));
  UCVOffscreen *image = NewImage(bits, 256, 256);
  const Dab dab;
  UCVOffscreenAutoLock lock(image, 1);
  UCFastPixelMixer mixer;
  mixer.SetDstOffscreen(image);
  mixer.SetDrawCompositioin(1);
  mixer.SetColor(0xFF3060C0);
  mixer.SetMixAlpha(128);
  int64_t pixels = 0;
  int x0 = 0;
  for (auto _ : state) {
    for (int y = 0; y < kDab; ++y) mixer.DoLineRow(x0 + dab.first[y], x0 + dab.last[y], 100 + y, nullptr);
    pixels += dab.pixels;
    x0 = (x0 + 7) % (256 - kDab);
  }
  state.SetItemsProcessed(pixels);
  state.SetBytesProcessed(pixels * bits / 8);
  lock.Unlock();
  UCVOffscreen::DeleteOffscreen(image);
}

void BM_MemcpyDab(benchmark::State &state) {
  const int bpp = int(state.range(0)) / 8;
  const Dab dab;
  std::vector<unsigned char> a(256 * 256 * 4, 1), b(256 * 256 * 4, 2);
  int64_t pixels = 0;
  for (auto _ : state) {
    for (int y = 0; y < kDab; ++y) {
      const size_t off = size_t(100 + y) * 256 * bpp + size_t(dab.first[y]) * bpp;
      std::memcpy(b.data() + off, a.data() + off, size_t(dab.last[y] - dab.first[y] + 1) * bpp);
    }
    benchmark::ClobberMemory();
    pixels += dab.pixels;
  }
  state.SetItemsProcessed(pixels);
  state.SetBytesProcessed(pixels * bpp);
}

// pixman's OVER of a solid colour at half opacity over the dab's spans.
void BM_PixmanDab(benchmark::State &state) {
  const int bits = int(state.range(0));
  const pixman_format_code_t format = bits == 8 ? PIXMAN_a8 : PIXMAN_a8r8g8b8;
  std::vector<uint32_t> buffer(256 * 256, 0);
  pixman_image_t *dst = pixman_image_create_bits(format, 256, 256, buffer.data(), 256 * bits / 8);
  const pixman_color_t colour = {0x6060, 0x3030, 0x1818, 0x8080};
  pixman_image_t *solid = pixman_image_create_solid_fill(&colour);
  const Dab dab;
  int64_t pixels = 0;
  for (auto _ : state) {
    for (int y = 0; y < kDab; ++y)
      pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, dab.first[y], 100 + y,
                               dab.last[y] - dab.first[y] + 1, 1);
    pixels += dab.pixels;
  }
  state.SetItemsProcessed(pixels);
  state.SetBytesProcessed(pixels * bits / 8);
  pixman_image_unref(solid);
  pixman_image_unref(dst);
}

// ---- 4096 x 4096 32-bit images

constexpr int kSide = 4096;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 4;

// The same pixels as flat buffers for pixman and as tiled images for us.
struct Content {
  std::vector<uint32_t> src, dst;
  std::vector<uint8_t> alpha;
  UCVOffscreen *srcImage = nullptr, *dstImage = nullptr, *alphaImage = nullptr;
  explicit Content(bool noise)
      : src(size_t(kSide) * kSide, 0x80336699), dst(size_t(kSide) * kSide, 0xFFFFFFFF), alpha(size_t(kSide) * kSide, 127) {
    if (noise) {
      std::mt19937 rng(3);
      for (size_t i = 0; i < src.size(); ++i) {
        src[i] = rng();
        dst[i] = rng();
        alpha[i] = static_cast<uint8_t>(rng());
      }
    }
    srcImage = NewImage(32, kSide, kSide);
    dstImage = NewImage(32, kSide, kSide);
    alphaImage = NewImage(8, kSide, kSide);
    Put(srcImage, src.data(), 4);
    Put(dstImage, dst.data(), 4);
    Put(alphaImage, alpha.data(), 1);
  }
  static void Put(UCVOffscreen *image, const void *from, int bytes) {
    UCVOffscreenAutoLock lock(image, 1);
    const auto *p = static_cast<const unsigned char *>(from);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide;) {
        int count = 0;
        unsigned char *d = image->GetSpan(x, y, count);
        std::memcpy(d, p + (size_t(y) * kSide + size_t(x)) * size_t(bytes), size_t(count) * size_t(bytes));
        x += count;
      }
  }
};

Content &GetContent(int noise) {
  if (noise) {
    static Content random(true);
    return random;
  }
  static Content flat(false);
  return flat;
}

void BM_Copy(benchmark::State &state) {
  Content &p = GetContent(0);
  const int shift = int(state.range(0));
  for (auto _ : state) p.dstImage->Copy(shift, shift, kSide, kSide, p.srcImage, 0, 0, 1);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_CompositAlpha(benchmark::State &state) {
  Content &p = GetContent(int(state.range(0)));
  UCPixelMixerBlend blend;
  UCVOffPixelMixer mixer;
  mixer.SetDstOffscreen(p.dstImage);
  mixer.SetNode(&blend);
  mixer.SetColor(UCComplexColor(uint32_t(0xFF0000FF)));
  mixer.SetAlpha(255);
  for (auto _ : state) p.dstImage->CompositAlpha(0, 0, kSide, kSide, p.srcImage, p.alphaImage, 0, 0, &mixer);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_MemcpyPage(benchmark::State &state) {
  Content &f = GetContent(0);
  for (auto _ : state) {
    std::memcpy(f.dst.data(), f.src.data(), size_t(kBytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

// OVER of the source, without (range 0: 0) or with (1) the 8-bit mask; range 1 as the composite's.
void BM_PixmanOverPage(benchmark::State &state) {
  Content &f = GetContent(int(state.range(1)));
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, f.src.data(), kSide * 4);
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, f.dst.data(), kSide * 4);
  pixman_image_t *mask =
      state.range(0) ? pixman_image_create_bits(PIXMAN_a8, kSide, kSide, reinterpret_cast<uint32_t *>(f.alpha.data()), kSide)
                     : nullptr;
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
  state.SetBytesProcessed(state.iterations() * kBytes);
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// The row rule alone on 64 rows of 256 pixels that stay in cache, against pixman's OVER with the a8 mask
// over the same rows: the kernels without the image walk and memory traffic. Range as the composite's.
constexpr int kRowPixels = 256, kRows = 64;

void BlendRows(benchmark::State &state, int noise) {
  Content &p = GetContent(noise);
  const size_t n = size_t(kRowPixels) * kRows;
  std::vector<uint32_t> src(p.src.begin(), p.src.begin() + std::ptrdiff_t(n)), dst(n);
  const std::vector<uint8_t> alpha(p.alpha.begin(), p.alpha.begin() + std::ptrdiff_t(n));
  UCBlend32 blend(0xFF0000FF, 0);
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) {
      const size_t o = size_t(y) * kRowPixels;
      blend.DoRow(reinterpret_cast<const unsigned char *>(src.data() + o), reinterpret_cast<unsigned char *>(dst.data() + o),
                  alpha.data() + o, 255, kRowPixels);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  // The rows hold what the per-pixel rule gives.
  UCPixelMixerBlend rule;
  for (size_t i = 0; i < n; ++i) {
    if (!alpha[i]) continue;
    const unsigned char *q = reinterpret_cast<const unsigned char *>(&src[i]);
    uint32_t want = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16 | uint32_t(q[3]) << 24;
    rule.Do32Bit(&want, 0xFF0000FF, alpha[i]);
    const unsigned char *g = reinterpret_cast<const unsigned char *>(&dst[i]);
    if ((uint32_t(g[2]) | uint32_t(g[1]) << 8 | uint32_t(g[0]) << 16 | uint32_t(g[3]) << 24) != want) {
      state.SkipWithError("a pixel differs from the per-pixel rule");
      break;
    }
  }
}

void BM_CompositAlphaRows(benchmark::State &state) { BlendRows(state, int(state.range(0))); }

// The same rows through each wide kernel the processor runs (range 0 its index; range 1 as the
// composite's), beside the one that the measurement at first use chose: the choice should be the fastest
// or within its margin of it.
void BM_BlendKernelRows(benchmark::State &state) {
  state.SetLabel(UCBlend32::KernelName(int(state.range(0))));
  UCBlend32::UseKernel(int(state.range(0)));
  BlendRows(state, int(state.range(1)));
  UCBlend32::UseKernel(-1);
}

void BlendKernels(benchmark::internal::Benchmark *b) {
  for (int k = 0; k < UCBlend32::KernelCount(); ++k) b->Args({k, 0})->Args({k, 1});
}

// The kernel chosen here, in the context beside the processor's name.
const bool kKernelNamed = [] {
  const auto t0 = std::chrono::steady_clock::now();
  const int chosen = UCBlend32::ChosenKernel();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  benchmark::AddCustomContext("blend kernel", std::string(chosen < 0 ? "none" : UCBlend32::KernelName(chosen)) +
                                                  ", timed at first use in " + std::to_string(ms) + " ms");
  return true;
}();

void BM_PixmanOverRows(benchmark::State &state) {
  Content &p = GetContent(int(state.range(0)));
  const size_t n = size_t(kRowPixels) * kRows;
  // The page benchmark composites into the content's destination: these rows start from their own.
  std::vector<uint32_t> src(p.src.begin(), p.src.begin() + std::ptrdiff_t(n)), dst(n, 0xFFFFFFFF);
  std::mt19937 rng(4);
  if (state.range(0))
    for (uint32_t &d : dst) d = rng();
  const std::vector<uint32_t> before = dst;
  std::vector<uint8_t> alpha(p.alpha.begin(), p.alpha.begin() + std::ptrdiff_t(n));
  pixman_image_t *s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kRowPixels, kRows, src.data(), kRowPixels * 4);
  pixman_image_t *d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kRowPixels, kRows, dst.data(), kRowPixels * 4);
  pixman_image_t *m =
      pixman_image_create_bits(PIXMAN_a8, kRowPixels, kRows, reinterpret_cast<uint32_t *>(alpha.data()), kRowPixels);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, kRowPixels, kRows);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  // pixman wrote the rows: a weighted pixel of a visible source changed.
  size_t changed = 0, weighted = 0;
  for (size_t i = 0; i < n; ++i)
    if (alpha[i] > 16 && (src[i] >> 24) > 16 && (src[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF)) {
      ++weighted;
      changed += dst[i] != before[i];
    }
  if (changed * 2 < weighted) state.SkipWithError("pixman left the rows as they were");
  pixman_image_unref(m);
  pixman_image_unref(s);
  pixman_image_unref(d);
}

}  // namespace

BENCHMARK(BM_FastMixerDab)->Arg(8)->Arg(32);
BENCHMARK(BM_MemcpyDab)->Arg(8)->Arg(32);
BENCHMARK(BM_PixmanDab)->Arg(8)->Arg(32);
BENCHMARK(BM_Copy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositAlpha)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositAlphaRows)->Arg(0)->Arg(1);
BENCHMARK(BM_PixmanOverRows)->Arg(0)->Arg(1);
BENCHMARK(BM_BlendKernelRows)->Apply(BlendKernels);
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOverPage)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
