// The render pipeline with blocks painted one colour each: the centre-out order, the time slices on the
// test clock, the export workers' pause, queueing, stale marking, paint and the update codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/fileio/exportworkers.h"
#include "app/view/testsupport/renderpage.h"

namespace {

// Raw 32-bit pixel of the cache.
uint32_t CachePixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  uint32_t v = 0;
  if (const unsigned char *p = image->GetCurrentAddress()) std::memcpy(&v, p, 4);
  return v;
}

uint32_t BasePixel(const QVBitmap &b, int x, int y) {
  uint32_t v;
  std::memcpy(&v, b.GetBaseAddress() + y * b.GetRowBytes() + x * 4, 4);
  return v;
}

struct ClockOn {
  ClockOn() { winDriverUseTestClock(true); }
  ~ClockOn() { winDriverUseTestClock(false); }
};

// A page of 4 x 3 blocks filling a view of 900 x 700 at scale 1, scrolled to the page's top-left.
struct TwelveBlocks : RenderPage {
  TwelveBlocks() : RenderPage(1024, 768, 900 + GetSystemMetrics(SM_CXVSCROLL), 700 + GetSystemMetrics(SM_CYHSCROLL)) {
    view.Show(4096, 4096);
    ScrollToPage();
    Settle();
  }
  int Index(const RECT &r) const { return r.top / 256 * 4 + r.left / 256; }
  std::vector<int> Order() const {
    std::vector<int> out;
    for (const RECT &r : view.rendered) out.push_back(Index(r));
    return out;
  }
};

TEST(PageViewRender, BlocksAreOrderedCentreOut) {
  RenderPage t(256, 256, 200, 200);
  const struct {
    int n;
    std::vector<int> order;
  } cases[] = {{1, {0}}, {2, {1, 0}}, {5, {2, 3, 1, 4, 0}}, {8, {4, 5, 3, 6, 2, 7, 1, 0}}};
  for (const auto &c : cases) {
    UCTArray<int32_t> order;
    t.view.OrderDirtyBlocks(order, UCRect(), c.n);
    std::vector<int> got(order.GetData(), order.GetData() + order.GetSize());
    EXPECT_EQ(got, c.order) << c.n << " positions";
  }
}

TEST(PageViewRender, ASliceStopsAtTheFirstBlockStartingAfter100msAndTheTimerGoesOn) {
  ClockOn clock;
  TwelveBlocks t;
  t.view.msPerBlock = 25;
  t.view.OnPaint(nullptr, nullptr);
  EXPECT_TRUE(t.view.rendered.empty()) << "a progressive paint only queues";
  ASSERT_EQ(t.view.GetPendingBlocks().GetSize(), 12);
  winDriverAdvanceClock(10);
  t.Pump();
  // Blocks start at 0, 25, 50 and 75 ms; the one that would start at 100 ms waits for the next slice.
  ASSERT_EQ(t.view.rendered.size(), 4u);
  EXPECT_EQ(t.Order(), (std::vector<int>{6, 7, 5, 8}));
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 8);
  // What was rendered reached the window's surface.
  WinSurfacePixels s{};
  ASSERT_TRUE(winDriverSurface(t.view, &s));
  UCRect v;
  t.view.GetViewRect(v, 1);
  const uint32_t cached = CachePixel(t.view.CacheImage(), 2 * 256 + 10, 256 + 10);
  EXPECT_EQ(s.pixels[(v.top + 256 + 10) * s.stride + v.left + 2 * 256 + 10] & 0xFFFFFF, cached & 0xFFFFFF);
  winDriverAdvanceClock(9);
  t.Pump();
  EXPECT_EQ(t.view.rendered.size(), 4u) << "the next slice comes 10 ms later";
  winDriverAdvanceClock(1);
  t.Pump();
  EXPECT_EQ(t.view.rendered.size(), 8u);
  winDriverAdvanceClock(10);
  t.Pump();
  EXPECT_EQ(t.view.rendered.size(), 12u);
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
  winDriverAdvanceClock(50);
  t.Pump();
  EXPECT_EQ(t.view.rendered.size(), 12u) << "a finished render sets no timer again";
}

TEST(PageViewRender, NothingRendersWhileExportWorkersRunAndTheTimerRetries) {
  ClockOn clock;
  TwelveBlocks t;
  CExportWorkerScope *worker = new CExportWorkerScope;
  t.view.OnPaint(nullptr, nullptr);
  for (int i = 0; i < 3; ++i) {
    winDriverAdvanceClock(10);
    t.Pump();
  }
  EXPECT_TRUE(t.view.rendered.empty());
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 12);
  delete worker;
  winDriverAdvanceClock(10);
  t.Pump();
  EXPECT_EQ(t.view.rendered.size(), 12u);
}

