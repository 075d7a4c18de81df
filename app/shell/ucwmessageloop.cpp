/*
 * Retrieves the thread's messages, offers them to the filters, dispatches what they leave and fits
 * idle passes in between. Run and RunWhile both end in Pump, which blocks only once no idle pass
 * is due. Nested runs work on the same m_msg, lists and counters.
 */
#include "app/shell/ucwmessageloop.h"

BOOL UCWMessageLoop::IsIdleMessage(MSG *msg) {
  switch (msg->message) {
    case WM_PAINT:
    case WM_NCMOUSEMOVE:
    case WM_SYSTIMER:
    case WM_MOUSEMOVE:
      return FALSE;
    default:
      return TRUE;
  }
}

BOOL UCWMessageLoop::PreTranslateMessage(MSG *msg) {
  // A filter may leave the list while it is asked; the entries below it stay where they were.
  for (int i = m_filters.GetSize() - 1; i >= 0; --i) {
    UCWMessageFilter *filter = m_filters.GetAt(i);
    if (filter && filter->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

BOOL UCWMessageLoop::OnIdle(int) {
  for (int i = 0; i < m_idleHandlers.GetSize(); ++i)
    if (UCWIdleHandler *handler = m_idleHandlers.GetAt(i)) handler->OnIdle();
  return FALSE;
}

int UCWMessageLoop::Run() { return Pump(nullptr); }

int UCWMessageLoop::RunWhile(const volatile int32_t *flag) {
  static const int32_t kForever = 1;
  // kForever never becomes 0 and the call does not count as nested, so EndNestedLoops leaves this
  // loop running.
  if (!flag) return Pump(&kForever);
  struct Nested {
    UCWMessageLoop &loop;
    explicit Nested(UCWMessageLoop &l) : loop(l) { ++loop.m_nested; }
    ~Nested() {
      if (--loop.m_nested == 0) loop.m_unwinding = 0;
    }
  } nested(*this);
  return Pump(flag, true);
}

int UCWMessageLoop::Pump(const volatile int32_t *flag, bool nested) {
  bool armed = true;
  int idleCount = 0;
  for (;;) {
    for (;;) {
      // Looked at again after each idle pass, because a handler may clear the flag.
      if (flag && (*flag == 0 || (nested && m_unwinding))) return static_cast<int>(m_msg.wParam);
      if (!armed) break;
      MSG waiting;
      if (PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) break;
      if (!OnIdle(idleCount++)) armed = false;
    }
    const BOOL got = GetMessageA(&m_msg, nullptr, 0, 0);
    if (got == -1) continue;
    if (got == 0) {
      // GetMessageA has already taken WM_QUIT off the queue; without this the loop outside would
      // go on waiting.
      if (flag) PostQuitMessage(static_cast<int>(m_msg.wParam));
      return static_cast<int>(m_msg.wParam);
    }
    if (!PreTranslateMessage(&m_msg)) {
      TranslateMessage(&m_msg);
      DispatchMessageA(&m_msg);
    }
    if (IsIdleMessage(&m_msg)) {
      armed = true;
      idleCount = 0;
    }
  }
}
