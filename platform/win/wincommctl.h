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
enum : UINT { ILC_MASK = 0x0001, ILC_COLOR = 0x0000, ILC_COLOR8 = 0x0008, ILC_COLOR24 = 0x0018, ILC_COLOR32 = 0x0020 };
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
// TVIS_DROPHILITED: the item a drag would drop onto, drawn as the selection is.
enum : UINT { TVIS_SELECTED = 0x0002, TVIS_DROPHILITED = 0x0008, TVIS_EXPANDED = 0x0020, TVIS_EXPANDEDONCE = 0x0040 };
enum : UINT { TVE_COLLAPSE = 0x0001, TVE_EXPAND = 0x0002, TVE_TOGGLE = 0x0003 };
enum : UINT {
  TVGN_ROOT = 0x0000,
  TVGN_NEXT = 0x0001,
  TVGN_PREVIOUS = 0x0002,
  TVGN_PARENT = 0x0003,
  TVGN_CHILD = 0x0004,
  TVGN_FIRSTVISIBLE = 0x0005,
  TVGN_NEXTVISIBLE = 0x0006,
  TVGN_DROPHILITE = 0x0008,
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
  TVM_SORTCHILDREN = 0x1100 + 19,
  TVM_ENSUREVISIBLE = 0x1100 + 20,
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

// Notifications every common control may send.
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
inline constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);

// Custom draw: the parent is asked before the control paints and, when it answers
// CDRF_NOTIFYITEMDRAW, before each item; an item's answer may leave out the tree's image for it.
enum : DWORD {
  CDDS_PREPAINT = 0x00000001,
  CDDS_POSTPAINT = 0x00000002,
  CDDS_ITEM = 0x00010000,
  CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT,
};
enum : LRESULT {
  CDRF_DODEFAULT = 0x00000000,
  CDRF_SKIPDEFAULT = 0x00000004,
  CDRF_NOTIFYITEMDRAW = 0x00000020,
  TVCDRF_NOIMAGES = 0x00010000,
};
enum : UINT { CDIS_SELECTED = 0x0001, CDIS_FOCUS = 0x0010 };
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  uintptr_t dwItemSpec;  // the tree's item handle
  UINT uItemState;
  LPARAM lItemlParam;
};
struct NMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iLevel;
};

// Image lists: a copy of one image composed of two, and the drag image that follows the cursor over a
// locked window (coordinates relative to its window rectangle; none: the screen).
enum : UINT { ILD_BLEND50 = 0x0004, ILD_OVERLAYMASK = 0x0F00 };
// Overlays 1 to 4 name images of the list drawn over another by ImageList_DrawIndirect.
constexpr UINT INDEXTOOVERLAYMASK(int overlay) { return static_cast<UINT>(overlay) << 8; }
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay);
struct IMAGELISTDRAWPARAMS {
  DWORD cbSize;
  HIMAGELIST himl;
  int i;
  HDC hdcDst;
  int x, y, cx, cy;
  int xBitmap, yBitmap;
  COLORREF rgbBk, rgbFg;
  UINT fStyle;
  DWORD dwRop;
  DWORD fState, Frame;
  COLORREF crEffect;
};
// The image, then the overlay named in the style's overlay bits over it. cx and cy 0 draw the list's size.
BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS *params);
HIMAGELIST ImageList_Merge(HIMAGELIST first, int firstIndex, HIMAGELIST second, int secondIndex, int dx, int dy);
BOOL ImageList_BeginDrag(HIMAGELIST track, int index, int dxHotspot, int dyHotspot);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragLeave(HWND lock);
void ImageList_EndDrag();
// While a drag image is entered: its window (a top-level popup) and where its corner is on the screen.
HWND ImageList_GetDragWindow();

