// The TIFF plug-in writing and reading a 2400 x 3400 page (A5 at 600 ppi) through the program's plug-in
// host, beside libtiff alone doing the same work on the same pixels: one LZW strip per row for colour,
// one strip of the whole image for grey (LZW) and black-and-white (CCITT Group 4), read back strip by strip.
// Reads are measured on line art, on one flat tone and on noise. Compare within one run, with
// --benchmark_enable_random_interleaving, so that a changing load falls on both sides alike.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchtiff.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpimanager.h"
#include "plugins/tiff/qvtiff.h"

namespace {

constexpr int kWidth = 2400, kHeight = 3400;

using TiffModule = QvBenchTiffModule;

// What the pages hold: line art, one flat tone, or noise that no coder can shrink.
enum Content { kLineArt, kFlat, kRandom };

UCVOffscreen *NewImage(int bits) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), kWidth, kHeight, 600);
  return image;
}

// Every byte of the image from a generator, a block row at a time.
UCVOffscreen *Noise(int bits) {
  UCVOffscreen *image = NewImage(bits);
  UCVOffscreenAutoLock lock(image, 1);
  uint64_t state = 0x9E3779B97F4A7C15ull ^ uint64_t(bits);
  const auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return static_cast<unsigned char>(state >> 24);
  };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth;) {
      int n = 0;
      unsigned char *p = image->GetSpan(x, y, n);
      if (n <= 0) break;
      const size_t bytes = bits == 1 ? (size_t(n) + 7) / 8 : size_t(n) * size_t(bits / 8);
      for (size_t i = 0; i < bytes; ++i) p[i] = next();
      x += n;
    }
  return image;
}

struct Fixture {
  Fixture() {
    ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
    for (int bits : {8, 24}) {
      UCVOffscreen *image = NewImage(bits);
      UCVOffscreenAutoLock lock(image, 1);
      // Line art: a few strokes and a tone-like screen, what pages hold.
      image->RectFill(image->GetRect(), 0, 0xFFFFFF);
      for (int i = 0; i < 40; ++i) image->DrawSegment(100 + i * 50, 100, 300 + i * 40, 3200, 6, 0x202020, 0, 0);
      for (int y = 1000; y < 2000; y += 8)
        for (int x = 500; x < 1900; x += 8) image->RectFill(UCRect(x, y, x + 3, y + 3), 0, 0x404040);
      images[kLineArt][bits == 8 ? 1 : 2] = image;
    }
    // Black and white: the grey page's ink, pixel by pixel.
    UCVOffscreen *grey = images[kLineArt][1], *mono = NewImage(1);
    {
      UCVOffscreenAutoLock from(grey, 0), to(mono, 1);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          grey->MoveCursor(x, y);
          if (grey->Get8BitColor() < 128) continue;
          mono->MoveCursor(x, y);
          mono->Set1BitColor(1);
        }
    }
    images[kLineArt][0] = mono;
    for (int k = 0; k < 3; ++k) {
      const int bits = k == 0 ? 1 : k == 1 ? 8 : 24;
      UCVOffscreen *flat = NewImage(bits);
      UCVOffscreenAutoLock lock(flat, 1);
      flat->RectFill(flat->GetRect(), 0, 0x808080);
      images[kFlat][k] = flat;
      images[kRandom][k] = Noise(bits);
    }
  }
  QVTestMain core;
  UCVOffscreen *images[3][3] = {};
  const std::string path = "/tmp/bench_tiff_" + std::to_string(getpid()) + ".tif";
};

Fixture &F() {
  static Fixture f;
  return f;
}

UCVOffscreen *Image(int bits, int content = kLineArt) {
  return F().images[content][bits == 1 ? 0 : bits == 8 ? 1 : 2];
}

size_t RowBytes(int bits) { return qvBenchTiffRowBytes(kWidth, bits); }

void BM_PlugInWrite(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  TiffModule module;
  QVFPIWRITEREQUEST request;
  request.path = F().path.c_str();
  request.image = Image(bits);
  request.compression = bits == 1 ? 1 : 0;
  for (auto _ : state) module.WriteImage(request);
  qvBenchPixelRate(state, kWidth, kHeight);
}

void BM_LibtiffWrite(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  const std::vector<unsigned char> rows = qvBenchTiffRows(Image(bits));
  for (auto _ : state) qvBenchLibtiffWriteStrips(F().path.c_str(), kWidth, kHeight, bits, rows);
  qvBenchPixelRate(state, kWidth, kHeight);
}

// The file both readers read: the image written by the plug-in.
void WriteFile(TiffModule &module, int bits, int content) {
  QVFPIWRITEREQUEST write;
  write.path = F().path.c_str();
  write.image = Image(bits, content);
  write.compression = bits == 1 ? 1 : 0;
  module.WriteImage(write);
}

void BM_PlugInRead(benchmark::State &state) {
  TiffModule module;
  WriteFile(module, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  QVFPIREADREQUEST read;
  read.path = F().path.c_str();
  for (auto _ : state) UCVOffscreen::DeleteOffscreen(module.ReadImage(read));
  qvBenchPixelRate(state, kWidth, kHeight);
}

void BM_LibtiffRead(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  TiffModule module;
  WriteFile(module, bits, static_cast<int>(state.range(1)));
  std::vector<unsigned char> out(RowBytes(bits) * kHeight);
  for (auto _ : state) qvBenchLibtiffReadStrips(F().path.c_str(), out);
  qvBenchPixelRate(state, kWidth, kHeight);
}

BENCHMARK(BM_PlugInWrite)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffWrite)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
// Reads by depth and content: 0 line art, 1 flat, 2 random.
BENCHMARK(BM_PlugInRead)->ArgsProduct({{1, 8, 24}, {kLineArt, kFlat, kRandom}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffRead)->ArgsProduct({{1, 8, 24}, {kLineArt, kFlat, kRandom}})->Unit(benchmark::kMillisecond);

}  // namespace
