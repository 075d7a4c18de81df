// Text helpers of the utility library: the ANSI code page's byte classes and the string tables of modules.
#pragma once

#include "platform/ulw/ulwtypes.h"

// The code page of the process's narrow text: 932 (Shift-JIS), or 936 (GBK) for a program that shows
// Simplified Chinese. Set once, before the first window; other values are refused.
extern UINT ulAnsiCodePageValue;
inline UINT ulGetAnsiCodePage() { return ulAnsiCodePageValue; }
BOOL ulSetAnsiCodePage(UINT codePage);
// The page's name for iconv.
inline const char *ulAnsiCodePageName() { return ulAnsiCodePageValue == 936 ? "CP936" : "CP932"; }

// Non-zero when the byte at index belongs to a double-byte character: 1 for its lead byte, 2 for its
// trail byte (which may be 0x5C or any other ASCII-range value). The text is scanned from its start.
int ulIsDoubleByteCheckEx(const char *text, int index);
// A lead byte of the ANSI code page (its name is the first page's).
inline bool ulIsCP932LeadByte(unsigned char c) {
  if (ulAnsiCodePageValue == 936) return c >= 0x81 && c <= 0xFE;
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Non-zero when the text is not empty and holds only the digits 0-9.
BOOL ulIsOnlyNumberString(const char *text);

// A module's texts are registered per language and selector (until resource files exist), and copied.
struct ULSTRINGENTRY {
  UINT id;
  const char *text;  // CP932
};
void ulRegisterStringTable(HMODULE module, WORD language, UINT selector, const ULSTRINGENTRY *entries,
                           int count);
void ulUnregisterStringTables(HMODULE module);

// The language ulLoadString and the system messages use: 1041 when the environment's locale is Japanese,
// else 1033, until set.
WORD ulGetUILanguage();
void ulSetUILanguage(WORD language);

// Copies text id of the module's table for the selector in the current language (falling back to
// English) into buffer, cut to size - 1 bytes on a character boundary and terminated. Answers the bytes
// copied; 0 and an empty buffer when there is no such text.
int ulLoadString(HMODULE module, UINT id, UINT selector, char *buffer, int size);

// The system's own text for a Win32 error number in the current language, as ulLoadString copies it;
// 0 and an empty buffer for a number it has no text for.
int ulFormatSystemMessage(DWORD code, char *buffer, int size);

// The module that contains address, or the main program for null. Stable for the process's life.
HMODULE ulGetModuleHandle(const void *address);
// The module's file path (CP932) into buffer; 0 on failure.
int ulGetModuleFileName(HMODULE module, char *buffer, int size);
