// The page view between an edit and the pixels: on a B4 page at 600 dpi with 30 layers (1, 8 and 32 bits,
// every other one drawn) in a 1920 x 1080 view, a full redraw (the whole page stale, rendered and
// presented at once) at 25 %, 100 % and 400 % on one thread, two and one per core, a redraw from a warm
// cache, a full redraw of the output preview in each colour mode, and the refresh batch after one 30-pixel
// brush dab; beside a plain memcpy of the view's 1920 x 1080 x 4 bytes and row copies on one thread and two,
// which tell how far the memory lets the copying steps scale. Then the kernels: a
// block's straight copy beside memcpy, its scaled copies beside pixman's nearest and bilinear scaling, and
// the overlay composition beside pixman's OVER.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/view/pageview.h"
#include "app/view/pageviewimage_p.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/testsupport/popupview.h"
#include "app/windows/pagedochandler.h"
#include "bench/benchimage.h"
#include "bench/benchpage.h"
#include "bench/benchpageview.h"
#include "common/brush/ucpatterndraw.h"
#include "common/brush/ucstroke.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrender.h"
#include "core/render/qvrenderpool.h"
#include "platform/res/qvres.h"
#if __has_include(<pixman.h>)
#include <pixman.h>
#define QV_HAVE_PIXMAN 1
#endif

namespace {

constexpr int kViewW = 1920, kViewH = 1080;

using BenchView = QvBenchCentredView;

struct Page {
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  BenchView view;
  QVLayer *ink = nullptr;

