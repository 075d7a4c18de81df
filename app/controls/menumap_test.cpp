/*
 * Checks the menu maps against small hand-built trees: text stripping, command paths, lookups by
 * id and name, tips, and the real menus filled from a tree. The two fixture maps differ in depth,
 * one with submenus under the root and one with its command on the root itself, because top-level
 * skipping depends on it. Both hold text ids, so SetUp puts the texts into the shared string
 * resource before a test asks for them.
 */
#include "app/controls/menumap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/resource/ucstringresource.h"

namespace {

// The string resource is shared by the tests of the process, so the texts go in once. A failed
// assertion returns before the flag is set, and the next test tries again.
void addFixtureTexts() {
  static bool added = false;
  if (added) return;
  // The doubled backslash leaves a backslash and a t in the table; the menu test expects them to
  // come out as a real tab.
  static const char kTexts[] =
      "30001 \"&File\"\n"
      "30002 \"&New Story...\\tCtrl+N\"\n"
      "30003 \"&Import\"\n"
      "30004 \"Image(&I)...\"\n"
      "30005 \"&Edit\"\n"
      "30006 \"&Undo\\tCtrl+Z\"\n"
      "30007 \"&Zoom In\"\n"
      "40002 \"Imports an image as a layer\"\n"
      "50001 \"Makes a new story\"\n"
      "55001 \"Close the open dialog first\"\n";
  ASSERT_EQ(ucGetStringResource()->AddText(kTexts, std::strlen(kTexts)), 1);
  added = true;
}

// File(New Story, separator, Import(Image)), Edit(Undo): a menu bar's shape.
class FixtureMenuMap : public CMenuMap {
 public:
  FixtureMenuMap() {
    m_root = new CMenuItem;
    // With a null parent here, climbing from 40002 by GetParent meets Import, then File, then
    // ends, which gives the three parts of "File/Import/Image".
    CMenuItem *file = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30001);
    file->AddItem(CMenuItem::COMMAND, file, 40001, 30002, 50001, 55001, "FILE_NEW_STORY");
    file->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
    CMenuItem *import = file->AddItem(CMenuItem::SUBMENU, file, 0, 30003);
    import->AddItem(CMenuItem::COMMAND, import, 40002, 30004, 0, 0, "FILE_IMPORT_IMAGE");
    CMenuItem *edit = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30005);
    edit->AddItem(CMenuItem::COMMAND, edit, 40100, 30006, 0, 0, "EDIT_UNDO");
  }
  ~FixtureMenuMap() override {
    delete m_root;
    m_root = nullptr;
  }
};

// A popup map: its command lies on the root itself.
class PopupMenuMap : public CMenuMap {
 public:
  PopupMenuMap() {
    m_root = new CMenuItem;
    m_root->AddItem(CMenuItem::COMMAND, nullptr, 40300, 30007, 0, 0, "VIEW_ZOOM_IN");
  }
  ~PopupMenuMap() override {
    delete m_root;
    m_root = nullptr;
  }
};

class MenuMap : public ::testing::Test {
 protected:
  void SetUp() override { addFixtureTexts(); }
  FixtureMenuMap map;
  PopupMenuMap popup;
};

TEST(StripMenuText, MarksShortcutsAndEllipses) {
  struct Case {
    const char *in;
    bool dropEllipsis;
    const char *out;
  };
  // Two ampersands stand for one that is shown, so "A&&B" gives "A&B" and "(&&)" is no mnemonic.
  // An unclosed "(&" loses just its mark, and two dots are no ellipsis.
  const Case cases[] = {
      {"&Open...\tCtrl+O", true, "Open"},
      {"&Open...\tCtrl+O", false, "Open..."},
      {"Fish && Chips", false, "Fish & Chips"},
      {"A&&B", true, "A&B"},
      {"Image(&I)", false, "Image"},
      {"Image(&I)...", true, "Image"},
      {"Word(&", false, "Word("},
      {"(&&)", false, "(&)"},
      {"Version 1.5", true, "Version 1.5"},
      {"..", true, ".."},
      {"\x95\x5c\x8e\xa6(&V)", false, "\x95\x5c\x8e\xa6"},  // a trail byte 0x5C stays a character
      {"", true, ""},
  };
  for (const Case &c : cases) {
    UCString text(c.in);
    const bool changed = StripMenuText(text, c.dropEllipsis);
    EXPECT_STREQ(text, c.out) << c.in;
    // The answer must match a real change, so an untouched text such as "Version 1.5" has to give
    // false.
    EXPECT_EQ(changed, std::strcmp(c.in, c.out) != 0) << c.in;
  }
  UCString japanese("\x93\xfa\x96\x7b\x8c\xea");
  EXPECT_FALSE(StripMenuText(japanese, true));
  EXPECT_STREQ(japanese, "\x93\xfa\x96\x7b\x8c\xea");
}

TEST_F(MenuMap, CommandPathsWithAndWithoutTheTopLevel) {
  UCString path;
  EXPECT_TRUE(map.GetCommandPath(path, 40002, false, true));
  EXPECT_STREQ(path, "File/Import/Image");
  EXPECT_TRUE(map.GetCommandPath(path, 40002, true, false));
  EXPECT_STREQ(path, "Import/Image...");
  EXPECT_TRUE(map.GetCommandPath(path, 40100, false, true));
  EXPECT_STREQ(path, "Edit/Undo");
  // The path still holds "Edit/Undo" here, so the empty result shows that a failed search clears
  // it.
  EXPECT_FALSE(map.GetCommandPath(path, 49999, false, true));
  EXPECT_STREQ(path, "");
  EXPECT_TRUE(popup.GetCommandPath(path, 40300, false, true));
  EXPECT_STREQ(path, "Zoom In");
  // A command on the root is its own top level, so skipping that level leaves nothing.
  EXPECT_FALSE(popup.GetCommandPath(path, 40300, true, true));
}

TEST_F(MenuMap, LookupsByIdAndName) {
  EXPECT_EQ(map.FindItem(map.GetRoot(), 0), nullptr);  // submenus and separators have id 0 but never match
  CMenuItem *image = map.FindCommand(40002);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetTextId(), 30004);
  EXPECT_EQ(map.FindItem(image->GetParent(), 40001), nullptr);  // only below the start node
  EXPECT_EQ(map.FindCommand(49999), nullptr);

  UCString name("unchanged");
  EXPECT_TRUE(map.GetCommandName(name, 40100));
  EXPECT_STREQ(name, "EDIT_UNDO");
  EXPECT_TRUE(map.GetCommandName(name, 0));  // the root itself
  EXPECT_STREQ(name, "");
  // Unlike GetCommandPath, a failed name lookup leaves the caller's string alone.
  name = "kept";
  EXPECT_FALSE(map.GetCommandName(name, 49999));
  EXPECT_STREQ(name, "kept");
  EXPECT_FALSE(map.GetCommandName(name, 40100, image));
  EXPECT_EQ(map.FindCommandId("FILE_IMPORT_IMAGE"), 40002);
  // The search starts at Undo, which has no children, so a command elsewhere in the tree is not
  // found.
  EXPECT_EQ(map.FindCommandId("FILE_IMPORT_IMAGE", map.FindCommand(40100)), 0);
  EXPECT_EQ(map.FindCommandId("file_import_image"), 0);
  EXPECT_EQ(map.FindCommandId(""), 0);
}

TEST_F(MenuMap, TipsAndReasons) {
  UCString tip, reason("before");
  EXPECT_TRUE(map.GetCommandTexts(&tip, &reason, 40001));
  EXPECT_STREQ(tip, "Makes a new story");
  EXPECT_STREQ(reason, "Close the open dialog first");
  reason = "before";
  EXPECT_TRUE(map.GetCommandTexts(&tip, &reason, 40002));  // tip id 0: the command id's own text
  EXPECT_STREQ(tip, "Imports an image as a layer");
  // A reason id of 0 leaves the string as it was instead of emptying it.
  EXPECT_STREQ(reason, "before");
  EXPECT_FALSE(map.GetCommandTexts(&tip, nullptr, 40100));  // no text under 40100
  EXPECT_FALSE(map.GetCommandTexts(nullptr, nullptr, 40001));
  EXPECT_FALSE(map.GetCommandTexts(&tip, &reason, 49999));
}

std::string itemText(HMENU menu, int position, UINT *type = nullptr) {
  char buffer[64] = "";
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // MIIM_TYPE fetches type and text together, and cch has to hold the buffer size going in. The
  // buffer starts empty, so an item without text gives an empty string.
  info.fMask = MIIM_TYPE;
  info.dwTypeData = buffer;
  info.cch = sizeof buffer;
  GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
  if (type) *type = info.fType;
  return buffer;
}

TEST_F(MenuMap, FillsMenusThroughTheMenuCalls) {
  HMENU bar = map.CreateMenuBar();
  ASSERT_TRUE(IsMenu(bar));
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(itemText(bar, 1), "&Edit");
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 40001u);
  EXPECT_EQ(itemText(file, 0), "&New Story...\tCtrl+N");
  UINT type = 0;
  itemText(file, 1, &type);
  EXPECT_TRUE(type & MFT_SEPARATOR);
  HMENU import = GetSubMenu(file, 2);
  ASSERT_TRUE(import);
  EXPECT_EQ(GetMenuItemID(import, 0), 40002u);
  // Destroying the bar also destroys its submenus, so file and import need no call of their own.
  EXPECT_TRUE(DestroyMenu(bar));

  HMENU menu = popup.CreatePopupMenu();
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  EXPECT_EQ(GetMenuItemID(menu, 0), 40300u);
  DestroyMenu(menu);
}

// The set menu's three commands in order, with their names and their codes of four characters.
TEST(ListSetMenuMap, NamesCodesAndOrderOfTheSetCommands) {
  CListSetMenuMap map;
  const struct {
    int32_t id;
    const char *name;
    uint32_t code;
  } rows[] = {{45200, "LIST_SET_NEW", 0x46303031}, {45201, "LIST_SET_RENAME", 0x46303032}, {45202, "LIST_SET_DELETE", 0x46303033}};
  // Stops the test before GetChild is asked for a position that does not exist.
  ASSERT_EQ(map.GetRoot()->GetChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(map.GetRoot()->GetChild(i)->GetCommandId(), rows[i].id);
    EXPECT_EQ(map.FindCommandId(rows[i].name), rows[i].id);
    // The first code, 0x46303031, reads F, 0, 0, 1 from the high byte down.
    EXPECT_EQ(CListSetMenuMap::GetCommandCode(rows[i].id), rows[i].code);
    EXPECT_EQ(map.GetRoot()->GetChild(i)->GetTextId(), 31200 + i);
  }
  EXPECT_EQ(CListSetMenuMap::GetCommandCode(45203), 0u);
}

}  // namespace
