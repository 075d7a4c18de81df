// The refresh batch in one view: the two words it lends, what it queues and draws for a rectangle inside
// and partly outside the view, the inflation by the scale, and its end when destroyed.
#include <gtest/gtest.h>

#include "app/view/pageviewrefresh.h"
#include "app/view/testsupport/renderpage.h"
#include "common/base/ucexception.h"

namespace {

// A page of 4 x 3 blocks in a view of 900 x 700 showing the page's top-left at the scale, all rendered.
struct Batched : RenderPage {
  explicit Batched(int s = 4096)
      : RenderPage(1024, 768, 900 + GetSystemMetrics(SM_CXVSCROLL), 700 + GetSystemMetrics(SM_CYHSCROLL)) {
    view.Show(s, s);
    ScrollToPage();
    Settle();
    view.SetProgressiveRender(0);
    view.OnPaint(nullptr, nullptr);
    view.SetProgressiveRender(1);
    view.rendered.clear();
    view.partial.clear();
    drawer.got.clear();
  }
};

TEST(PageViewRefresh, ABegunBatchWithNothingInItOnlyRestoresTheTwoWords) {
  Batched t;
  {
    CPageViewRefresh batch(&t.view);
    batch.Begin();
    EXPECT_EQ(t.view.GetRenderNow(), 1);
    EXPECT_EQ(t.view.IsProgressiveRender(), 0);
    batch.BeginMode(0, 1);  // begun already: no change
    EXPECT_EQ(t.view.GetRenderNow(), 1);
    EXPECT_EQ(batch.Flush(), &t.view);
    EXPECT_FALSE(batch.IsBegun());
  }
  EXPECT_EQ(t.view.GetRenderNow(), 0);
  EXPECT_EQ(t.view.IsProgressiveRender(), 1);
  EXPECT_TRUE(t.view.rendered.empty());
  EXPECT_TRUE(t.drawer.got.empty());

  // Never begun: nothing at the end, the words untouched.
  t.view.SetRenderNow(0);
  {
    CPageViewRefresh idle(&t.view);
    idle.AddRect(UCRect(0, 0, 10, 10));
    t.view.SetRenderNow(7);
  }
  EXPECT_EQ(t.view.GetRenderNow(), 7);
  EXPECT_TRUE(t.view.rendered.empty());
  t.view.SetRenderNow(0);
  CPageViewRefresh none(nullptr);
  none.Begin();
  EXPECT_EQ(none.Flush(), nullptr);
}

TEST(PageViewRefresh, RectanglesAreKeptInOrderAndSetRectMakesOne) {
  CPageViewRefresh batch(nullptr);
  const UCRect a(1, 2, 3, 4), b(5, 6, 7, 8), c(9, 10, 11, 12);
  batch.AddRect(a);
  batch.AddRect(b);
  batch.AddRect(c);
  ASSERT_EQ(batch.GetRectCount(), 3);
  EXPECT_EQ(batch.GetRect(0), a);
  EXPECT_EQ(batch.GetRect(1), b);
  EXPECT_EQ(batch.GetRect(2), c);
  CPageViewRefresh single(nullptr);
  single.SetRect(b);
  EXPECT_EQ(single.GetRectCount(), 1);
  EXPECT_EQ(single.GetRect(0), b);
}

TEST(PageViewRefresh, AChangeInsideTheViewIsRenderedAgainAtOnceEvenWhereCached) {
  Batched t;
  CPageViewRefresh batch(&t.view);
  batch.Begin();
  batch.AddRect(UCRect(300, 300, 340, 320));
  batch.Flush();
  ASSERT_EQ(t.view.rendered.size(), 1u);
  EXPECT_EQ(t.view.partial.back(), 1);
  EXPECT_FALSE(t.drawer.got.empty());
  EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0);
}

// Asked to render the layers, the batch draws the whole blocks under a small change, not only the change.
TEST(PageViewRefresh, RenderingTheLayersDrawsTheWholeBlocksUnderTheChange) {
  for (int layers = 0; layers < 2; ++layers) {
    Batched t;
    CPageViewRefresh batch(&t.view);
    batch.Begin();
    batch.renderLayers = layers;
    batch.AddRect(UCRect(300, 300, 340, 320));
    batch.Flush();
    bool whole = false;
    for (const RECT &r : t.view.rendered) whole |= r.left <= 256 && r.right >= 512 && r.top <= 256 && r.bottom >= 512;
    EXPECT_EQ(whole, layers == 1) << layers;
    EXPECT_EQ(t.view.GetPendingBlocks().GetSize(), 0) << layers;
  }
}

