// The status bar, progress bar, tab and tree common controls.
#pragma once

#include "platform/win/winctl.h"
#include "platform/win/windef.h"

#define STATUSCLASSNAMEA "msctls_statusbar32"
#define PROGRESS_CLASSA "msctls_progress32"
#define WC_TABCONTROLA "SysTabControl32"

// Placement styles shared by the bars.
enum : DWORD {
  CCS_TOP = 0x0001,
  CCS_NOMOVEY = 0x0002,
  CCS_BOTTOM = 0x0003,
  CCS_NORESIZE = 0x0004,
  CCS_NOPARENTALIGN = 0x0008,
};

// Status bar: parts given by their right edges (-1: to the bar's right edge).
enum : DWORD { SBARS_SIZEGRIP = 0x0100 };
enum : UINT {
  SB_SETTEXTA = 0x0400 + 1,
  SB_GETTEXTA = 0x0400 + 2,
  SB_GETTEXTLENGTHA = 0x0400 + 3,
  SB_SETPARTS = 0x0400 + 4,
  SB_GETPARTS = 0x0400 + 6,
  SB_GETRECT = 0x0400 + 10,
  SB_SETTEXT = SB_SETTEXTA,
  SB_GETTEXT = SB_GETTEXTA,
};
// Drawing flags in the high byte of SB_SETTEXT's part word.
enum : UINT { SBT_NOBORDERS = 0x0100, SBT_POPOUT = 0x0200 };

// Progress bar.
enum : DWORD { PBS_SMOOTH = 0x01, PBS_VERTICAL = 0x04, PBS_MARQUEE = 0x08 };
enum : UINT {
  PBM_SETRANGE = 0x0400 + 1,
  PBM_SETPOS = 0x0400 + 2,
  PBM_DELTAPOS = 0x0400 + 3,
  PBM_SETSTEP = 0x0400 + 4,
  PBM_STEPIT = 0x0400 + 5,
  PBM_SETRANGE32 = 0x0400 + 6,
  PBM_GETRANGE = 0x0400 + 7,
  PBM_GETPOS = 0x0400 + 8,
  PBM_SETMARQUEE = 0x0400 + 10,
};
struct PBRANGE {
  int iLow;
  int iHigh;
};

// Tab control: a row of tabs along the top over a display area.
enum : UINT { TCIF_TEXT = 0x0001, TCIF_IMAGE = 0x0002, TCIF_PARAM = 0x0008 };
enum : UINT {
  TCM_GETITEMCOUNT = 0x1300 + 4,
  TCM_GETITEMA = 0x1300 + 5,
  TCM_SETITEMA = 0x1300 + 6,
  TCM_INSERTITEMA = 0x1300 + 7,
  TCM_DELETEITEM = 0x1300 + 8,
  TCM_DELETEALLITEMS = 0x1300 + 9,
  TCM_GETITEMRECT = 0x1300 + 10,
  TCM_GETCURSEL = 0x1300 + 11,
  TCM_SETCURSEL = 0x1300 + 12,
  TCM_ADJUSTRECT = 0x1300 + 40,
  TCM_GETITEM = TCM_GETITEMA,
  TCM_SETITEM = TCM_SETITEMA,
  TCM_INSERTITEM = TCM_INSERTITEMA,
};
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using TCITEM = TCITEMA;
