// Input-method state: each window has its own context with an open state and a conversion mode, which
// composition will use once it arrives.
#pragma once

#include "platform/win/windef.h"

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
