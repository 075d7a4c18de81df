// The file, print and page-setup common dialogs: the layer's own modal dialogs, with the hook points and
// child templates the program uses. The printers are those of the print system (CUPS).
#pragma once

#include <string>
#include <vector>

#include "platform/win/windef.h"
#include "platform/win/winctl.h"
#include "platform/win/wingdi.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // display text and pattern pairs, each NUL-ended, then one more NUL
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void *pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEA = OPENFILENAMEA *;

enum : DWORD {
  OFN_READONLY = 0x1,
  OFN_OVERWRITEPROMPT = 0x2,
  OFN_HIDEREADONLY = 0x4,
  OFN_NOCHANGEDIR = 0x8,
  OFN_ENABLEHOOK = 0x20,
  OFN_ENABLETEMPLATE = 0x40,
  OFN_ALLOWMULTISELECT = 0x200,
  OFN_PATHMUSTEXIST = 0x800,
  OFN_FILEMUSTEXIST = 0x1000,
  OFN_EXPLORER = 0x80000,
  OFN_ENABLESIZING = 0x800000,
};

// Notifications to the hook (WM_NOTIFY with an OFNOTIFYA) and messages the hook sends to its parent.
inline constexpr UINT CDN_INITDONE = static_cast<UINT>(-601);
inline constexpr UINT CDN_SELCHANGE = static_cast<UINT>(-602);
inline constexpr UINT CDN_FOLDERCHANGE = static_cast<UINT>(-603);
inline constexpr UINT CDN_FILEOK = static_cast<UINT>(-606);
inline constexpr UINT CDN_TYPECHANGE = static_cast<UINT>(-607);
struct OFNOTIFYA {
  NMHDR hdr;
  LPOPENFILENAMEA lpOFN;
  LPSTR pszFile;
};
enum : UINT {
  CDM_GETSPEC = 0x0464,
  CDM_GETFILEPATH = 0x0465,
  CDM_GETFOLDERPATH = 0x0466,
  CDM_SETCONTROLTEXT = 0x0468,
};
// Controls of the file dialog: the folder text, the folder list, the type box, the name box.
enum : int { stc1 = 1088, lst1 = 1120, cmb1 = 1136, edt1 = 1152 };
// The dialog's template in the resource library; tests answer it by this name.
inline constexpr const char *QV_FILEDIALOG_TEMPLATE = "FILEDIALOG";

// TRUE when a name was chosen. With OFN_ALLOWMULTISELECT the buffer holds one full path, or the folder
// and then each name, all NUL-ended, and one more NUL.
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
// 0 after a cancel; else the reason of the last failure.
enum : DWORD { CDERR_STRUCTSIZE = 0x0001, CDERR_DIALOGFAILURE = 0xFFFF, PDERR_NODEFAULTPRN = 0x1008,
               FNERR_BUFFERTOOSMALL = 0x3003 };
DWORD CommDlgExtendedError();

// Printer devices: DEVMODEA and DEVNAMES live in global memory (GlobalAlloc) owned by the caller.
inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;
struct DEVMODEA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
enum : DWORD { DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8, DM_COPIES = 0x100 };
enum : short { DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2, DMPAPER_LETTER = 1, DMPAPER_A4 = 9 };
// Offsets in characters from the record's start to the driver, device and port names.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};

using LPPAGESETUPHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPPAGEPAINTHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct PAGESETUPDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  DWORD Flags;
  POINT ptPaperSize;
  RECT rtMinMargin;
  RECT rtMargin;  // in thousandths of an inch, or hundredths of a millimetre with PSD_INHUNDREDTHSOFMILLIMETERS
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPAGESETUPHOOK lpfnPageSetupHook;
  LPPAGEPAINTHOOK lpfnPagePaintHook;
  LPCSTR lpPageSetupTemplateName;
  HGLOBAL hPageSetupTemplate;
};
using LPPAGESETUPDLGA = PAGESETUPDLGA *;
enum : DWORD {
  PSD_MARGINS = 0x2,
  PSD_INTHOUSANDTHSOFINCHES = 0x4,
  PSD_INHUNDREDTHSOFMILLIMETERS = 0x8,
  PSD_RETURNDEFAULT = 0x400,
  PSD_ENABLEPAGESETUPHOOK = 0x2000,
};

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
using LPPRINTDLGA = PRINTDLGA *;
enum : DWORD {
  PD_ALLPAGES = 0x0,
  PD_PAGENUMS = 0x2,
  PD_NOPAGENUMS = 0x8,
  PD_RETURNDEFAULT = 0x400,
  PD_ENABLEPRINTHOOK = 0x1000,
};
// Controls of the print dialogs: the printer box, copies, first and last page, the four margins.
enum : int { QV_PD_PRINTER = 1139, QV_PD_COPIES = 1154, QV_PD_FROM = 1152, QV_PD_TO = 1153,
             QV_PSD_LEFT = 1155, QV_PSD_TOP = 1156, QV_PSD_RIGHT = 1157, QV_PSD_BOTTOM = 1158 };
inline constexpr const char *QV_PRINTDLG_TEMPLATE = "PRINTDLG";
inline constexpr const char *QV_PAGESETUPDLG_TEMPLATE = "PAGESETUPDLG";

// TRUE on OK (or with the RETURNDEFAULT flag, when a printer exists): the records then hold the chosen
// printer's DEVMODEA and DEVNAMES. FALSE when cancelled or when there is no printer (PDERR_NODEFAULTPRN).
BOOL PageSetupDlgA(LPPAGESETUPDLGA psd);
BOOL PrintDlgA(LPPRINTDLGA pd);

// Headless driver: the printers the dialogs offer instead of the print system's (the default one first
// or flagged); clear to ask the print system again.
struct WinDriverPrinter {
  std::string name;
  bool isDefault;
};
void winDriverSetPrinters(const std::vector<WinDriverPrinter> &printers);
void winDriverClearPrinters();
// Documents printed to the driver's printers are kept in this folder as "<printer>-<job>.pdf" instead,
// with each page as "<printer>-<job>-<page>.png" and the copies asked for in "<printer>-<job>.copies".
void winDriverSetPrintSink(const std::string &folder);
// A started program whose environment names a sink folder in this variable offers the one printer
// QV_SINK_PRINTER, printing into that folder.
inline constexpr const char *QV_PRINT_SINK_VARIABLE = "QV_PRINT_SINK";
inline constexpr const char *QV_SINK_PRINTER = "Sink";
