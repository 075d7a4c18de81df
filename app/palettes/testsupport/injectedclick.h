// Input for the palettes' screen tests, sent through the window driver's injector as a person's would
// arrive: the message queue run a few rounds, and a click whose release a press loop may take.
#pragma once

#include <chrono>
#include <thread>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace palettetest {

inline void pump(int rounds = 5) {
  MSG m;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A press and release in place, the release taken by a press loop that polls the button.
inline void click(POINT at) {
  winInjectMouseMove(at);
  pump(2);
  winInjectMouseButton(VK_LBUTTON, true, at);
  winDriverQueuePolledInput([at] { winInjectMouseButton(VK_LBUTTON, false, at); });
  pump(4);
  winDriverClearPolledInput();
  if (GetAsyncKeyState(VK_LBUTTON) < 0) winInjectMouseButton(VK_LBUTTON, false, at);
  pump(4);
}

}  // namespace palettetest
