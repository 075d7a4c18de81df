// A window class for tests that records the messages its windows receive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/windows.h"

struct LoggedMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class MsgLog {
 public:
  MsgLog();
  ~MsgLog();
  // A window of the logging class; every message it gets is recorded, then handled by the hook if one
  // is set (a hook that answers true has handled it), else by DefWindowProcA.
  HWND create(const char *name, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, int id = 0,
              DWORD exStyle = 0);
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> hook;
  std::vector<LoggedMessage> messages;
  // Messages as "name:WM_X" for the listed message numbers only, in order.
  std::vector<std::string> trace(const std::vector<UINT> &only) const;
  std::string nameOf(HWND hwnd) const;
  void clear() { messages.clear(); }
  static const char *className() { return "QvTestLog"; }

 private:
  static LRESULT proc(HWND, UINT, WPARAM, LPARAM);
  std::vector<std::pair<HWND, std::string>> names_;
};

// Runs every waiting message of this thread, as an application's loop would.
void pumpMessages();
const char *messageName(UINT msg);
