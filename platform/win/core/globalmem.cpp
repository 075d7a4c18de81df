// Global memory over the utility library's blocks, the memory status and new identifiers.
#include <cstdio>
#include <cstring>

#include <sys/random.h>
#include <sys/sysinfo.h>

#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulmem.h"
#include "platform/win/winbase.h"

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  DWORD error = 0;
  HGLOBAL h = ulAlloc(bytes, flags, &error);
  if (!h) ulSetLastError(error ? error : ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags) {
  DWORD error = 0;
  HGLOBAL h = ulReAlloc(mem, bytes, flags, &error);
  if (!h) ulSetLastError(error ? error : ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

void *GlobalLock(HGLOBAL mem) { return mem ? ulLock(mem) : nullptr; }
BOOL GlobalUnlock(HGLOBAL mem) { return mem ? ulUnlock(mem) : FALSE; }

HGLOBAL GlobalFree(HGLOBAL mem) {
  ulFree(mem);
  return nullptr;
}

size_t GlobalSize(HGLOBAL mem) { return mem ? ulGetHandleSize(mem) : 0; }
HGLOBAL GlobalHandle(const void *mem) { return const_cast<void *>(mem); }

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX *s) {
  if (!s || s->dwLength != sizeof(MEMORYSTATUSEX)) {
    ulSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct sysinfo si;
  if (sysinfo(&si) != 0) return FALSE;
  const ULONGLONG unit = si.mem_unit ? si.mem_unit : 1;
  ULONGLONG total = si.totalram * unit, avail = (si.freeram + si.bufferram) * unit;
  // Memory the kernel can give back at once counts as available, as the page cache does.
  if (FILE *f = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    unsigned long long kb;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) avail = kb * 1024;
    std::fclose(f);
  }
  s->ullTotalPhys = total;
  s->ullAvailPhys = avail;
  s->ullTotalPageFile = total + si.totalswap * unit;
  s->ullAvailPageFile = avail + si.freeswap * unit;
  s->ullTotalVirtual = 1ull << 47;
  s->ullAvailVirtual = 1ull << 47;
  s->ullAvailExtendedVirtual = 0;
  s->dwMemoryLoad = total ? static_cast<DWORD>(100 - avail * 100 / total) : 0;
  return TRUE;
}

LONG UuidCreate(GUID *uuid) {
  if (!uuid) return 1;
  BYTE b[16];
  size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n <= 0) return 1;
    got += static_cast<size_t>(n);
  }
  b[6] = static_cast<BYTE>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<BYTE>((b[8] & 0x3F) | 0x80);
  uuid->Data1 = (DWORD{b[0]} << 24) | (DWORD{b[1]} << 16) | (DWORD{b[2]} << 8) | b[3];
  uuid->Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
  uuid->Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
  std::memcpy(uuid->Data4, b + 8, 8);
  return 0;
}
