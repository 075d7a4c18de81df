// Handle kinds and the records shared by the window and drawing interfaces of the window system.
#pragma once

#include "platform/ulw/ulwtypes.h"

// Declares a handle kind for each sort of window system object, then the aliases, callback shapes
// and small records built on them. The inline helpers at the end compare records and pack or
// unpack message parameters, two 16-bit halves at a time.
QV_DECLARE_HANDLE(HWND);
QV_DECLARE_HANDLE(HDC);
QV_DECLARE_HANDLE(HGDIOBJ);
QV_DECLARE_HANDLE(HMENU);
QV_DECLARE_HANDLE(HICON);
QV_DECLARE_HANDLE(HACCEL);
QV_DECLARE_HANDLE(HMONITOR);
QV_DECLARE_HANDLE(HDROP);
QV_DECLARE_HANDLE(HIMC);

// Drawing objects are all HGDIOBJs, as SelectObject and DeleteObject take any of them.
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
using HFONT = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HCURSOR = HICON;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using ATOM = WORD;
using LPWORD = WORD *;
using LPINT = INT *;
using LPUINT = UINT *;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct POINTS {
  SHORT x;
  SHORT y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG *;

inline constexpr bool operator==(const POINT &a, const POINT &b) { return a.x == b.x && a.y == b.y; }
inline constexpr bool operator==(const SIZE &a, const SIZE &b) { return a.cx == b.cx && a.cy == b.cy; }
// Edges are compared one by one, so two empty rectangles at different places are unequal.
inline constexpr bool operator==(const RECT &a, const RECT &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
// The cast to SHORT restores the sign: a low word of 0xFFFB gives -5 and not 65531, as needed for
// points left of the origin.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))); }
// The result is a number in pointer form and must not be read as text. Only 16 bits are kept, so
// 0x10005 becomes 5.
inline LPSTR MAKEINTRESOURCEA(uintptr_t id) { return reinterpret_cast<LPSTR>(id & 0xFFFF); }
// True for values up to 0xFFFF, null included.
inline bool IS_INTRESOURCE(const void *p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }
