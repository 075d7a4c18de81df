// The thread's last error under its system names; it is the utility library's own last error.
#pragma once

#include "platform/ulw/ulwtypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);

// Global memory: the utility library's movable blocks, so a block from either side is freed by either.
// A handle is also the address of the block's first byte.
enum : UINT {
  GMEM_FIXED = 0x0000,
  GMEM_MOVEABLE = 0x0002,
  GMEM_ZEROINIT = 0x0040,
  GMEM_DDESHARE = 0x2000,
  GMEM_SHARE = 0x2000,
  GHND = 0x0042,
  GPTR = 0x0040,
};
using HGLOBAL = HANDLE;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);
void *GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);
HGLOBAL GlobalHandle(const void *mem);

struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX *status);

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
// A new random identifier (version 4).
LONG UuidCreate(GUID *uuid);
