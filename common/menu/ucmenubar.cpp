/*
 * Keeps the loaded menus behind the bar's appended popups in m_added, in the order AddMenu
 * received them. ClearMenu walks the bar and that list together, destroying one menu for each item
 * it removes. Attach, Detach and the destructor only forget the list, so ClearMenu has to run
 * before them if the menus are to be destroyed here.
 */
#include "common/menu/ucmenubar.h"

UCMenuBar::UCMenuBar() = default;
UCMenuBar::UCMenuBar(HMENU bar) { m_bar.Attach(bar, 0); }
UCMenuBar::UCMenuBar(const UCMenuBar &other) : m_bar(other.m_bar), m_added(other.m_added) {}

UCMenuBar &UCMenuBar::operator=(const UCMenuBar &other) {
  if (this != &other) {
    m_bar.Attach(other.m_bar.GetHandle(), 0);
    m_added = other.m_added;
  }
  return *this;
}

UCMenuBar::~UCMenuBar() {
  m_added.SetSize(0);
  m_bar.Detach();
}

void UCMenuBar::Attach(HMENU bar) {
  m_bar.Attach(bar, 0);
  m_added.SetSize(0);
}

void UCMenuBar::Detach() {
  m_bar.Detach();
  m_added.SetSize(0);
}

unsigned int UCMenuBar::GetMenuCount() { return m_bar.GetMenuItemCount(); }

void UCMenuBar::EnableMenu(unsigned int item, int byCommand, int enable) { m_bar.EnableMenuItem(item, byCommand, enable, 0); }

void UCMenuBar::AddMenu(HMENU loaded) {
  UCMenu source(loaded);
  char text[256] = {};
  source.GetMenuStringA(0, text, sizeof text, 0);
  m_bar.InsertSubMenu(::GetSubMenu(loaded, 0), static_cast<unsigned int>(-1), text, 0);
  m_added.Add(loaded);
}

void UCMenuBar::ClearMenu() {
  int next = 0;
  for (unsigned int i = 0; i < m_bar.GetMenuItemCount();) {
    if (m_bar.IsSystemMenu(i)) {
      ++i;
      continue;
    }
    // Removal moves the next item down to position i, so i advances only past system items.
    m_bar.RemoveSubMenu(i, 0);
    if (next < m_added.GetSize()) UCMenu::DestroyMenu(m_added[next++]);
  }
  m_added.SetSize(0);
}
