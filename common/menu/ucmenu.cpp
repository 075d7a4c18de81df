#include "common/menu/ucmenu.h"

#include "common/string/ucstring.h"
#include "common/window/ucwenv.h"

namespace {

UINT addressing(int byCommand) { return byCommand ? MF_BYCOMMAND : MF_BYPOSITION; }

UINT trackFlags(int align, int returnCommand) {
  UINT f = TPM_RIGHTBUTTON;
  if (align == 1) f |= TPM_RIGHTALIGN;
  else if (align == 2) f |= TPM_CENTERALIGN;
  if (returnCommand) f |= TPM_RETURNCMD;
  return f;
}

}  // namespace

UCMenu::UCMenu() : m_menu(nullptr), m_attached(0), m_owned(0) {}
UCMenu::UCMenu(HMENU menu) : UCMenu() { Attach(menu, 0); }
UCMenu::UCMenu(const UCMenu &other) : m_menu(other.m_menu), m_attached(other.m_attached), m_owned(other.m_owned) {}

UCMenu UCMenu::operator=(const UCMenu &other) {
  Clear();
  Attach(other.m_menu, 0);
  return *this;
}

HMENU UCMenu::operator=(const HMENU &menu) {
  Clear();
  Attach(menu, 0);
  return menu;
}

UCMenu::~UCMenu() { Clear(); }

void UCMenu::Clear() {
  if (m_attached)
    Detach();
  else
    DestroyPopupMenu();
}

void UCMenu::Detach() {
  m_menu = nullptr;
  m_attached = 0;
}

void UCMenu::DestroyPopupMenu() {
  if (m_owned && m_menu) ::DestroyMenu(m_menu);
  m_menu = nullptr;
  m_owned = 0;
}

void UCMenu::Attach(HMENU menu, int owned) {
  Clear();
  m_menu = menu;
  m_owned = owned ? owned : 0;
  m_attached = owned ? 0 : 1;
}

int UCMenu::CreateMenu(int owned) { return CreatePopupMenu(owned); }

int UCMenu::CreatePopupMenu(int owned) {
  m_menu = ::CreatePopupMenu();
  m_owned = owned ? 1 : 0;
  m_attached = owned ? 0 : 1;
  return m_menu ? 1 : 0;
}

void UCMenu::LoadMenuA(unsigned int id, int owned, HINSTANCE module) {
  Clear();
  HMENU m = ::LoadMenuA(module ? module : ucwGetInstanceHandle(), MAKEINTRESOURCEA(id));
  m_menu = m;
  m_owned = owned;
  m_attached = owned ? 0 : 1;
}

void UCMenu::DestroyMenu(HMENU menu) { ::DestroyMenu(menu); }

unsigned int UCMenu::GetMenuItemCount() {
  int n = ::GetMenuItemCount(m_menu);
  return n < 0 ? 0 : static_cast<unsigned int>(n);
}

void UCMenu::CheckMenuItem(unsigned int item, int byCommand, int check) {
  ::CheckMenuItem(m_menu, item, addressing(byCommand) | (check ? MF_CHECKED : MF_UNCHECKED));
}

int UCMenu::GetMenuStringA(unsigned int item, char *buffer, int size, int byCommand) {
  return ::GetMenuStringA(m_menu, item, buffer, size, addressing(byCommand));
}

int UCMenu::GetMenuStringA(unsigned int item, UCString &text, int byCommand) {
  char buf[256] = {};
  int n = ::GetMenuStringA(m_menu, item, buf, sizeof buf, addressing(byCommand));
  text = buf;
  return n;
}

void UCMenu::SetMenuString(unsigned int item, const char *text, int byCommand) {
  ::ModifyMenuA(m_menu, item, addressing(byCommand) | MF_STRING, item, text);
}

void UCMenu::InsertMenuItemA(unsigned int item, unsigned int id, const char *text, int byCommand) {
  ::InsertMenuA(m_menu, item, addressing(byCommand) | MF_STRING, id, text);
}

void UCMenu::InsertMenuItemA(unsigned int item, unsigned int id, UCString &text, int byCommand) {
  InsertMenuItemA(item, id, static_cast<const char *>(text), byCommand);
}

void UCMenu::RemoveMenuItem(unsigned int item, int byCommand) { ::DeleteMenu(m_menu, item, addressing(byCommand)); }

void UCMenu::RemoveSubMenu(unsigned int position, int destroy) {
  HMENU popup = ::GetSubMenu(m_menu, static_cast<int>(position));
  ::RemoveMenu(m_menu, position, MF_BYPOSITION);
  if (destroy && popup) ::DestroyMenu(popup);
}

void UCMenu::InsertSeparator(unsigned int position) {
  ::InsertMenuA(m_menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void UCMenu::GetSubMenu(HMENU &popup, unsigned int position) { popup = ::GetSubMenu(m_menu, static_cast<int>(position)); }

void UCMenu::GetSubMenu(UCMenu &popup, unsigned int position) {
  popup.Attach(::GetSubMenu(m_menu, static_cast<int>(position)), 0);
}

int UCMenu::IsSystemMenu(unsigned int position) {
  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_BITMAP;
  if (!::GetMenuItemInfoA(m_menu, position, TRUE, &mi)) return 0;
  switch (reinterpret_cast<uintptr_t>(mi.hbmpItem)) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7: return 1;
  }
  return 0;
}

void UCMenu::InsertSubMenu(HMENU popup, unsigned int item, const char *text, int byCommand) {
  ::InsertMenuA(m_menu, item, addressing(byCommand) | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), text);
}

void UCMenu::InsertSubMenu(UCMenu &source, unsigned int item, const char *text, int byCommand) {
  InsertSubMenu(::GetSubMenu(source.m_menu, 0), item, text, byCommand);
}

void UCMenu::EnableMenuItem(unsigned int item, int byCommand, int enable, int recurse) {
  const UINT state = enable ? MF_ENABLED : MF_GRAYED;
  ::EnableMenuItem(m_menu, item, addressing(byCommand) | state);
  if (byCommand || !recurse) return;
  HMENU popup = ::GetSubMenu(m_menu, static_cast<int>(item));
  const int n = popup ? ::GetMenuItemCount(popup) : 0;
  for (int i = 0; i < n; ++i) ::EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | state);
}

void UCMenu::CheckMenu(int check) {
  const unsigned int n = GetMenuItemCount();
  for (unsigned int i = 0; i < n; ++i) {
    HMENU popup = ::GetSubMenu(m_menu, static_cast<int>(i));
    if (popup)
      UCMenu(popup).CheckMenu(check);
    else
      CheckMenuItem(i, 0, check);
  }
}

void UCMenu::EnableMenu(int enable) {
  const unsigned int n = GetMenuItemCount();
  for (unsigned int i = 0; i < n; ++i) {
    if (HMENU popup = ::GetSubMenu(m_menu, static_cast<int>(i))) UCMenu(popup).EnableMenu(enable);
    EnableMenuItem(i, 0, enable, 1);
  }
}

int UCMenu::TrackPopupMenu(POINT screen, HWND owner, int align, int returnCommand, int) {
  // Without the returned command the owner gets the command message and no notifications.
  UINT flags = trackFlags(align, returnCommand);
  if (!returnCommand) flags |= TPM_NONOTIFY;
  return ::TrackPopupMenuEx(m_menu, flags, screen.x, screen.y, owner, nullptr);
}

int UCMenu::TrackPopupMenu2(POINT screen, HWND owner, int align, int returnCommand, int) {
  return ::TrackPopupMenuEx(m_menu, trackFlags(align, returnCommand), screen.x, screen.y, owner, nullptr);
}
