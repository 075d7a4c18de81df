// The view's time-sliced render with blocks rendered together on several threads ends in the picture a
// one-thread render of the same page gives: after a request cancelled by a new one, after a layer changed
// between slices, and while a stroke is drawn into a layer and refreshed dab by dab; and the blocks'
// transfers into the screen image and its copy into the window, shared out among the threads, under
// every geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/view/pageviewrefresh.h"
#include "app/view/testsupport/renderpage.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvrender.h"

namespace pageviewthreads_test {

namespace {

constexpr int kW = 2100, kH = 1500;  // the page at 600 dpi

struct ClockOn {
  ClockOn() { winDriverUseTestClock(true); }
  ~ClockOn() { winDriverUseTestClock(false); }
};

void PaintRect(QVLayer *layer, const UCRect &r, uint32_t colour) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 1);
  image->RectFill(r, 0, colour);
}

// A page of 1-, 8- and 32-bit layers at 50 % in a 900 x 700 view.
struct ThreadedPage : RenderPage {
  QVLayer *ink = nullptr;
  ThreadedPage() : RenderPage(kW, kH, 900 + GetSystemMetrics(SM_CXVSCROLL), 700 + GetSystemMetrics(SM_CYHSCROLL)) {
    const int bits[3] = {1, 8, 32};
    for (int i = 0; i < 6; ++i) {
      QVLayer *l = page->CreateNewLayer(kW, kH, bits[i % 3], 600, "layer", QVKIND_RASTER_V3, 1);
      page->InsertLayer(l, -1, 0);
      for (int k = 0; k < 4; ++k) {
        const int x = (i * 397 + k * 613) % (kW - 500), y = (i * 211 + k * 409) % (kH - 400);
        PaintRect(l, UCRect(x, y, x + 500, y + 400), 0xFF000000u | static_cast<uint32_t>(i * 0x203040 + k * 0x101010));
      }
      if (bits[i % 3] == 8) ink = l;
    }
    view.pattern = 0;
    view.SetRenderBatch(0);
    view.Show(2048, 2048);
    ScrollToPage();
    Settle();
    view.GetRender()->SetThreadCount(4);
  }
  std::vector<uint8_t> Picture() {
    const QVBitmap *b = view.GetBaseImage();
    EXPECT_TRUE(b && b->GetBaseAddress());
    if (!b || !b->GetBaseAddress()) return {};
    return std::vector<uint8_t>(b->GetBaseAddress(), b->GetBaseAddress() + size_t(b->GetRowBytes()) * b->GetHeight());
  }
  // Runs the render timer until nothing is pending.
  void Finish() {
    for (int i = 0; i < 200 && view.GetPendingBlocks().GetSize() > 0; ++i) {
      winDriverAdvanceClock(10);
      Pump();
    }
    EXPECT_EQ(view.GetPendingBlocks().GetSize(), 0);
  }
  // The whole page again on one thread, block by block, without slices.
  std::vector<uint8_t> OneThreadPicture() {
    view.GetRender()->SetThreadCount(1);
    view.SetRenderBatch(1);
    view.SetProgressiveRender(0);
    view.InvalidateDocRect(nullptr);
    view.OnPaint(nullptr, nullptr);
    view.SetProgressiveRender(1);
    return Picture();
  }
};

TEST(PageViewThreads, ACancelledRequestAndALayerChangedBetweenSlicesEndAsOneThreadRenders) {
  ClockOn clock;
  ThreadedPage t;
  t.view.SetRenderBatch(4);
  // Each batch takes 150 ms on the test clock: one batch per slice.
  t.view.onBlock = [] { winDriverAdvanceClock(150); };
  t.view.OnPaint(nullptr, nullptr);
  const int queued = t.view.GetPendingBlocks().GetSize();
  ASSERT_GT(queued, 8);
  winDriverAdvanceClock(10);
  t.Pump();
  EXPECT_EQ(t.view.rendered.size(), 4u);
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), queued - 4);
  // A change over rendered and unrendered blocks: the new request drops the stale queue.
  PaintRect(t.ink, UCRect(100, 100, 1900, 1300), 0xFF404040);
  const UCRect changed(100, 100, 1900, 1300);
  t.view.InvalidateDocRect(&changed);
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
  t.view.OnPaint(nullptr, nullptr);
  winDriverAdvanceClock(10);
  t.Pump();
  // A layer changed in the middle of the slices, its blocks requested again.
  PaintRect(t.ink, UCRect(900, 50, 1300, 1450), 0xFF101010);
  const UCRect again(900, 50, 1300, 1450);
  t.view.InvalidateDocRect(&again);
  t.view.OnPaint(nullptr, nullptr);
  t.Finish();
  t.view.onBlock = nullptr;
  const std::vector<uint8_t> threaded = t.Picture();
  EXPECT_TRUE(threaded == t.OneThreadPicture());
}

