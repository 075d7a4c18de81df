// The soft proof of one 256 x 256 page-cache block (two profile transforms built for the block, two
// conversions per pixel) beside one lcms2 transform of the same pixels; a raster layer's block road
// (Render at 1:1 and 25 %) beside memcpy of the destination block bytes; and a full 1920 x 1080 view of a
// 30-layer B4 page at 25, 50 and 100 % beside memcpy of the view's block bytes (one display frame is
// 16.7 ms).
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/benchrasterlayer.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/layers/qvadjustlayer.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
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

struct Layer : QvBenchRasterLayer {
  explicit Layer(int bits) : QvBenchRasterLayer(bits, 4 * kSide, 4 * kSide, 600) {}
};

// One destination block from the layer: 1:1 (zoom 0), 50 % (1) or 25 % (2), into a fresh 32-bit block.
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
BENCHMARK(BM_RasterBlock)->ArgsProduct({{1, 8, 32}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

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


// ---- a B4 page at 600 dpi with 30 layers shown in a 1920 x 1080 view ----------------------------------------

struct B4Page {
  static constexpr int kWidth = 6071, kHeight = 8598;  // 257 x 364 mm
  B4Page() {
    qvBenchMemory();
    doc.GetPageInfo()->SetBaseResolution(600);
    std::mt19937 rng(11);
    const auto add = [&](QVBitmapLayer *layer, int bits, int w, int h, const UCPoint &offset) {
      layer->SetPageDocument(&doc);
      layer->Create(w, h, bits, 600, "layer");
      layer->SetOffset(UCPoint(offset.x * 2, offset.y * 2));  // offset pixels are 1200 dpi
      owned.emplace_back(layer);
      array.SimpleInsert(layer, -1);
      return layer->GetOffscreenImage();
    };
    // 20 layers of line art over the whole page: strokes every few hundred pixels.
    for (int i = 0; i < 20; ++i) {
      UCVOffscreen *image = add(new QVBitmapLayer, 1, kWidth, kHeight, UCPoint(0, 0));
      UCVOffscreenAutoLock lock(image, 1);
      for (int k = 0; k < 40; ++k) {
        const int x = int(rng() % kWidth), y = int(rng() % kHeight);
        image->RectFill(UCRect(x, 0, x + 4, kHeight), 0, 0xFF000000);
        image->RectFill(UCRect(0, y, kWidth, y + 4), 0, 0xFF000000);
      }
    }
    // Six gray layers and three colour layers with blend modes, 2048 pixels square, about the middle.
    for (int i = 0; i < 6; ++i) {
      UCVOffscreen *image = add(new QVBitmapLayer, 8, 2048, 2048, UCPoint(1500 + 100 * i, 3000 + 80 * i));
      UCVOffscreenAutoLock lock(image, 1);
      image->RectFill(image->GetRect(), 0, 0xFF000000u | (rng() & 0xFFFFFF));
    }
    for (int i = 0; i < 3; ++i) {
      UCVOffscreen *image = add(new QVBitmapLayer, 32, 2048, 2048, UCPoint(2000 + 200 * i, 3500 + 150 * i));
      static_cast<QVBitmapLayer *>(owned.back().get())->SetBlendMode(static_cast<uint32_t>(i));
      static_cast<QVBitmapLayer *>(owned.back().get())->SetTransparency(200);
      UCVOffscreenAutoLock lock(image, 1);
      image->RectFill(image->GetRect(), 0, 0xFF000000u | (rng() & 0xFFFFFF));
    }
    auto *adjust = new QVAdjustmentLayer;
    add(adjust, 8, 2048, 2048, UCPoint(2500, 3800));
  }
  QVPageDocument doc;
  std::vector<std::unique_ptr<QVLayer>> owned;
  QVLayerArray array{0};
};

B4Page &ThePage() {
  static B4Page page;
  return page;
}

// A full 1920 x 1080 view of the page's middle, every block rendered again, at 25, 50 and 100 %.
void BM_PageView(benchmark::State &state) {
  B4Page &page = ThePage();
  const int percent = static_cast<int>(state.range(0));
  const double resolution = 600.0 * percent / 100;
  QVRender render;
  render.Initialize(0);
  const int w = static_cast<int>(B4Page::kWidth * resolution / 600), h = static_cast<int>(B4Page::kHeight * resolution / 600);
  render.Create(w, h, resolution);
  QVFakePageView view(&page.doc);
  // The view's top left at the page's middle, on a block corner.
  const int x0 = ((w - 1920) / 2) & ~255, y0 = ((h - 1080) / 2) & ~255;
  QVRender::RENDER_INFO ri;
  int blocks = 0;
  for (auto _ : state) {
    render.m_pageCache->SetCached(nullptr, 0);
    blocks = 0;
    for (int y = y0; y < y0 + 1080; y += 256)
      for (int x = x0; x < x0 + 1920; x += 256) {
        render.BlockRender(UCRect(x, y, x + 256, y + 256), UCPoint(0, 0), &page.array, ri, &view, 0xF);
        ++blocks;
      }
  }
  state.counters["blocks"] = blocks;
}
BENCHMARK(BM_PageView)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// The reference: the view's block bytes copied once.
void BM_PageViewMemcpy(benchmark::State &state) {
  const size_t bytes = size_t(8 * 256) * (5 * 256) * 4;
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_PageViewMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
