// The system combo box under its window handle: the messages of its item list.
#pragma once

#include "common/window/uccontrol.h"
#include "platform/win/winctl.h"
#include "platform/win/windows.h"

// Turns each call into one CB_ message to the window in m_hWnd and keeps no copy, so the control
// alone holds items, selection and item data.
class UCWComboBox : public UCControl {
 public:
  UCWComboBox() = default;
  UCWComboBox(HWND hwnd) : UCControl(hwnd) {}

  int GetCount() const { return static_cast<int>(SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0)); }
  int GetCurSel() const { return static_cast<int>(SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0)); }
  // An index of -1 clears the selection, and the control then answers CB_ERR (-1) although nothing
  // failed.
  int SetCurSel(int index) {
    return static_cast<int>(SendMessageA(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
  }
  int AddString(const char *text) {
    return static_cast<int>(SendMessageA(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  // CB_ERR (-1) marks a bad index, so a stored value of -1 cannot be told from it.
  LPARAM GetItemData(int index) const {
    return SendMessageA(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  }
  int SetItemData(int index, LPARAM data) {
    return static_cast<int>(SendMessageA(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(index), data));
  }
  void ResetContent() { SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0); }
};