TEST(PageViewThreads, AStrokeDrawnWhileTheViewRendersLeavesNoStaleBlock) {
  ClockOn clock;
  ThreadedPage t;
  t.view.onBlock = [] { winDriverAdvanceClock(40); };
  t.view.OnPaint(nullptr, nullptr);
  for (int i = 0; i < 60; ++i) {
    // A dab on the wave, refreshed at once as the pen does, then a slice of the queued render.
    const int x = 60 + i * 32, y = 700 + ((i * 37) % 11 - 5) * 40;
    const UCRect dab(x - 15, y - 15, x + 15, y + 15);
    PaintRect(t.ink, dab, 0xFF000000u | static_cast<uint32_t>(i * 0x030303));
    {
      CPageViewRefresh batch(&t.view);
      batch.Begin();
      batch.AddRect(dab);
      batch.Flush();
    }
    if (i % 10 == 0) t.view.InvalidateDocRect(&dab);
    t.view.OnPaint(nullptr, nullptr);
    winDriverAdvanceClock(10);
    t.Pump();
  }
  t.Finish();
  t.view.onBlock = nullptr;
  const std::vector<uint8_t> threaded = t.Picture();
  EXPECT_TRUE(threaded == t.OneThreadPicture());
}

TEST(PageViewThreads, TransfersUnderEveryGeometryOnThreadsEqualOneThread) {
  struct Case {
    int scale, renderScale, degrees, h, v, smooth, transmit;
  };
  const Case cases[] = {
      {4096, 4096, 0, 0, 0, 0, 0},  {2048, 2048, 0, 0, 0, 0, 1},  {2048, 4096, 0, 0, 0, 0, 0},
      {3072, 4096, 0, 0, 0, 1, 0},  {6144, 4096, 0, 0, 0, 1, 0},  {8192, 8192, 0, 0, 0, 0, 0},
      {4096, 4096, 90, 0, 0, 0, 0}, {4096, 4096, 180, 0, 0, 0, 0}, {4096, 4096, 270, 0, 0, 0, 0},
      {2048, 2048, 30, 0, 0, 1, 0}, {4096, 4096, 0, 1, 0, 0, 0},  {4096, 4096, 0, 0, 1, 0, 0},
  };
  ThreadedPage t;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.renderScale << " " << c.degrees << " " << c.h << c.v
                                    << " smooth " << c.smooth);
    t.view.SetSmoothRequest(c.smooth);
    t.view.SetTransmit(c.transmit);
    t.view.Show(c.scale, c.renderScale, c.degrees, c.h, c.v);
    t.ScrollToPage();
    t.Settle();
    // The same batches on four threads and on one: smoothing reads the neighbouring blocks, which a
    // smaller batch may not have rendered yet.
    t.view.SetRenderBatch(0);
    t.view.SetProgressiveRender(0);
    // The screen image, and the window it was copied into with its rows shared out too.
    const auto render = [&](int threads) {
      t.view.GetRender()->SetThreadCount(threads);
      t.view.InvalidateDocRect(nullptr);
      t.view.OnPaint(nullptr, nullptr);
      EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
      std::vector<uint8_t> picture = t.Picture();
      WinSurfacePixels s{};
      EXPECT_TRUE(winDriverSurface(static_cast<HWND>(t.view), &s));
      for (int y = 0; y < s.height; ++y) {
        const auto *row = reinterpret_cast<const uint8_t *>(s.pixels + size_t(y) * s.stride);
        picture.insert(picture.end(), row, row + 4 * size_t(s.width));
      }
      return picture;
    };
    const std::vector<uint8_t> threaded = render(4), one = render(1);
    ASSERT_EQ(threaded.size(), one.size());
    size_t differ = 0;
    for (size_t i = 0; i < one.size(); ++i) differ += threaded[i] != one[i];
    EXPECT_EQ(differ, 0u);
  }
}

}  // namespace

}  // namespace pageviewthreads_test
