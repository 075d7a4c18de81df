// Dialogs on a virtual X server: pumping a dialog's messages, injected keys, and a window's face taken
// from the screen once it is drawn and compared with its golden picture.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <string>
#include <thread>

#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/windriver.h"

inline void DialogShotPump(HWND dlg) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

inline POINT DialogShotCentre(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void DialogShotKey(HWND dlg, int vk) {
  winInjectKey(vk, true);
  winInjectKey(vk, false);
  DialogShotPump(dlg);
}

inline void DialogShotClick(HWND dlg, HWND target) {
  const POINT at = DialogShotCentre(target);
  winInjectMouseButton(VK_LBUTTON, true, at);
  winInjectMouseButton(VK_LBUTTON, false, at);
  DialogShotPump(dlg);
}

// Waits until the window's face shows on the screen (its bottom-right corner in the button face) and
// compares it with NAME_golden.png; saves it as NAME_screenshot.png.
inline void DialogShotCompare(HWND dlg, const char *name, HWND window = nullptr) {
  if (!window) window = dlg;
  RECT r;
  GetWindowRect(window, &r);
  const QRgb face = qRgb(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                         GetBValue(GetSysColor(COLOR_BTNFACE)));
  QImage shot;
  for (int i = 0; i < 300; ++i) {
    DialogShotPump(dlg);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (!shot.isNull() && shot.pixel(r.right - 4, r.bottom - 4) == face) break;
  }
  // Once more after the last paint, so that every child is on the screen.
  DialogShotPump(dlg);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage got = shot.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
  got.save((std::string(name) + "_screenshot.png").c_str());
  qvExpectGoldenImage(got, (std::string(name) + "_golden.png").c_str());
}
