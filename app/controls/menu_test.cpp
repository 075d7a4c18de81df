/*
 * Checks the menu code against real Windows menus, with a Hooks object answering for the running
 * program. A test installs Hooks, sets its fields, calls the menu code and reads the resulting
 * text or menu back; addMenuTexts must run first where loaded titles are compared. Because Hooks
 * is in force for as long as it lives, its scope decides which answers the menu code gets.
 * SmallMap supplies a small command tree for the item-state test.
 */
#include "app/controls/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "app/controls/menumap.h"
#include "common/resource/ucstringresource.h"

namespace {

// The string resource is shared by the tests of the process, so the texts are added once. The flag
// is set only after the assertion holds; a failed assertion leaves this function but not the
// calling test.
void addMenuTexts() {
  static bool added = false;
  if (added) return;
  static const char kTexts[] =
      "4001 \"(none)\"\n"
      "30101 \"Undo\"\n30102 \"Undo %s\"\n30103 \"No Undo\"\n"
      "30104 \"Redo\"\n30105 \"Redo %s\"\n30106 \"No Redo\"\n"
      "30412 \"Mode A\"\n30419 \"Mode B\"\n30413 \"Select\"\n30420 \"Exclusion\"\n"
      "30816 \"Hide\"\n30817 \"Show\"\n31111 \"Lock\"\n31112 \"Unlock\"\n";
  ASSERT_EQ(ucGetStringResource()->AddText(kTexts, std::strlen(kTexts)), 1);
  added = true;
}

// Installs itself when built and restores the earlier hooks when destroyed, so nested objects must
// go in reverse order of creation. The answers are plain fields a test may change between calls,
// while shortcutMenus and commands record what the menu code passed in.
struct Hooks : CMenuHooks {
  Hooks() { previous = SetMenuHooks(this); }
  ~Hooks() override { SetMenuHooks(previous); }
  int32_t QueryCommandState(int32_t id) override { return states.count(id) ? states[id] : 0; }
  void SetMenuShortcuts(HMENU menu) override { shortcutMenus.push_back(menu); }
  void GetDocWindows(std::vector<HWND> &out) override { out = windows; }
  void SetDocWindowCommand(HWND w, int32_t id) override { commands[w] = id; }
  void GetRecentFiles(std::vector<UCString> &out) override { out = recent; }
  bool HasFocusedEdit() override { return focusedEdit; }
  void GetDocState(CMenuDocState &s) override { s = doc; }
  bool IsAnyPaletteVisible() override { return palettes; }
  int32_t GetCommandTableFlag() override { return tableFlag; }

  CMenuHooks *previous;
  std::map<int32_t, int32_t> states;
  std::vector<HMENU> shortcutMenus;
  std::vector<HWND> windows;
  std::map<HWND, int32_t> commands;
  std::vector<UCString> recent;
  bool focusedEdit = false;
  CMenuDocState doc;
  bool palettes = false;
  int32_t tableFlag = 0;
};

std::string ItemText(HMENU menu, int position) {
  char text[128] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST(Menus, DynamicTexts) {
  addMenuTexts();
  struct Case {
    const char *what;
    int32_t id;
    void (*set)(Hooks &);
    const char *text;
  } cases[] = {
      {"undo without a page", 40100, [](Hooks &) {}, "Undo"},
      {"undo in a text edit", 40100, [](Hooks &h) { h.focusedEdit = true; h.doc.hasActivePage = true; }, "Undo"},
      {"undo a named item", 40100,
       [](Hooks &h) { h.doc.hasActivePage = h.doc.hasItemBefore = true; h.doc.nameBefore = "Pen %s%n"; },
       "Undo Pen %s%n"},
      {"undo an unnamed item", 40100, [](Hooks &h) { h.doc.hasActivePage = h.doc.hasItemBefore = true; }, "Undo"},
      {"nothing to undo", 40100, [](Hooks &h) { h.doc.hasActivePage = true; }, "No Undo"},
      {"transform undo", 40100,
       [](Hooks &h) { h.doc.hasActivePage = h.doc.transformCanUndo = h.doc.hasItemBefore = true; }, "Undo"},
      {"redo in a text edit", 40101, [](Hooks &h) { h.focusedEdit = true; }, "No Redo"},
      {"redo without a page", 40101, [](Hooks &) {}, "Redo"},
      {"redo a named item", 40101,
       [](Hooks &h) { h.doc.hasActivePage = h.doc.hasItemAfter = true; h.doc.nameAfter = "Fill"; }, "Redo Fill"},
      {"nothing to redo", 40101, [](Hooks &h) { h.doc.hasActivePage = true; }, "No Redo"},
      {"edit mode 1", 40412, [](Hooks &h) { h.doc.hasPageHandler = true; h.doc.editMode = 1; }, "Mode B"},
      {"mode 1 without a handler", 40412, [](Hooks &h) { h.doc.editMode = 1; }, "Mode A"},
      {"exclusion only", 40413, [](Hooks &h) { h.doc.exclusionSelectionOnly = true; }, "Exclusion"},
      {"selection", 40413, [](Hooks &) {}, "Select"},
      {"palettes shown", 40807, [](Hooks &h) { h.palettes = true; }, "Hide"},
      {"palettes hidden", 40807, [](Hooks &) {}, "Show"},
      {"table flag", 41112, [](Hooks &h) { h.tableFlag = 1; }, "Unlock"},
      {"no table flag", 41112, [](Hooks &) {}, "Lock"},
      {"other", 40000, [](Hooks &) {}, ""},
  };
  for (const Case &c : cases) {
    // Fresh hooks keep one case's fields out of the next. The stale text shows that the function
    // clears its output: for id 40000 it must return false and leave an empty string.
    Hooks hooks;
    c.set(hooks);
    UCString text("stale");
    EXPECT_EQ(GetDynamicMenuText(text, c.id), *c.text != 0) << c.what;
    EXPECT_STREQ(text, c.text) << c.what;
  }
}

TEST(Menus, WindowMenuOpenedTwiceKeepsOneListAndRecentFilesNumbered) {
  // The fixed item count outlives a menu, so it must be forgotten before this menu of 2 items is
  // measured.
  CMenu::ResetWindowMenuForTests();
  Hooks hooks;
  HWND a = CreateWindowExA(0, "STATIC", "Page 1", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "STATIC", "Page 2", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CMenu window;
  window.CreatePopupMenu(1);
  AppendMenuA(window, MF_STRING, 40810, "Cascade");
  AppendMenuA(window, MF_STRING, 40811, "Tile");
  hooks.windows = {b, a};
  window.FillWindowMenu();
  window.FillWindowMenu();
  // 2 fixed items, a separator and 2 windows make 5, and the second fill replaces the list instead
  // of adding 3 more. The hooks' order decides the numbers: b comes first as &1 with id 61000, a
  // is &2 with 61001.
  ASSERT_EQ(GetMenuItemCount(window), 5);
  EXPECT_EQ(GetMenuState(window, 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(ItemText(window, 3), "&1 Page 2");
  EXPECT_EQ(GetMenuItemID(window, 4), 61001u);
  EXPECT_EQ(hooks.commands[a], 61001);
  hooks.windows.clear();
  window.FillWindowMenu();
  // Without windows the separator goes as well.
  EXPECT_EQ(GetMenuItemCount(window), 2);
  DestroyWindow(a);
  DestroyWindow(b);

  addMenuTexts();
  CMenu recent;
  recent.CreatePopupMenu(1);
  AppendMenuA(recent, MF_STRING, 60000, "old");
  recent.FillRecentFileMenu();
  ASSERT_EQ(GetMenuItemCount(recent), 1);
  EXPECT_EQ(GetMenuItemID(recent, 0), 60000u);
  EXPECT_EQ(ItemText(recent, 0), "(none)");
  EXPECT_TRUE(GetMenuState(recent, 60000, MF_BYCOMMAND) & MF_GRAYED);
  // The id 60000 now belongs to a real file, so the grey of the placeholder must be gone.
  hooks.recent = {"/a/one.qvs", "/b/two.qvs"};
  recent.FillRecentFileMenu();
  ASSERT_EQ(GetMenuItemCount(recent), 2);
  EXPECT_EQ(ItemText(recent, 1), "&2 /b/two.qvs");
  EXPECT_EQ(GetMenuItemID(recent, 1), 60001u);
  EXPECT_FALSE(GetMenuState(recent, 60000, MF_BYCOMMAND) & MF_GRAYED);
}

class SmallMap : public CMenuMap {
 public:
  // The children are added to the root with a null parent link; deleting the root still deletes
  // them, as the root owns them.
  SmallMap() {
    m_root = new CMenuItem;
    m_root->AddItem(CMenuItem::COMMAND, nullptr, 40100, 30101);
    m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
    m_root->AddItem(CMenuItem::COMMAND, nullptr, 40200, 30104);
    m_root->AddItem(CMenuItem::COMMAND, nullptr, 40201, 30104);
  }
  ~SmallMap() override { delete m_root; }
};

TEST(Menus, ItemStatesSkipSystemItemsAndGreyEmptySubmenus) {
  addMenuTexts();
  Hooks hooks;
  hooks.states = {{40200, 2}, {40201, 4}, {0xF060, 2}};
  hooks.doc.hasActivePage = true;  // nothing to undo
  CMenu menu;
  // The map is a temporary that dies with this statement; the Windows menu keeps its own copies of
  // the texts.
  ASSERT_EQ(menu.CreateFromMenuMap(SmallMap()), 1);
  HMENU empty = CreatePopupMenu();
  AppendMenuA(menu, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(empty), "Empty");
  HMENU full = CreatePopupMenu();
  AppendMenuA(full, MF_STRING | MF_GRAYED, 40202, "Inner");
  AppendMenuA(menu, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(full), "Full");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 0xF060, "Close");
  ASSERT_EQ(menu.UpdateItemStates(), 1);
  EXPECT_EQ(ItemText(menu, 0), "No Undo");
  EXPECT_TRUE(GetMenuState(menu, 40200, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, 40200, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(menu, 40201, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, 40201, MF_BYCOMMAND) & MF_GRAYED);
  // Positions 0 to 3 come from the map, so the appended items are Empty at 4, Full at 5 and Close
  // at 6. Full was appended greyed, and as it has an entry it must now be enabled.
  EXPECT_TRUE(GetMenuState(menu, 4, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, 5, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(full, 40202, MF_BYCOMMAND) & MF_GRAYED);  // processed inside
  EXPECT_TRUE(GetMenuState(menu, 0xF060, MF_BYCOMMAND) & MF_GRAYED);  // left alone
  // One call comes from CreateFromMenuMap and one from UpdateItemStates, both with the top menu;
  // submenus get no call of their own.
  EXPECT_EQ(hooks.shortcutMenus, (std::vector<HMENU>{menu.GetHandle(), menu.GetHandle()}));

  // The window menu is found by its title text.
  HMENU bar = CreateMenu();
  HMENU window = CreatePopupMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "Show &Hide");
  // Part of the title is enough: "Hide" is inside "Show &Hide", while "Lock" is in neither title.
  EXPECT_EQ(CMenu::FindSubMenuWithText(bar, 30816), window);
  EXPECT_EQ(CMenu::FindSubMenuWithText(bar, 31111), nullptr);
  DestroyMenu(bar);
}

}  // namespace
