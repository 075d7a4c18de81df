// The standard controls: their class names, styles, messages and records.
#pragma once

#include "platform/win/windef.h"

// Buttons
enum : DWORD {
  BS_PUSHBUTTON = 0x0,
  BS_DEFPUSHBUTTON = 0x1,
  BS_CHECKBOX = 0x2,
  BS_AUTOCHECKBOX = 0x3,
  BS_RADIOBUTTON = 0x4,
  BS_3STATE = 0x5,
  BS_AUTO3STATE = 0x6,
  BS_GROUPBOX = 0x7,
  BS_AUTORADIOBUTTON = 0x9,
  BS_OWNERDRAW = 0xB,
  // The button kind is a number in the low four bits, not a set of flags, so mask first and
  // compare whole values. 0x4003 masked gives 3, BS_AUTOCHECKBOX; testing bit 0x2 alone would also
  // match BS_AUTO3STATE, 6.
  BS_TYPEMASK = 0xF,
  BS_NOTIFY = 0x4000,
};
enum : UINT { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3 };
// The first three are exclusive check values, while BST_PUSHED is a separate bit: a state of 5 is
// checked and pushed.
enum : WPARAM { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4 };
enum : WORD { BN_CLICKED = 0, BN_DOUBLECLICKED = 5 };

// Edits
enum : UINT { EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1 };

// Scroll bars
enum : DWORD { SBS_HORZ = 0x0, SBS_VERT = 0x1, SBS_SIZEGRIP = 0x10 };
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : UINT {
  SIF_RANGE = 0x1,
  SIF_PAGE = 0x2,
  SIF_POS = 0x4,
  SIF_DISABLENOSCROLL = 0x8,
  SIF_TRACKPOS = 0x10,
  // 0x17 is range, page, position and track position together; SIF_DISABLENOSCROLL (0x8) is not in
  // it and has to be added by name.
  SIF_ALL = 0x17,
};
enum : UINT {
  ESB_ENABLE_BOTH = 0x0,
  ESB_DISABLE_LTUP = 0x1,
  ESB_DISABLE_RTDN = 0x2,
  ESB_DISABLE_BOTH = 0x3,
};
enum : UINT {
  SBM_SETPOS = 0x00E0,
  SBM_GETPOS = 0x00E1,
  SBM_SETRANGE = 0x00E2,
  SBM_GETRANGE = 0x00E3,
  SBM_ENABLE_ARROWS = 0x00E4,
  SBM_SETSCROLLINFO = 0x00E9,
  SBM_GETSCROLLINFO = 0x00EA,
};
// The caller fills cbSize before either call, and fMask picks the fields that count. The range
// includes nMax, so the last reachable position is nMax - nPage + 1 when a page is set: 0 to 99
// with a page of 10 stops at 90.
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO *info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO *info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// Registers the standard control classes; CreateWindowExA does it on first use.
void winRegisterControlClasses();

// Common controls, visual styles and desktop composition: the controls are the layer's own, always
// present; styles and composition are unavailable.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init);
QV_DECLARE_HANDLE(HTHEME);
HTHEME OpenThemeData(HWND hwnd, LPCWSTR classes);
LONG CloseThemeData(HTHEME theme);
BOOL IsThemeActive();
// The returned LONG is a status, zero for success; the answer itself comes through the pointer.
LONG DwmIsCompositionEnabled(BOOL *enabled);

// The multiple-document client: document windows inside the main frame.
enum : UINT {
  WM_MDICREATE = 0x0220,
  WM_MDIRESTORE = 0x0223,
  WM_MDINEXT = 0x0224,
  WM_MDIMAXIMIZE = 0x0225,
  WM_MDITILE = 0x0226,
  WM_MDICASCADE = 0x0227,
  WM_MDIICONARRANGE = 0x0228,
  WM_MDIGETACTIVE = 0x0229,
  WM_CHILDACTIVATE = 0x0022,
};
// MDITILE_VERTICAL is zero, so no bit test finds it; it is meant when MDITILE_HORIZONTAL is clear.
enum : UINT { MDITILE_VERTICAL = 0x0000, MDITILE_HORIZONTAL = 0x0001, MDITILE_SKIPDISABLED = 0x0002 };
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu;
  UINT idFirstChild;
};
struct MDICREATESTRUCTA {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
};
// The extra client argument means this does not fit WNDPROC, so a frame needs its own procedure
// that passes the client on; DefMDIChildProcA does fit.
LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
WORD CascadeWindows(HWND parent, UINT how, const RECT *rect, UINT count, const HWND *kids);
WORD TileWindows(HWND parent, UINT how, const RECT *rect, UINT count, const HWND *kids);
