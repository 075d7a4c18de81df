// The page dialogs' tests: a headless application with a test home, a parent window that counts the
// panes' change notices, typing into fields and choosing in boxes as a person would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/dialogs/pagetemplatectrl.h"
#include "app/shell/testsupport/apphost.h"
#include "app/windows/testsupport/storytest.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"

namespace pagedialogtest {

inline void runIn(const std::function<void(HostApp &)> &body) {
  ShellHome home;
  HostApp app;
  bool ran = false;
  app.body = [&](HostApp &a) {
    ran = true;
    qvTestProgramTexts();
    qvTestVirtualMemory();
    winDriverClearMessageBoxes();
    body(a);
    winDriverClearDialogScripts();
  };
  ASSERT_EQ(RunApplication(app), 0);
  ASSERT_TRUE(ran);
}

// A plain parent for panes; counts the change notices it hears and from whom.
struct NoticeParent {
  static inline int notices = 0;
  static inline HWND lastSender = nullptr;
  HWND hwnd = nullptr;
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == QVWM_PANECHANGED && w == 1) {
      ++notices;
      lastSender = reinterpret_cast<HWND>(l);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
  NoticeParent(int width = 900, int height = 600) {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "QvNoticeParent";
      return RegisterClassA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd = CreateWindowExA(0, "QvNoticeParent", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                           nullptr, nullptr);
    notices = 0;
  }
  ~NoticeParent() { DestroyWindow(hwnd); }
};

// Replaces the field's text as typing would, so that the field tells its dialog.
// Owner-drawn item `id` of the dialog as the dialog paints it, looked at in a memory bitmap of its size.
inline void drawItem(HWND dialog, int id, const std::function<void(const RECT &, HDC)> &look) {
  HWND control = GetDlgItem(dialog, id);
  RECT r;
  GetClientRect(control, &r);
  HDC screen = GetDC(control);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlID = static_cast<UINT>(id);
  item.hwndItem = control;
  item.hDC = memory;
  item.rcItem = r;
  SendMessageA(dialog, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
  look(r, memory);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(control, screen);
}

inline void type(HWND edit, const char *text) {
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

// Selects the item of a box and tells the dialog, as a person's choice does.
inline void choose(HWND dialog, int id, int item) {
  HWND box = GetDlgItem(dialog, id);
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

// Turns a check box over and tells the dialog, as a click does.
inline void click(HWND dialog, int id) {
  CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

inline int selected(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

inline std::string text(HWND window) {
  char buffer[256] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

inline std::string programText(unsigned id) {
  UCString s;
  s.LoadStringA(id);
  return static_cast<const char *>(s);
}

// The texts of the message boxes shown since the last clear.
inline std::vector<std::string> shownBoxes() {
  std::vector<std::string> out;
  for (const WinDriverMessageBox &b : winDriverMessageBoxes()) out.push_back(b.text);
  return out;
}

}  // namespace pagedialogtest
