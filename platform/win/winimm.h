// Input-method state: each window has its own context with an open state and a conversion mode. The
// composition is one per thread, read through any window's context; the desktop's input method reaches
// it through the native windows, a test through the driver.
#pragma once

#include "platform/win/windef.h"
#include "platform/win/wingdi.h"

QV_DECLARE_HANDLE(HKL);

enum : DWORD {
  IME_CMODE_ALPHANUMERIC = 0x0000,
  IME_CMODE_NATIVE = 0x0001,
  IME_CMODE_KATAKANA = 0x0002,
  IME_CMODE_FULLSHAPE = 0x0008,
  IME_CMODE_ROMAN = 0x0010,
};
enum : DWORD { IME_SMODE_NONE = 0x0000, IME_SMODE_PHRASEPREDICT = 0x0008 };

// The window's context; null for a window that does not exist. Closed, alphanumeric, at first.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
BOOL ImmGetOpenStatus(HIMC context);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
// FALSE (nothing read or changed) for a context whose window is gone.
BOOL ImmGetConversionStatus(HIMC context, LPDWORD conversion, LPDWORD sentence);
BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence);

// A window given no context takes no composition: the desktop's input method hands its keys on as they
// are while it has the keyboard. IACE_DEFAULT gives it its own context back.
enum : DWORD { IACE_DEFAULT = 0x0010 };
BOOL ImmAssociateContextEx(HWND hwnd, HIMC context, DWORD flags);

// What a composition message carries (lParam of WM_IME_COMPOSITION) and what ImmGetCompositionStringW reads.
enum : DWORD {
  GCS_COMPREADSTR = 0x0001,
  GCS_COMPSTR = 0x0008,
  GCS_COMPATTR = 0x0010,
  GCS_COMPCLAUSE = 0x0020,
  GCS_CURSORPOS = 0x0080,
  GCS_DELTASTART = 0x0100,
  GCS_RESULTSTR = 0x0800,
  GCS_RESULTCLAUSE = 0x1000,
};
enum : BYTE { ATTR_INPUT = 0, ATTR_TARGET_CONVERTED = 1, ATTR_CONVERTED = 2, ATTR_TARGET_NOTCONVERTED = 3 };
enum : DWORD { NI_COMPOSITIONSTR = 0x15, CPS_COMPLETE = 1, CPS_CONVERT = 2, CPS_REVERT = 3, CPS_CANCEL = 4 };
enum : WPARAM { IMN_CLOSECANDIDATE = 4, IMN_OPENCANDIDATE = 5 };
enum : WPARAM { IMR_RECONVERTSTRING = 4, IMR_CONFIRMRECONVERTSTRING = 5 };
enum : DWORD { CFS_DEFAULT = 0, CFS_RECT = 1, CFS_POINT = 2, CFS_CANDIDATEPOS = 0x40, CFS_EXCLUDE = 0x80 };
enum : LONG { IMM_ERROR_NODATA = -1, IMM_ERROR_GENERAL = -2 };

struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};
struct CANDIDATEFORM {
  DWORD dwIndex;
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};
struct RECONVERTSTRING {
  DWORD dwSize;
  DWORD dwVersion;
  DWORD dwStrLen;
  DWORD dwStrOffset;
  DWORD dwCompStrLen;
  DWORD dwCompStrOffset;
  DWORD dwTargetStrLen;
  DWORD dwTargetStrOffset;
};

// The thread's composition: GCS_COMPSTR and GCS_RESULTSTR in bytes of UTF-16, GCS_COMPATTR one byte a
// character, GCS_COMPCLAUSE 32-bit offsets (0 first, the length last), GCS_CURSORPOS the cursor itself.
// With no buffer (or size 0) the size needed; IMM_ERROR_GENERAL for a context of no window.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes);
// Where the context's window wants the composition and the candidates shown, in its client coordinates;
// CFS_EXCLUDE puts the candidates at the point and never over rcArea.
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM *form);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM *form);
BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM *form);
BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM *form);
BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA *font);
// NI_COMPOSITIONSTR with index CPS_COMPLETE commits the composition, with CPS_CANCEL drops it.
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
BOOL ImmIsIME(HKL layout);
// The input method's name; empty unless the desktop (or a test) names it. Answers its length.
UINT ImmGetDescriptionA(HKL layout, LPSTR buffer, UINT size);
HKL GetKeyboardLayout(DWORD thread);
