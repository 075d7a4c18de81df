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

// Image lists: images of one size, each with its own transparency, drawn by index.
QV_DECLARE_HANDLE(HIMAGELIST);
enum : UINT { ILC_MASK = 0x0001, ILC_COLOR = 0x0000, ILC_COLOR24 = 0x0018, ILC_COLOR32 = 0x0020 };
enum : UINT { ILD_NORMAL = 0x0000, ILD_TRANSPARENT = 0x0001 };
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Both answer the index of the first image added, or -1. The bitmap holds one image per cx pixels across;
// the mask's set pixels, or the key colour's, are transparent.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key);
// index -1 appends.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int *cx, int *cy);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// Tree view: items in a hierarchy, each with text, images, a state and a data word.
#define WC_TREEVIEWA "SysTreeView32"
struct QvTreeItem;
using HTREEITEM = QvTreeItem *;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))
enum : DWORD { TVS_HASBUTTONS = 0x0001, TVS_HASLINES = 0x0002, TVS_LINESATROOT = 0x0004, TVS_SHOWSELALWAYS = 0x0020 };
enum : UINT {
  TVIF_TEXT = 0x0001,
  TVIF_IMAGE = 0x0002,
  TVIF_PARAM = 0x0004,
  TVIF_STATE = 0x0008,
  TVIF_HANDLE = 0x0010,
  TVIF_SELECTEDIMAGE = 0x0020,
  TVIF_CHILDREN = 0x0040,
};
enum : UINT { TVIS_SELECTED = 0x0002, TVIS_EXPANDED = 0x0020, TVIS_EXPANDEDONCE = 0x0040 };
enum : UINT { TVE_COLLAPSE = 0x0001, TVE_EXPAND = 0x0002, TVE_TOGGLE = 0x0003 };
enum : UINT {
  TVGN_ROOT = 0x0000,
  TVGN_NEXT = 0x0001,
  TVGN_PREVIOUS = 0x0002,
  TVGN_PARENT = 0x0003,
  TVGN_CHILD = 0x0004,
  TVGN_FIRSTVISIBLE = 0x0005,
  TVGN_NEXTVISIBLE = 0x0006,
  TVGN_CARET = 0x0009,
};
enum : UINT { TVSIL_NORMAL = 0 };
enum : UINT {
  TVHT_NOWHERE = 0x0001,
  TVHT_ONITEMICON = 0x0002,
  TVHT_ONITEMLABEL = 0x0004,
  TVHT_ONITEMINDENT = 0x0008,
  TVHT_ONITEMBUTTON = 0x0010,
  TVHT_ONITEMRIGHT = 0x0020,
  TVHT_ONITEM = 0x0046,
};
enum : UINT { TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2 };
enum : UINT {
  TVM_INSERTITEMA = 0x1100 + 0,
  TVM_DELETEITEM = 0x1100 + 1,
  TVM_EXPAND = 0x1100 + 2,
  TVM_GETITEMRECT = 0x1100 + 4,
  TVM_GETCOUNT = 0x1100 + 5,
  TVM_GETIMAGELIST = 0x1100 + 8,
  TVM_SETIMAGELIST = 0x1100 + 9,
  TVM_GETNEXTITEM = 0x1100 + 10,
  TVM_SELECTITEM = 0x1100 + 11,
  TVM_GETITEMA = 0x1100 + 12,
  TVM_SETITEMA = 0x1100 + 13,
  TVM_HITTEST = 0x1100 + 17,
  TVM_SORTCHILDRENCB = 0x1100 + 21,
  TVM_SETBKCOLOR = 0x1100 + 29,
  TVM_GETBKCOLOR = 0x1100 + 31,
  TVM_INSERTITEM = TVM_INSERTITEMA,
  TVM_GETITEM = TVM_GETITEMA,
  TVM_SETITEM = TVM_SETITEMA,
};
inline constexpr UINT TVN_SELCHANGINGA = static_cast<UINT>(-401);
inline constexpr UINT TVN_SELCHANGEDA = static_cast<UINT>(-402);
inline constexpr UINT TVN_ITEMEXPANDINGA = static_cast<UINT>(-405);
inline constexpr UINT TVN_ITEMEXPANDEDA = static_cast<UINT>(-406);
inline constexpr UINT TVN_DELETEITEMA = static_cast<UINT>(-409);
struct TVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
using TVITEM = TVITEMA;
struct TVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMA item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTA;
struct NMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWA;
using PFNTVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
struct TVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
};
struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
