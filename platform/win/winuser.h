// Windows, classes, messages, timers, painting and input of the window system.
#pragma once

#include "platform/win/wingdi.h"
#include "platform/win/winmsg.h"

// Window styles
enum : DWORD {
  WS_OVERLAPPED = 0x00000000,
  WS_MAXIMIZEBOX = 0x00010000,
  // The bits 0x00010000 and 0x00020000 have two names each: on a framed top-level window they are
  // the maximize and minimize boxes, on a dialog control the tab stop and the start of a group.
  // Code that tests them must know first which kind of window it holds.
  WS_TABSTOP = 0x00010000,
  WS_MINIMIZEBOX = 0x00020000,
  WS_GROUP = 0x00020000,
  WS_THICKFRAME = 0x00040000,
  WS_SIZEBOX = 0x00040000,
  WS_SYSMENU = 0x00080000,
  WS_HSCROLL = 0x00100000,
  WS_VSCROLL = 0x00200000,
  WS_DLGFRAME = 0x00400000,
  WS_BORDER = 0x00800000,
  // Two bits, WS_BORDER | WS_DLGFRAME. A plain AND is nonzero for a window that has just a border
  // (0x00800000), so a test for a caption compares (style & WS_CAPTION) with WS_CAPTION itself.
  WS_CAPTION = 0x00C00000,
  WS_MAXIMIZE = 0x01000000,
  WS_CLIPCHILDREN = 0x02000000,
  WS_CLIPSIBLINGS = 0x04000000,
  WS_DISABLED = 0x08000000,
  WS_VISIBLE = 0x10000000,
  WS_MINIMIZE = 0x20000000,
  WS_CHILD = 0x40000000,
  // The top bit: read through GetWindowLongA or CREATESTRUCTA::style, which are signed, a popup's
  // style is negative. Convert it to DWORD before comparing or shifting.
  WS_POPUP = 0x80000000,
  // The caption, system menu, sizing border and both boxes: 0x00C00000 + 0x00080000 + 0x00040000 +
  // 0x00020000 + 0x00010000 = 0x00CF0000.
  WS_OVERLAPPEDWINDOW = 0x00CF0000,
  // WS_POPUP | WS_BORDER | WS_SYSMENU. WS_CAPTION has to be added before the system menu can be
  // seen.
  WS_POPUPWINDOW = 0x80880000,
};
enum : DWORD {
  WS_EX_DLGMODALFRAME = 0x00000001,
  WS_EX_NOPARENTNOTIFY = 0x00000004,
  WS_EX_TOPMOST = 0x00000008,
  WS_EX_ACCEPTFILES = 0x00000010,
  WS_EX_TRANSPARENT = 0x00000020,
  WS_EX_MDICHILD = 0x00000040,
  WS_EX_TOOLWINDOW = 0x00000080,
  WS_EX_WINDOWEDGE = 0x00000100,
  WS_EX_CLIENTEDGE = 0x00000200,
  WS_EX_CONTROLPARENT = 0x00010000,
  WS_EX_STATICEDGE = 0x00020000,
  WS_EX_APPWINDOW = 0x00040000,
  WS_EX_LAYERED = 0x00080000,
  WS_EX_NOACTIVATE = 0x08000000,
};
// Class styles
enum : UINT {
  CS_VREDRAW = 0x0001,
  CS_HREDRAW = 0x0002,
  CS_DBLCLKS = 0x0008,
  CS_OWNDC = 0x0020,
  CS_CLASSDC = 0x0040,
  CS_PARENTDC = 0x0080,
  CS_NOCLOSE = 0x0200,
  CS_SAVEBITS = 0x0800,
  CS_GLOBALCLASS = 0x4000,
};

