// The languages of the user interface: what the utility library's text tables use, so the window
// system, the text tables and the controls agree.
#pragma once

#include "platform/win/windef.h"

using LANGID = WORD;
// 0x0411 when the user-interface language is Japanese, else 0x0409.
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();

// The ANSI code page is CP932, or CP936 once the program chose it (ulSetAnsiCodePage). Sizes and answers count characters of the target, the NUL included when
// the source length is -1; a size of 0 asks for the length. 0 on failure (122 when the buffer is short).
enum : UINT { CP_ACP = 0, CP_UTF8 = 65001 };
enum : DWORD { MB_PRECOMPOSED = 0x1 };
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst, int dstSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst, int dstSize,
                        LPCSTR defaultChar, BOOL *usedDefault);
