#include <gtest/gtest.h>

#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

using Trace = std::vector<std::string>;

struct InputTest : ::testing::Test {
  MsgLog log;
  HWND top = nullptr, left = nullptr, right = nullptr;
  void SetUp() override {
    top = log.create("top", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    left = log.create("left", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 1);
    right = log.create("right", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, top, 2);
    pumpMessages();
    log.clear();
  }
  void TearDown() override {
    // Leave no button or key down for the next test.
    winInjectMouseButton(VK_LBUTTON, false, POINT{0, 0});
    winInjectMouseButton(VK_RBUTTON, false, POINT{0, 0});
    winInjectKey(VK_SHIFT, false);
    winInjectKey(VK_CONTROL, false);
    winDriverClearPolledInput();
    pumpMessages();
  }
};

TEST_F(InputTest, MouseGoesToTheWindowUnderTheCursorInClientCoordinates) {
  winInjectMouseMove(POINT{150, 120});
  winInjectMouseButton(VK_LBUTTON, true, POINT{250, 130});
  pumpMessages();
  EXPECT_EQ(log.trace({WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN}),
            (Trace{"left:SETCURSOR", "top:SETCURSOR", "right:SETCURSOR", "top:SETCURSOR", "left:MOUSEMOVE",
                   "right:LBUTTONDOWN"}));
  const LoggedMessage &down = log.messages.back();
  EXPECT_EQ(GET_X_LPARAM(down.lParam), 50);
  EXPECT_EQ(GET_Y_LPARAM(down.lParam), 30);
  EXPECT_EQ(down.wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
}

TEST_F(InputTest, CaptureTakesMouseInputOutsideTheWindow) {
  SetCapture(left);
  winInjectMouseMove(POINT{400, 90});
  pumpMessages();
  ASSERT_EQ(log.trace({WM_MOUSEMOVE}), (Trace{"left:MOUSEMOVE"}));
  const LoggedMessage &mv = log.messages.back();
  EXPECT_EQ(GET_X_LPARAM(mv.lParam), 300);
  EXPECT_EQ(GET_Y_LPARAM(mv.lParam), -10);
  ReleaseCapture();
}

TEST_F(InputTest, DoubleClickNeedsTheClassStyleAndTheTime) {
  winDriverUseTestClock(true);
  POINT p{120, 120};
  winInjectMouseButton(VK_LBUTTON, true, p);
  winInjectMouseButton(VK_LBUTTON, false, p);
  winDriverAdvanceClock(100);
  winInjectMouseButton(VK_LBUTTON, true, p);
  winInjectMouseButton(VK_LBUTTON, false, p);
  winDriverAdvanceClock(600);
  winInjectMouseButton(VK_LBUTTON, true, p);
  winInjectMouseButton(VK_LBUTTON, false, p);
  pumpMessages();
  EXPECT_EQ(log.trace({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (Trace{"left:LBUTTONDOWN", "left:LBUTTONDBLCLK", "left:LBUTTONDOWN"}));
  winDriverUseTestClock(false);
}

TEST_F(InputTest, KeysGoToTheFocusAndTranslateToCharacters) {
  SetFocus(right);
  winInjectKey(VK_SHIFT, true);
  winInjectKey('A', true);
  winInjectKey('A', false);
  winInjectKey(VK_SHIFT, false);
  winInjectKey('1', true);
  winInjectChars("\x82\xa0");  // one double-byte character: two WM_CHARs
  pumpMessages();
  std::vector<WPARAM> chars;
  for (auto &m : log.messages)
    if (m.msg == WM_CHAR) {
      EXPECT_EQ(m.hwnd, right);
      chars.push_back(m.wParam);
    }
  EXPECT_EQ(chars, (std::vector<WPARAM>{'A', '1', 0x82, 0xa0}));
  EXPECT_TRUE(GetKeyState('1') & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  winInjectKey('1', false);
}

TEST_F(InputTest, TrackingLoopEndsWhenTheInjectorReleasesTheButton) {
  winInjectMouseButton(VK_LBUTTON, true, POINT{110, 110});
  pumpMessages();
  // Native input that arrives while the loop runs, one event per state query.
  for (int i = 1; i <= 5; ++i) winDriverQueuePolledInput([i] { winInjectMouseMove(POINT{110 + 10 * i, 110}); });
  winDriverQueuePolledInput([] { winInjectMouseButton(VK_LBUTTON, false, POINT{170, 110}); });
  log.clear();
  std::vector<LONG> xs;
  int polls = 0;
  while (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
    POINT p;
    GetCursorPos(&p);
    xs.push_back(p.x);
    ASSERT_LT(++polls, 100);
  }
  EXPECT_FALSE(xs.empty());
  EXPECT_EQ(xs.back(), 170);  // where the button came up
  // The loop read the state without dispatching anything.
  EXPECT_TRUE(log.trace({WM_MOUSEMOVE, WM_LBUTTONUP}).empty());
  pumpMessages();
  EXPECT_EQ(log.trace({WM_LBUTTONUP}).size(), 1u);
}

TEST_F(InputTest, MouseLeaveIsReportedOnceTracked) {
  winInjectMouseMove(POINT{110, 110});
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, left, HOVER_DEFAULT};
  EXPECT_TRUE(TrackMouseEvent(&tme));
  winInjectMouseMove(POINT{115, 110});
  winInjectMouseMove(POINT{250, 110});
  winInjectMouseMove(POINT{110, 110});
  winInjectMouseMove(POINT{250, 110});
  pumpMessages();
  EXPECT_EQ(log.trace({WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(InputTest, ClickOnAnInactiveTopLevelActivatesIt) {
  HWND other = log.create("other", WS_POPUP | WS_VISIBLE, 400, 100, 50, 50);
  EXPECT_EQ(GetActiveWindow(), other);
  log.clear();
  winInjectMouseButton(VK_LBUTTON, true, POINT{150, 150});
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(log.trace({WM_MOUSEACTIVATE}), (Trace{"left:MOUSEACTIVATE", "top:MOUSEACTIVATE"}));
  // A disabled window gets no mouse input.
  EnableWindow(top, FALSE);
  log.clear();
  winInjectMouseButton(VK_LBUTTON, false, POINT{150, 150});
  pumpMessages();
  EXPECT_TRUE(log.trace({WM_LBUTTONUP}).empty());
}

}  // namespace
