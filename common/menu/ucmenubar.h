// A window's menu bar to which complete popups of loaded menus are appended and removed again.
#pragma once

#include "common/memory/uctarray.h"
#include "common/menu/ucmenu.h"

class UCMenuBar {
 public:
  UCMenuBar();
  UCMenuBar(HMENU bar);
  UCMenuBar(const UCMenuBar &other);
  UCMenuBar &operator=(const UCMenuBar &other);
  virtual ~UCMenuBar();

  void Attach(HMENU bar);
  void Detach();
  int IsValid() const { return m_bar.GetHandle() ? 1 : 0; }
  unsigned int GetMenuCount();
  void EnableMenu(unsigned int item, int byCommand, int enable);
  // Appends the popup of the loaded menu's item 0 under that item's text, and remembers the menu.
  void AddMenu(HMENU loaded);
  // Removes every item but the system items of a maximised document window, destroying the remembered
  // menus one for each removed item.
  void ClearMenu();

 private:
  UCMenu m_bar;
  UCTArray<HMENU> m_added;
};
