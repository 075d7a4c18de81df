// Popup menus built from menu maps, the window-list and recent-file menus, and the enabling, checking,
// re-titling and key texts of items before a menu opens. What the items show comes from the running
// application through the menu hooks it installs.
#pragma once

#include <cstdint>
#include <vector>

#include "common/menu/ucmenu.h"
#include "common/string/ucstring.h"

class CMenuMap;

// The state the dynamic menu texts follow.
struct CMenuDocState {
  bool hasActivePage = false;
  bool transformCanUndo = false;  // an active free transform has a step to undo
  bool transformCanRedo = false;
  bool hasItemBefore = false;  // the page's history has an item before its position
  UCString nameBefore;
  bool hasItemAfter = false;
  UCString nameAfter;
  bool hasPageHandler = false;
  int32_t editMode = 0;
  bool exclusionSelectionOnly = false;
};

class CMenuHooks {
 public:
  virtual ~CMenuHooks() = default;
  // Bit value 2 greys the item, 4 checks it.
  virtual int32_t QueryCommandState(int32_t /*commandId*/) { return 0; }
  // The shortcut set in force writes the key texts of the menu's items.
  virtual void SetMenuShortcuts(HMENU /*menu*/) {}
  // The page windows in z-order.
  virtual void GetDocWindows(std::vector<HWND> & /*windows*/) {}
  // The window keeps the command that finds it.
  virtual void SetDocWindowCommand(HWND /*window*/, int32_t /*commandId*/) {}
  virtual void GetRecentFiles(std::vector<UCString> & /*paths*/) {}
  virtual bool HasFocusedEdit() { return false; }
  virtual void GetDocState(CMenuDocState & /*state*/) {}
  virtual bool IsAnyPaletteVisible() { return false; }
  virtual int32_t GetCommandTableFlag() { return 0; }
};

// Never null: the installed hooks or defaults that answer as a program without windows.
CMenuHooks &menuHooks();
CMenuHooks *SetMenuHooks(CMenuHooks *hooks);

// The text of the string id with its first "%s" replaced by the text, which is never read as a format.
void FormatStringWithText(UCString &out, unsigned formatId, const char *text);

// The current text of a command whose title depends on state; true when not empty.
bool GetDynamicMenuText(UCString &text, int32_t commandId);

class CMenu : public UCMenu {
 public:
  CMenu() = default;
  explicit CMenu(HMENU menu) : UCMenu(menu) {}
  ~CMenu() override = default;

  // Owns the popup the map builds, with its states already set.
  int CreateFromMenuMap(const CMenuMap &map);
  int UpdateItemStates();
  // Numbered page windows after the menu's fixed items.
  void FillWindowMenu();
  void FillRecentFileMenu();

  // The first submenu of the menu whose text contains the text of the string id, or none.
  static HMENU FindSubMenuWithText(HMENU menu, unsigned textId);

  // The window menu's fixed item count is taken once per process; tests start again.
  static void ResetWindowMenuForTests();

 private:
  void UpdateStates(HMENU menu);
};
