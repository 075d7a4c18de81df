// A window's surface saved as the person would see it: painted first, its children with it.
#pragma once

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

inline bool MTSaveShot(HWND window, const char *file) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return winDriverSaveSurface(window, file);
}
