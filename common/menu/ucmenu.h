// A menu handle that is owned (destroyed on release) or only attached, with its item operations by
// command id (a non-zero addressing flag) or by zero-based position (0), and context-menu tracking.
#pragma once

#include <cstdint>

#include "platform/win/windows.h"

class UCString;

class UCMenu {
 public:
  UCMenu();
  UCMenu(HMENU menu);
  UCMenu(const UCMenu &other);
  UCMenu operator=(const UCMenu &other);
  HMENU operator=(const HMENU &menu);
  virtual ~UCMenu();

  HMENU GetHandle() const { return m_menu; }
  operator HMENU() const { return m_menu; }
  int IsOwned() const { return m_owned; }

  void Clear();
  void Detach();
  void DestroyPopupMenu();
  void Attach(HMENU menu, int owned);
  int CreateMenu(int owned);
  int CreatePopupMenu(int owned);
  void LoadMenuA(unsigned int id, int owned, HINSTANCE module);
  static void DestroyMenu(HMENU menu);

  unsigned int GetMenuItemCount();
  void CheckMenuItem(unsigned int item, int byCommand, int check);
  int GetMenuStringA(unsigned int item, char *buffer, int size, int byCommand);
  int GetMenuStringA(unsigned int item, UCString &text, int byCommand);
  void SetMenuString(unsigned int item, const char *text, int byCommand);
  void InsertMenuItemA(unsigned int item, unsigned int id, const char *text, int byCommand);
  void InsertMenuItemA(unsigned int item, unsigned int id, UCString &text, int byCommand);
  void RemoveMenuItem(unsigned int item, int byCommand);
  void RemoveSubMenu(unsigned int position, int destroy);
  void InsertSeparator(unsigned int position);
  void GetSubMenu(HMENU &popup, unsigned int position);
  void GetSubMenu(UCMenu &popup, unsigned int position);
  // 1 when the item shows one of the system bitmaps of a maximised document window.
  int IsSystemMenu(unsigned int position);
  void InsertSubMenu(HMENU popup, unsigned int item, const char *text, int byCommand);
  void InsertSubMenu(UCMenu &source, unsigned int item, const char *text, int byCommand);
  void EnableMenuItem(unsigned int item, int byCommand, int enable, int recurse);
  void CheckMenu(int check);
  void EnableMenu(int enable);

  // Alignment 1 right, 2 centre, else left; with returnCommand the chosen id (0: none) comes back.
  int TrackPopupMenu(POINT screen, HWND owner, int align, int returnCommand, int unused);
  int TrackPopupMenu2(POINT screen, HWND owner, int align, int returnCommand, int unused);

 private:
  HMENU m_menu;
  int32_t m_attached;
  int32_t m_owned;
};