TEST(PageViewRender, ProgressiveZeroRendersEverythingBeforeThePaintReturns) {
  ClockOn clock;
  TwelveBlocks t;
  t.view.msPerBlock = 60;
  t.view.SetProgressiveRender(0);
  t.view.OnPaint(nullptr, nullptr);
  EXPECT_EQ(t.view.rendered.size(), 12u);
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
  // Row by row without the centre-out order.
  EXPECT_EQ(t.Order().front(), 0);
  EXPECT_EQ(t.view.GetRenderNow(), 0);
}

TEST(PageViewRender, ARectanglePendingAlreadyIsNotQueuedAgain) {
  TwelveBlocks t;
  const UCRect area(10, 10, 300, 20);
  int n = 0;
  t.view.QueueRedraw(&area, 1, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 2);
  t.view.QueueRedraw(&area, 1, &n);
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 2);
  const UCRect more(10, 10, 600, 20);
  t.view.QueueRedraw(&more, 1, &n);
  // Block 0's piece is the same rectangle again; block 1's piece is wider now and counts apart.
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 4);
}

TEST(PageViewRender, APageRectangleTouchingABlockMarksTheWholeBlockStale) {
  TwelveBlocks t;
  t.view.Show(2048, 2048);
  t.ScrollToPage();
  t.Settle();
  t.view.SetProgressiveRender(0);
  t.view.OnPaint(nullptr, nullptr);
  UCVOffscreenCache *cache = t.view.Cache();
  // At half scale the cache is 512 x 384: blocks 0 and 1 on the top row.
  ASSERT_TRUE(cache->IsFlag(0, UCVOffscreenCache::kCached));
  ASSERT_TRUE(cache->IsFlag(1, UCVOffscreenCache::kCached));
  // Page x 510..513 is cache x 255..256.5: rounded outward it reaches into block 1.
  const UCRect page(510, 0, 513, 1);
  t.view.InvalidateDocRect(&page);
  EXPECT_FALSE(cache->IsFlag(0, UCVOffscreenCache::kCached));
  EXPECT_FALSE(cache->IsFlag(1, UCVOffscreenCache::kCached));
  EXPECT_EQ(t.view.CacheImage()->CheckAreaType(0), UCVOffscreen::AREA_NONE) << "stale pixels are destroyed";
  EXPECT_EQ(t.view.CacheImage()->CheckAreaType(256, 0), UCVOffscreen::AREA_NONE);
  EXPECT_EQ(t.view.CacheImage()->CheckAreaType(2), UCVOffscreen::AREA_DATA) << "the block below keeps its pixels";
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
}

TEST(PageViewRender, AnEmptyQueueDrawsTheBaseImageOnlyWhenItWasRebuilt) {
  TwelveBlocks t;
  // Whether the render timer of the showing's paint came due while the fixture settled (10 ms, on a
  // loaded machine or on a first window often) decides whether a base image was made already: the test
  // starts from none, whatever the timer did.
  t.view.DropBaseImage();
  ASSERT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
  t.drawer.got.clear();
  EXPECT_EQ(t.view.RenderPendingBlocks(nullptr), 1);
  EXPECT_EQ(t.drawer.got.size(), 1u) << "a new base image is drawn";
  EXPECT_EQ(t.view.RenderPendingBlocks(nullptr), 1);
  EXPECT_EQ(t.drawer.got.size(), 1u) << "an unchanged one is not";
  t.view.ScrollTo(t.view.GetHScrollPos() + 10, t.view.GetVScrollPos());
  EXPECT_EQ(t.view.RenderPendingBlocks(nullptr), 1);
  EXPECT_EQ(t.drawer.got.size(), 2u) << "a scrolled one is";
}

