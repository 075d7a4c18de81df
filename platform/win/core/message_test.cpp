/*
 * Exercises sending, posting, filtering, timers, painting, focus and capture through real windows
 * and threads, and checks which messages arrive and in what order. Many tests create windows
 * through a MsgLog, clear it so that creation messages do not count, act, pump the queue, and then
 * compare a trace limited to the messages of interest. A hook on the log can answer a message
 * itself through its result pointer. Tests with a second thread hand window handles and answers
 * over in atomics, and join that thread before they end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

using Trace = std::vector<std::string>;

TEST(Message, SentMessagesRunAtOncePostedOnesInOrderWhenPumped) {
  MsgLog log;
  HWND h = log.create("w", WS_POPUP, 0, 0, 10, 10);
  log.clear();
  PostMessageA(h, WM_USER, 1, 0);
  // Runs the window procedure before it returns, so USER+1 is logged ahead of the older posted
  // USER.
  SendMessageA(h, WM_USER + 1, 0, 0);
  PostMessageA(h, WM_USER + 2, 0, 0);
  EXPECT_EQ(log.trace({WM_USER, WM_USER + 1, WM_USER + 2}), (Trace{"w:USER+1"}));
  pumpMessages();
  EXPECT_EQ(log.trace({WM_USER, WM_USER + 1, WM_USER + 2}), (Trace{"w:USER+1", "w:USER", "w:USER+2"}));
}

TEST(Message, PeekFiltersByWindowAndRange) {
  MsgLog log;
  HWND a = log.create("a", WS_POPUP, 0, 0, 10, 10);
  HWND b = log.create("b", WS_POPUP, 0, 0, 10, 10);
  HWND achild = log.create("ac", WS_CHILD, 0, 0, 5, 5, a, 1);
  // The queue now gets USER for b, USER+1 for achild, USER+2 for a and USER+5 for no window. The
  // filtered peeks below take from the middle of it, and the last two show that the rest kept its
  // order.
  PostMessageA(b, WM_USER, 0, 0);
  PostMessageA(achild, WM_USER + 1, 0, 0);
  PostMessageA(a, WM_USER + 2, 0, 0);
  PostThreadMessageA(GetWindowThreadProcessId(a, nullptr), WM_USER + 5, 0, 0);
  MSG m;
  // A window filter takes in the window's children.
  ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  // PM_NOREMOVE leaves USER+2 queued, which is why the last successful peek can still return it
  // for window a.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 5, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  // A window filter of -1 selects messages that belong to no window, here the one from
  // PostThreadMessageA.
  ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_EQ(m.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(Message, MessagesOfADestroyedWindowAreDropped) {
  MsgLog log;
  HWND a = log.create("a", WS_POPUP, 0, 0, 10, 10);
  PostMessageA(a, WM_USER, 0, 0);
  DestroyWindow(a);
  MSG m;
  // The range admits WM_USER alone, so other messages left by the destruction cannot make the
  // check fail.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

// The loop shape the program's modal loops use: it ends on WM_QUIT and posts it again for the outer loop.
bool innerLoop(bool *done) {
  MSG m;
  while (!*done) {
    // GetMessageA returns zero for WM_QUIT and has then taken it off the queue, so without the new
    // post the outer loop would wait on.
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}

// The outer loop dispatches USER, whose hook posts USER+1 and enters innerLoop. That loop
// dispatches USER+1, whose hook posts a quit with code 3. innerLoop posts the 3 again and returns
// false, the hook unwinds, and the outer GetMessageA ends on the same code.
TEST(Message, NestedLoopEndsOnQuitAndPassesItOn) {
  MsgLog log;
  HWND h = log.create("w", WS_POPUP, 0, 0, 10, 10);
  // Stays false throughout, so the quit is the one way out of innerLoop.
  bool done = false;
  int depth = 0;
  log.hook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT *) {
    if (msg == WM_USER) {
      ++depth;
      PostMessageA(h, WM_USER + 1, 0, 0);
      EXPECT_FALSE(innerLoop(&done));
      --depth;
    }
    if (msg == WM_USER + 1) PostQuitMessage(3);
    return false;
  };
  PostMessageA(h, WM_USER, 0, 0);
  MSG m;
  int loops = 0;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    DispatchMessageA(&m);
    ++loops;
  }
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(depth, 0);
  // The outer loop dispatched just USER; the inner loop took USER+1.
  EXPECT_EQ(loops, 1);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(Message, CrossThreadSendRunsInTheReceiversRetrieval) {
  MsgLog log;
  HWND h = log.create("w", WS_POPUP, 0, 0, 10, 10);
  // 0 means not handled yet, 1 handled on the thread that made the window, 2 on another thread.
  std::atomic<DWORD> handledOn{0};
  const std::thread::id ui = std::this_thread::get_id();
  log.hook = [&](HWND, UINT msg, WPARAM w, LPARAM, LRESULT *r) {
    if (msg != WM_USER) return false;
    handledOn = std::this_thread::get_id() == ui ? 1 : 2;
    *r = static_cast<LRESULT>(w * 2);
    return true;
  };
  // Zero doubles as "no answer yet" for the loop below, so the hook has to reply with something
  // else: 21 * 2 = 42.
  std::atomic<LRESULT> answer{0};
  PostMessageA(h, WM_USER + 2, 0, 0);
  log.clear();
  std::thread worker([&] {
    // Blocks until the window's thread has answered, so USER+1 is posted after USER has been
    // handled and lands behind USER+2.
    answer = SendMessageA(h, WM_USER, 21, 0);
    PostMessageA(h, WM_USER + 1, 0, 0);
  });
  // A retrieval whose filter matches nothing still answers sent messages, and leaves posted ones queued.
  MSG m;
  while (!answer) PeekMessageA(&m, nullptr, WM_USER + 9, WM_USER + 9, PM_REMOVE);
  // The answer can arrive before the worker has posted USER+1; joining first makes sure the pump
  // finds it.
  worker.join();
  pumpMessages();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(handledOn, 1u);
  EXPECT_EQ(log.trace({WM_USER, WM_USER + 1, WM_USER + 2}), (Trace{"w:USER", "w:USER+2", "w:USER+1"}));
}

// The first thread sends USER with 4 and blocks. The other thread's window procedure sends USER+1
// back to it, which the hook answers with 4 * 10 = 40 while the first send is still open. The
// other side adds 1, so the first send returns 41.
TEST(Message, SendsBetweenTwoWaitingThreadsDoNotDeadlock) {
  MsgLog log;
  HWND mine = log.create("mine", WS_POPUP, 0, 0, 10, 10);
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> stop{false};
  std::thread other([&] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvOtherThread";
    // A lambda has to be free of captures to serve as a window procedure, so the window to call
    // back travels in lParam.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // Answering needs a message back to the first thread while it is blocked in its own send.
      if (m == WM_USER) return SendMessageA(reinterpret_cast<HWND>(l), WM_USER + 1, w, 0) + 1;
      return DefWindowProcA(h, m, w, l);
    };
    RegisterClassExA(&wc);
    HWND h = CreateWindowExA(0, "QvOtherThread", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Storing the handle tells the first thread that the window exists and can be sent to.
    theirs = h;
    MSG m;
    // Polls instead of blocking in GetMessageA, so that stop is noticed without a message to wake
    // the thread.
    while (!stop) {
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      std::this_thread::yield();
    }
    // A window has to be destroyed by the thread that created it.
    DestroyWindow(h);
  });
  while (!theirs) std::this_thread::yield();
  log.hook = [](HWND, UINT msg, WPARAM w, LPARAM, LRESULT *r) {
    if (msg != WM_USER + 1) return false;
    *r = static_cast<LRESULT>(w * 10);
    return true;
  };
  EXPECT_EQ(SendMessageA(theirs, WM_USER, 4, reinterpret_cast<LPARAM>(mine)), 41);
  stop = true;
  other.join();
}

TEST(Message, SendNotifyAcrossThreadsDoesNotWait) {
  MsgLog log;
  HWND h = log.create("w", WS_POPUP, 0, 0, 10, 10);
  // If this call waited for the window's thread, the join below would never return, as that thread
  // is not retrieving messages.
  std::thread worker([&] { EXPECT_TRUE(SendNotifyMessageA(h, WM_USER, 5, 0)); });
  worker.join();  // returned before this thread looked at its queue
  // Clearing after the join proves that the pump, and nothing earlier, delivers USER.
  log.clear();
  pumpMessages();
  EXPECT_EQ(log.trace({WM_USER}), (Trace{"w:USER"}));
}

TEST(Message, TimersFireOnTheTestClockOncePerDueTime) {
  // The clock setting outlives the test's objects, so the last line switches it back for the tests
  // that follow.
  winDriverUseTestClock(true);
  MsgLog log;
  HWND h = log.create("w", WS_POPUP, 0, 0, 10, 10);
  const DWORD start = GetTickCount();
  EXPECT_EQ(SetTimer(h, 16001, 333, nullptr), 16001u);
  SetTimer(h, 10000, 50, nullptr);
  log.clear();
  pumpMessages();
  EXPECT_TRUE(log.trace({WM_TIMER}).empty());
  // At 60 the 50 timer is due and the 333 timer is not.
  winDriverAdvanceClock(60);
  pumpMessages();
  ASSERT_EQ(log.trace({WM_TIMER}).size(), 1u);
  EXPECT_EQ(log.messages.back().wParam, 10000u);
  // Long overdue, a timer still comes once.
  winDriverAdvanceClock(400);
  log.clear();
  pumpMessages();
  // At 460 both timers are overdue, the 50 one several times over, and each gives a single
  // message.
  EXPECT_EQ(log.trace({WM_TIMER}).size(), 2u);
  // Setting a timer again restarts it.
  SetTimer(h, 16001, 333, nullptr);
  // Restarted at 460, timer 16001 is next due at 793, and the clock now reads 760. Without the
  // restart its old period could have ended by then.
  winDriverAdvanceClock(300);
  log.clear();
  pumpMessages();
  for (auto &m : log.messages) EXPECT_NE(m.wParam, 16001u);
  EXPECT_TRUE(KillTimer(h, 10000));
  EXPECT_FALSE(KillTimer(h, 10000));
  Sleep(1000);  // the test clock moves without waiting
  // 60 + 400 + 300 from the advances and 1000 from Sleep make 1760.
  EXPECT_GE(GetTickCount() - start, 1760u);
  DestroyWindow(h);
  winDriverUseTestClock(false);
}

TEST(Message, PaintComesAfterPostedMessagesAndBeginPaintValidates) {
  MsgLog log;
  HWND h = log.create("w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
  HWND c = log.create("c", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, h, 1);
  // Gets the first paint of both windows out of the way, so that the later traces hold just what
  // the test invalidates.
  pumpMessages();
  log.clear();
  RECT r{0, 0, 8, 8};
  InvalidateRect(h, &r, TRUE);
  PostMessageA(h, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  RECT upd;
  // Retrieving USER has painted nothing, so the update region is still the whole invalidated
  // rectangle.
  EXPECT_TRUE(GetUpdateRect(h, &upd, FALSE));
  EXPECT_EQ(upd, r);
  pumpMessages();
  // The parent does not clip its children, so the child under the rectangle paints too.
  EXPECT_EQ(log.trace({WM_PAINT, WM_ERASEBKGND}), (Trace{"w:PAINT", "w:ERASEBKGND", "c:PAINT", "c:ERASEBKGND"}));
  EXPECT_FALSE(GetUpdateRect(h, &upd, FALSE));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));

  log.clear();
  InvalidateRect(c, nullptr, FALSE);
  UpdateWindow(h);  // paints at once, children included
  // The parent has nothing to paint and is skipped, and the child was invalidated without erase,
  // so no ERASEBKGND appears.
  EXPECT_EQ(log.trace({WM_PAINT, WM_ERASEBKGND}), (Trace{"c:PAINT"}));
  // With this style, invalidating the parent no longer spreads to the child.
  SetWindowLongPtrA(h, GWL_STYLE, GetWindowLongPtrA(h, GWL_STYLE) | WS_CLIPCHILDREN);
  log.clear();
  InvalidateRect(h, nullptr, FALSE);
  pumpMessages();
  EXPECT_EQ(log.trace({WM_PAINT}), (Trace{"w:PAINT"}));
}

TEST(Message, CaptureAndFocusMessages) {
  MsgLog log;
  HWND top = log.create("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND a = log.create("a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
  HWND b = log.create("b", WS_CHILD | WS_VISIBLE, 50, 0, 50, 50, top, 2);
  log.clear();
  SetFocus(a);
  SetFocus(b);
  // The trace opens with top losing the focus, so top already had it before the first SetFocus.
  EXPECT_EQ(log.trace({WM_SETFOCUS, WM_KILLFOCUS}), (Trace{"top:KILLFOCUS", "a:SETFOCUS", "a:KILLFOCUS", "b:SETFOCUS"}));
  log.clear();
  SetCapture(a);
  SetCapture(b);
  ReleaseCapture();
  // The message goes to the window that loses the capture: a when b takes it, b on release.
  EXPECT_EQ(log.trace({WM_CAPTURECHANGED}), (Trace{"a:CAPTURECHANGED", "b:CAPTURECHANGED"}));
  EXPECT_EQ(GetCapture(), nullptr);
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);  // a disabled window loses the focus
}

TEST(Message, ASendToAThreadThatEndsIsAnsweredWithZero) {
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> go{false};
  std::thread other([&] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvEndingThread";
    wc.lpfnWndProc = DefWindowProcA;
    RegisterClassExA(&wc);
    theirs = CreateWindowExA(0, "QvEndingThread", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    while (!go) std::this_thread::yield();
    // Ends without ever looking at its queue again.
  });
  while (!theirs) std::this_thread::yield();
  // Starts at -1 so that an answer of zero can be told from no answer.
  std::atomic<LRESULT> answer{-1};
  std::thread sender([&] { answer = SendMessageA(theirs, WM_GETTEXTLENGTH, 0, 0); });
  // Nothing orders the send against the thread's end, so zero has to come back whether the message
  // was already waiting or arrives late.
  go = true;
  other.join();
  sender.join();
  EXPECT_EQ(answer, 0);
}

}  // namespace
