/*
 * Checks how a page view zooms, turns, scrolls and answers the wheel and the side device, mostly
 * by comparing its scale, scroll positions and pending work before and after a call. ZoomPage
 * builds a page, its handler and a laid-out popup view for a case, and ZoomView opens up the
 * view's inner state. Cursor positions are injected and one timer runs on a test clock, so the
 * results do not depend on real input or waiting. The scale value is counted in steps of 1/4096,
 * so a scale of 1 reads 4096.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/fileio/exportworkers.h"
#include "app/view/padmote.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "core/render/qvrender.h"
#include "platform/win/windriver.h"

namespace {

// Makes the scroll and wheel handlers callable, lets a case set the scale limits, and gives access
// to the redraw count and the render cache. The mouse moves are counted before they are passed on,
// so the view still behaves as usual.
class ZoomView : public TestPageView {
 public:
  int moves = 0;
  void OnMouseMove(POINT pt) override {
    ++moves;
    TestPageView::OnMouseMove(pt);
  }
  using CPageView::OnScroll;
  using CPageView::OnWheel;
  void SetMinMax(double lo, double hi) {
    minScale = lo;
    maxScale = hi;
  }
  int Pending() const { return pendingRedraws; }
  QVRender *Cache() const { return render; }
};

// A 300 x 400 page in a 400 x 300 popup at the screen's origin, laid out.
struct ZoomPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  ZoomView view;
  // The document goes into the handler before the view attaches it, and the layout comes last, so
  // that a case starts with the page already placed in the view.
  explicit ZoomPage(int width = 300, int height = 400, int viewWidth = 400, int viewHeight = 300) {
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    const RECT r{0, 0, viewWidth, viewHeight};
    view.Create(nullptr, &r);
    view.AttachDocHandler(handler);
    view.ApplyLayout();
  }
  ~ZoomPage() {
    // The view lets go of the handler before the handler is released. A case may have closed the
    // window itself, hence the check.
    view.DetachDocHandler();
    if (view.IsCreated()) view.Close();
    handler->Release();
  }
  // Returns a fractional page point, because at scales above 1 several window pixels fall within
  // one page pixel.
  UCPointD PageAt(POINT p) {
    UCPointD q;
    view.WindowToPagePointD(q, p.x, p.y);
    return q;
  }
};

// Samples the cache on a 16 pixel grid and counts the points already drawn. A missing renderer,
// cache or image counts as 0, the same as an empty cache.
int RenderedBlocks(QVRender *render) {
  UCVOffscreenCache *cache = render ? render->m_pageCache : nullptr;
  UCVOffscreen *image = cache ? cache->GetThisOffscreen() : nullptr;
  if (!image) return 0;
  int n = 0;
  for (int y = 0; y < image->GetHeight(); y += 16)
    for (int x = 0; x < image->GetWidth(); x += 16) n += cache->IsCached(x, y) ? 1 : 0;
  return n;
}

TEST(PageViewScale, ClampsToTheViewsLimitsAndIgnoresTheSameScaleWithoutForce) {
  struct Case {
    int navigator;
    double asked, expected;
  } cases[] = {{0, 0.001, 0.0078125}, {0, 20, 8.0}, {0, 2, 2}, {1, 0.001, 0.00256}, {1, 20, 4.0}};
  // Without the navigator the limits are 1/128 and 8, so 0.001 reads 32 and 20 reads 32768. With
  // it, the top is the 4.0 set here, but the bottom is 0.00256, below the 0.015625 set: 0.00256 *
  // 4096 = 10.49, which reads 10.
  for (const Case &c : cases) {
    ZoomPage t;
    t.view.SetNavigator(c.navigator);
    if (c.navigator) t.view.SetMinMax(0.015625, 4.0);
    t.view.SetScale(c.asked, 0, nullptr, 0);
    EXPECT_EQ(t.view.GetScaleValue(), static_cast<int>(std::lround(c.expected * 4096))) << c.asked;
  }
  ZoomPage t;
  t.view.SetScale(2, 0, nullptr, 0);
  // Position 0 serves as a marker: centring the view again would move it away from 0.
  t.view.SetHScrollPos(0);
  t.view.SetScale(2, 0, nullptr, 0);
  EXPECT_EQ(t.view.GetHScrollPos(), 0) << "the same scale changes nothing";
  t.view.SetScale(2, 0, nullptr, 1);
  EXPECT_NE(t.view.GetHScrollPos(), 0) << "forced, the view is centred again";
}

TEST(PageViewScale, KeepsThePagePointUnderTheCursor) {
  ZoomPage t;
  t.view.FitToWindow(1);
  const POINT cursor{120, 90};
  winInjectMouseMove(cursor);
  const UCPointD before = t.PageAt(cursor);
  // At 0.5 the page is 150 x 200 and smaller than the view, yet the point must hold. The tolerance
  // allows for whole-pixel scrolling, as one window pixel then covers two page pixels.
  for (double s : {2.0, 0.5, 3.0}) {
    t.view.SetScale(s, 1, nullptr, 0);
    const UCPointD after = t.PageAt(cursor);
    EXPECT_NEAR(after.x, before.x, 1.5) << s;
    EXPECT_NEAR(after.y, before.y, 1.5) << s;
  }
}

TEST(PageViewScale, OutsideThePageKeepsTheScreenDistanceToItsEdge) {
  ZoomPage t;
  t.view.SetScale(0.25, 0, nullptr, 1);
  UCPoint edge;
  // Page point (0, 200) is the middle of the left edge, and the cursor is put 40 window pixels to
  // the left of it, off the page. After zooming, the edge must again lie 40 pixels from the
  // cursor, not 80.
  t.view.PageToWindowPoint(edge, 0, 200);
  const POINT cursor{edge.x - 40, edge.y};
  winInjectMouseMove(cursor);
  t.view.SetScale(0.5, 1, nullptr, 0);
  t.view.PageToWindowPoint(edge, 0, 200);
  EXPECT_NEAR(edge.x - cursor.x, 40, 1);
}

TEST(PageViewScale, ACursorOverAnotherWindowIsNotKept) {
  ZoomPage t;
  t.view.FitToWindow(1);
  const RECT r{0, 0, 200, 200};
  TestPageView other;
  // This window is created later at the same origin and covers the cursor at (150, 100). The view
  // then keeps its centre, although it was asked to keep the cursor's point.
  other.Create(nullptr, &r);
  const POINT cursor{150, 100};
  winInjectMouseMove(cursor);
  const UCPoint centre = t.view.GetCenterPagePoint();
  t.view.SetScale(2, 1, nullptr, 0);
  EXPECT_EQ(t.view.GetCenterPagePoint().x, centre.x);
  EXPECT_EQ(t.view.GetCenterPagePoint().y, centre.y);

  // Holding the capture, the view keeps the cursor's page point wherever the cursor is.
  const UCPointD under = t.PageAt(cursor);
  SetCapture(t.view);
  t.view.SetScale(3, 1, nullptr, 0);
  ReleaseCapture();
  EXPECT_NEAR(t.PageAt(cursor).x, under.x, 1.5);
  EXPECT_NEAR(t.PageAt(cursor).y, under.y, 1.5);
  other.Close();
}

// The cache is kept for one range between powers of two. With a 17 pixel bar the fit is 283 / 400,
// about 0.71, and 0.8 lies in the same range from 0.5 to 1. 0.3 lies below 0.5, so what was drawn
// no longer counts.
TEST(PageViewScale, WithinOnePowerOfTwoTheCacheStaysAcrossOneItIsStale) {
  ZoomPage t;
  t.view.FitToWindow(1);
  // Draws at once, so that the count taken next is not changed by rendering still to come.
  t.view.Update(PAGEVIEW_IMMEDIATE, nullptr);
  const int drawn = RenderedBlocks(t.view.Cache());
  ASSERT_GT(drawn, 0);
  t.view.SetScale(0.8, 0, nullptr, 0);
  EXPECT_EQ(RenderedBlocks(t.view.Cache()), drawn) << "the blocks drawn stay for the new scale";
  EXPECT_GT(t.view.GetPendingBlocks().GetSize(), 0) << "the newly shown bands wait";
  t.view.SetScale(0.3, 0, nullptr, 0);
  EXPECT_EQ(RenderedBlocks(t.view.Cache()), 0);
}

TEST(PageViewZoom, FitToWindowGivesPowersOfTwoOrTheExactFit) {
  const int bar = GetSystemMetrics(SM_CYHSCROLL);
  struct Case {
    int w, h;
    double rounded;
  } cases[] = {{300, 400, 0.5}, {40, 50, 4}, {3000, 4000, 0.0625}, {30000, 40000, 0.03125}};
  for (const Case &c : cases) {
    ZoomPage t(c.w, c.h);
    // The bar's size comes off both directions and the tighter one decides. With a bar of 17, a 40
    // x 50 page gives min(283 / 50, 383 / 40) = 5.66, rounded down to 4. The largest page gives
    // about 0.007, where the rounded form stops at 1/32 and the exact one at 1/128.
    const double exact = std::min((300.0 - bar) / c.h, (400.0 - bar) / c.w);
    t.view.FitToWindow(0);
    EXPECT_EQ(t.view.GetScaleValue(), static_cast<int>(c.rounded * 4096)) << c.w;
    t.view.FitToWindow(1);
    EXPECT_EQ(t.view.GetScaleValue(), static_cast<int>(std::lround(std::max(exact, 0.0078125) * 4096))) << c.w;
  }
}

// The first argument is a mask of what to set: 1 takes the rotation, 2 the horizontal mirror, and
// -1 resets both here. Mirroring turns 90 into -90, which is not wrapped, while the steps do wrap:
// 350 + 15 gives 5, and 5 - 15 gives 350.
TEST(PageViewTransform, MirrorsNegateTheRotationAndStepsWrap) {
  ZoomPage t;
  t.view.SetViewTransform(1, 90, 0, 0);
  EXPECT_EQ(t.view.GetRotate(), 90);
  t.view.SetViewTransform(2, 0, 1, 0);
  EXPECT_EQ(t.view.GetRotate(), -90);
  EXPECT_EQ(t.view.GetReverseH(), 1);
  EXPECT_TRUE(t.view.IsTransformed());
  t.view.SetViewTransform(-1, 0, 0, 0);
  EXPECT_EQ(t.view.GetRotate(), 0);
  EXPECT_FALSE(t.view.IsTransformed());

  // Without preferences the step is 15 degrees.
  t.view.SetViewTransform(1, 350, 0, 0);
  t.view.RotateRight();
  EXPECT_EQ(t.view.GetRotate(), 5);
  t.view.RotateLeft();
  EXPECT_EQ(t.view.GetRotate(), 350);
}

// ScrollBy takes the two distances, then a flag for the immediate form and one that ends the
// deferral. It returns 1 when the position changed and 0 when it did not. Pending counts the
// deferred redraws.
TEST(PageViewScroll, DefersLargeOrPlainScrollsAndEndsOnAnUnchangedOne) {
  {
    ZoomPage t;
    t.view.SetScale(2, 0, nullptr, 1);
    const int h = t.view.GetHScrollPos();
    EXPECT_EQ(t.view.ScrollBy(20, 0, 0, 0), 1);
    EXPECT_EQ(t.view.GetHScrollPos(), h + 20);
    EXPECT_EQ(t.view.Pending(), 1) << "a small progressive scroll renders its strips";
    EXPECT_EQ(t.view.ScrollBy(300, 0, 0, 0), 1);
    EXPECT_EQ(t.view.Pending(), 2);
    // A distance far beyond the range is cut to its start and still counts as a move. The next
    // step left finds nothing to move, returns 0 and clears the count.
    EXPECT_EQ(t.view.ScrollBy(-1000000, 0, 0, 0), 1);
    EXPECT_EQ(t.view.ScrollBy(-10, 0, 0, 0), 0);
    EXPECT_EQ(t.view.Pending(), 0) << "an unchanged scroll ends the deferral";
    EXPECT_EQ(t.view.ScrollBy(0, 0, 0, 0), 0);
  }
  {
    ZoomPage t;
    t.view.SetScale(2, 0, nullptr, 1);
    // With progressive rendering off even a scroll of 10 is deferred.
    t.view.SetProgressiveRender(0);
    EXPECT_EQ(t.view.ScrollBy(0, 10, 0, 0), 1);
    EXPECT_EQ(t.view.Pending(), 1);
    winDriverUseTestClock(true);
    // Moving the clock only makes the timer due. The deferral ends when its message is dispatched
    // by the loop below.
    winDriverAdvanceClock(300);
    MSG m;
    while (PeekMessageA(&m, t.view, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    winDriverUseTestClock(false);
    EXPECT_EQ(t.view.Pending(), 0) << "the deferral ends 300 ms later";
    EXPECT_EQ(t.view.ScrollBy(0, 10, 0, 1), 1);
    EXPECT_EQ(t.view.Pending(), 0) << "the end flag ends it at once";
    EXPECT_EQ(t.view.ScrollBy(0, 10, 1, 0), 1);
    EXPECT_EQ(t.view.Pending(), 0);
    EXPECT_EQ(t.view.IsProgressiveRender(), 0) << "the immediate form restores the setting";
  }
}

TEST(PageViewScroll, ASmallScrollQueuesOnlyTheExposedStrip) {
  struct Case {
    int dx, dy;
  } cases[] = {{12, 0}, {-12, 0}, {0, 12}, {0, -12}};
  for (const Case &c : cases) {
    ZoomPage t(3000, 3000);
    t.view.SetScale(1, 0, nullptr, 1);
    // Moves away from the edges, so that a scroll of 12 has room in each direction, and the update
    // that follows empties the queue of older blocks.
    t.view.ScrollBy(1000, 1000, 0, 1);
    t.view.Update(PAGEVIEW_IMMEDIATE, nullptr);
    // With an export running the render step waits, so the queue stays to be looked at.
    RaiseExportWorkers();
    ASSERT_EQ(t.view.ScrollBy(c.dx, c.dy, 0, 0), 1);
    LowerExportWorkers();
    UCRect v;
    t.view.GetViewRect(v, 1);
    // Scrolling right by 12 exposes the last 12 columns, so with a margin of 10 the strip runs
    // from right - 22 to right. The other directions mirror this.
    const UCRect strip = c.dx > 0   ? UCRect(v.right - c.dx - 10, v.top, v.right, v.bottom)
                         : c.dx < 0 ? UCRect(v.left, v.top, v.left - c.dx + 10, v.bottom)
                         : c.dy > 0 ? UCRect(v.left, v.bottom - c.dy - 10, v.right, v.bottom)
                                    : UCRect(v.left, v.top, v.right, v.top - c.dy + 10);
    const UCTArray<RECT> &pending = t.view.GetPendingBlocks();
    ASSERT_GT(pending.GetSize(), 0) << c.dx << "," << c.dy;
    for (int i = 0; i < pending.GetSize(); ++i) {
      UCRect w;
      t.view.PageToWindowRect(w, UCRect(pending[i]));
      UCRect meet;
      // Blocks can be larger than the strip, so they need to meet it, not lie inside it. A block
      // that misses it would mean that content already drawn was queued again.
      EXPECT_TRUE(meet.IntersectRect(w, strip)) << c.dx << "," << c.dy << " block " << i;
    }
  }
}

TEST(PageViewScroll, ScrollBarCodes) {
  struct Case {
    int code, delta;
    int expected;  // -1: the bottom
  } cases[] = {{0, 0, 0}, {1, 0, -1}, {2, 0, 400}, {3, 0, 600}, {6, 37, 537}, {7, 99, 500}};
  // From 500, codes 0 and 1 go to the ends, 2 and 3 step by 100, and 6 adds the delta: 500 + 37 =
  // 537. Code 7 moves nothing, whatever its delta.
  for (const Case &c : cases) {
    ZoomPage t;
    t.view.SetScale(4, 0, nullptr, 1);
    t.view.SetVScrollPos(500);
    t.view.OnScroll(1, c.delta, c.code);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(GetDlgItem(t.view, 1), SB_CTL, &info);
    // The bottom is worked out from the bar's own range and page size, so it follows the layout
    // and the system's bar width.
    const int bottom = info.nMax - static_cast<int>(info.nPage);
    EXPECT_EQ(t.view.GetVScrollPos(), c.expected < 0 ? bottom : c.expected) << c.code;
  }
  ZoomPage t;
  t.view.SetScale(4, 0, nullptr, 1);
  t.view.SetHScrollPos(500);
  UCRect v;
  t.view.GetViewRect(v, 1);
  t.view.OnScroll(0, 0, 4);
  // Codes 4 and 5 step by the width of the view, so the pair must return to the start.
  EXPECT_EQ(t.view.GetHScrollPos(), 500 - v.Width());
  t.view.OnScroll(0, 0, 5);
  EXPECT_EQ(t.view.GetHScrollPos(), 500);
}

TEST(PageViewWheel, KeysChooseTurningZoomingOrScrolling) {
  struct Case {
    int notches, control, shift, alt, vertical;
    int rotation, dx, dy;
    double scale;
  } cases[] = {
      {1, 0, 1, 0, 1, 5, 0, 0, 4},     {-1, 0, 1, 0, 1, 355, 0, 0, 4}, {1, 0, 1, 0, 0, 0, 0, 0, 4},
      {2, 1, 0, 0, 1, 0, 0, 0, 4.8},   {1, 0, 0, 1, 1, 0, -100, 0, 4}, {-1, 0, 0, 1, 1, 0, 100, 0, 4},
      {1, 0, 0, 0, 1, 0, 0, -100, 4},  {-1, 0, 0, 0, 1, 0, 0, 100, 4}, {1, 0, 0, 0, 0, 0, 100, 0, 4},
      {-1, 0, 0, 0, 0, 0, -100, 0, 4},
  };
  // Shift turns by 5 degrees a notch, and -1 wraps to 355. Control adds a tenth of the starting
  // scale per notch: 4 * (1 + 2 * 0.1) = 4.8. Alt makes a vertical wheel scroll sideways, and a
  // horizontal wheel with Shift does nothing.
  for (const Case &c : cases) {
    ZoomPage t;
    t.view.SetScale(4, 0, nullptr, 1);
    t.view.SetHScrollPos(500);
    t.view.SetVScrollPos(500);
    t.view.OnWheel(POINT{50, 50}, c.notches, c.control, c.shift, c.alt, c.vertical);
    const int i = static_cast<int>(&c - cases);
    EXPECT_EQ(t.view.GetRotate(), c.rotation) << i;
    EXPECT_EQ(t.view.GetScaleValue(), static_cast<int>(std::lround(c.scale * 4096))) << i;
    // Zooming and turning can move the scroll positions too, so these are compared for plain
    // scrolling.
    if (!c.control && !c.shift) {
      EXPECT_EQ(t.view.GetHScrollPos(), 500 + c.dx) << i;
      EXPECT_EQ(t.view.GetVScrollPos(), 500 + c.dy) << i;
    }
  }
}

// An axes word holds the first axis in its high half and the second in its low half, both offset
// by 0x7FFF. Directions run clockwise from 0 at the top, and a stick inside the dead zone also
// gives 0. Levels out of range get a dead zone of 2048.
TEST(Padmote, DecodesWordsAndTheDeadZone) {
  EXPECT_EQ(PadmoteDeadZone(0), 1024);
  EXPECT_EQ(PadmoteDeadZone(4), 5120);
  EXPECT_EQ(PadmoteDeadZone(7), 2048);
  EXPECT_EQ(PadmoteDeadZone(-1), 2048);
  int f, s;
  PadmoteSplitAxes(static_cast<int32_t>(((0x7FFFu + 100) << 16) | (0x7FFFu - 50)), f, s);
  EXPECT_EQ(f, 100);
  EXPECT_EQ(s, -50);
  EXPECT_EQ(PadmoteDirection(2000, 0, PadmoteDeadZone(1)), 0);
  EXPECT_DOUBLE_EQ(PadmoteDirection(30000, 0, 2048), 90);
  EXPECT_DOUBLE_EQ(PadmoteDirection(0, -30000, 2048), 0);
  EXPECT_DOUBLE_EQ(PadmoteDirection(-30000, 0, 2048), 270);
  const uint32_t flags[] = {0x1, 0x10, 0x100, 0x1000, 0x10000, 0x2, 0x20, 0x200, 0x2000, 0x20000, 0};
  // Button n sets bit 4 * (n % 5) + n / 5, so button 1 gives 0x10 and button 5 gives 0x2. Button
  // 10 is out of range and gives 0.
  for (int n = 0; n <= 10; ++n) EXPECT_EQ(PadmoteButtonFlag(n), flags[n]) << n;
  EXPECT_EQ(PadmotePressedFlags(0x1, 0x3), 0x10u);
  EXPECT_EQ(PadmoteReleasedFlags(0x3, 0x1), 0x10u);
  EXPECT_EQ(PadmotePressedFlags(0x3, 0x3), 0u);
  EXPECT_EQ(PadmoteHeldFlags(0x21), 0x3u);
}

// Packs two deflections the way PadmoteSplitAxes reads them. Both must lie in -32767 to 32768: a
// larger second value would spill into the first. The shift is done unsigned, as a high first
// value would overflow a signed int.
int32_t Stick(int first, int second) {
  return static_cast<int32_t>((static_cast<uint32_t>(first + 0x7FFF) << 16) | static_cast<uint32_t>(second + 0x7FFF));
}

TEST(Padmote, SticksTurnZoomAndPan) {
  {
    ZoomPage t;
    // Full deflection at 93 degrees snaps to the 90 degree detent.
    const double rad = 3 * 3.14159265358979 / 180;
    const int32_t at93 = Stick(static_cast<int>(32000 * std::cos(rad)), static_cast<int>(32000 * std::sin(rad)));
    t.view.PadmoteStickAction(0, 1, at93, PadmoteNeutralAxes);
    EXPECT_EQ(t.view.GetRotate(), 90);
    t.view.PadmoteStickAction(0, 1, Stick(1000, 1000), PadmoteNeutralAxes);
    EXPECT_EQ(t.view.GetRotate(), 90) << "no axis at full deflection";
    t.view.PadmoteStickAction(3, 0, Stick(30000, 100), PadmoteNeutralAxes);
    EXPECT_EQ(t.view.GetRotate(), 105);
    t.view.PadmoteStickAction(3, 0, Stick(0, -32767), PadmoteNeutralAxes);
    EXPECT_NEAR(t.view.GetScale(), 1.5, 0.01);
  }
  {
    ZoomPage t;
    t.view.SetScale(4, 0, nullptr, 1);
    const int h = t.view.GetHScrollPos(), v = t.view.GetVScrollPos();
    // An axis adds its deflection divided by 1024: 10240 twice gives 20, and -4096 gives -4. The
    // 1000 of the first call adds nothing. The sums wait until the panning timer scrolls by them
    // and clears them.
    t.view.OnPadmoteStick(0, Stick(10240, 1000), PadmoteNeutralAxes, 0);
    t.view.OnPadmoteStick(0, Stick(10240, -4096), PadmoteNeutralAxes, 0);
    EXPECT_EQ(t.view.GetPanDelta().x, 20);
    EXPECT_EQ(t.view.GetPanDelta().y, -4);
    t.view.OnTimer(PAGEVIEW_TIMER_PANNING);
    EXPECT_EQ(t.view.GetHScrollPos(), h + 20);
    EXPECT_EQ(t.view.GetVScrollPos(), v - 4);
    EXPECT_EQ(t.view.GetPanDelta().x, 0);
  }
  {
    ZoomPage t;
    SetCapture(t.view);
    t.view.OnPadmoteStick(0, Stick(30000, 0), PadmoteNeutralAxes, 1);
    t.view.OnPadmoteButtons(1, 0, 1);
    // The words are not stored either, so the last values still read as neutral after the calls.
    EXPECT_EQ(t.view.GetLastAxisValue(), PadmoteNeutralAxes);
    EXPECT_EQ(t.view.GetLastButtonValue(), 0);
    EXPECT_EQ(t.view.GetRotate(), 0) << "nothing while the window holds the capture";
    ReleaseCapture();
  }
}

TEST(Padmote, ButtonsZoomAtTheCursor) {
  ZoomPage t;
  winInjectMouseMove(POINT{100, 100});
  EXPECT_EQ(t.view.PadmoteButtonAction(0, 0, 1), 0) << "kind 0 answers what is held";
  EXPECT_EQ(t.view.GetScaleValue(), 4096);
  t.view.PadmoteButtonAction(1, 0, 1);
  EXPECT_GT(t.view.GetScaleValue(), 4096);
  const int zoomed = t.view.GetScaleValue();
  t.view.PadmoteButtonAction(1, 0, 1 << 6);
  EXPECT_LT(t.view.GetScaleValue(), zoomed);
  // Bit 5 goes from 1 to 0, so button 5 is reported as released with its flag 0x2.
  EXPECT_EQ(t.view.PadmoteButtonAction(1, 0x20, 0), 0x2) << "nothing pressed: the released bits";
  // Buttons 2 and 7 tell the window under the cursor of the mouse, pressed and released.
  t.view.moves = 0;
  EXPECT_EQ(t.view.PadmoteButtonAction(1, 0, 1 << 2), 0);
  EXPECT_EQ(t.view.PadmoteButtonAction(1, 1 << 7, 0), 0);
  EXPECT_EQ(t.view.moves, 2);
}

}  // namespace