TEST(PageViewRender, UpdateCodes) {
  TwelveBlocks t;
  t.view.SetProgressiveRender(0);
  auto renderAll = [&] {
    t.view.OnPaint(nullptr, nullptr);
    ASSERT_TRUE(t.view.Cache()->IsFlag(5, UCVOffscreenCache::kCached));
  };
  for (int code : {0, 0x30000, 0x20000}) {
    renderAll();
    t.view.Update(code, nullptr);
    EXPECT_FALSE(t.view.Cache()->IsFlag(5, UCVOffscreenCache::kCached)) << std::hex << code << " marks the page stale";
  }
  renderAll();
  t.drawer.got.clear();
  t.view.Update(0x10000, nullptr);
  EXPECT_TRUE(t.view.Cache()->IsFlag(5, UCVOffscreenCache::kCached)) << "the overlay pass keeps the cache";
  EXPECT_EQ(t.drawer.got.size(), 1u) << "and presents the view";

  // An immediate redraw renders even cached blocks at once, then gives both words back.
  t.view.SetProgressiveRender(1);
  t.view.rendered.clear();
  const UCRect area(0, 0, 100, 100);
  t.view.Update(0x20000000, const_cast<UCRect *>(&area));
  ASSERT_EQ(t.view.rendered.size(), 1u);
  EXPECT_EQ(t.view.partial.back(), 1);
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
  EXPECT_EQ(t.view.GetRenderNow(), 0);
  EXPECT_EQ(t.view.IsProgressiveRender(), 1);
}

TEST(PageViewRender, AHiddenNavigatorDropsItsQueueAndAShownOneRendersAllWithoutABaseImage) {
  TwelveBlocks t;
  t.view.SetNavigator(1);
  t.view.SetProgressiveRender(0);
  ShowWindow(t.view, SW_HIDE);
  t.view.QueueRedraw(nullptr, 1);
  ASSERT_GT(t.view.GetPendingBlocks().GetSize(), 0);
  EXPECT_EQ(t.view.RenderBlocks(nullptr, nullptr), 1);
  EXPECT_TRUE(t.view.rendered.empty());
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
  ShowWindow(t.view, SW_SHOWNA);
  t.view.QueueRedraw(nullptr, 1);
  EXPECT_EQ(t.view.RenderBlocks(nullptr, nullptr), 1);
  EXPECT_EQ(t.view.rendered.size(), 12u);
  EXPECT_EQ(t.view.GetBaseImage(), nullptr);
}

TEST(PageViewRender, UnboundViewsOnlyRepaint) {
  TwelveBlocks t;
  t.view.SetProgressiveRender(0);
  t.view.DetachDocHandler();
  t.view.Update(0, nullptr);
  t.view.OnPaint(nullptr, nullptr);
  EXPECT_TRUE(t.view.rendered.empty());
}

TEST(PageViewRender, TheTransparentAreaOptionMarksThePageStaleOnAChangeOnly) {
  TwelveBlocks t;
  t.view.SetProgressiveRender(0);
  t.view.OnPaint(nullptr, nullptr);
  t.view.SetTransmitView(0);
  EXPECT_TRUE(t.view.Cache()->IsFlag(0, UCVOffscreenCache::kCached));
  t.view.SetTransmitView(1);
  EXPECT_FALSE(t.view.Cache()->IsFlag(0, UCVOffscreenCache::kCached));
  EXPECT_EQ(t.view.IsTransmitView(), 1);
}

TEST(PageViewRender, ADeferredRedrawEndsInAFullRepaint) {
  ClockOn clock;
  TwelveBlocks t;
  t.view.SetProgressiveRender(0);
  t.view.OnPaint(nullptr, nullptr);
  t.view.SetPendingRedraws(2);
  SetTimer(t.view, PAGEVIEW_TIMER_DEFERRED, 300, nullptr);
  winDriverAdvanceClock(300);
  t.Pump();
  EXPECT_EQ(t.view.GetPendingRedraws(), 0);
  EXPECT_FALSE(t.view.Cache()->IsFlag(0, UCVOffscreenCache::kDrawn));
  EXPECT_TRUE(t.view.Cache()->IsFlag(0, UCVOffscreenCache::kCached)) << "repainted from the cache";
}

TEST(PageViewRender, TheBaseImageKeepsTheBlocksAtTheirCanvasPlace) {
  TwelveBlocks t;
  t.view.SetProgressiveRender(0);
  t.view.OnPaint(nullptr, nullptr);
  const QVBitmap *base = t.view.GetBaseImage();
  ASSERT_TRUE(base);
  UCRect v;
  t.view.GetViewRect(v, 1);
  for (const UCPoint p : {UCPoint(0, 0), UCPoint(300, 10), UCPoint(800, 600)})
    EXPECT_EQ(BasePixel(*base, v.left + p.x, v.top + p.y), CachePixel(t.view.CacheImage(), p.x, p.y));
}

}  // namespace
