// Menus: the HMENU tree with its item operations, menu bars of top-level windows, and popup tracking.
#pragma once

#include <functional>

#include "platform/win/windef.h"

enum : UINT {
  MF_BYCOMMAND = 0x0000,
  MF_BYPOSITION = 0x0400,
  MF_STRING = 0x0000,
  MF_ENABLED = 0x0000,
  MF_UNCHECKED = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_BITMAP = 0x0004,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_MENUBARBREAK = 0x0020,
  MF_MENUBREAK = 0x0040,
  MF_HILITE = 0x0080,
  MF_OWNERDRAW = 0x0100,
  MF_SEPARATOR = 0x0800,
  MF_DEFAULT = 0x1000,
  MF_RIGHTJUSTIFY = 0x4000,
};
enum : UINT {
  MIIM_STATE = 0x0001,
  MIIM_ID = 0x0002,
  MIIM_SUBMENU = 0x0004,
  MIIM_CHECKMARKS = 0x0008,
  MIIM_TYPE = 0x0010,
  MIIM_DATA = 0x0020,
  MIIM_STRING = 0x0040,
  MIIM_BITMAP = 0x0080,
  MIIM_FTYPE = 0x0100,
};
enum : UINT {
  MFT_STRING = 0x0000,
  MFT_BITMAP = 0x0004,
  MFT_MENUBARBREAK = 0x0020,
  MFT_MENUBREAK = 0x0040,
  MFT_OWNERDRAW = 0x0100,
  MFT_RADIOCHECK = 0x0200,
  MFT_SEPARATOR = 0x0800,
  MFT_RIGHTJUSTIFY = 0x4000,
  MFS_ENABLED = 0x0000,
  MFS_UNCHECKED = 0x0000,
  MFS_GRAYED = 0x0003,
  MFS_DISABLED = 0x0003,
  MFS_CHECKED = 0x0008,
  MFS_HILITE = 0x0080,
  MFS_DEFAULT = 0x1000,
};
// The system bitmaps a maximised document window puts into the menu bar.
#define HBMMENU_SYSTEM (reinterpret_cast<HBITMAP>(static_cast<intptr_t>(1)))
#define HBMMENU_MBAR_RESTORE (reinterpret_cast<HBITMAP>(static_cast<intptr_t>(2)))
#define HBMMENU_MBAR_MINIMIZE (reinterpret_cast<HBITMAP>(static_cast<intptr_t>(3)))
#define HBMMENU_MBAR_CLOSE (reinterpret_cast<HBITMAP>(static_cast<intptr_t>(5)))
#define HBMMENU_MBAR_CLOSE_D (reinterpret_cast<HBITMAP>(static_cast<intptr_t>(6)))
#define HBMMENU_MBAR_MINIMIZE_D (reinterpret_cast<HBITMAP>(static_cast<intptr_t>(7)))

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
using LPMENUITEMINFOA = MENUITEMINFOA *;
using LPCMENUITEMINFOA = const MENUITEMINFOA *;

enum : UINT {
  TPM_LEFTBUTTON = 0x0000,
  TPM_RIGHTBUTTON = 0x0002,
  TPM_LEFTALIGN = 0x0000,
  TPM_CENTERALIGN = 0x0004,
  TPM_RIGHTALIGN = 0x0008,
  TPM_TOPALIGN = 0x0000,
  TPM_VCENTERALIGN = 0x0010,
  TPM_BOTTOMALIGN = 0x0020,
  TPM_NONOTIFY = 0x0080,
  TPM_RETURNCMD = 0x0100,
};
struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and every popup below it.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
// The window's system menu, made with its Close item on first use; revert drops it and answers none.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Screen rectangle of an item of the window's menu bar (FALSE for other menus).
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
// DeleteMenu destroys the item's popup; RemoveMenu keeps it for the caller.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
// The previous state, or -1 (0xFFFFFFFF) when the item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT *ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS *params);

// Headless driver: the chooser answers every tracked popup with a command id (0: dismissed) in place of
// the user; null goes back to the user, and a process without native windows then dismisses every popup.
void winDriverSetMenuChooser(std::function<UINT(HMENU menu, POINT screen, UINT flags)> chooser);
