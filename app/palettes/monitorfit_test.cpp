#include "app/palettes/monitorfit.h"

#include <gtest/gtest.h>

#include "platform/win/windriver.h"

TEST(FitWindowRectToMonitor, ShiftsIntoTheNearestWorkAreaWithLeftAndTopWinning) {
  const WinDriverMonitor monitors[] = {{{0, 0, 800, 600}, {0, 0, 800, 560}}, {{800, 0, 1824, 768}, {800, 0, 1824, 768}}};
  winDriverSetMonitors(monitors, 2);
  struct Case {
    RECT in, out;
  };
  const Case cases[] = {
      {{100, 100, 200, 200}, {100, 100, 200, 200}},    // inside stays
      {{700, 500, 780, 590}, {700, 470, 780, 560}},    // above the task bar
      {{-50, -20, 50, 30}, {0, 0, 100, 50}},           // off the top left
      {{1800, 700, 1900, 800}, {1724, 668, 1824, 768}},  // the second monitor's corner
      {{10, 10, 1000, 700}, {0, 0, 990, 690}},         // larger than the monitor: left and top inside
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
  }
  DestroyWindow(w);
  winDriverSetMonitors(nullptr, 0);
}