// List view: items with a text, an image, a state and a data word, shown as large icons, small icons, a
// list or a report with columns of sub-item texts.
#define WC_LISTVIEWA "SysListView32"
enum : DWORD {
  LVS_ICON = 0x0000,
  LVS_REPORT = 0x0001,
  LVS_SMALLICON = 0x0002,
  LVS_LIST = 0x0003,
  LVS_TYPEMASK = 0x0003,
  LVS_SINGLESEL = 0x0004,
  LVS_SHOWSELALWAYS = 0x0008,
  LVS_SORTASCENDING = 0x0010,
  LVS_SHAREIMAGELISTS = 0x0040,
  LVS_EDITLABELS = 0x0200,
  LVS_NOCOLUMNHEADER = 0x4000,
};
enum : DWORD { LVS_EX_CHECKBOXES = 0x0004, LVS_EX_FULLROWSELECT = 0x0020 };
enum : UINT { LVIF_TEXT = 0x0001, LVIF_IMAGE = 0x0002, LVIF_PARAM = 0x0004, LVIF_STATE = 0x0008, LVIF_DI_SETITEM = 0x1000 };
enum : UINT {
  LVIS_FOCUSED = 0x0001,
  LVIS_SELECTED = 0x0002,
  LVIS_CUT = 0x0004,
  LVIS_DROPHILITED = 0x0008,
  LVIS_STATEIMAGEMASK = 0xF000,
};
inline constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
inline constexpr int I_IMAGECALLBACK = -1;
enum : UINT {
  LVNI_ALL = 0x0000,
  LVNI_FOCUSED = 0x0001,
  LVNI_SELECTED = 0x0002,
  LVNI_CUT = 0x0004,
  LVNI_DROPHILITED = 0x0008,
};
enum : int { LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2 };
enum : int { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2 };
enum : UINT { LVCF_FMT = 0x0001, LVCF_WIDTH = 0x0002, LVCF_TEXT = 0x0004, LVCF_SUBITEM = 0x0008 };
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
enum : UINT {
  LVHT_NOWHERE = 0x0001,
  LVHT_ONITEMICON = 0x0002,
  LVHT_ONITEMLABEL = 0x0004,
  LVHT_ONITEMSTATEICON = 0x0008,
  LVHT_ONITEM = 0x000E,
};
enum : UINT {
  LVM_GETBKCOLOR = 0x1000 + 0,
  LVM_SETBKCOLOR = 0x1000 + 1,
  LVM_GETIMAGELIST = 0x1000 + 2,
  LVM_SETIMAGELIST = 0x1000 + 3,
  LVM_GETITEMCOUNT = 0x1000 + 4,
  LVM_GETITEMA = 0x1000 + 5,
  LVM_SETITEMA = 0x1000 + 6,
  LVM_INSERTITEMA = 0x1000 + 7,
  LVM_DELETEITEM = 0x1000 + 8,
  LVM_DELETEALLITEMS = 0x1000 + 9,
  LVM_GETNEXTITEM = 0x1000 + 12,
  LVM_GETITEMRECT = 0x1000 + 14,
  LVM_HITTEST = 0x1000 + 18,
  LVM_ENSUREVISIBLE = 0x1000 + 19,
  LVM_REDRAWITEMS = 0x1000 + 21,
  LVM_EDITLABELA = 0x1000 + 23,
  LVM_GETEDITCONTROL = 0x1000 + 24,
  LVM_GETCOLUMNA = 0x1000 + 25,
  LVM_SETCOLUMNA = 0x1000 + 26,
  LVM_INSERTCOLUMNA = 0x1000 + 27,
  LVM_DELETECOLUMN = 0x1000 + 28,
  LVM_GETCOLUMNWIDTH = 0x1000 + 29,
  LVM_SETCOLUMNWIDTH = 0x1000 + 30,
  LVM_CREATEDRAGIMAGE = 0x1000 + 33,
  LVM_GETTOPINDEX = 0x1000 + 39,
  LVM_GETORIGIN = 0x1000 + 41,
  LVM_SETITEMSTATE = 0x1000 + 43,
  LVM_GETITEMSTATE = 0x1000 + 44,
  LVM_GETITEMTEXTA = 0x1000 + 45,
  LVM_SETITEMTEXTA = 0x1000 + 46,
  LVM_SORTITEMS = 0x1000 + 48,
  LVM_GETSELECTEDCOUNT = 0x1000 + 50,
  LVM_SETICONSPACING = 0x1000 + 53,
  LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1000 + 54,
  LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1000 + 55,
  LVM_GETITEM = LVM_GETITEMA,
  LVM_SETITEM = LVM_SETITEMA,
  LVM_INSERTITEM = LVM_INSERTITEMA,
  LVM_EDITLABEL = LVM_EDITLABELA,
  LVM_GETCOLUMN = LVM_GETCOLUMNA,
  LVM_SETCOLUMN = LVM_SETCOLUMNA,
  LVM_INSERTCOLUMN = LVM_INSERTCOLUMNA,
  LVM_GETITEMTEXT = LVM_GETITEMTEXTA,
  LVM_SETITEMTEXT = LVM_SETITEMTEXTA,
};
inline constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
inline constexpr UINT LVN_INSERTITEM = static_cast<UINT>(-102);
inline constexpr UINT LVN_DELETEITEM = static_cast<UINT>(-103);
inline constexpr UINT LVN_DELETEALLITEMS = static_cast<UINT>(-104);
inline constexpr UINT LVN_BEGINLABELEDITA = static_cast<UINT>(-105);
inline constexpr UINT LVN_ENDLABELEDITA = static_cast<UINT>(-106);
inline constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
inline constexpr UINT LVN_BEGINDRAG = static_cast<UINT>(-109);
inline constexpr UINT LVN_GETDISPINFOA = static_cast<UINT>(-150);
inline constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);
struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
using LVITEM = LVITEMA;
struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};
using LVCOLUMN = LVCOLUMNA;
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};
// LVN_ITEMCHANGING/CHANGED, INSERTITEM, DELETEITEM, COLUMNCLICK, BEGINDRAG; NM_CLICK, NM_DBLCLK and
// NM_RCLICK carry the item under the pointer (-1 none).
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using NMITEMACTIVATE = NMLISTVIEW;
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
using NMLVDISPINFO = NMLVDISPINFOA;
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

