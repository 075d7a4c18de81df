#include "common/menu/ucmenu.h"

#include <gtest/gtest.h>

#include "common/menu/ucmenubar.h"
#include "common/string/ucstring.h"

namespace {

bool grayed(HMENU m, UINT pos) { return (GetMenuState(m, pos, MF_BYPOSITION) & MF_GRAYED) != 0; }
bool checked(HMENU m, UINT pos) { return (GetMenuState(m, pos, MF_BYPOSITION) & MF_CHECKED) != 0; }

// 0 "A" 40010, 1 "B" 40011, 2 "Sub" > (0 "C" 40012, 1 "Deep" > (0 "D" 40013)), 3 "E" 40012 is not reused.
struct Nested {
  UCMenu menu;
  HMENU sub = nullptr, deep = nullptr;
  Nested() {
    menu.CreatePopupMenu(1);
    deep = CreatePopupMenu();
    AppendMenuA(deep, MF_STRING, 40013, "D");
    sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 40012, "C");
    AppendMenuA(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(deep), "Deep");
    menu.InsertMenuItemA(static_cast<unsigned>(-1), 40010, "A", 0);
    menu.InsertMenuItemA(static_cast<unsigned>(-1), 40011, "B", 0);
    menu.InsertSubMenu(sub, static_cast<unsigned>(-1), "Sub", 0);
    menu.InsertMenuItemA(static_cast<unsigned>(-1), 40014, "E", 0);
  }
};

TEST(UCMenu, ItemsByPositionAndByCommand) {
  Nested n;
  EXPECT_EQ(n.menu.GetMenuItemCount(), 4u);
  n.menu.CheckMenuItem(3, 0, 1);
  EXPECT_TRUE(checked(n.menu, 3));
  n.menu.CheckMenuItem(40012, 1, 1);
  EXPECT_TRUE(checked(n.sub, 0));
  UCString text;
  n.menu.GetMenuStringA(40013, text, 1);
  EXPECT_STREQ(static_cast<const char *>(text), "D");
  n.menu.SetMenuString(1, "Bee", 0);
  EXPECT_EQ(GetMenuItemID(n.menu, 1), 1u);  // the item value becomes the id
  n.menu.InsertSeparator(1);
  EXPECT_EQ(GetMenuState(n.menu, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  HMENU popup = nullptr;
  n.menu.GetSubMenu(popup, 3);
  EXPECT_EQ(popup, n.sub);
  n.menu.RemoveSubMenu(3, 0);
  EXPECT_TRUE(IsMenu(n.sub));
  DestroyMenu(n.sub);
  EXPECT_EQ(n.menu.IsSystemMenu(0), 0);
}

TEST(UCMenu, EnableRecursesOneLevelAndWholeTrees) {
  Nested n;
  n.menu.EnableMenuItem(2, 0, 0, 1);
  EXPECT_TRUE(grayed(n.menu, 2));
  EXPECT_TRUE(grayed(n.sub, 0));
  EXPECT_TRUE(grayed(n.sub, 1));
  EXPECT_FALSE(grayed(n.deep, 0));  // one level only
  n.menu.EnableMenuItem(2, 0, 1, 0);
  EXPECT_FALSE(grayed(n.menu, 2));
  EXPECT_TRUE(grayed(n.sub, 0));

  n.menu.EnableMenu(0);
  for (HMENU m : {static_cast<HMENU>(n.menu), n.sub, n.deep})
    for (int i = 0; i < GetMenuItemCount(m); ++i) EXPECT_TRUE(grayed(m, static_cast<UINT>(i)));
  n.menu.EnableMenu(1);
  EXPECT_FALSE(grayed(n.deep, 0));
  n.menu.CheckMenu(1);
  EXPECT_TRUE(checked(n.deep, 0));
  EXPECT_TRUE(checked(n.menu, 3));
  EXPECT_FALSE(checked(n.menu, 2));  // items with popups are entered, not checked
}

TEST(UCMenu, OwnedMenusAreDestroyedAttachedOnesKept) {
  HMENU a = CreatePopupMenu(), b = CreatePopupMenu();
  {
    UCMenu owner;
    owner.Attach(a, 1);
    UCMenu attached;
    attached.Attach(b, 0);
    UCMenu copy;
    copy = owner;  // attaches without owning
    EXPECT_EQ(copy.GetHandle(), a);
  }
  EXPECT_FALSE(IsMenu(a));
  EXPECT_TRUE(IsMenu(b));
  DestroyMenu(b);
}

TEST(UCMenu, TrackingReturnsTheChoiceOrZero) {
  Nested n;
  HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  UINT flags = 0;
  winDriverSetMenuChooser([&](HMENU, POINT, UINT f) {
    flags = f;
    return 40013u;
  });
  EXPECT_EQ(n.menu.TrackPopupMenu(POINT{5, 5}, owner, 1, 1, 0), 40013);
  EXPECT_EQ(flags, static_cast<UINT>(TPM_RIGHTBUTTON | TPM_RIGHTALIGN | TPM_RETURNCMD));
  EXPECT_EQ(n.menu.TrackPopupMenu(POINT{5, 5}, owner, 2, 0, 0), TRUE);
  EXPECT_EQ(flags, static_cast<UINT>(TPM_RIGHTBUTTON | TPM_CENTERALIGN | TPM_NONOTIFY));
  n.menu.TrackPopupMenu2(POINT{5, 5}, owner, 0, 0, 0);
  EXPECT_EQ(flags, static_cast<UINT>(TPM_RIGHTBUTTON));
  winDriverSetMenuChooser([](HMENU, POINT, UINT) { return 0u; });
  EXPECT_EQ(n.menu.TrackPopupMenu(POINT{5, 5}, owner, 0, 1, 0), 0);
  winDriverSetMenuChooser(nullptr);
  DestroyWindow(owner);
}

HMENU loadedMenu(const char *title, UINT id) {
  HMENU loaded = CreateMenu(), popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, id, "Item");
  AppendMenuA(loaded, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  return loaded;
}

TEST(UCMenuBar, ClearKeepsTheSystemItemsOfAMaximisedDocument) {
  HMENU bar = CreateMenu();
  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_BITMAP | MIIM_ID;
  mi.hbmpItem = HBMMENU_SYSTEM;
  InsertMenuItemA(bar, 0, TRUE, &mi);
  UCMenuBar b(bar);
  HMENU file = loadedMenu("File", 1), edit = loadedMenu("Edit", 2);
  HMENU filePopup = GetSubMenu(file, 0);
  b.AddMenu(file);
  b.AddMenu(edit);
  mi.hbmpItem = HBMMENU_MBAR_CLOSE;
  InsertMenuItemA(bar, static_cast<UINT>(-1), TRUE, &mi);
  EXPECT_EQ(b.GetMenuCount(), 4u);
  char text[16];
  GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "File");
  EXPECT_EQ(GetSubMenu(bar, 1), filePopup);
  UCMenu view(bar);
  EXPECT_EQ(view.IsSystemMenu(0), 1);
  EXPECT_EQ(view.IsSystemMenu(1), 0);
  view.Detach();

  b.ClearMenu();
  EXPECT_EQ(b.GetMenuCount(), 2u);
  UCMenu after(bar);
  EXPECT_EQ(after.IsSystemMenu(0), 1);
  EXPECT_EQ(after.IsSystemMenu(1), 1);
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(IsMenu(filePopup));
  EXPECT_FALSE(IsMenu(edit));
  EXPECT_TRUE(IsMenu(bar));
  after.Detach();
  DestroyMenu(bar);
}

}  // namespace
