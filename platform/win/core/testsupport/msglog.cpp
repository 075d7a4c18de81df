/*
 * Registers a window class whose procedure records what its windows receive, and gives tests the
 * means to pump and print those messages. The constructor publishes the log through one file-wide
 * pointer, because the window procedure has no other way to reach it; so one log at a time can be
 * in use. Each message is bound to a name, stored, offered to the hook and otherwise passed to the
 * default procedure. The destructor undoes this in reverse, with the pointer cleared last so that
 * teardown messages are still recorded.
 */
#include "platform/win/core/testsupport/msglog.h"

#include <map>

namespace {
MsgLog *g_log = nullptr;
}

MsgLog::MsgLog() {
  g_log = this;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void *);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = className();
  RegisterClassExA(&wc);
}

MsgLog::~MsgLog() {
  // Destroying a parent takes its children along, so a later entry may already be gone; a name
  // that never got a handle is skipped too.
  for (auto &[h, n] : names_)
    if (IsWindow(h)) DestroyWindow(h);
  // Leftover messages are dropped undispatched, so they do not reach the next test on this thread.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  // The class can go only once no window uses it, hence after the loop above.
  UnregisterClassA(className(), nullptr);
  g_log = nullptr;
}

HWND MsgLog::create(const char *name, DWORD style, int x, int y, int w, int h, HWND parent, int id, DWORD exStyle) {
  // Names are known before WM_NCCREATE, so the creation messages carry them.
  names_.push_back({nullptr, name});
  HWND hwnd = CreateWindowExA(exStyle, className(), name, style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  return hwnd;
}

LRESULT MsgLog::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_log) {
    // The first message of an unknown handle claims the oldest entry without one, which is the
    // entry create() has just pushed.
    bool known = false;
    for (auto &n : g_log->names_) known |= n.first == hwnd;
    if (!known)
      for (auto &n : g_log->names_)
        if (!n.first) {
          n.first = hwnd;
          break;
        }
    g_log->messages.push_back({hwnd, msg, wParam, lParam});
    LRESULT r = 0;
    if (g_log->hook && g_log->hook(hwnd, msg, wParam, lParam, &r)) return r;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::string MsgLog::nameOf(HWND hwnd) const {
  for (auto &n : names_)
    if (n.first == hwnd) return n.second;
  return "?";
}

// The outer loop runs over the log, so the result keeps arrival order whatever the order of the
// wanted numbers.
std::vector<std::string> MsgLog::trace(const std::vector<UINT> &only) const {
  std::vector<std::string> out;
  for (auto &m : messages)
    for (UINT o : only)
      if (m.msg == o) out.push_back(nameOf(m.hwnd) + ":" + messageName(m.msg));
  return out;
}

void pumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message has been taken out here, so it is posted again for the loop that encloses
    // this one.
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

const char *messageName(UINT msg) {
  static const std::map<UINT, const char *> names = {
      {WM_CREATE, "CREATE"}, {WM_DESTROY, "DESTROY"}, {WM_MOVE, "MOVE"}, {WM_SIZE, "SIZE"},
      {WM_ACTIVATE, "ACTIVATE"}, {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"}, {WM_PAINT, "PAINT"},
      {WM_ERASEBKGND, "ERASEBKGND"}, {WM_SHOWWINDOW, "SHOWWINDOW"}, {WM_NCCREATE, "NCCREATE"},
      {WM_NCDESTROY, "NCDESTROY"}, {WM_NCCALCSIZE, "NCCALCSIZE"}, {WM_NCACTIVATE, "NCACTIVATE"},
      {WM_NCPAINT, "NCPAINT"}, {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"}, {WM_GETMINMAXINFO, "GETMINMAXINFO"}, {WM_TIMER, "TIMER"},
      {WM_PARENTNOTIFY, "PARENTNOTIFY"}, {WM_CAPTURECHANGED, "CAPTURECHANGED"}, {WM_LBUTTONDOWN, "LBUTTONDOWN"},
      {WM_LBUTTONUP, "LBUTTONUP"}, {WM_MOUSEMOVE, "MOUSEMOVE"}, {WM_MOUSEWHEEL, "MOUSEWHEEL"}, {WM_USER, "USER"}, {WM_USER + 1, "USER+1"},
      {WM_USER + 2, "USER+2"}, {WM_CHAR, "CHAR"}, {WM_KEYDOWN, "KEYDOWN"}, {WM_KEYUP, "KEYUP"},
      {WM_SETCURSOR, "SETCURSOR"}, {WM_MOUSEACTIVATE, "MOUSEACTIVATE"}, {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"},
      {WM_ENABLE, "ENABLE"}, {WM_NCHITTEST, "NCHITTEST"}};
  auto it = names.find(msg);
  return it == names.end() ? "other" : it->second;
}