// The least int, -2147483648, a marker and not a coordinate. Replace it before doing arithmetic on
// a position or size, since subtracting from it overflows.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Window longs; the pointer-sized ones use the 64-bit forms.
enum : int {
  // Negative indexes name the window's built-in values; indexes from 0 up are byte offsets into
  // the extra bytes asked for with cbWndExtra.
  GWLP_WNDPROC = -4,
  GWLP_HINSTANCE = -6,
  GWLP_HWNDPARENT = -8,
  GWLP_ID = -12,
  GWL_STYLE = -16,
  GWL_EXSTYLE = -20,
  GWLP_USERDATA = -21,
  GWL_WNDPROC = -4,
  GWL_HINSTANCE = -6,
  GWL_ID = -12,
  GWL_USERDATA = -21,
  // Byte offsets into a dialog's extra bytes, one 8-byte slot each: the result at 0 to 7, the
  // procedure at 8 to 15, the user value at 16 to 23. They assume 64-bit pointers, and a class
  // using them must reserve at least 24 bytes.
  DWLP_MSGRESULT = 0,
  DWLP_DLGPROC = 8,
  DWLP_USER = 16,
};
enum : int { GCLP_HBRBACKGROUND = -10, GCLP_HCURSOR = -12, GCLP_HICON = -14, GCLP_WNDPROC = -24, GCL_STYLE = -26 };

// GetWindow
enum : UINT { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5 };
// GetAncestor
enum : UINT { GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3 };

// ShowWindow
enum : int {
  SW_HIDE = 0,
  SW_SHOWNORMAL = 1,
  SW_NORMAL = 1,
  SW_SHOWMINIMIZED = 2,
  SW_SHOWMAXIMIZED = 3,
  SW_MAXIMIZE = 3,
  SW_SHOWNOACTIVATE = 4,
  SW_SHOW = 5,
  SW_MINIMIZE = 6,
  SW_SHOWMINNOACTIVE = 7,
  SW_SHOWNA = 8,
  SW_RESTORE = 9,
  SW_SHOWDEFAULT = 10,
};

// SetWindowPos
enum : UINT {
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010,
  SWP_FRAMECHANGED = 0x0020,
  SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080,
  SWP_NOCOPYBITS = 0x0100,
  SWP_NOOWNERZORDER = 0x0200,
  SWP_NOSENDCHANGING = 0x0400,
};
inline HWND const HWND_TOP = nullptr;
// These are markers, not windows. The cast through intptr_t widens the negative ones to the full
// pointer, so -1 becomes all one bits. An integer cast to a pointer is no constant expression, so
// they cannot be constexpr.
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))
// Stands where a parent window is given, while HWND_BROADCAST stands where the target of a message
// is given; neither is a place in the Z order like the values above.
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<intptr_t>(0xFFFF)))

// RedrawWindow
enum : UINT {
  // The flags come in opposing pairs, such as INVALIDATE with VALIDATE and ERASE with NOERASE.
  // RDW_ERASE and RDW_FRAME take effect together with RDW_INVALIDATE: 0x0001 | 0x0004 | 0x0100 =
  // 0x0105 invalidates, erases and paints before the call returns.
  RDW_INVALIDATE = 0x0001,
  RDW_INTERNALPAINT = 0x0002,
  RDW_ERASE = 0x0004,
  RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010,
  RDW_NOERASE = 0x0020,
  RDW_NOCHILDREN = 0x0040,
  RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100,
  RDW_ERASENOW = 0x0200,
  RDW_FRAME = 0x0400,
  RDW_NOFRAME = 0x0800,
};

// GetSystemMetrics
enum : int {
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYCAPTION = 4,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CXDLGFRAME = 7,
  SM_CYDLGFRAME = 8,
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CXCURSOR = 13,
  SM_CYCURSOR = 14,
  SM_CYMENU = 15,
  SM_CXFULLSCREEN = 16,
  SM_CYFULLSCREEN = 17,
  SM_CXFRAME = 32,
  SM_CYFRAME = 33,
  SM_CXMINTRACK = 34,
  SM_CYMINTRACK = 35,
  SM_CXDOUBLECLK = 36,
  SM_CYDOUBLECLK = 37,
  SM_SWAPBUTTON = 23,
  SM_CXEDGE = 45,
  SM_CYEDGE = 46,
  SM_CXSMICON = 49,
  SM_CYSMICON = 50,
  SM_CXVIRTUALSCREEN = 78,
  SM_CYVIRTUALSCREEN = 79,
  // The left edge of the rectangle around the monitors, whose origin is the primary monitor's
  // corner, so it can be negative: with a 1920-wide monitor to the left of the primary it is
  // -1920. The right edge is this plus SM_CXVIRTUALSCREEN.
  SM_XVIRTUALSCREEN = 76,
  SM_YVIRTUALSCREEN = 77,
  SM_CMONITORS = 80,
  SM_CXDRAG = 68,
  SM_CYDRAG = 69,
};

