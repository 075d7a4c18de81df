// A test host that records the command codes its child windows send.
#pragma once

#include <vector>

#include "app/controls/testsupport/testhost.h"

class QvCommandHost : public QvTestHost {
 public:
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override {
    if (msg == WM_COMMAND) commands.push_back(HIWORD(wParam));
    return QvTestHost::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  }
  std::vector<int> commands;
};
