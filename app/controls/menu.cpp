/*
 * Brings menus up to date before they are shown: it greys, checks and retitles items and rebuilds
 * the window and recent-file lists. State that depends on the running program is asked through
 * menuHooks(), which falls back to default answers when no hooks are installed. UpdateItemStates
 * walks a menu and its submenus, taking states from the hooks and titles from GetDynamicMenuText,
 * and then lets the hooks write the key texts. The installed hooks and the count of fixed
 * window-menu items are shared by the whole process.
 */
#include "app/controls/menu.h"

#include "app/controls/menumap.h"

namespace {

CMenuHooks *&installed() {
  static CMenuHooks *hooks = nullptr;
  return hooks;
}

int &fixedWindowItems() {
  static int count = -1;
  return count;
}

bool isSystemBitmap(HBITMAP b) {
  intptr_t v = reinterpret_cast<intptr_t>(b);
  return v == 1 || v == 2 || v == 3 || v == 5 || v == 6 || v == 7;
}

bool isSystemCommand(UINT id) {
  switch (id) {
    case 0xF000: case 0xF010: case 0xF020: case 0xF030: case 0xF040: case 0xF050: case 0xF060: case 0xF120:
      return true;
    default:
      return false;
  }
}

void load(UCString &text, unsigned id) { text.LoadStringA(id); }

}  // namespace

void FormatStringWithText(UCString &out, unsigned formatId, const char *text) {
  UCString format;
  format.LoadStringA(formatId);
  int at = format.Find("%s");
  if (at < 0) {
    out = format;
    return;
  }
  // The parts are joined rather than formatted, so a "%" in the text stays as it is: "Undo %s" has
  // the mark at 5, giving "Undo " plus the text plus an empty rest. The text must not point into
  // out, which is overwritten first.
  out = UCString(format.Mid(0, at));
  out += text ? text : "";
  out += format.Mid(at + 2, format.GetLength() - at - 2);
}

CMenuHooks &menuHooks() {
  static CMenuHooks defaults;
  return installed() ? *installed() : defaults;
}

// Does not take ownership: the hooks must stay alive until they are replaced. Null brings the
// defaults back, and the returned pointer lets a caller restore what was there.
CMenuHooks *SetMenuHooks(CMenuHooks *hooks) {
  CMenuHooks *previous = installed();
  installed() = hooks;
  return previous;
}

bool GetDynamicMenuText(UCString &text, int32_t commandId) {
  CMenuHooks &hooks = menuHooks();
  text = "";
  switch (commandId) {
    case 40100: {
      CMenuDocState s;
      // The page is not asked while an edit has the focus. An active transform step is tested
      // before the page's history, so it wins over a named item.
      if (!hooks.HasFocusedEdit()) hooks.GetDocState(s);
      if (hooks.HasFocusedEdit() || !s.hasActivePage || s.transformCanUndo)
        load(text, 30101);
      else if (s.hasItemBefore && s.nameBefore.IsEmpty())
        load(text, 30101);
      else if (s.hasItemBefore)
        FormatStringWithText(text, 30102, s.nameBefore);
      else
        load(text, 30103);
      break;
    }
    case 40101: {
      if (hooks.HasFocusedEdit()) {
        load(text, 30106);
        break;
      }
      CMenuDocState s;
      hooks.GetDocState(s);
      if (!s.hasActivePage || s.transformCanRedo)
        load(text, 30104);
      else if (s.hasItemAfter && s.nameAfter.IsEmpty())
        load(text, 30104);
      else if (s.hasItemAfter)
        FormatStringWithText(text, 30105, s.nameAfter);
      else
        load(text, 30106);
      break;
    }
    case 40412: {
      CMenuDocState s;
      hooks.GetDocState(s);
      load(text, s.hasPageHandler && s.editMode == 1 ? 30419 : 30412);
      break;
    }
    case 40413: {
      CMenuDocState s;
      hooks.GetDocState(s);
      load(text, s.exclusionSelectionOnly ? 30420 : 30413);
      break;
    }
    case 40807: load(text, hooks.IsAnyPaletteVisible() ? 30816 : 30817); break;
    case 41112: load(text, hooks.GetCommandTableFlag() ? 31112 : 31111); break;
    default: break;
  }
  return !text.IsEmpty();
}

