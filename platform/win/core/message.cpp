// Per-thread message queues: sending within and across threads, posting, retrieval with filters,
// translation and dispatch.
#include <algorithm>

#include "platform/win/core/wincore_p.h"
#include "platform/win/core/winpos_p.h"

namespace qvw {

namespace {

struct PendingSend {
  std::shared_ptr<SentMessage> msg;
  std::shared_ptr<ThreadQueue> sender;
};

// Sent messages carry their sender so the receiver can wake it; kept beside the queue's own list.
std::mutex g_sendLock;
std::vector<PendingSend> g_senders;

std::shared_ptr<ThreadQueue> senderOf(const SentMessage *m) {
  std::lock_guard<std::mutex> g(g_sendLock);
  for (auto it = g_senders.begin(); it != g_senders.end(); ++it)
    if (it->msg.get() == m) {
      auto s = it->sender;
      g_senders.erase(it);
      return s;
    }
  return nullptr;
}

void complete(SentMessage *m, LRESULT result) {
  auto sender = senderOf(m);
  if (!sender) return;  // a notification, or answered already
  std::lock_guard<std::mutex> g(sender->lock);
  m->result = result;
  m->done = true;
  sender->wake.notify_all();
}

bool inRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// The windows a filter accepts: the window and its descendants, gathered before the queue is locked.
struct WindowFilter {
  HWND filter = nullptr;
  std::vector<HWND> accept;
  explicit WindowFilter(HWND f) : filter(f) {
    if (!f || f == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return;
    std::lock_guard<std::recursive_mutex> g(registryLock());
    if (Window *w = findWindow(f)) add(w);
  }
  void add(Window *w) {
    accept.push_back(w->handle);
    for (Window *c : w->children) add(c);
  }
  bool matches(HWND h) const {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return h == nullptr;
    return std::find(accept.begin(), accept.end(), h) != accept.end();
  }
};

// Runs the messages other threads have sent to this one. Returns whether any ran.
bool processSent(ThreadQueue &q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> m;
    {
      std::lock_guard<std::mutex> g(q.lock);
      if (q.sent.empty()) break;
      m = q.sent.front();
      q.sent.pop_front();
    }
    any = true;
    LRESULT r = 0;
    if (Window *w = findWindow(m->hwnd); w && w->threadId == q.threadId) {
      SentMessage *outer = q.replying;
      q.replying = m.get();
      r = callProc(w, m->msg, m->wParam, m->lParam);
      q.replying = outer;
    }
    complete(m.get(), r);
  }
  return any;
}

bool takeFrom(std::deque<MSG> &list, const WindowFilter &filter, UINT lo, UINT hi, bool remove, MSG *out) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!inRange(it->message, lo, hi) || !filter.matches(it->hwnd)) continue;
    *out = *it;
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

bool retrieve(MSG *out, HWND filter, UINT lo, UINT hi, bool remove) {
  auto q = currentQueue();
  processSent(*q);
  bool found = false;
  const WindowFilter wf(filter);
  {
    std::lock_guard<std::mutex> g(q->lock);
    found = takeFrom(q->posted, wf, lo, hi, remove, out) || takeFrom(q->input, wf, lo, hi, remove, out);
    if (!found && q->quit && inRange(WM_QUIT, lo, hi)) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, 0, {0, 0}};
      if (remove) q->quit = false;
      found = true;
    }
    if (!found) q->woken = false;
  }
  if (!found && inRange(WM_PAINT, lo, hi)) {
    if (Window *w = findPaintWindow(*q, filter)) {
      *out = MSG{w->handle, WM_PAINT, 0, 0, 0, {0, 0}};
      found = true;
    }
  }
  if (!found && (inRange(WM_TIMER, lo, hi) || inRange(WM_SYSTIMER, lo, hi)))
    found = takeTimerMessage(*q, filter, remove, inRange(WM_TIMER, lo, hi), inRange(WM_SYSTIMER, lo, hi), out);
  if (found) {
    if (!out->time) out->time = static_cast<DWORD>(nowMs());
    if (remove) q->last = *out;
  }
  return found;
}

void waitForWork(ThreadQueue &q) {
  int64_t timeout = msToNextTimer(q);
  if (onGuiThread()) {
    processNativeEvents(true, static_cast<int>(std::min<int64_t>(timeout, 1 << 30)));
    return;
  }
  std::unique_lock<std::mutex> lk(q.lock);
  auto ready = [&] { return q.woken || !q.sent.empty() || !q.posted.empty() || !q.input.empty() || q.quit; };
  if (timeout < 0)
    q.wake.wait(lk, ready);
  else
    q.wake.wait_for(lk, std::chrono::milliseconds(timeout), ready);
  q.woken = false;
}

LRESULT sendAcross(Window *w, UINT msg, WPARAM wParam, LPARAM lParam, bool notify) {
  auto target = w->queue;
  auto m = std::make_shared<SentMessage>(SentMessage{w->handle, msg, wParam, lParam});
  m->notify = notify;
  auto me = currentQueue();
  if (!notify) {
    std::lock_guard<std::mutex> g(g_sendLock);
    g_senders.push_back(PendingSend{m, me});
  }
  {
    std::lock_guard<std::mutex> g(target->lock);
    if (target->closed) {
      senderOf(m.get());
      return 0;
    }
    target->sent.push_back(m);
  }
  wakeQueue(*target);
  if (notify) return 0;
  // While waiting, answer what others send to this thread, so two threads that send to each other go on.
  for (;;) {
    processSent(*me);
    std::unique_lock<std::mutex> lk(me->lock);
    if (m->done) return m->result;
    if (!me->sent.empty()) continue;
    me->wake.wait(lk, [&] { return m->done || !me->sent.empty(); });
    if (m->done) return m->result;
  }
}

}  // namespace

