// JPEG coding of a 6000 x 8500 page through the tiled-image cargos against turbojpeg's own compress
// and decompress of the same pixels with the same settings (accurate DCT, optimised tables, 2 x 2
// sampling for colour); and the refusal of a stream declaring more than its data holds.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "jpegutility/cargo/jtcargo.h"
#include "jpegutility/cargo/jtproperty.h"
#include "jpegutility/codec/jucodec.h"

namespace {

// Encodes and decodes one large page through the cargo classes and through turbojpeg, with gray
// and colour pixels at two qualities, and times how quickly an oversized header is turned down.
// Page holds the same pixels twice, tiled for the cargos and packed for turbojpeg, so both sides
// work on equal input. Both decoders are fed a stream made by Encode before the timing starts. A
// cargo result other than the expected one aborts the program, so a failed run can't pass for a
// fast one.
constexpr int kWidth = 6000;
constexpr int kHeight = 8500;

// A repeatable pattern with a different slope in x for each channel. Sample(10, 0, 0) is 10 +
// (79190 >> 5) = 2484, cut to 180, and channel 1 gives 190. The largest sum before the shift is
// about 938 million, which fits an int.
unsigned char Sample(int x, int y, int c) {
  return static_cast<unsigned char>((x * (c + 1) + y * 3 + ((x * 7919 + y * 104729) >> 5)) & 0xFF);
}

// The page as a tiled image and the same pixels packed for turbojpeg (R, G, B or gray ink).
struct Page {
  explicit Page(int bits) : bits(bits), image(qvBenchImage(bits, kWidth, kHeight)) {
    const int n = bits == 8 ? 1 : 3;
    packed.resize(size_t(kWidth) * kHeight * n);
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < kHeight; ++y) {
      // The cursor is set every 256 pixels and p runs on from there, so this relies on 256
      // adjacent pixels being contiguous. The last stretch of a row has 6000 - 23 * 256 = 112
      // pixels.
      for (int x = 0; x < kWidth; x += 256) {
        image->MoveCursor(x, y);
        unsigned char *p = image->GetCurrentAddress();
        for (int i = x; i < std::min(kWidth, x + 256); ++i) {
          unsigned char *q = &packed[(size_t(y) * kWidth + i) * n];
          if (n == 1) {
            *p++ = q[0] = Sample(i, y, 0);
          } else {
            // The packed copy is R, G, B while the tiled image takes B, G, R, hence the reversed
            // order on the next line.
            q[0] = Sample(i, y, 0), q[1] = Sample(i, y, 1), q[2] = Sample(i, y, 2);
            *p++ = q[2], *p++ = q[1], *p++ = q[0];
          }
        }
      }
    }
  }
  ~Page() { delete image; }
  int bits;
  UCVOffscreen *image;
  std::vector<unsigned char> packed;
};

// The first call builds both pages, whichever depth it asks for. The benchmarks call it before
// their loops, so this isn't timed.
Page &Get(int bits) {
  static Page gray(8), colour(24);
  return bits == 8 ? gray : colour;
}

void Encode(UCHandle &out, Page &page, int quality) {
  JTHandleCargo stream(out);
  JTEncodeVOffscreenCargo cargo(page.image);
  JTJpegEncoderProperty p;
  // The quality has to be in the property before SetProperty hands it to the encoder.
  p.SetQuality(quality);
  JPEGTOOL::JUJpegEncoder encoder;
  encoder.SetProperty(p);
  if (!encoder.Encode(stream, cargo)) std::abort();
}

void BM_EncodeCargo(benchmark::State &state) {
  Page &page = Get(int(state.range(0)));
  for (auto _ : state) {
    UCHandle out;
    Encode(out, page, int(state.range(1)));
    // Reported by both encoders, so that speed can be judged together with the size produced.
    state.counters["bytes"] = double(out.GetMemSize());
  }
}

void BM_EncodeTurbo(benchmark::State &state) {
  Page &page = Get(int(state.range(0)));
  // Stays set for the rest of the process.
  setenv("TJ_OPTIMIZE", "1", 1);  // turbojpeg's switch for optimised tables
  tjhandle tj = tjInitCompress();
  const bool gray = page.bits == 8;
  for (auto _ : state) {
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // A null buffer with size 0 makes turbojpeg allocate the output, which is why every pass ends
    // with tjFree. The pitch of 0 stands for rows without padding.
    tjCompress2(tj, page.packed.data(), kWidth, 0, kHeight, gray ? TJPF_GRAY : TJPF_RGB, &out, &size,
                gray ? TJSAMP_GRAY : TJSAMP_420, int(state.range(1)), TJFLAG_ACCURATEDCT);
    state.counters["bytes"] = double(size);
    tjFree(out);
  }
  tjDestroy(tj);
}

