// Wrappers of the plain text and list box controls that the palettes' dialogs attach to their items.
#pragma once

#include "app/controls/ucwcontrol.h"

class UCWStatic : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = "STATIC"; }
};

// Each operation answers what the list box answers (LB_ERR without a window).
class UCWListBox : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = "LISTBOX"; }
  int GetCurSel() const { return Send(LB_GETCURSEL, 0, 0); }
  int SetCurSel(int index) const { return Send(LB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  int GetCount() const { return Send(LB_GETCOUNT, 0, 0); }
  int ResetContent() const { return Send(LB_RESETCONTENT, 0, 0); }
  int AddString(const char *text) const { return Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  int SetItemData(int index, LPARAM value) const { return Send(LB_SETITEMDATA, static_cast<WPARAM>(index), value); }
  LPARAM GetItemData(int index) const {
    return m_hWnd ? SendMessageA(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index), 0) : LB_ERR;
  }

 private:
  int Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return m_hWnd ? static_cast<int>(SendMessageA(m_hWnd, msg, wParam, lParam)) : LB_ERR;
  }
};
