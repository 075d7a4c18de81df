// The program's message pump: message filters that may take a message before it is translated and
// dispatched, and idle handlers that get one call each when the queue runs empty after real activity.
// Nested modal loops run on the same object.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "platform/win/windows.h"

class UCWMessageFilter {
 public:
  // Non-zero when the message is consumed.
  virtual BOOL PreTranslateMessage(MSG *msg) = 0;

 protected:
  ~UCWMessageFilter() = default;
};

class UCWIdleHandler {
 public:
  virtual BOOL OnIdle() = 0;

 protected:
  ~UCWIdleHandler() = default;
};

class UCWMessageLoop {
 public:
  UCWMessageLoop() = default;
  UCWMessageLoop(const UCWMessageLoop &) = delete;
  UCWMessageLoop &operator=(const UCWMessageLoop &) = delete;
  virtual ~UCWMessageLoop() = default;

  // Whether the message re-arms idle processing: not for paints, mouse moves and the system timer.
  virtual BOOL IsIdleMessage(MSG *msg);
  // Asks the filters, the last registered first; 1 when one of them took the message.
  virtual BOOL PreTranslateMessage(MSG *msg);
  // One call to every idle handler in order; 0, so one pass runs per arming.
  virtual BOOL OnIdle(int idleCount);

  // Until WM_QUIT; answers its exit code.
  int Run();
  // The same while the flag word is non-zero: once it is 0, answers the current message's wParam before
  // waiting again. A WM_QUIT met here is posted again for the loops outside.
  int RunWhile(const volatile int32_t *flag);
  // The loops run by RunWhile with a flag of their own end as if their flags had cleared, once each
  // looks at its flag again; a loop started after they all ended runs as usual.
  void EndNestedLoops() { m_unwinding = m_nested > 0; }
  int GetNestedLoopCount() const { return m_nested; }

  // The windows enter and leave the lists themselves; nothing here owns them.
  // A filter already listed stays listed once, so that one removal takes it off.
  void AddMessageFilter(UCWMessageFilter *filter) {
    for (int i = 0; i < m_filters.GetSize(); ++i)
      if (m_filters[i] == filter) return;
    m_filters.Add(filter);
  }
  BOOL RemoveMessageFilter(UCWMessageFilter *filter) { return RemoveFirst(m_filters, filter); }
  void AddIdleHandler(UCWIdleHandler *handler) { m_idleHandlers.Add(handler); }
  BOOL RemoveIdleHandler(UCWIdleHandler *handler) { return RemoveFirst(m_idleHandlers, handler); }

  const MSG &GetCurrentMessage() const { return m_msg; }

 protected:
  template <class T>
  static BOOL RemoveFirst(UCTArray<T *, 0> &list, T *entry) {
    for (int i = 0; i < list.GetSize(); ++i)
      if (list[i] == entry) {
        list.RemoveAt(i);
        return TRUE;
      }
    return FALSE;
  }
  int Pump(const volatile int32_t *flag, bool nested = false);

  UCTArray<UCWMessageFilter *, 0> m_filters;
  int m_nested = 0;
  int m_unwinding = 0;
  UCTArray<UCWIdleHandler *, 0> m_idleHandlers;
  MSG m_msg{};
};
