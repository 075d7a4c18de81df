// A dialog from a compiled template on a virtual X server: shown with its controls, captured from the
// screen. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

extern char **environ;

namespace {

// An X server of our own for the life of the test, on the first free display from a per-process start.
class XServer {
 public:
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Start() {
    static const char kServer[] = "/usr/bin/Xvfb";
    if (access(kServer, X_OK) != 0) return false;
    for (int display = 200 + getpid() % 50; display < 300; ++display) {
      const std::string lock = "/tmp/.X11-unix/X" + std::to_string(display);
      struct stat st;
      if (stat(lock.c_str(), &st) == 0) continue;
      std::string name = ":" + std::to_string(display);
      std::string screen = "800x600x24";
      char *argv[] = {const_cast<char *>("Xvfb"), name.data(), const_cast<char *>("-screen"), const_cast<char *>("0"),
                      screen.data(), const_cast<char *>("-nolisten"), const_cast<char *>("tcp"), nullptr};
      if (posix_spawn(&pid_, kServer, nullptr, nullptr, argv, environ) != 0) return false;
      for (int wait = 0; wait < 250; ++wait) {
        if (stat(lock.c_str(), &st) == 0) {
          setenv("DISPLAY", name.c_str(), 1);
          setenv("QT_QPA_PLATFORM", "xcb", 1);
          return true;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      pid_ = -1;
      return false;
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};

INT_PTR keepOpen(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(DialogOnScreen, ControlsOfATemplateAreShownAndCaptured) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "no virtual X server here";
  HWND dlg = CreateDialogParamA(nullptr, "FIXTURE_CONTROLS", nullptr, keepOpen, 0);
  ASSERT_TRUE(dlg);
  SetWindowPos(dlg, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dlg, SW_SHOW);
  ASSERT_TRUE(winDriverHasNativeWindow(dlg));
  SendDlgItemMessageA(dlg, 1006, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Medium"));
  SendDlgItemMessageA(dlg, 1006, CB_SETCURSEL, 0, 0);
  for (const char *s : {"One", "Two", "Three"}) SendDlgItemMessageA(dlg, 1007, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendDlgItemMessageA(dlg, 1007, LB_SETCURSEL, 1, 0);
  CheckDlgButton(dlg, 1002, BST_CHECKED);

  // The list box's selected row shows in the highlight colour where the layer put it.
  RECT row;
  HWND list = GetDlgItem(dlg, 1007);
  SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  POINT probe{row.right - 3, (row.top + row.bottom) / 2};
  ClientToScreen(list, &probe);
  QImage shot;
  bool seen = false;
  for (int i = 0; i < 300 && !seen; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(dlg, &m)) DispatchMessageA(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    seen = !shot.isNull() && shot.pixel(probe.x, probe.y) == rgbOf(GetSysColor(COLOR_HIGHLIGHT));
  }
  ASSERT_TRUE(seen);
  RECT client;
  GetClientRect(dlg, &client);
  POINT face{client.right - 3, client.bottom - 3};
  ClientToScreen(dlg, &face);
  EXPECT_EQ(shot.pixel(face.x, face.y), rgbOf(GetSysColor(COLOR_BTNFACE)));
  EXPECT_TRUE(shot.save("dialog_screenshot.png"));
  EXPECT_TRUE(winDriverSaveSurface(dlg, "dialog_surface.png"));
  DestroyWindow(dlg);

  // A message box is a dialog like the others: shown, captured, answered by its keys. It is centred on
  // the monitor the layer knows, here the virtual screen.
  WinDriverMonitor screen{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&screen, 1);
  bool boxSeen = false;
  winDriverOnDialog("Save", [&](HWND box) {
    RECT r;
    GetWindowRect(box, &r);
    for (int i = 0; i < 300 && !boxSeen; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(box, &m)) DispatchMessageA(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      boxSeen = !shot.isNull() && shot.pixel(r.right - 4, r.bottom - 4) == rgbOf(GetSysColor(COLOR_BTNFACE));
    }
    shot.save("messagebox_screenshot.png");
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(MessageBoxA(nullptr, "The page has changed.\nSave it before closing?", "Save",
                        MB_YESNOCANCEL | MB_ICONQUESTION),
            IDNO);
  winDriverClearDialogScripts();
  EXPECT_TRUE(boxSeen);
}

}  // namespace
