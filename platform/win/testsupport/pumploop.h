// The layer's message loop run by a test until a condition holds, so that native events, timers and
// posted messages are taken in while the test waits.
#pragma once

#include <chrono>
#include <thread>

#include "platform/win/windows.h"

// False when the time is up first.
template <typename Condition>
bool QvPumpUntil(Condition done, int timeoutMs = 5000) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

inline void QvPumpFor(int ms) {
  QvPumpUntil([] { return false; }, ms);
}
