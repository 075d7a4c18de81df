/*
 * Runs a UCWMessageLoop on the test's own thread against one window and checks idle passes, filter
 * order, failed retrieval and flag-ended runs. recordProc notes chosen messages in g_received,
 * while the idle handler and the filters note their own calls. Where messages must arrive at a
 * given moment, the first idle call starts a helper thread that posts them, so the loop is known
 * to be running and out of messages by then.
 */
#include "app/shell/ucwmessageloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win/windriver.h"

namespace {

std::vector<UINT> g_received;
volatile int32_t *g_clearOn = nullptr;
bool g_quitOnChar = false;

LRESULT recordProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MOUSEMOVE || m == WM_KEYDOWN || m == WM_CHAR || m >= WM_APP) g_received.push_back(m);
  // Lets a message handler end RunWhile from inside a dispatch.
  if (m == WM_APP + 9 && g_clearOn) *g_clearOn = 0;
  if (m == WM_CHAR && g_quitOnChar) PostQuitMessage(0);
  return DefWindowProcA(h, m, w, l);
}

struct CountingIdle : UCWIdleHandler {
  // Atomic because the helper thread reads it while the loop's thread counts.
  std::atomic<int> calls{0};
  std::function<void(int)> onCall;
  BOOL OnIdle() override {
    const int n = ++calls;
    if (onCall) onCall(n);
    return TRUE;
  }
};

struct RecordingFilter : UCWMessageFilter {
  RecordingFilter(int name, std::vector<int> &asked, UINT swallow = 0) : name(name), asked(asked), swallow(swallow) {}
  int name;
  std::vector<int> &asked;
  UINT swallow;
  BOOL PreTranslateMessage(MSG *msg) override {
    // Keyboard and other lower-numbered messages are not noted, so they cannot disturb the
    // expected order.
    if (msg->message < WM_APP) return FALSE;
    asked.push_back(name);
    return msg->message == swallow;
  }
};

class MessageLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = recordProc;
      wc.lpszClassName = "LoopTestWindow";
      RegisterClassExA(&wc);
      registered = true;
    }
    window = CreateWindowExA(0, "LoopTestWindow", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    g_received.clear();
  }
  void TearDown() override {
    // The helper sends to the window, so it has to finish before the window goes; the drain below
    // keeps leftovers from the next test.
    if (helper.joinable()) helper.join();
    DestroyWindow(window);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // From the helper thread: returns once the loop's thread has come to retrieve messages again.
  void sync() { SendMessageA(window, WM_NULL, 0, 0); }

  HWND window = nullptr;
  std::thread helper;
  UCWMessageLoop loop;
};

TEST_F(MessageLoop, MouseMovesAfterAnIdlePassCallNoIdleAndOneKeyCallsOne) {
  CountingIdle idle;
  loop.AddIdleHandler(&idle);
  idle.onCall = [&](int n) {
    if (n != 1) return;
    // Each move arrives alone, once the loop has found its queue empty.
    helper = std::thread([&] {
      for (int i = 0; i < 100; ++i) {
        PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
        sync();
      }
      sync();
      PostMessageA(window, WM_KEYDOWN, 'A', 0);
      // Gives up after about 5 s (500 waits of 10 ms), so a loop that never calls idle again fails
      // the count instead of hanging.
      for (int wait = 0; wait < 500 && idle.calls < 2; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      sync();
      // Posted as a plain message because PostQuitMessage would address the helper's own queue.
      PostMessageA(window, WM_QUIT, 7, 0);
    });
  };
  EXPECT_EQ(loop.Run(), 7);
  // One call for the pass armed at the start, one for the key; the 100 moves arm nothing.
  EXPECT_EQ(idle.calls, 2);
  EXPECT_EQ(std::count(g_received.begin(), g_received.end(), WM_MOUSEMOVE), 100);
}

TEST_F(MessageLoop, FiltersAreAskedLastFirstAndOneMaySwallow) {
  std::vector<int> asked;
  RecordingFilter first(1, asked), second(2, asked), last(3, asked, WM_APP + 1);
  loop.AddMessageFilter(&first);
  loop.AddMessageFilter(&second);
  loop.AddMessageFilter(&last);
  PostMessageA(window, WM_APP, 0, 0);
  PostMessageA(window, WM_APP + 1, 0, 0);
  PostMessageA(window, WM_KEYDOWN, 'A', 0);  // translated: a WM_CHAR follows
  g_quitOnChar = true;
  EXPECT_EQ(loop.Run(), 0);
  g_quitOnChar = false;
  // WM_APP passes 3, 2 and 1; WM_APP + 1 stops at 3 and so is absent from g_received.
  EXPECT_EQ(asked, (std::vector<int>{3, 2, 1, 3}));
  EXPECT_EQ(g_received, (std::vector<UINT>{WM_APP, WM_KEYDOWN, WM_CHAR}));

  EXPECT_TRUE(loop.RemoveMessageFilter(&second));
  EXPECT_FALSE(loop.RemoveMessageFilter(&second));
  // Added again, as a tool tip made anew adds itself: still asked once, and one removal takes it off.
  loop.AddMessageFilter(&first);
  asked.clear();
  PostMessageA(window, WM_APP, 0, 0);
  PostMessageA(window, WM_QUIT, 0, 0);
  loop.Run();
  EXPECT_EQ(asked, (std::vector<int>{3, 1}));
  EXPECT_TRUE(loop.RemoveMessageFilter(&first));
  EXPECT_FALSE(loop.RemoveMessageFilter(&first));
}

TEST_F(MessageLoop, AFailedRetrievalNeitherEndsTheLoopNorRearmsIdle) {
  CountingIdle idle;
  loop.AddIdleHandler(&idle);
  idle.onCall = [&](int n) {
    if (n != 1) return;
    // The next GetMessageA fails; Pump then goes round with idle still unarmed, so the count stays
    // at 1.
    winDriverFailGetMessage(1);
    helper = std::thread([&] {
      sync();
      PostMessageA(window, WM_QUIT, 3, 0);
    });
  };
  EXPECT_EQ(loop.Run(), 3);
  EXPECT_EQ(idle.calls, 1);
}

TEST_F(MessageLoop, RunWhileEndsOnItsFlagAndPassesQuitOn) {
  CountingIdle idle;
  loop.AddIdleHandler(&idle);
  volatile int32_t flag = 0;
  PostMessageA(window, WM_APP, 0, 0);
  // The flag is 0 on entry, so WM_APP stays queued and the second run below receives it first.
  EXPECT_EQ(loop.RunWhile(&flag), 0);
  EXPECT_EQ(idle.calls, 0);
  EXPECT_TRUE(g_received.empty());

  // Cleared by a handler: the loop answers that message's wParam before waiting again.
  flag = 1;
  g_clearOn = &flag;
  PostMessageA(window, WM_APP + 9, 42, 0);
  EXPECT_EQ(loop.RunWhile(&flag), 42);
  g_clearOn = nullptr;
  EXPECT_EQ(g_received, (std::vector<UINT>{WM_APP, WM_APP + 9}));

  flag = 1;
  PostQuitMessage(5);
  EXPECT_EQ(loop.RunWhile(&flag), 5);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 5u);
}

}  // namespace