// WNDCLASSA with cbSize in front and hIconSm at the end. The extra field in front shifts the
// others, so a pointer to one record cannot serve as the other. Set cbSize to sizeof(WNDCLASSEXA)
// before registering.
struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // Either a brush or, by the platform's convention, a system colour index plus one cast to
  // HBRUSH. The one is added because COLOR_SCROLLBAR is 0 and would read as no brush:
  // COLOR_BTNFACE (15) is passed as 16.
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};
struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// The arguments of CreateWindowExA in reverse order, so the height comes before the width and y
// before x. Filling the record by position in the usual order swaps them.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// The arguments of SetWindowPos in the same order. cx and cy are a size, not the right and bottom
// edges, and fields covered by SWP_NOMOVE, SWP_NOSIZE or SWP_NOZORDER in flags carry no meaning.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

struct NCCALCSIZE_PARAMS {
  // On entry to WM_NCCALCSIZE the first rectangle is the proposed window rectangle; the handler
  // shrinks it in place to the client area.
  RECT rgrc[3];
  WINDOWPOS *lppos;
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct PAINTSTRUCT {
  HDC hdc;
  // Nonzero when the background has not been erased, which leaves that to the painting code.
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

// A request is used up by the message it yields: after WM_MOUSELEAVE the window has to ask again
// when the pointer returns.
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
// HOVER_DEFAULT is a value for dwHoverTime, not for dwFlags; having every bit set, it would
// include TME_CANCEL there.
enum : DWORD { TME_HOVER = 0x1, TME_LEAVE = 0x2, TME_CANCEL = 0x80000000u, HOVER_DEFAULT = 0xFFFFFFFFu };

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  // The monitor without the space kept by panels and docks. Place ordinary windows by this
  // rectangle and full-screen ones by rcMonitor.
  RECT rcWork;
  DWORD dwFlags;
};
enum : DWORD { MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2 };
enum : DWORD { MONITORINFOF_PRIMARY = 1 };

struct NONCLIENTMETRICSA {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
  // Last in the record, so a caller that leaves it out passes a cbSize smaller by sizeof(int)
  // while the other offsets stay the same. New fields must not be put before it.
  int iPaddedBorderWidth;
};
// The action decides what the untyped data pointer must address: a NONCLIENTMETRICSA for the
// first, a RECT for the second. The compiler cannot catch a mix-up.
enum : UINT { SPI_GETNONCLIENTMETRICS = 0x0029, SPI_GETWORKAREA = 0x0030 };

// Errors of the window system
enum : DWORD {
  ERROR_INVALID_WINDOW_HANDLE = 1400,
  ERROR_INVALID_MENU_HANDLE = 1401,
  ERROR_CANNOT_FIND_WND_CLASS = 1407,
  ERROR_WINDOW_OF_OTHER_THREAD = 1408,
  ERROR_CLASS_ALREADY_EXISTS = 1410,
  ERROR_CLASS_DOES_NOT_EXIST = 1411,
  ERROR_CLASS_HAS_WINDOWS = 1412,
  ERROR_INVALID_INDEX = 1413,
  ERROR_TIMEOUT = 1460,
  ERROR_CAN_NOT_COMPLETE = 1003,
};

// Classes
ATOM RegisterClassExA(const WNDCLASSEXA *wc);
ATOM RegisterClassA(const WNDCLASSA *wc);
// Destroy the windows of the class first; ERROR_CLASS_HAS_WINDOWS is the error for a class still
// in use.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA *wc);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);

// Windows
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Used in subclassing: SetWindowLongPtrA with GWLP_WNDPROC answers the previous procedure, and the
// new one passes on through this call what it does not handle.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LONG GetWindowLongA(HWND hwnd, int index);
// LONG is 32 bits, so pointers and handles must go through SetWindowLongPtrA or they lose their
// upper half. Both answer the previous value, so a 0 can be an old value of 0 as well as a
// failure; clear the last error beforehand to tell them apart.
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
// For a popup this answers the owner, not a parent. GetAncestor with GA_PARENT leaves owners out.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
BOOL IsChild(HWND parent, HWND hwnd);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
// The size counts the NUL and a longer text is cut. For a text of 5 bytes GetWindowTextLengthA
// answers 5, so the buffer and the size must be 6.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);

// State
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
// Answers the earlier state, not success: nonzero when the window was disabled before the call.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Geometry
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// A null window stands for the screen. A RECT can be mapped as two points with count 2. The answer
// packs the shift, x in the low word and y in the high one: from a client area at screen (100, 50)
// to the screen it holds 100 and 50.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Turns a wanted client rectangle into the window rectangle around it, so for a client at (0, 0)
// the left and top usually come out negative. Take the size as right - left and bottom - top.
// Scroll bars are not counted.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT *placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT *placement);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);
int GetSystemMetrics(int index);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO *info);
// SPI_GETNONCLIENTMETRICS wants cbSize set; a smaller record without the padded border is accepted.
BOOL SystemParametersInfoA(UINT action, UINT param, void *data, UINT winIni);
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, LPRECT, LPARAM);
// Monitors in order, the primary one first.
BOOL EnumDisplayMonitors(HDC hdc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data);

