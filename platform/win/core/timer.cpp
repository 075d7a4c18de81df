// The clock and window timers. WM_TIMER is made when a queue has nothing else to give, at most once per
// timer however long it was overdue, as the program's animation and gathering timers expect.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win/core/wincore_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

// While this is set, nowMs() reads g_testNow, which stands still until winDriverAdvanceClock or
// Sleep moves it.
std::atomic<bool> g_testClock{false};
std::atomic<uint64_t> g_testNow{1000000};

// Counts milliseconds from the first call, on a steady clock so that changes to the system time
// cannot move timers.
uint64_t realNow() {
  static const auto start = std::chrono::steady_clock::now();
  auto d = std::chrono::steady_clock::now() - start;
  return 1000000 + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

std::mutex g_idLock;
UINT_PTR g_nextId = 1;

void wakeAllQueues();

}  // namespace

uint64_t nowMs() { return g_testClock ? g_testNow.load() : realNow(); }
bool testClock() { return g_testClock; }

// Copies the due timers under the lock, filters them outside it and picks the one due earliest; on
// a tie the first in the list wins. With remove false nothing is rearmed, so the same timer is
// found again by the next call.
bool takeTimerMessage(ThreadQueue &q, HWND filter, bool remove, bool timers, bool systemTimers, MSG *out) {
  uint64_t now = nowMs();
  std::vector<Timer> due;
  {
    std::lock_guard<std::mutex> g(q.lock);
    for (const Timer &t : q.timers)
      if (t.due <= now && (t.system ? systemTimers : timers)) due.push_back(t);
  }
  // The window filter looks at the tree, so it runs outside the queue's lock.
  const Timer *best = nullptr;
  // A filter of -1 asks for messages that belong to no window, so it passes only timers set
  // without one.
  const HWND threadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
  for (const Timer &t : due) {
    if (filter == threadOnly ? t.hwnd != nullptr : (filter && t.hwnd != filter && !IsChild(filter, t.hwnd))) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  *out = MSG{best->hwnd, best->system ? WM_SYSTIMER : WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now), {0, 0}};
  if (remove) {
    std::lock_guard<std::mutex> g(q.lock);
    // The lock was released in between, so the timer is looked up again by its key and may be
    // gone. The next due time counts from now: a 10 ms timer due at 100 but taken at 135 is next
    // due at 145, and the missed ticks are not made up.
    for (Timer &t : q.timers)
      if (t.hwnd == best->hwnd && t.id == best->id && t.system == best->system) t.due = now + t.elapse;
  }
  return true;
}

// -1 means that no timer limits the wait. That also holds on the test clock, where real waiting
// brings no timer nearer and winDriverAdvanceClock wakes the queues instead.
int64_t msToNextTimer(ThreadQueue &q) {
  if (g_testClock) return -1;
  std::lock_guard<std::mutex> g(q.lock);
  if (q.timers.empty()) return -1;
  uint64_t due = q.timers.front().due;
  for (const Timer &t : q.timers) due = std::min(due, t.due);
  uint64_t now = nowMs();
  return due <= now ? 0 : static_cast<int64_t>(due - now);
}

// Drops the layer's own timers as well as the program's. The handle must still resolve, so
// finalDestroy calls this before it unregisters the window.
void killTimersOf(HWND hwnd) {
  Window *w = findWindow(hwnd);
  if (!w) return;
  std::lock_guard<std::mutex> g(w->queue->lock);
  auto &ts = w->queue->timers;
  ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer &t) { return t.hwnd == hwnd; }), ts.end());
}

void setSystemTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Window *w = findWindow(hwnd);
  if (!w) return;
  std::shared_ptr<ThreadQueue> q = w->queue;
  uint64_t due = nowMs() + elapse;
  {
    std::lock_guard<std::mutex> g(q->lock);
    auto &ts = q->timers;
    // Setting the same window and id again replaces the earlier system timer instead of adding a
    // second.
    ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer &t) { return t.system && t.hwnd == hwnd && t.id == id; }),
             ts.end());
    ts.push_back(Timer{hwnd, id, elapse, due, proc, true});
  }
  // The thread may be asleep on a wait worked out without this timer, so it must work it out
  // again.
  wakeQueue(*q);
}

void killSystemTimer(HWND hwnd, UINT_PTR id) {
  Window *w = findWindow(hwnd);
  if (!w) return;
  std::lock_guard<std::mutex> g(w->queue->lock);
  auto &ts = w->queue->timers;
  ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer &t) { return t.system && t.hwnd == hwnd && t.id == id; }),
           ts.end());
}

namespace {
// Queues are gathered under the registry lock and woken after it is released. The current thread's
// queue is added by hand, as it may have timers but no window; sorting and unique make sure each
// queue is woken once.
void wakeAllQueues() {
  std::vector<std::shared_ptr<ThreadQueue>> qs;
  {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    for (Window *t : topLevels()) qs.push_back(t->queue);
  }
  qs.push_back(currentQueue());
  std::sort(qs.begin(), qs.end());
  qs.erase(std::unique(qs.begin(), qs.end()), qs.end());
  for (auto &q : qs) wakeQueue(*q);
}
}  // namespace

}  // namespace qvw

using namespace qvw;

void winDriverUseTestClock(bool on) {
  // The test clock takes over at the present time, so timers already set keep their distance.
  // Switching it on twice does not reset it.
  if (on && !g_testClock) g_testNow = realNow();
  g_testClock = on;
}

void winDriverAdvanceClock(DWORD ms) {
  g_testNow += ms;
  wakeAllQueues();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    Window *w = liveWindow(hwnd);
    if (!w) return 0;
    if (w->threadId != currentThreadId()) {
      setLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    q = w->queue;
  } else {
    q = currentQueue();
    std::lock_guard<std::mutex> g(g_idLock);
    // Without a window the caller's id is ignored and a fresh one is handed out, which KillTimer
    // needs later.
    id = g_nextId++;
  }
  // Very short periods are raised, so 0 becomes 10 ms.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  uint64_t due = nowMs() + elapse;
  {
    std::lock_guard<std::mutex> g(q->lock);
    // The same window and id rearm the existing timer in place, and its period starts over from
    // now. A system timer with the same id is left alone.
    for (Timer &t : q->timers)
      if (t.hwnd == hwnd && t.id == id && !t.system) {
        t.elapse = elapse;
        t.due = due;
        t.proc = proc;
        return hwnd ? (id ? id : 1) : id;
      }
    q->timers.push_back(Timer{hwnd, id, elapse, due, proc});
  }
  wakeQueue(*q);
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    Window *w = findWindow(hwnd);
    if (!w) {
      setLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->queue;
  } else {
    q = currentQueue();
  }
  std::lock_guard<std::mutex> g(q->lock);
  auto &ts = q->timers;
  auto it = std::find_if(ts.begin(), ts.end(), [&](const Timer &t) { return t.hwnd == hwnd && t.id == id && !t.system; });
  if (it == ts.end()) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ts.erase(it);
  return TRUE;
}

// Wraps to 0 after 2^32 ms, about 49.7 days; GetTickCount64 does not.
DWORD GetTickCount() { return static_cast<DWORD>(nowMs()); }
ULONGLONG GetTickCount64() { return nowMs(); }
DWORD timeGetTime() { return static_cast<DWORD>(nowMs()); }

void Sleep(DWORD ms) {
  // On the test clock a sleep moves time forward and returns at once.
  if (g_testClock) {
    winDriverAdvanceClock(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
