// Answers the next colour dialog: the given red, green and blue typed into their edits as a person
// types them, then the button pressed.
#pragma once

#include <string>

#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"

inline constexpr int QV_COLORDLG_RED = 1472, QV_COLORDLG_GREEN = 1473, QV_COLORDLG_BLUE = 1474;

inline void QvTypeColorChannel(HWND dialog, int id, int value) {
  HWND edit = ::GetDlgItem(dialog, id);
  ::SetFocus(edit);
  ::SetWindowTextA(edit, std::to_string(value).c_str());
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
}

// A negative channel is left as it stands.
inline void QvAnswerColorDialog(int red, int green, int blue, int answer = IDOK) {
  winDriverOnDialog("#920", [=](HWND d) {
    if (red >= 0) QvTypeColorChannel(d, QV_COLORDLG_RED, red);
    if (green >= 0) QvTypeColorChannel(d, QV_COLORDLG_GREEN, green);
    if (blue >= 0) QvTypeColorChannel(d, QV_COLORDLG_BLUE, blue);
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, answer)));
  });
}