// Rectangles
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, LPCRECT src);
BOOL IsRectEmpty(LPCRECT rect);
// The left and top edges belong to the rectangle, the right and bottom do not: (0, 0, 10, 10)
// holds (9, 9) but not (10, 10).
BOOL PtInRect(LPCRECT rect, POINT pt);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves each edge outward, so a size grows by twice the amount: (10, 10, 20, 20) by 2 and 3 gives
// (8, 7, 22, 23). Negative amounts shrink it.
BOOL InflateRect(LPRECT rect, int dx, int dy);
// FALSE, with dst made empty, when the two do not overlap; touching edges are no overlap. (0, 0,
// 10, 10) with (5, 5, 15, 15) gives (5, 5, 10, 10).
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
// The result must be one rectangle, so b is cut away just when it spans a fully in one direction.
// (0, 0, 100, 100) less (50, 0, 150, 100) leaves (0, 0, 50, 100); less (50, 50, 150, 150) it stays
// whole.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL EqualRect(LPCRECT a, LPCRECT b);

// Messages
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer in the parameters must outlive this call;
// the address of a local variable will not do.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The message has no window, so DispatchMessageA takes it nowhere: the thread's loop must look for
// it itself, and a nested loop such as a modal dialog's loses it.
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// Three answers despite the BOOL: 0 for WM_QUIT, -1 for an error, otherwise positive. A loop must
// test for > 0, since a bare truth test keeps running on -1.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WaitMessage();
// Call this before DispatchMessageA: it posts the character message for a key message, and without
// it edits receive no WM_CHAR.
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessageA(const MSG *msg);
void PostQuitMessage(int exitCode);
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT result);
LONG GetMessageTime();
DWORD GetMessagePos();

// Timers and time
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// A WM_TIMER already in the queue is not taken back, so a handler can still see one more after
// this.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The caret: one per thread, hidden until shown, inverted into its window so that drawing it twice
// restores the pixels. A bitmap of (HBITMAP)1 makes it grey.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
// Hiding adds up: after two calls it takes two of ShowCaret to bring the caret back.
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
UINT GetCaretBlinkTime();
// Wraps to 0 after 2^32 ms, about 49.7 days. Compare by unsigned subtraction, which survives the
// wrap: 0x00000010 - 0xFFFFFFF0 = 0x20, or 32 ms. Comparing two readings with < fails there.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
void Sleep(DWORD ms);

// Painting
HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps);
// Pairs with BeginPaint, with the same record. BeginPaint also validates the update region; a
// WM_PAINT handler that skips the pair without validating is sent WM_PAINT again and again.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *ps);
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, LPCRECT rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN rgn, UINT flags);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
// Each GetDC, GetWindowDC or GetDCEx needs its release, while a context from BeginPaint goes back
// through EndPaint instead.
int ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);
BOOL ScrollDC(HDC hdc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect);
int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, LPCRECT rect);
DWORD GetSysColor(int index);
// The brush belongs to the system and must not be deleted by the caller.
HBRUSH GetSysColorBrush(int index);

// System colours
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  // A second name for the same number, like COLOR_3DSHADOW and COLOR_3DHIGHLIGHT below. A switch
  // cannot list both names, as they are duplicate cases.
  COLOR_3DFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_3DSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
};