int CMenu::CreateFromMenuMap(const CMenuMap &map) {
  Attach(map.CreatePopupMenu(), 1);
  return UpdateItemStates();
}

int CMenu::UpdateItemStates() {
  HMENU menu = GetHandle();
  if (!menu) return 0;
  UpdateStates(menu);
  // Must follow UpdateStates, which replaces whole item strings and would wipe out key texts
  // written before it.
  menuHooks().SetMenuShortcuts(menu);
  return 1;
}

void CMenu::UpdateStates(HMENU menu) {
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_BITMAP;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (isSystemBitmap(info.hbmpItem) || (info.fType & MFT_SEPARATOR) || isSystemCommand(info.wID)) continue;
    // A popup item is greyed or enabled by whether it has entries, and is not asked about as a
    // command.
    if (info.hSubMenu) {
      bool empty = ::GetMenuItemCount(info.hSubMenu) == 0;
      ::EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (empty ? MF_GRAYED : MF_ENABLED));
      if (!empty) UpdateStates(info.hSubMenu);
      continue;
    }
    if (info.wID == 0) continue;
    // Both flags are written either way, so an old grey or check goes when its bit is clear: 0
    // gives enabled and unchecked, 2 greyed, 4 checked, 6 both.
    int32_t state = menuHooks().QueryCommandState(static_cast<int32_t>(info.wID));
    ::EnableMenuItem(menu, info.wID, MF_BYCOMMAND | ((state & 2) ? MF_GRAYED : MF_ENABLED));
    ::CheckMenuItem(menu, info.wID, MF_BYCOMMAND | ((state & 4) ? MF_CHECKED : MF_UNCHECKED));
    UCString text;
    if (GetDynamicMenuText(text, static_cast<int32_t>(info.wID))) {
      MENUITEMINFOA title{};
      title.cbSize = sizeof title;
      title.fMask = MIIM_STRING;
      title.dwTypeData = text;
      SetMenuItemInfoA(menu, info.wID, FALSE, &title);
    }
  }
}

void CMenu::FillWindowMenu() {
  HMENU menu = GetHandle();
  if (!menu) return;
  int &fixed = fixedWindowItems();
  // The first call in the process must see the menu before any windows are listed, as its length
  // then becomes the fixed part. With 2 fixed items and 2 windows the menu grows to 5; the next
  // call deletes at position 2 until 2 are left.
  if (fixed < 0) fixed = ::GetMenuItemCount(menu);
  while (::GetMenuItemCount(menu) > fixed) ::DeleteMenu(menu, static_cast<UINT>(fixed), MF_BYPOSITION);
  std::vector<HWND> windows;
  menuHooks().GetDocWindows(windows);
  if (windows.empty()) return;
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  for (size_t k = 0; k < windows.size(); ++k) {
    int32_t id = 61000 + static_cast<int32_t>(k);
    menuHooks().SetDocWindowCommand(windows[k], id);
    char title[260] = "";
    GetWindowTextA(windows[k], title, sizeof title);
    UCString text;
    text.Format("&%d %s", static_cast<int>(k) + 1, title);
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(id), text);
  }
}

void CMenu::FillRecentFileMenu() {
  HMENU menu = GetHandle();
  if (!menu) return;
  while (::GetMenuItemCount(menu) > 0) ::DeleteMenu(menu, 0, MF_BYPOSITION);
  std::vector<UCString> paths;
  menuHooks().GetRecentFiles(paths);
  if (paths.empty()) {
    UCString text;
    text.LoadStringA(4001);
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 60000, text);
    return;
  }
  // Ids count up from 60000. The greyed placeholder above uses 60000 too, which works because the
  // menu is emptied on each fill.
  for (size_t i = 0; i < paths.size(); ++i) {
    UCString text;
    text.Format("&%d %s", static_cast<int>(i) + 1, static_cast<const char *>(paths[i]));
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(60000 + i), text);
  }
}

void CMenu::ResetWindowMenuForTests() { fixedWindowItems() = -1; }

HMENU CMenu::FindSubMenuWithText(HMENU menu, unsigned textId) {
  UCString wanted;
  wanted.LoadStringA(textId);
  if (!menu || wanted.IsEmpty()) return nullptr;
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = ::GetSubMenu(menu, i);
    if (!sub) continue;
    char text[256] = "";
    ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (UCString(text).Find(wanted) >= 0) return sub;
  }
  return nullptr;
}
