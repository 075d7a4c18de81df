// Dialogs: templates, the dialog manager, message boxes, and the driver hooks that answer them in tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/windef.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATEA = const DLGTEMPLATE *;

// Dialog styles
enum : DWORD {
  DS_ABSALIGN = 0x01,
  DS_SYSMODAL = 0x02,
  DS_LOCALEDIT = 0x20,
  DS_SETFONT = 0x40,
  DS_MODALFRAME = 0x80,
  DS_NOIDLEMSG = 0x100,
  DS_SETFOREGROUND = 0x200,
  DS_3DLOOK = 0x0004,
  DS_FIXEDSYS = 0x0008,
  DS_NOFAILCREATE = 0x0010,
  DS_CONTROL = 0x0400,
  DS_CENTER = 0x0800,
  DS_CENTERMOUSE = 0x1000,
  DS_CONTEXTHELP = 0x2000,
  DS_SHELLFONT = 0x48,
};
#define WC_DIALOG (MAKEINTRESOURCEA(0x8002))
inline constexpr const char *QV_DIALOG_CLASS = "#32770";
// Extra bytes of the dialog class: result, procedure, user value and the manager's own.
inline constexpr int DLGWINDOWEXTRA = 48;

// Dialog messages and WM_GETDLGCODE answers
enum : UINT { WM_NEXTDLGCTL = 0x0028, DM_GETDEFID = 0x0400, DM_SETDEFID = 0x0401, DM_REPOSITION = 0x0402 };
inline constexpr WORD DC_HASDEFID = 0x534B;
enum : LRESULT {
  DLGC_WANTARROWS = 0x0001,
  DLGC_WANTTAB = 0x0002,
  DLGC_WANTALLKEYS = 0x0004,
  DLGC_WANTMESSAGE = 0x0004,
  DLGC_HASSETSEL = 0x0008,
  DLGC_DEFPUSHBUTTON = 0x0010,
  DLGC_UNDEFPUSHBUTTON = 0x0020,
  DLGC_RADIOBUTTON = 0x0040,
  DLGC_WANTCHARS = 0x0080,
  DLGC_STATIC = 0x0100,
  DLGC_BUTTON = 0x2000,
};
enum : int { IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDCLOSE = 8, IDHELP = 9 };
enum : UINT {
  MB_ABORTRETRYIGNORE = 0x02,
  MB_RETRYCANCEL = 0x05,
  MB_ICONHAND = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_DEFBUTTON1 = 0x000,
  MB_APPLMODAL = 0x0000,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
  MB_SETFOREGROUND = 0x10000,
  MB_TOPMOST = 0x40000,
};

// Creation. A template comes by name or MAKEINTRESOURCE id from a module of the resource library (null:
// the resource library's own); the Indirect forms take the template bytes.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);

// Navigation and dialog units
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

// Controls by id
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// Message boxes: a real modal dialog with the text, an icon and the buttons of the style.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Headless driver. A dialog script runs once the dialog is shown, before its modal loop, and may inject
// input or end the dialog. The key is a template's number ("#123"), its name ("NAME"), or its caption,
// which also reaches templates created from copies.
void winDriverOnDialog(const char *key, std::function<void(HWND dialog)> script);
// The script that presses the control with the id (IDOK, IDCANCEL, ...) as a click would: the dialog's
// procedure sees the command and ends the dialog itself.
void winDriverAnswerDialog(const char *key, int controlId);
void winDriverClearDialogScripts();
// Message boxes: the first answer whose text is part of the box's text (an empty text matches any box)
// is taken once. A box without an answer or a dialog script (by caption), in a process without native
// windows, answers its default button at once, so that no test waits for a user.
struct WinDriverMessageBox {
  std::string text;
  std::string caption;
  UINT style;
  int answer;
};
void winDriverAnswerMessageBox(const char *textPart, int answer);
const std::vector<WinDriverMessageBox> &winDriverMessageBoxes();
void winDriverClearMessageBoxes();
