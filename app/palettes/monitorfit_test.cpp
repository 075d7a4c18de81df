#include "app/palettes/monitorfit.h"

#include <gtest/gtest.h>

#include "app/controls/ucwwindowimpl.h"
#include "platform/win/windriver.h"

TEST(FitWindowRectToMonitor, ShiftsIntoTheNearestWorkAreaOneEdgePerAxis) {
  const WinDriverMonitor monitors[] = {{{0, 0, 800, 600}, {0, 0, 800, 560}}, {{800, 0, 1824, 768}, {800, 0, 1824, 768}}};
  winDriverSetMonitors(monitors, 2);
  struct Case {
    RECT in, out;
  };
  const Case cases[] = {
      {{100, 100, 200, 200}, {100, 100, 200, 200}},    // inside stays
      {{700, 500, 780, 590}, {700, 470, 780, 560}},    // above the task bar
      {{-50, -20, 50, 30}, {0, 0, 100, 50}},           // off the top left: moved by exactly the overlap
      {{1800, 700, 1900, 800}, {1724, 668, 1824, 768}},  // the second monitor's corner
      {{900, -30, 1000, 20}, {900, 0, 1000, 50}},      // off the top of the second monitor
      // Wider and taller than the work area with the left and top inside: the right and bottom edges
      // go onto the work area's, the left and top out.
      {{10, 10, 1000, 700}, {-190, -130, 800, 560}},
  };
  HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  for (const Case &c : cases) {
    const RECT r = FitWindowRectToMonitor(w, &c.in);
    RECT now;
    GetWindowRect(w, &now);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
    EXPECT_EQ(now.left, c.out.left);
    EXPECT_EQ(now.top, c.out.top);
    EXPECT_EQ(now.right - now.left, c.in.right - c.in.left);
    EXPECT_EQ(now.bottom - now.top, c.in.bottom - c.in.top);
  }
  DestroyWindow(w);
  winDriverSetMonitors(nullptr, 0);
}

TEST(FitWindowRectToMonitor, AHeldBackMoveIsFittedWhereItWillGo) {
  const WinDriverMonitor monitor{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&monitor, 1);
  struct Window : UCWWindowImplT<UCWindow> {
    void GetWndClassName(UCString &name) override { name = "QvTestFitWindow"; }
  } w;
  ASSERT_EQ(w.Create(nullptr, WS_POPUP, 0, 0, "", 10, 10, 100, 80), 1);
  w.LockMoveWindow();
  w.MoveWindow(760, 20, 100, 80, 0);
  FitWindowRectToMonitor(w, nullptr);
  EXPECT_EQ(w.UnlockMoveWindow(), 1);
  RECT now;
  GetWindowRect(w, &now);
  EXPECT_EQ(now.left, 700);
  EXPECT_EQ(now.top, 20);
  // At a point: the top-left corner there, still on screen.
  const POINT at{790, 590};
  MoveWindowToPoint(w, &at);
  GetWindowRect(w, &now);
  EXPECT_EQ(now.left, 700);
  EXPECT_EQ(now.top, 520);
  w.Destroy();
  winDriverSetMonitors(nullptr, 0);
}
