// The tool-tip control: tools are areas of a window or whole child windows; the control is fed the mouse
// messages of its tools, shows a tip after the pointer rests on one and hides it again.
#pragma once

#include "platform/win/winctl.h"
#include "platform/win/windef.h"

#define TOOLTIPS_CLASSA "tooltips_class32"
#define TOOLTIPS_CLASS TOOLTIPS_CLASSA

enum : DWORD { TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02 };
enum : UINT { TTF_IDISHWND = 0x0001, TTF_CENTERTIP = 0x0002, TTF_SUBCLASS = 0x0010 };
enum : UINT {
  TTM_ACTIVATE = 0x0400 + 1,
  TTM_SETDELAYTIME = 0x0400 + 3,
  TTM_ADDTOOLA = 0x0400 + 4,
  TTM_DELTOOLA = 0x0400 + 5,
  TTM_NEWTOOLRECTA = 0x0400 + 6,
  TTM_RELAYEVENT = 0x0400 + 7,
  TTM_GETTOOLCOUNT = 0x0400 + 13,
  TTM_SETMAXTIPWIDTH = 0x0400 + 24,
  TTM_POP = 0x0400 + 28,
  TTM_UPDATE = 0x0400 + 29,
  TTM_ADDTOOL = TTM_ADDTOOLA,
  TTM_DELTOOL = TTM_DELTOOLA,
  TTM_NEWTOOLRECT = TTM_NEWTOOLRECTA,
};
enum : WPARAM { TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3 };
inline constexpr UINT TTN_GETDISPINFOA = static_cast<UINT>(-520);
inline constexpr UINT TTN_SHOW = static_cast<UINT>(-521);
inline constexpr UINT TTN_POP = static_cast<UINT>(-522);
inline constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOA;
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA

struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;  // the tool's owner, which gets the notifications
  UINT_PTR uId;  // the child window with TTF_IDISHWND
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};
using TOOLINFO = TOOLINFOA;
using LPTOOLINFOA = TOOLINFOA *;

struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOA;
using LPNMTTDISPINFOA = NMTTDISPINFOA *;