void wakeQueue(ThreadQueue &q) {
  {
    std::lock_guard<std::mutex> g(q.lock);
    q.woken = true;
    q.wake.notify_all();
  }
  wakeGuiThread();
}

void closeQueue(ThreadQueue &q) {
  std::deque<std::shared_ptr<SentMessage>> waiting;
  {
    std::lock_guard<std::mutex> g(q.lock);
    q.closed = true;
    waiting.swap(q.sent);
  }
  for (auto &m : waiting) complete(m.get(), 0);
}

LRESULT sendTo(Window *w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (w->threadId == currentThreadId()) return callProc(w, msg, wParam, lParam);
  return sendAcross(w, msg, wParam, lParam, false);
}

void postInput(Window *w, const MSG &msg) {
  auto q = w->queue;
  {
    std::lock_guard<std::mutex> g(q->lock);
    q->input.push_back(msg);
  }
  wakeQueue(*q);
}

}  // namespace qvw

using namespace qvw;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    {
      std::lock_guard<std::recursive_mutex> g(registryLock());
      for (Window *t : topLevels()) tops.push_back(t->handle);
    }
    for (HWND h : tops)
      if (Window *w = findWindow(h)) sendTo(w, msg, wParam, lParam);
    return 0;
  }
  Window *w = liveWindow(hwnd);
  if (!w) return 0;
  return sendTo(w, msg, wParam, lParam);
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  if (w->threadId == currentThreadId())
    callProc(w, msg, wParam, lParam);
  else
    sendAcross(w, msg, wParam, lParam, true);
  return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessageA(currentThreadId(), msg, wParam, lParam);
  POINT pt{};
  GetCursorPos(&pt);
  MSG m{hwnd, msg, wParam, lParam, static_cast<DWORD>(nowMs()), pt};
  std::vector<std::shared_ptr<ThreadQueue>> targets;
  {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    if (hwnd == HWND_BROADCAST) {
      for (Window *t : topLevels()) {
        MSG b = m;
        b.hwnd = t->handle;
        std::lock_guard<std::mutex> q(t->queue->lock);
        t->queue->posted.push_back(b);
        targets.push_back(t->queue);
      }
    } else {
      Window *w = findWindow(hwnd);
      if (!w) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      std::lock_guard<std::mutex> q(w->queue->lock);
      w->queue->posted.push_back(m);
      targets.push_back(w->queue);
    }
  }
  for (auto &q : targets) wakeQueue(*q);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto q = threadId == currentThreadId() ? currentQueue() : queueOf(threadId);
  if (!q) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> g(q->lock);
    q->posted.push_back(MSG{nullptr, msg, wParam, lParam, static_cast<DWORD>(nowMs()), {0, 0}});
  }
  wakeQueue(*q);
  return TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return FALSE;
  if (onGuiThread() && !(removeMsg & PM_NOYIELD)) processNativeEvents(false, 0);
  return retrieve(msg, hwnd, filterMin, filterMax, removeMsg & PM_REMOVE) ? TRUE : FALSE;
}

namespace {
thread_local int t_failingRetrievals = 0;
}  // namespace

void winDriverFailGetMessage(int count) { t_failingRetrievals = count; }

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (t_failingRetrievals > 0) {
    --t_failingRetrievals;
    setLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto q = currentQueue();
  for (;;) {
    if (onGuiThread()) processNativeEvents(false, 0);
    if (retrieve(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    waitForWork(*q);
  }
}

BOOL WaitMessage() {
  auto q = currentQueue();
  waitForWork(*q);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG *msg) {
  if (!msg) return 0;
  if ((msg->message == WM_TIMER || msg->message == WM_SYSTIMER) && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, msg->message, msg->wParam, static_cast<DWORD>(nowMs()));
    return 0;
  }
  if (!msg->hwnd) return 0;
  Window *w = liveWindow(msg->hwnd);
  if (!w || w->threadId != currentThreadId()) return 0;
  const MSG copy = *msg;  // the handler may reuse the caller's record
  LRESULT r = callProc(w, copy.message, copy.wParam, copy.lParam);
  releasePostedPackets(copy);
  return r;
}

void PostQuitMessage(int exitCode) {
  auto q = currentQueue();
  {
    std::lock_guard<std::mutex> g(q->lock);
    q->quit = true;
    q->quitCode = exitCode;
  }
  wakeQueue(*q);
}

BOOL InSendMessage() { return currentQueue()->replying != nullptr; }

BOOL ReplyMessage(LRESULT result) {
  auto q = currentQueue();
  if (!q->replying) return FALSE;
  complete(q->replying, result);
  return TRUE;
}

LONG GetMessageTime() { return static_cast<LONG>(currentQueue()->last.time); }

DWORD GetMessagePos() {
  const POINT &p = currentQueue()->last.pt;
  return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}
