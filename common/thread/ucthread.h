// Worker thread base: a derived class overrides RunThread, the owner starts, wakes, joins and closes it.
#pragma once

#include <cstdint>

#include "platform/ulw/ulwtypes.h"

class UCThread {
 public:
  UCThread();
  // A copy refers to the same thread and event; only one of the two may close them.
  UCThread(const UCThread &) = default;
  UCThread &operator=(const UCThread &) = default;
  virtual ~UCThread();

  int CreateThread(void *param = nullptr);
  int IsCreateThread();
  // 1 when the time ran out, 0 when woken (or when there is no event). 0xFFFFFFFF waits without limit.
  int Sleep(unsigned int milliseconds);
  void WakeUp();
  int WaitForSignal();
  int CloseThread();
  void SetAbortProc(int (*proc)(void));
  int Abort();

  static constexpr unsigned int kInfinite = 0xFFFFFFFFu;
  static constexpr int kWaitObject0 = 0;
  static constexpr int kWaitAbandoned = 128;

 protected:
  virtual int RunThread(void *param);

 private:
  static uint32_t RunnerProc(void *object);
  static void *ThreadEntry(void *record);

  HANDLE m_hThread;
  uint32_t m_dwThreadID;
  void *m_pParam;
  int (*m_pAbortProc)(void);
  HANDLE m_hWakeUpEvent;
};
