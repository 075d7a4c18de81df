// The column of a popup-list button's entries, dropped so that the entry the button shows lies over it.
#pragma once

#include "app/controls/flatbutton.h"
#include "app/controls/ucwwindowimpl.h"

class UCWButtonPopupList : public UCWWindowImplT<UCWindow> {
 public:
  UCWButtonPopupList() = default;
  ~UCWButtonPopupList() override;

  void GetWndClassName(UCString &name) override { name = "UCWPOPUPLISTBTN"; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  void SetOwner(UCWFlatButton *owner) { m_owner = owner; }
  int GetItemCount() const { return m_items.GetSize(); }
  UCWFlatButton *GetItem(int index) const { return m_items.GetAt(index); }

 protected:
  int OnCreate();
  void DeleteItems();

  UCWFlatButton *m_owner = nullptr;
  UCTArray<UCWFlatButton *> m_items;
  HFONT m_font = nullptr;
};