  Page() {
    ink = qvBenchRasterPage(page, 30, 2);
    handler->SetDocument(page);
    view.AttachDocHandler(handler);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const RECT r{0, 0, kViewW + bar, kViewH + bar};
    view.Create(nullptr, &r);
  }
  ~Page() {
    view.DetachDocHandler();
    view.Close();
    handler->Release();
  }
  static Page &Get() {
    static Page *p = new Page;
    return *p;
  }
};

void ViewBytes(benchmark::State &state) { qvBenchViewBytes(state); }

void BM_ViewMemcpy(benchmark::State &state) { qvBenchViewMemcpy(state); }
BENCHMARK(BM_ViewMemcpy)->Unit(benchmark::kMillisecond);

// What the machine's memory gives one thread and two: each thread copies a buffer of its own row by row
// (rows of the view's width), on the renderer's pool. Args: megabytes per thread (4: within the shared
// cache, 32: main memory), threads. The redraw's copies, fills and scans scale no better than this.
void BM_MemoryCopyThreads(benchmark::State &state) {
  const size_t bytes = size_t(state.range(0)) << 20, row = size_t{kViewW} * 4;
  const int threads = static_cast<int>(state.range(1));
  std::vector<std::vector<uint8_t>> from(size_t(threads), std::vector<uint8_t>(bytes, 7)),
      to(size_t(threads), std::vector<uint8_t>(bytes, 1));
  QVRenderPool pool(threads);
  const auto copy = [&](int t) {
    uint8_t *d = to[size_t(t)].data();
    const uint8_t *s = from[size_t(t)].data();
    for (size_t at = 0; at + row <= bytes; at += row) std::memcpy(d + at, s + at, row);
    benchmark::DoNotOptimize(d);
  };
  pool.For(threads, copy);
  for (auto _ : state) {
    pool.For(threads, copy);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * threads * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemoryCopyThreads)
    ->ArgsProduct({{4, 32}, {1, 2}})
    ->ArgNames({"mb", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Args: the display scale in percent, the renderer's threads (0: one per core). The CPU time counts every thread.
void BM_FullRedraw(benchmark::State &state) {
  qvBenchFullRedraw(state, Page::Get().view, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_FullRedraw)
    ->ArgsProduct({{25, 100, 400}, {1, 2, 0}})
    ->ArgNames({"scale", "threads"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_WarmRedraw(benchmark::State &state) {
  Page &p = Page::Get();
  p.view.Show(static_cast<int>(state.range(0) * 4096 / 100));
  p.view.OnPaint(nullptr, nullptr);
  for (auto _ : state) {
    p.view.InvalidateAll();
    p.view.OnPaint(nullptr, nullptr);
  }
  ViewBytes(state);
}
BENCHMARK(BM_WarmRedraw)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// A full redraw of the export's output preview. Args: the export's colour mode (0 monochrome, 1 gray, 2 colour),
// the display scale in percent.
void BM_OutputPreviewRedraw(benchmark::State &state) {
  Page &p = Page::Get();
  QVWriteSettings *settings = QVMain::GetMain()->m_writeSettings;
  if (!settings) {
    state.SkipWithError("no write settings");
    return;
  }
  settings->m_details.m_colorMode = static_cast<uint32_t>(state.range(0));
  settings->m_details.m_autoColorSetting = 0;
  p.view.SetOutputPreviewMode(0x102);
  qvBenchFullRedraw(state, p.view, static_cast<int>(state.range(1)), 0);
  p.view.SetOutputPreviewMode(0);
}
BENCHMARK(BM_OutputPreviewRedraw)
    ->ArgsProduct({{0, 1, 2}, {25, 100}})
    ->ArgNames({"colour", "scale"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One 30-pixel dab on an 8-bit layer in the middle of the view, then its refresh batch.
void BM_DabRefresh(benchmark::State &state) {
  Page &p = Page::Get();
  p.view.Show(4096);
  p.view.SetProgressiveRender(1);
  p.view.InvalidateAll();
  p.view.SetProgressiveRender(0);
  p.view.OnPaint(nullptr, nullptr);
  p.view.SetProgressiveRender(1);
  UCVOffscreen *dst = p.ink->GetOffscreenImage();
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> composite(
      qvBenchImage(dst->GetBitCount(), dst->GetWidth(), dst->GetHeight()), UCVOffscreen::DeleteOffscreen);
  UCPatternDraw draw;
  UCPatternDraw::PDOFFSCREENINFO info;
  info.pDst = dst;
  info.pComposite = composite.get();
  draw.SetOffscreen(info, 0);
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_SIZE size;
  size.nSize = 30;
  param.SetSizeParam(size);
  UCPatternDrawParam::PDPARAM_INTERVAL interval;
  interval.nFull = 10;
  param.SetIntervalParam(interval);
  param.SetDrawColor(0xFF202020u);
  UCPoint centre;
  UCRect v;
  p.view.GetViewRect(v, 1);
  p.view.WindowToPagePoint(centre, v.left + v.Width() / 2, v.top + v.Height() / 2);
  for (auto _ : state) {
    state.PauseTiming();
    draw.BeginDraw(&param);
    UCLinerStroke path;
    UCStrokePoint a;
    a.x = centre.x;
    a.y = centre.y;
    a.pressure = 1;
    path.FirstStore(a);
    a.x += 1;
    path.Store(a);
    draw.DrawStroke(nullptr, &path, 1);
    UCRect touched;
    draw.EndDraw(&touched);
    if (touched.IsRectEmpty()) touched = UCRect(centre.x - 15, centre.y - 15, centre.x + 16, centre.y + 16);
    state.ResumeTiming();
    CPageViewRefresh batch(&p.view);
    batch.Begin();
    batch.AddRect(touched);
    batch.Flush();
  }
  draw.ReleaseOffscreen();
}
BENCHMARK(BM_DabRefresh)->Unit(benchmark::kMicrosecond);

// ---- kernels on one block

struct Block {
  UCVOffscreen *cache = qvBenchImage(32, 256, 256);
  Block() {
    UCVOffscreenAutoLock lock(cache, 1);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        cache->MoveCursor(x, y);
        cache->Set32BitColor(0xFF000000u | static_cast<uint32_t>(x * 0x010203 + y * 0x030201));
      }
  }
  ~Block() { UCVOffscreen::DeleteOffscreen(cache); }
  const uint8_t *Pixels() {
    UCVOffscreenAutoLock lock(cache, 0);
    cache->MoveCursor(0, 0);
    return cache->GetCurrentAddress();
  }
};

void BlockBytes(benchmark::State &state, int side) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * side * side * 4);
}

void BM_TransferBlock(benchmark::State &state) {
  Page &p = Page::Get();
  p.view.Show(4096);
  Block b;
  QVBitmap dst;
  dst.Create(512, 512, 32);
  const UCRect covered(0, 0, 512, 512);
  for (auto _ : state) {
    UCRect canvas(100, 100, 356, 356);
    p.view.TransferBlock(dst, b.cache, UCRect(0, 0, 256, 256), canvas, covered);
    benchmark::DoNotOptimize(dst.GetBaseAddress());
  }
  BlockBytes(state, 256);
}
BENCHMARK(BM_TransferBlock);

void BM_TransferBlockReferenceMemcpy(benchmark::State &state) {
  Block b;
  const uint8_t *src = b.Pixels();
  std::vector<uint8_t> dst(512 * 512 * 4);
  for (auto _ : state) {
    for (int y = 0; y < 256; ++y) std::memcpy(&dst[((100 + y) * 512 + 100) * 4], src + y * 1024, 1024);
    benchmark::DoNotOptimize(dst.data());
  }
  BlockBytes(state, 256);
}
BENCHMARK(BM_TransferBlockReferenceMemcpy);

// Arg: 0 nearest, 1 smoothed. A block at half scale into 128 x 128.
void BM_TransferBlockScaled(benchmark::State &state) {
  Page &p = Page::Get();
  p.view.Show(4096);
  p.view.SetScaleValue(2048);
  p.view.RecalcLayout();
  Block b;
  QVBitmap dst;
  dst.Create(256, 256, 32);
  const UCPoint off = p.view.GetPageOffset();
  const UCRect covered(off.x, off.y, off.x + 256, off.y + 256);
  for (auto _ : state) {
    UCRect canvas(off.x, off.y, off.x + 128, off.y + 128);
    p.view.TransferBlockScaled(dst, b.cache, UCRect(0, 0, 256, 256), 0, canvas, covered,
                               static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(dst.GetBaseAddress());
  }
  p.view.SetScaleValue(4096);
  p.view.RecalcLayout();
  BlockBytes(state, 128);
}
BENCHMARK(BM_TransferBlockScaled)->Arg(0)->Arg(1);

void BM_ComposeOverlayRows(benchmark::State &state) {
  std::vector<uint32_t> base(size_t{kViewW} * kViewH, 0xFF808080u), overlay(base.size()), out(base.size());
  for (size_t i = 0; i < overlay.size(); ++i) overlay[i] = (i % 7 == 0) ? 0x80FF0000u : (i % 5 == 0 ? 0xFF00FF00u : 0);
  for (auto _ : state) {
    for (int y = 0; y < kViewH; ++y)
      PageViewComposeRow(&out[size_t(y) * kViewW], &base[size_t(y) * kViewW], &overlay[size_t(y) * kViewW], kViewW, 0);
    benchmark::DoNotOptimize(out.data());
  }
  ViewBytes(state);
}
BENCHMARK(BM_ComposeOverlayRows)->Unit(benchmark::kMillisecond);

#ifdef QV_HAVE_PIXMAN
// pixman's premultiplied OVER of the same overlay onto the same base: the library's equivalent of the
// composition, with the base copied first as the view's composition writes a separate image.
void BM_ComposeOverlayReferencePixman(benchmark::State &state) {
  std::vector<uint32_t> base(size_t{kViewW} * kViewH, 0xFF808080u), overlay(base.size()), out(base.size());
  for (size_t i = 0; i < overlay.size(); ++i) overlay[i] = (i % 7 == 0) ? 0x80800000u : (i % 5 == 0 ? 0xFF00FF00u : 0);
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kViewW, kViewH, overlay.data(), kViewW * 4);
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kViewW, kViewH, out.data(), kViewW * 4);
  for (auto _ : state) {
    std::memcpy(out.data(), base.data(), out.size() * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kViewW, kViewH);
    benchmark::DoNotOptimize(out.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  ViewBytes(state);
}
BENCHMARK(BM_ComposeOverlayReferencePixman)->Unit(benchmark::kMillisecond);

// Arg: 0 nearest, 1 bilinear; a 256 x 256 block at half scale into 128 x 128.
void BM_TransferBlockScaledReferencePixman(benchmark::State &state) {
  Block b;
  std::vector<uint32_t> out(128 * 128);
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256,
                                                 reinterpret_cast<uint32_t *>(const_cast<uint8_t *>(b.Pixels())), 1024);
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, 128, 128, out.data(), 128 * 4);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, state.range(0) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 128, 128);
    benchmark::DoNotOptimize(out.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  BlockBytes(state, 128);
}
BENCHMARK(BM_TransferBlockScaledReferencePixman)->Arg(0)->Arg(1);
#endif

}  // namespace