TEST(PageViewRefresh, ARectanglePartlyOutsideDrawsItsVisiblePartAndLeavesTheHiddenBlockStale) {
  Batched t;
  UCRect v;
  t.view.GetViewRect(v, 1);
  ASSERT_EQ(v.Width(), 900);
  CPageViewRefresh batch(&t.view);
  batch.Begin();
  batch.AddRect(UCRect(850, 100, 950, 120));
  batch.Flush();
  ASSERT_EQ(t.view.rendered.size(), 1u);
  const RECT r = t.view.rendered[0];
  EXPECT_GE(r.left, 768);
  EXPECT_LE(r.right, 900) << "only the visible part is rendered";
  EXPECT_FALSE(t.view.Cache()->IsFlag(3, UCVOffscreenCache::kCached)) << "the block renders again once shown";
  EXPECT_TRUE(t.view.Cache()->IsFlag(2, UCVOffscreenCache::kCached));
  bool drawn = false;
  for (const RECT &d : t.drawer.got) drawn |= d.left <= v.left + 850 && d.right > v.left + 850;
  EXPECT_TRUE(drawn);
  // Scrolled into view, the stale block is rendered whole.
  t.view.ScrollTo(t.view.GetHScrollPos() + 200, t.view.GetVScrollPos());
  t.view.rendered.clear();
  t.view.SetProgressiveRender(0);
  t.view.OnPaint(nullptr, nullptr);
  bool whole = false;
  for (const RECT &d : t.view.rendered) whole |= d.left == 768 && d.right == 1024 && d.top == 0;
  EXPECT_TRUE(whole);
}

TEST(PageViewRefresh, TheQueuedRectangleIsInflatedByOneAndTheInverseScale) {
  const struct {
    int scale;
    RECT cache;  // the rectangle rendered, in cache pixels at that scale
  } cases[] = {
      {1024, {98, 98, 111, 111}},    // 25 %: (400 - 5) / 4 .. (440 + 5) / 4
      {8192, {798, 798, 882, 882}},  // 200 %: (400 - 1) * 2 .. (440 + 1) * 2
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.scale);
    Batched t(c.scale);
    const int h = t.view.GetHScrollPos(), vs = t.view.GetVScrollPos();
    if (c.scale > 4096) t.view.ScrollTo(h + 700, vs + 700);
    CPageViewRefresh batch(&t.view);
    batch.Begin();
    batch.AddRect(UCRect(400, 400, 440, 440));
    batch.Flush();
    ASSERT_FALSE(t.view.rendered.empty());
    RECT all = t.view.rendered[0];
    for (const RECT &r : t.view.rendered) {
      all.left = std::min(all.left, r.left);
      all.top = std::min(all.top, r.top);
      all.right = std::max(all.right, r.right);
      all.bottom = std::max(all.bottom, r.bottom);
    }
    EXPECT_EQ(all.left, c.cache.left);
    EXPECT_EQ(all.top, c.cache.top);
    EXPECT_EQ(all.right, c.cache.right);
    EXPECT_EQ(all.bottom, c.cache.bottom);
  }
}

TEST(PageViewRefresh, ADestroyedBegunBatchFlushesAndSurvivesAFailingRedraw) {
  Batched t;
  {
    CPageViewRefresh batch(&t.view);
    batch.Begin();
    batch.AddRect(UCRect(10, 10, 20, 20));
  }
  EXPECT_EQ(t.view.rendered.size(), 1u);
  EXPECT_EQ(t.view.GetRenderNow(), 0);

  t.view.onBlock = [] { ucThrowError(8); };
  {
    CPageViewRefresh batch(&t.view);
    batch.Begin();
    batch.AddRect(UCRect(10, 10, 20, 20));
  }
  EXPECT_EQ(t.view.GetRenderNow(), 0);
  EXPECT_EQ(t.view.IsProgressiveRender(), 1);
  // An explicit end passes the error on, with the words given back.
  CPageViewRefresh batch(&t.view);
  batch.Begin();
  batch.AddRect(UCRect(10, 10, 20, 20));
  EXPECT_THROW(batch.Flush(), UCException);
  EXPECT_FALSE(batch.IsBegun());
  EXPECT_EQ(t.view.GetRenderNow(), 0);
  EXPECT_EQ(t.view.IsProgressiveRender(), 1);
  t.view.onBlock = nullptr;
}

}  // namespace
