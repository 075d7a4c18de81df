// Dialogs on a virtual X server: the test's screen, pumping a dialog's messages, injected keys, clicks
// and typing, scripted modal runs, and a window's face taken from the screen once it is drawn and
// compared with its golden picture.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

// One monitor over the whole screen, and the program's interface face drawn in the fixture font, so
// that the pictures do not follow the machine's fonts.
inline void DialogShotUseScreen(int width, int height) {
  const WinDriverMonitor screen{{0, 0, width, height}, {0, 0, width, height}};
  winDriverSetMonitors(&screen, 1);
  const char *root = std::getenv("QV_SOURCE_DIR");
  const std::string font = std::string(root ? root : ".") + "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
}

// Starts the test's own server of the size and uses it; false where no server starts. Before the first
// window, as that picks the display.
inline bool DialogShotScreen(QvTestXServer &x, int width, int height) {
  if (!x.Start((std::to_string(width) + "x" + std::to_string(height) + "x24").c_str())) return false;
  DialogShotUseScreen(width, height);
  return true;
}

// A plain popup on the button face, for panes and controls made outside a dialog.
inline HWND DialogShotHost(int x, int y, int width, int height) {
  static const char *const kClass = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcA(h, m, w, l); };
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "QvDialogShotHost";
    RegisterClassA(&wc);
    return wc.lpszClassName;
  }();
  return CreateWindowExA(0, kClass, "", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
}

// Panes and controls made outside a dialog load their templates from the program's resources and keep
// their images in virtual memory; both for the object's life.
struct DialogShotPaneResources {
  DialogShotPaneResources() {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    before = ucwSetInstanceHandle(qvResGetModule());
  }
  ~DialogShotPaneResources() { ucwSetInstanceHandle(before); }
  DialogShotPaneResources(const DialogShotPaneResources &) = delete;
  DialogShotPaneResources &operator=(const DialogShotPaneResources &) = delete;
  HINSTANCE before = nullptr;
};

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

// The screen point at the middle of a rectangle in the window's client area.
inline POINT DialogShotCentre(HWND w, const RECT &client) {
  POINT p{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ClientToScreen(w, &p);
  return p;
}

// The screen point at the middle of a list view's item, or of the part of it asked for (LVIR_*).
inline POINT DialogShotListItem(HWND list, int item, int part) {
  RECT r{};
  r.left = part;
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
  return DialogShotCentre(list, r);
}

inline void DialogShotClickAt(HWND dlg, POINT at) {
  winInjectMouseButton(VK_LBUTTON, true, at);
  winInjectMouseButton(VK_LBUTTON, false, at);
  DialogShotPump(dlg);
}

inline void DialogShotClick(HWND dlg, HWND target) { DialogShotClickAt(dlg, DialogShotCentre(target)); }

// Clicks into the edit, selects what it holds and types over it.
inline void DialogShotType(HWND dlg, HWND edit, const char *text) {
  DialogShotClick(dlg, edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  winInjectChars(text);
  DialogShotPump(dlg);
}

// The dialog of the template key, when it shows, is handed to the body, which drives it on the screen
// and answers it; a dialog it leaves open is cancelled.
inline void DialogShotScript(const char *key, std::function<void(HWND)> body) {
  winDriverOnDialog(key, [body = std::move(body)](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
}

// Runs the dialog modally under the body's script; its result.
template <class Dialog>
int DialogShotRun(Dialog &dialog, const char *key, std::function<void(HWND)> body) {
  DialogShotScript(key, std::move(body));
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  winDriverClearDialogScripts();
  return result;
}

// The same for a dialog that runs its own message loop.
template <class Dialog>
INT_PTR DialogShotRunLoop(Dialog &dialog, const char *key, std::function<void(HWND)> body) {
  DialogShotScript(key, std::move(body));
  const INT_PTR result = dialog.DoModalLoop(0);
  winDriverClearDialogScripts();
  return result;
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