// Input
SHORT GetKeyState(int vk);
// The key's state now, where GetKeyState gives it as of the messages taken so far. The top bit
// marks a key held down, so the SHORT is then negative.
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE *state);
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);
BOOL TrackMouseEvent(TRACKMOUSEEVENT *tme);
BOOL SwapMouseButton(BOOL swap);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Moves a counter and answers its new value; the cursor shows while it is 0 or more. Calls with
// FALSE and TRUE must balance.
int ShowCursor(BOOL show);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL MessageBeep(UINT type);

// Cursor ids of LoadCursorA
enum : uintptr_t {
  OCR_ARROW = 32512,
  OCR_IBEAM = 32513,
  OCR_WAIT = 32514,
  OCR_CROSS = 32515,
  OCR_UPARROW = 32516,
  OCR_SIZENWSE = 32642,
  OCR_SIZENESW = 32643,
  OCR_SIZEWE = 32644,
  OCR_SIZENS = 32645,
  OCR_SIZEALL = 32646,
  OCR_NO = 32648,
  OCR_HAND = 32649,
  OCR_APPSTARTING = 32650,
};
// The OCR_ numbers as resource names, the form LoadCursorA takes. OCR_UPARROW and OCR_APPSTARTING
// have no such name here.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)

// Images from the resource library's modules; a null instance asks for the system's icons and cursors.
// Shared images (LR_SHARED, and every LoadIconA and LoadCursorA) are made once and never destroyed.
enum : UINT { IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2 };
enum : UINT { LR_DEFAULTCOLOR = 0x0000, LR_CREATEDIBSECTION = 0x2000, LR_DEFAULTSIZE = 0x0040, LR_SHARED = 0x8000 };
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
// The same number as IDC_ARROW: the loading call decides whether 32512 means an icon or a cursor.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_ERROR IDI_HAND
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_INFORMATION IDI_ASTERISK
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)

// Keyboard layout and accelerators. The layout is the US one.
SHORT VkKeyScanA(CHAR ch);
enum : UINT { MAPVK_VK_TO_VSC = 0, MAPVK_VSC_TO_VK = 1, MAPVK_VK_TO_CHAR = 2 };
UINT MapVirtualKeyA(UINT code, UINT mapType);
struct ACCEL {
  BYTE fVirt;
  // A virtual key code with FVIRTKEY, else a character code. Ctrl+S is fVirt 0x01 | 0x08 = 0x09
  // with key 0x53.
  WORD key;
  WORD cmd;
};
enum : BYTE { FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
HACCEL CreateAcceleratorTableA(const ACCEL *accels, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key message that matches an entry becomes WM_COMMAND (HIWORD 1) sent to the window.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);

// Window regions and layered windows. A window region is in window coordinates and belongs to the
// window once set (the caller's handle is gone); it clips painting and hit tests and shapes the native
// window. A layered window shows nothing until one of the two layered calls gives it its pixels.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);  // the kind of the copy, ERROR without a region
enum : DWORD { LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2 };
enum : DWORD { ULW_COLORKEY = 0x1, ULW_ALPHA = 0x2, ULW_OPAQUE = 0x4 };
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL UpdateLayeredWindow(HWND hwnd, HDC screen, POINT *dst, SIZE *size, HDC src, POINT *srcPoint, COLORREF key,
                         BLENDFUNCTION *blend, DWORD flags);

// The system clipboard, text formats: CF_TEXT in CP932 and CF_UNICODETEXT in UTF-16, both over the
// desktop's clipboard and each readable whichever was put. One window at a time has it open; data put
// belongs to the clipboard, and data read stays the clipboard's until it changes or is closed.
// CF_BITMAP is an HBITMAP (read its pixels with GetDIBits); a metafile picture is never available. The
// sequence number counts every change, the program's own puts included.
enum : UINT { CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_UNICODETEXT = 13 };
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
HANDLE GetClipboardData(UINT format);
// The order is OpenClipboard, EmptyClipboard, this call once for each format, then CloseClipboard.
// Do not free or change the handle after it succeeds; on failure it is still the caller's to free.
HANDLE SetClipboardData(UINT format, HANDLE data);
DWORD GetClipboardSequenceNumber();