void BM_DecodeCargo(benchmark::State &state) {
  Page &page = Get(int(state.range(0)));
  UCHandle jpeg;
  Encode(jpeg, page, int(state.range(1)));
  for (auto _ : state) {
    JTHandleCargo stream(jpeg);
    JTDecodeVOffscreenCargo cargo(nullptr);
    JPEGTOOL::JUJpegDecoder decoder;
    decoder.SetProperty(JTJpegDecoderProperty());
    if (!decoder.Decode(stream, cargo, nullptr)) std::abort();
  }
}

void BM_DecodeTurbo(benchmark::State &state) {
  Page &page = Get(int(state.range(0)));
  UCHandle jpeg;
  Encode(jpeg, page, int(state.range(1)));
  // The handle stays locked for the whole loop, as data points into its memory.
  const auto *data = static_cast<const unsigned char *>(jpeg.Lock());
  const bool gray = page.bits == 8;
  std::vector<unsigned char> out(page.packed.size());
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    tjDecompress2(tj, data, jpeg.GetMemSize(), out.data(), kWidth, 0, kHeight, gray ? TJPF_GRAY : TJPF_RGB,
                  TJFLAG_ACCURATEDCT);
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(tj);
  jpeg.Unlock();
}

// A few hundred bytes whose frame declares 30000 x 30000 pixels: the decoder refuses it from its header.
std::vector<unsigned char> Declaring30000() {
  std::vector<unsigned char> px(16 * 16 * 3, 100);
  tjhandle tj = tjInitCompress();
  unsigned char *out = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, px.data(), 16, 0, 16, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
  std::vector<unsigned char> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  // Looks for the baseline frame marker FF C0, starting after the two bytes of the start marker.
  // Height lies at offset 5 and width at 7, high byte first, so 30000 = 0x7530 is stored as 75 30.
  // The bound keeps i + 8 inside the vector.
  for (size_t i = 2; i + 9 <= jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = 30000 >> 8;
      jpeg[i + 6] = jpeg[i + 8] = 30000 & 0xFF;
      break;
    }
  return jpeg;
}

void BM_RefuseDeclaredSizeCargo(benchmark::State &state) {
  const std::vector<unsigned char> bytes = Declaring30000();
  UCHandle jpeg;
  jpeg.Alloc(DWORD(bytes.size()));
  jpeg.Copy(bytes.data(), DWORD(bytes.size()), 0, 0);
  for (auto _ : state) {
    JTHandleCargo stream(jpeg);
    JTDecodeVOffscreenCargo cargo(nullptr);
    JPEGTOOL::JUJpegDecoder decoder;
    decoder.SetProperty(JTJpegDecoderProperty());
    // The test is the reverse of the one in BM_DecodeCargo: here a successful decode aborts.
    if (decoder.Decode(stream, cargo, nullptr)) std::abort();
    delete cargo.Detach();
  }
}

// The reference: turbojpeg reading the same header and nothing more.
void BM_RefuseDeclaredSizeTurboHeader(benchmark::State &state) {
  std::vector<unsigned char> bytes = Declaring30000();
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    int w = 0, h = 0, sampling = 0, colours = 0;
    tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sampling, &colours);
    benchmark::DoNotOptimize(w);
  }
  tjDestroy(tj);
}

BENCHMARK(BM_RefuseDeclaredSizeCargo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefuseDeclaredSizeTurboHeader)->Unit(benchmark::kMicrosecond);

void Args(benchmark::internal::Benchmark *b) {
  for (int bits : {8, 24})
    for (int q : {75, 100}) b->Args({bits, q});
  // A fixed three passes, so both libraries do the same number on these large pages.
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_EncodeCargo)->Apply(Args);
BENCHMARK(BM_EncodeTurbo)->Apply(Args);
BENCHMARK(BM_DecodeCargo)->Apply(Args);
BENCHMARK(BM_DecodeTurbo)->Apply(Args);

}  // namespace