// Extended combo box: a drop-down list whose items carry an image and an indent; its edit is reachable.
#define WC_COMBOBOXEXA "ComboBoxEx32"
enum : UINT {
  CBEIF_TEXT = 0x0001,
  CBEIF_IMAGE = 0x0002,
  CBEIF_SELECTEDIMAGE = 0x0004,
  CBEIF_INDENT = 0x0010,
  CBEIF_LPARAM = 0x0020,
};
enum : UINT {
  CBEM_INSERTITEMA = 0x0400 + 1,
  CBEM_SETIMAGELIST = 0x0400 + 2,
  CBEM_GETIMAGELIST = 0x0400 + 3,
  CBEM_GETITEMA = 0x0400 + 4,
  CBEM_SETITEMA = 0x0400 + 5,
  CBEM_GETCOMBOCONTROL = 0x0400 + 6,
  CBEM_GETEDITCONTROL = 0x0400 + 7,
  CBEM_DELETEITEM = 0x0144,  // CB_DELETESTRING
  CBEM_INSERTITEM = CBEM_INSERTITEMA,
  CBEM_GETITEM = CBEM_GETITEMA,
  CBEM_SETITEM = CBEM_SETITEMA,
};
struct COMBOBOXEXITEMA {
  UINT mask;
  intptr_t iItem;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
};
using COMBOBOXEXITEM = COMBOBOXEXITEMA;
// Sent to the parent for every item that goes (deleted, the box emptied or destroyed), with the item's
// fields, so that whatever its data word holds can be freed.
inline constexpr UINT CBEN_DELETEITEM = static_cast<UINT>(-802);
struct NMCOMBOBOXEXA {
  NMHDR hdr;
  COMBOBOXEXITEMA ceItem;
};
using NMCOMBOBOXEX = NMCOMBOBOXEXA;
