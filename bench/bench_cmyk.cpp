// The image reader's CMYK conversions on 4000 x 4000 images, CMYK to RGB (as a CMYK file is read) and RGB
// to CMYK (as a CMYK output is written), beside lcms2's cmsDoTransform converting the same block rows of
// the same images through the same profiles. Two kinds of picture: photo-like (smooth gradients with
// grain, nearly every pixel a colour of its own) and flat (large areas of a few colours, as pages hold).
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/fileio/fpiimagereader.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/icc/testsupport/icctestprofiles.h"

namespace {

constexpr int kSize = 4000;
using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

Image NewImage(int bits) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), kSize, kSize, 600);
  return image;
}

// Calls row(source bytes, target bytes, pixels) for every block row of two images of one size.
template <class Row>
void EachRow(UCVOffscreen *source, UCVOffscreen *target, Row row) {
  UCVOffscreenAutoLock readLock(source, 0), writeLock(target, 1);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize;) {
      int count = 0, room = 0;
      const unsigned char *s = source->GetSpan(x, y, count);
      unsigned char *t = target->GetSpan(x, y, room);
      if (count <= 0) break;
      if (s && t) row(s, t, count);
      x += count;
    }
}

struct Fixture {
  Fixture() : photo(NewImage(24)), flat(NewImage(24)), photoInks(NewImage(32)), flatInks(NewImage(32)) {
    folder = std::filesystem::temp_directory_path() / ("bench_cmyk_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    rgbPath = (folder / "rgb.icc").string();
    cmykPath = (folder / "cmyk.icc").string();
    icctest::WriteSrgb(rgbPath);
    icctest::WriteCmyk(cmykPath);
    core->m_rgbProfile = rgbPath.c_str();
    core->m_cmykProfile = cmykPath.c_str();
    {
      UCVOffscreenAutoLock a(photo.get(), 1), b(flat.get(), 1);
      uint32_t grain = 1;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          grain = grain * 1103515245u + 12345u;
          const int g = int(grain >> 28) - 8;
          photo->MoveCursor(x, y);
          photo->Set24BitColor(uint32_t((x * 255 / kSize + g) & 0xFF) | uint32_t((y * 255 / kSize + g) & 0xFF) << 8 |
                               uint32_t(((x + y) * 127 / kSize + g) & 0xFF) << 16);
        }
      flat->RectFill(flat->GetRect(), 0, 0xFFFFFF);
      for (int i = 0; i < 12; ++i)
        flat->RectFill(UCRect(i * 300, i * 250, i * 300 + 900, i * 250 + 700), 0, 0x102030u * uint32_t(i + 1));
    }
    CFPIImageReader::ConvertRGBToCMYK(photoInks.get(), photo.get(), nullptr);
    CFPIImageReader::ConvertRGBToCMYK(flatInks.get(), flat.get(), nullptr);
    cmsHPROFILE rgb = cmsOpenProfileFromFile(rgbPath.c_str(), "r"), cmyk = cmsOpenProfileFromFile(cmykPath.c_str(), "r");
    // Memory holds K, Y, M, C and B, G, R.
    toRgb = cmsCreateTransform(cmyk, TYPE_KYMC_8, rgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    toCmyk = cmsCreateTransform(rgb, TYPE_BGR_8, cmyk, TYPE_KYMC_8, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(rgb);
    cmsCloseProfile(cmyk);
  }
  ~Fixture() {
    cmsDeleteTransform(toRgb);
    cmsDeleteTransform(toCmyk);
    std::filesystem::remove_all(folder);
  }
  // Made before the images that live in it.
  int memory = (ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0), 0);
  QVTestMain core;
  std::filesystem::path folder;
  std::string rgbPath, cmykPath;
  Image photo, flat, photoInks, flatInks;
  cmsHTRANSFORM toRgb = nullptr, toCmyk = nullptr;
};

Fixture &F() {
  static Fixture f;
  return f;
}

UCVOffscreen *Rgb(const benchmark::State &state) { return state.range(0) ? F().flat.get() : F().photo.get(); }
UCVOffscreen *Inks(const benchmark::State &state) { return state.range(0) ? F().flatInks.get() : F().photoInks.get(); }

void Rate(benchmark::State &state) {
  state.SetLabel(state.range(0) ? "flat" : "photo");
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSize) * kSize * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ReaderCMYKToRGB(benchmark::State &state) {
  UCVOffscreen *inks = Inks(state);
  for (auto _ : state) {
    Image rgb = NewImage(24);
    benchmark::DoNotOptimize(CFPIImageReader::ConvertCMYKToRGB(rgb.get(), inks, nullptr));
  }
  Rate(state);
}

void BM_LcmsCMYKToRGB(benchmark::State &state) {
  UCVOffscreen *inks = Inks(state);
  for (auto _ : state) {
    Image rgb = NewImage(24);
    EachRow(inks, rgb.get(), [](const unsigned char *s, unsigned char *t, int n) {
      cmsDoTransform(F().toRgb, s, t, cmsUInt32Number(n));
    });
    benchmark::DoNotOptimize(rgb.get());
  }
  Rate(state);
}

void BM_ReaderRGBToCMYK(benchmark::State &state) {
  UCVOffscreen *rgb = Rgb(state);
  for (auto _ : state) {
    Image inks = NewImage(32);
    benchmark::DoNotOptimize(CFPIImageReader::ConvertRGBToCMYK(inks.get(), rgb, nullptr));
  }
  Rate(state);
}

void BM_LcmsRGBToCMYK(benchmark::State &state) {
  UCVOffscreen *rgb = Rgb(state);
  for (auto _ : state) {
    Image inks = NewImage(32);
    EachRow(rgb, inks.get(), [](const unsigned char *s, unsigned char *t, int n) {
      cmsDoTransform(F().toCmyk, s, t, cmsUInt32Number(n));
    });
    benchmark::DoNotOptimize(inks.get());
  }
  Rate(state);
}

}  // namespace

BENCHMARK(BM_ReaderCMYKToRGB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcmsCMYKToRGB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderRGBToCMYK)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcmsRGBToCMYK)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
