// The soft proof of one 256 x 256 page-cache block (two profile transforms built for the block, two
// conversions per pixel) beside one lcms2 transform of the same pixels; and a raster layer's block road
// (Render at 1:1 and 25 %) beside memcpy of the destination block bytes.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvrender.h"
#include "platform/icc/icccmm.h"
#include "platform/icc/testsupport/icctestprofiles.h"

namespace {

constexpr int kSide = 256;

struct Profiles {
  Profiles() {
    const std::string dir = "/tmp/bench_render_" + std::to_string(getpid());
    rgb = dir + "_rgb.icc";
    cmyk = dir + "_cmyk.icc";
    icctest::WriteSrgb(rgb);
    icctest::WriteCmyk(cmyk);
  }
  ~Profiles() {
    unlink(rgb.c_str());
    unlink(cmyk.c_str());
  }
  std::string rgb, cmyk;
};

const Profiles &TheProfiles() {
  static const Profiles profiles;
  return profiles;
}

std::vector<uint8_t> BlockPixels() {
  std::mt19937 rng(5);
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  for (auto &v : px) v = uint8_t(rng());
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

// What the page renderer does per soft-proofed block.
void BM_SoftProofBlock(benchmark::State &state) {
  const Profiles &p = TheProfiles();
  QVMain main;
  main.m_rgbProfile = p.rgb.c_str();
  main.m_cmykProfile = p.cmyk.c_str();
  QVRender render;
  const std::vector<uint8_t> fresh = BlockPixels();
  std::vector<uint8_t> px = fresh;
  for (auto _ : state) {
    CIccCmm toCmyk, toRgb;
    if (!render.InitCMM(&toCmyk, &toRgb)) state.SkipWithError("no transforms");
    for (size_t i = 0; i < px.size(); i += 4) {
      render.RGBtoCMYK(&toCmyk, px[i + 3], px[i + 2], px[i + 1], px[i]);
      render.CMYKtoRGB(&toRgb, px[i + 3], px[i + 2], px[i + 1], px[i]);
    }
    benchmark::DoNotOptimize(px.data());
    px = fresh;
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_SoftProofBlock)->Unit(benchmark::kMillisecond);

// The reference: one 8-bit proofing chain (RGB -> CMYK -> RGB) built once per block, run over the block.
void BM_Lcms2OneTransformBlock(benchmark::State &state) {
  const Profiles &p = TheProfiles();
  const std::vector<uint8_t> fresh = BlockPixels();
  std::vector<uint8_t> px = fresh;
  for (auto _ : state) {
    // The printer profile twice: into CMYK, then out of it again.
    cmsHPROFILE chain[4] = {cmsOpenProfileFromFile(p.rgb.c_str(), "r"), cmsOpenProfileFromFile(p.cmyk.c_str(), "r"),
                            cmsOpenProfileFromFile(p.cmyk.c_str(), "r"), cmsOpenProfileFromFile(p.rgb.c_str(), "r")};
    cmsHTRANSFORM t = cmsCreateMultiprofileTransform(chain, 4, TYPE_BGRA_8, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    if (!t) {
      state.SkipWithError("no transform");
      break;
    }
    cmsDoTransform(t, fresh.data(), px.data(), kSide * kSide);
    cmsDeleteTransform(t);
    for (cmsHPROFILE h : chain) cmsCloseProfile(h);
    benchmark::DoNotOptimize(px.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Lcms2OneTransformBlock)->Unit(benchmark::kMillisecond);

struct Layer {
  explicit Layer(int bits) {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
    page.GetPageInfo()->SetBaseResolution(600);
    layer.SetPageDocument(&page);
    layer.Create(4 * kSide, 4 * kSide, bits, 600, "bench");
    UCVOffscreen *image = layer.GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 1);
    std::mt19937 rng(9);
    UCBlockGetter blocks(image, image->GetRect(), 1);
    UCRect b;
    while (blocks.GetNextBlock(b)) {
      image->MoveCursor(b.left, b.top);
      unsigned char *p = image->GetCurrentAddress();
      for (int i = 0; i < image->GetBlockBytes(); ++i) p[i] = uint8_t(rng());
    }
  }
  QVPageDocument page;
  QVBitmapLayer layer;
};

// One destination block from the layer: 1:1 (zoom 0) or at 25 % (zoom 2), into a fresh 32-bit block.
void BM_RasterBlock(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0)), zoom = static_cast<int>(state.range(1));
  Layer l(bits);
  UCVOffscreen *dst = UCVOffscreen::CreateOffscreen(32);
  dst->Create(ucGetVirtualMemory(), kSide, kSide, 600.0 / (1 << zoom));
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, kSide, kSide);
  for (auto _ : state) {
    {
      UCVOffscreenAutoLock lock(dst, 1);
      dst->RectFill(UCRect(0, 0, kSide, kSide), 0, 0xFFFFFFFFu);
    }
    l.layer.Render(dst, nullptr, info);
  }
  UCVOffscreen::DeleteOffscreen(dst);
  state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_RasterBlock)->ArgsProduct({{1, 8, 32}, {0, 2}})->Unit(benchmark::kMicrosecond);

// The reference: the destination block's bytes copied once, and the white fill each run above includes.
void BM_MemcpyBlock(benchmark::State &state) {
  std::vector<uint8_t> a(size_t(kSide) * kSide * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(a.size()));
}
BENCHMARK(BM_MemcpyBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
