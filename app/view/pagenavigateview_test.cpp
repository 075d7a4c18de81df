/*
 * Tests the navigator against a real document shown in two popup windows, with the active view
 * handed in directly instead of being looked up through a page window. NavigatorPage sets up the
 * document, the handler and both views, and each test then sends mouse, timer or line calls to the
 * navigator. Results are read from the active view's scroll position, the mouse capture, the timer
 * messages or the pixels of the window surface.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/fileio/exportworkers.h"
#include "app/view/pagenavigateview.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/view/testsupport/popupview.h"
#include "platform/win/windriver.h"

namespace {

// Popups on the screen: the navigator at the origin, the active view beside it.
template <class View>
class Popup : public QvPopupView<View> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestNavigatorPopup"; }
};

// Replaces the two virtual lookups with plain fields, so a test can take the active view away by
// setting a null pointer. The using lines make protected mouse handlers callable.
class TestNavigator : public Popup<CPageNavigateView> {
 public:
  CPageView *active = nullptr;
  int shown = 1;
  CPageView *ActiveView() override { return active; }
  int IsActiveViewShown() override { return shown; }
  using CPageNavigateView::OnLButtonDown;
  using CPageNavigateView::OnLButtonUp;
  using CPageNavigateView::OnMouseMove;
};

struct NavigatorPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  TestNavigator navigator;
  Popup<CPageView> active;
  // The document goes into the handler before the views attach, and the navigator is fitted after
  // its layout, since FitPage needs both a page and a view size.
  NavigatorPage(int width, int height) {
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    const RECT n{0, 0, 200, 160}, a{300, 0, 700, 300};
    navigator.Create(nullptr, &n);
    navigator.AttachDocHandler(handler);
    navigator.ApplyLayout();
    navigator.FitPage();
    active.Create(nullptr, &a);
    active.AttachDocHandler(handler);
    active.ApplyLayout();
    // At scale 2 a 300 x 400 page takes 600 x 800 pixels, more than the 400 x 300 popup shows, so
    // there is something to scroll.
    active.SetScale(2, 0, nullptr, 1);
    navigator.active = &active;
  }
  // Both views let go of the handler before it is released.
  ~NavigatorPage() {
    for (CPageView *v : {static_cast<CPageView *>(&navigator), static_cast<CPageView *>(&active)}) {
      v->DetachDocHandler();
      if (v->IsCreated()) v->Close();
    }
    handler->Release();
  }
  // The page point in the middle of the active view, which tells where it is scrolled whatever its
  // scale.
  UCPoint ActiveCentre() {
    UCPoint c, p;
    active.GetViewCenter(c, 1);
    active.WindowToPagePoint(p, c.x, c.y);
    return p;
  }
};

TEST(Navigator, FitsTallAndWidePagesToThreeQuartersOfTheSmallerSide) {
  for (auto [w, h] : {std::pair{300, 400}, std::pair{400, 300}}) {
    NavigatorPage t(w, h);
    // The view is 200 x 160: three quarters of 160 over the longer side of 400.
    EXPECT_EQ(t.navigator.GetScaleValue(), static_cast<int>(std::lround(120.0 / 400 * 4096))) << w;
    UCPoint c;
    t.navigator.GetViewCenter(c, 1);
    UCPoint p;
    t.navigator.WindowToPagePoint(p, c.x, c.y);
    // One navigator pixel is about 3.3 page pixels at scale 0.3, hence the tolerance of 4.
    EXPECT_NEAR(p.x, w / 2, 4) << "the canvas is centred";
    EXPECT_NEAR(p.y, h / 2, 4);
  }
}

TEST(Navigator, AClickOutsideTheFrameCentresTheActiveViewADragScrollsIt) {
  NavigatorPage t(300, 400);
  UCPoint frame[4];
  ASSERT_EQ(t.navigator.GetViewFrame(frame), 1);
  UCPoint page;
  // Despite its name, page receives a navigator window point, the place of page point (280, 380)
  // near the bottom right corner.
  t.navigator.PageToWindowPoint(page, 280, 380);
  ASSERT_FALSE(t.navigator.IsInViewFrame(page.x, page.y));
  t.navigator.OnLButtonDown(POINT{page.x, page.y}, 0);
  EXPECT_EQ(GetCapture(), static_cast<HWND>(t.navigator));
  t.navigator.OnLButtonUp(POINT{page.x, page.y});
  const UCPoint centred = t.ActiveCentre();
  EXPECT_NEAR(centred.x, 280, 4);
  EXPECT_NEAR(centred.y, 380, 4);

  // A press inside the frame moves nothing until the drag.
  ASSERT_EQ(t.navigator.GetViewFrame(frame), 1);
  const POINT inside{(frame[0].x + frame[2].x) / 2, (frame[0].y + frame[2].y) / 2};
  ASSERT_TRUE(t.navigator.IsInViewFrame(inside.x, inside.y));
  const int h = t.active.GetHScrollPos(), v = t.active.GetVScrollPos();
  t.navigator.OnLButtonDown(inside, 0);
  EXPECT_EQ(t.active.GetHScrollPos(), h);
  EXPECT_EQ(t.active.GetVScrollPos(), v);
  t.navigator.OnMouseMove(POINT{inside.x - 10, inside.y - 6});
  // The scales are 2 and about 0.3, so a navigator pixel is worth about 6.7 canvas pixels and a
  // move of -10 scrolls by about -67. The tolerance is one such pixel plus one for rounding.
  const double ratio = t.active.GetScale() / t.navigator.GetScale();
  EXPECT_NEAR(t.active.GetHScrollPos() - h, -10 * ratio, ratio + 1);
  EXPECT_NEAR(t.active.GetVScrollPos() - v, -6 * ratio, ratio + 1);
  t.navigator.OnLButtonUp(inside);
  EXPECT_NE(GetCapture(), static_cast<HWND>(t.navigator));
}

TEST(Navigator, WithoutAnActiveViewThereIsNoFrameAndNoScrolling) {
  NavigatorPage t(300, 400);
  t.navigator.active = nullptr;
  UCPoint frame[4];
  EXPECT_EQ(t.navigator.GetViewFrame(frame), 0);
  EXPECT_EQ(t.navigator.GetCanvasOutline(frame), 0);
  const int h = t.active.GetHScrollPos();
  // A press that finds no active view returns 0 before it takes the capture.
  EXPECT_EQ(t.navigator.OnLButtonDown(POINT{10, 10}, 0), 0);
  EXPECT_EQ(t.active.GetHScrollPos(), h);
  EXPECT_NE(GetCapture(), static_cast<HWND>(t.navigator));
}

TEST(Navigator, WhileAnExportRunsThePictureStaysAndTheTimerRetries) {
  NavigatorPage t(300, 400);
  // Time moves only through winDriverAdvanceClock, which makes the timer counts exact.
  winDriverUseTestClock(true);
  RaiseExportWorkers();
  t.navigator.Repaint();
  EXPECT_EQ(t.navigator.GetPendingBlocks().GetSize(), 0) << "nothing queued";
  // Advances the clock, counts the navigator's timer messages and dispatches them, so that DefProc
  // gets to stop the timer or set it again.
  const auto fired = [&](DWORD ms) {
    winDriverAdvanceClock(ms);
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, t.navigator, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      n += m.wParam == PAGEVIEW_TIMER_NAVIGATOR;
      DispatchMessageA(&m);
    }
    return n;
  };
  EXPECT_EQ(fired(999), 0);
  EXPECT_EQ(fired(1), 1);
  EXPECT_EQ(fired(1000), 1) << "set again while the export runs";
  LowerExportWorkers();
  // Ending the export does not repaint by itself; the timer already set has to run out once more,
  // and that tick repaints.
  EXPECT_EQ(fired(1000), 1);
  EXPECT_EQ(fired(1000), 0) << "repainted, the timer is gone";
  winDriverUseTestClock(false);
}

// A tool's rubber line in the active view shows in the navigator at once; the next line takes its place.
TEST(Navigator, ALineOfTheActiveViewShowsAndMovesOn) {
  NavigatorPage t(400, 400);
  // Renders and draws first, so the surface holds the page before its pixels are read.
  t.navigator.Update(PAGEVIEW_RENDER, nullptr);
  t.navigator.Update(PAGEVIEW_IMMEDIATE, nullptr);
  // Where a window point of the active view lies in the navigator's window.
  const auto there = [&](int x, int y) {
    UCPointD p, w;
    t.active.WindowToPagePointD(p, x, y);
    t.navigator.PageToWindowPointD(w, p.x, p.y);
    return UCPoint(static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(w.y)));
  };
  const auto shown = [&](UCPoint w) {
    WinSurfacePixels s{};
    EXPECT_TRUE(winDriverSurface(t.navigator, &s));
    // Surface pixels have red in the high colour byte, so the COLORREF 0x0000FF reads as 0xFF0000
    // here; the mask drops the top byte.
    return s.pixels ? s.pixels[w.y * s.stride + w.x] & 0xFFFFFFu : 0u;
  };
  // The first point is the middle of the diagonal, the second lies on the later horizontal line.
  // They are 100 window pixels apart, which is 50 page pixels at scale 2 and 15 in the navigator,
  // so neither line touches the other's point.
  const UCPoint middle = there(150, 150), side = there(150, 50);
  const uint32_t paper = shown(middle);
  ASSERT_EQ(shown(side), paper);
  t.navigator.ShowLine(UCPoint(50, 50), UCPoint(250, 250));
  EXPECT_EQ(shown(middle), 0xFF0000u) << "the line in the frame's red";
  EXPECT_EQ(shown(side), paper);
  t.navigator.ShowLine(UCPoint(50, 50), UCPoint(250, 50));
  EXPECT_EQ(shown(side), 0xFF0000u);
  EXPECT_EQ(shown(middle), paper) << "the first line is gone";
}

}  // namespace
