#include <gtest/gtest.h>

#include <thread>

#include <vector>

#include "platform/ulw/ulhooks.h"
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

TEST_F(InputTest, TheWheelGoesToTheWindowUnderThePointerElseToTheFocus) {
  SetFocus(left);
  pumpMessages();
  struct Case {
    POINT at;
    HWND disabled;
    const char *first;  // the window the wheel reaches first, or none
  } cases[] = {{{250, 130}, nullptr, "right:MOUSEWHEEL"}, {{150, 130}, nullptr, "left:MOUSEWHEEL"},
               {{900, 900}, nullptr, "left:MOUSEWHEEL"},  {{250, 130}, right, "top:MOUSEWHEEL"},
               {{250, 130}, top, nullptr}};  // the owner of a modal dialog stays still
  for (const Case &c : cases) {
    if (c.disabled) EnableWindow(c.disabled, FALSE);
    log.clear();
    winInjectMouseWheel(-WHEEL_DELTA, c.at, false);
    pumpMessages();
    if (c.disabled) EnableWindow(c.disabled, TRUE);
    const Trace seen = log.trace({WM_MOUSEWHEEL});
    if (!c.first) {
      EXPECT_TRUE(seen.empty()) << seen.front();
    } else {
      ASSERT_FALSE(seen.empty()) << c.first;
      EXPECT_EQ(seen.front(), c.first);
    }
  }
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

// A drag ends when its window stops being the person's: another window takes the keyboard, or the window
// (or one it lies in) is disabled for a modal dialog. The holder hears of it; another window's activation
// leaves a pointer held elsewhere alone.
TEST_F(InputTest, ThePointerHeldGoesWithItsWindowsActivationOrEnabling) {
  const HWND other = log.create("other", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100);
  const HWND third = log.create("third", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100);
  struct Case {
    const char *what;
    HWND holder;
    void (*lose)(HWND top, HWND other, HWND third);
    bool kept;
  } cases[] = {
      {"another window activated", left, [](HWND, HWND o, HWND) { SetActiveWindow(o); }, false},
      {"its top-level disabled", left, [](HWND t, HWND, HWND) { EnableWindow(t, FALSE); }, false},
      {"the holder disabled", right, [](HWND, HWND, HWND) { EnableWindow(GetCapture(), FALSE); }, false},
      {"another pair's activation", third, [](HWND, HWND o, HWND) { SetActiveWindow(o); }, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetActiveWindow(top);
    SetCapture(c.holder);
    pumpMessages();
    log.clear();
    c.lose(top, other, third);
    pumpMessages();
    EXPECT_EQ(GetCapture(), c.kept ? c.holder : nullptr);
    EXPECT_EQ(log.trace({WM_CAPTURECHANGED}).size(), c.kept ? 0u : 1u);
    EnableWindow(top, TRUE);
    EnableWindow(right, TRUE);
    ReleaseCapture();
  }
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

// The desktop stamps each press when the button went: a program busy over the first press still sees
// a quick second one as a double click, and two presses far apart never make one, however soon the
// program hears of them.
TEST_F(InputTest, ADoubleClickIsTimedByThePressesOwnTimes) {
  winDriverUseTestClock(true);
  POINT p{120, 120};
  const struct {
    uint64_t first, second;
    DWORD busyMs;
  } pairs[] = {{5000, 5070, 900}, {9000, 9600, 10}};
  for (const auto &pair : pairs) {
    winInjectMouseButtonAt(VK_LBUTTON, true, p, pair.first);
    winInjectMouseButtonAt(VK_LBUTTON, false, p, 0);
    winDriverAdvanceClock(pair.busyMs);
    winInjectMouseButtonAt(VK_LBUTTON, true, p, pair.second);
    winInjectMouseButtonAt(VK_LBUTTON, false, p, 0);
    winDriverAdvanceClock(1000);
  }
  pumpMessages();
  EXPECT_EQ(log.trace({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (Trace{"left:LBUTTONDOWN", "left:LBUTTONDBLCLK", "left:LBUTTONDOWN", "left:LBUTTONDOWN"}));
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

// A key read from the queue keeps the modifiers it was typed with, though they were let go before it was read.
TEST_F(InputTest, AKeyInHandAnswersTheShiftItWasTypedWith) {
  SetFocus(right);
  winInjectKey(VK_SHIFT, true);
  winInjectKey('6', true);
  winInjectKey('6', false);
  winInjectKey(VK_SHIFT, false);
  MSG m{};
  bool seen = false;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_KEYDOWN && m.wParam == '6') {
      seen = true;
      EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
      EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
    }
    DispatchMessageA(&m);
  }
  EXPECT_TRUE(seen);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000) << "with no key in hand, the keys as they are";
}

// The libraries' hook (the shortcut table, the text edit) reads a quick chord as typed too.
TEST_F(InputTest, TheLibrariesKeyHookReadsAQuickChordAsTyped) {
  SetFocus(right);
  winInjectKey(VK_CONTROL, true);
  winInjectKey('A', true);
  winInjectKey('A', false);
  winInjectKey(VK_CONTROL, false);
  MSG m{};
  int heldAtA = -1;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_KEYDOWN && m.wParam == 'A') heldAtA = ulGetKeyState(VK_CONTROL);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(heldAtA, 1);
  EXPECT_EQ(ulGetKeyState(VK_CONTROL), 0);
}

TEST_F(InputTest, TypedCharactersCarryAScanCodeAndPostedOnesNone) {
  SetFocus(right);
  winInjectKey('B', true);
  winInjectChars("b-\x82\xa0");
  PostMessageA(right, WM_CHAR, 'c', 1);
  pumpMessages();
  std::vector<std::pair<WPARAM, int>> scans;
  for (auto &m : log.messages)
    if (m.msg == WM_CHAR) scans.emplace_back(m.wParam, static_cast<int>((m.lParam >> 16) & 0xFF));
  // Posted messages come before input, as they do in the system.
  EXPECT_EQ(scans, (std::vector<std::pair<WPARAM, int>>{
                       {'c', 0}, {'b', 'B'}, {'b', 'B'}, {'-', VK_OEM_MINUS}, {0x82, VK_PROCESSKEY}, {0xa0, VK_PROCESSKEY}}));
  winInjectKey('B', false);
}

// The libraries below the window system (tools' Shift and Ctrl, accelerators) read keys through their hook.
TEST_F(InputTest, TheLibrariesKeyHookSeesTheKeysHeld) {
  EXPECT_EQ(ulGetKeyState(VK_SHIFT), 0);
  winInjectKey(VK_SHIFT, true);
  pumpMessages();
  EXPECT_EQ(ulGetKeyState(VK_SHIFT), 1);
  EXPECT_EQ(ulGetKeyState(VK_CONTROL), 0);
  winInjectKey(VK_SHIFT, false);
  pumpMessages();
  EXPECT_EQ(ulGetKeyState(VK_SHIFT), 0);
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

TEST_F(InputTest, AWorkerReadsTheButtonWithoutTakingInInput) {
  winInjectMouseButton(VK_LBUTTON, true, POINT{110, 110});
  winDriverQueuePolledInput([] { winInjectMouseButton(VK_LBUTTON, false, POINT{110, 110}); });
  SHORT seen = 0;
  std::thread([&] {
    // Every state query of a thread without windows, as a worker posting a message makes them.
    POINT p;
    GetCursorPos(&p);
    GetKeyState(VK_SHIFT);
    seen = GetAsyncKeyState(VK_LBUTTON);
  }).join();
  EXPECT_EQ(seen & 0x8000, 0x8000);  // the queued release stays for the window thread
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
  SHORT after = 1;
  std::thread([&] { after = GetAsyncKeyState(VK_LBUTTON); }).join();
  EXPECT_EQ(after & 0x8000, 0);
  pumpMessages();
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

TEST_F(InputTest, AClickActivatesUnlessTheWindowUnderItRefuses) {
  // An answer that is none of the four activates, as the plain one does.
  const struct Case {
    LRESULT answer;
    bool activates;
    bool eaten;
  } cases[] = {{MA_ACTIVATE, true, false}, {0, true, false}, {MA_NOACTIVATE, false, false},
               {MA_ACTIVATEANDEAT, true, true}, {MA_NOACTIVATEANDEAT, false, true}};
  HWND other = log.create("other", WS_POPUP | WS_VISIBLE, 400, 100, 50, 50);
  int x = 110;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    SetActiveWindow(other);
    x += 10;  // apart, so that no two presses make a double click
    log.hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT *result) {
      if (h != left || m != WM_MOUSEACTIVATE) return false;
      *result = c.answer;
      return true;
    };
    log.clear();
    winInjectMouseButton(VK_LBUTTON, true, POINT{x, 150});
    winInjectMouseButton(VK_LBUTTON, false, POINT{x, 150});
    pumpMessages();
    EXPECT_EQ(GetActiveWindow(), c.activates ? top : other);
    EXPECT_EQ(log.trace({WM_LBUTTONDOWN}).empty(), c.eaten);
  }
  log.hook = nullptr;
}

// Pen samples reach the window under the pen as packet messages in its client coordinates; the packets
// are read while the message is handled.
TEST_F(InputTest, TabletSamplesArePostedAsPacketMessages) {
  struct Got {
    HWND hwnd;
    UINT msg;
    std::vector<QVDPacket> packets;
  };
  std::vector<Got> got;
  log.hook = [&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT *) {
    if (m == WM_QVD_PACKETS || m == WM_QVD_PENDOWN || m == WM_QVD_PENUP) {
      auto *p = reinterpret_cast<const QVDPacket *>(w);
      got.push_back(Got{h, m, std::vector<QVDPacket>(p, p + l)});
    }
    return false;
  };
  WinTabletSample pen{250.5, 130.25, 0.5, 90, 60, 15, false, false, false};
  winInjectTabletDown(pen);
  WinTabletSample moves[3] = {pen, pen, pen};
  for (int i = 0; i < 3; ++i) moves[i].x += i + 1, moves[i].pressure = 0.25 * i;
  winInjectTabletMoves(moves, 3);
  QVDPacket last{};
  EXPECT_TRUE(winTabletState(&last));
  EXPECT_EQ(last.x, 253);  // the state table keeps screen coordinates
  WinTabletSample eraser = moves[2];
  eraser.eraser = true;
  winInjectTabletUp(eraser);
  EXPECT_FALSE(winTabletState(nullptr));
  WinTabletSample mouse{120, 110, 0.1, 30, 30, 30, false, true, true};
  winInjectTabletDown(mouse);
  pumpMessages();

  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].hwnd, right);
  EXPECT_EQ(got[0].msg, WM_QVD_PENDOWN);
  ASSERT_EQ(got[0].packets.size(), 1u);
  const QVDPacket &d = got[0].packets[0];
  EXPECT_EQ(d.x, 50);
  EXPECT_EQ(d.y, 30);
  EXPECT_DOUBLE_EQ(d.fx, 50.5);
  EXPECT_DOUBLE_EQ(d.fy, 30.25);
  EXPECT_DOUBLE_EQ(d.pressure, 0.5);
  EXPECT_DOUBLE_EQ(d.tiltDirection, 90);
  EXPECT_DOUBLE_EQ(d.tiltAngle, 60);
  EXPECT_DOUBLE_EQ(d.rotation, 15);
  EXPECT_EQ(d.pointerKind, QVD_POINTER_PEN);
  EXPECT_EQ(d.penKind, QVD_ANGLES_VALID);
  EXPECT_EQ(d.button, 0);

  EXPECT_EQ(got[1].msg, WM_QVD_PACKETS);
  ASSERT_EQ(got[1].packets.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[1].packets[static_cast<size_t>(i)].x, 51 + i);
    EXPECT_DOUBLE_EQ(got[1].packets[static_cast<size_t>(i)].pressure, 0.25 * i);
  }
  EXPECT_EQ(got[2].msg, WM_QVD_PENUP);
  EXPECT_EQ(got[2].packets[0].pointerKind, QVD_POINTER_ERASER);

  // A mouse presses with full pressure and no angles; its side button is not a left press.
  EXPECT_EQ(got[3].hwnd, left);
  const QVDPacket &m = got[3].packets[0];
  EXPECT_DOUBLE_EQ(m.pressure, 1.0);
  EXPECT_DOUBLE_EQ(m.tiltAngle, 0);
  EXPECT_EQ(m.penKind, 0);
  EXPECT_EQ(m.button, 1);
  winInjectTabletUp(mouse);
  pumpMessages();
  log.hook = nullptr;
}

}  // namespace
