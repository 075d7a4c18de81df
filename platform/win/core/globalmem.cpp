// Global memory over the utility library's blocks, the memory status and new identifiers.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulmem.h"
#include "platform/win/core/globalmem_p.h"
#include "platform/win/winbase.h"

// The last error is set only on failure; a failure that brings no code of its own counts as lack
// of memory.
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

namespace qvw {

bool ParseMemAvailable(const char *text, size_t size, uint64_t *bytes) {
  static constexpr char kKey[] = "MemAvailable:";
  constexpr size_t kKeyLength = sizeof kKey - 1;
  // Walks the text line by line within size, so it needs no terminator. A last line without a
  // newline ends at size, and stop + 1 then ends the loop.
  for (size_t line = 0; line < size;) {
    const char *end = static_cast<const char *>(std::memchr(text + line, '\n', size - line));
    const size_t stop = end ? size_t(end - text) : size;
    if (stop - line > kKeyLength && std::memcmp(text + line, kKey, kKeyLength) == 0) {
      size_t i = line + kKeyLength;
      while (i < stop && (text[i] == ' ' || text[i] == '\t')) ++i;
      uint64_t kb = 0;
      const size_t first = i;
      for (; i < stop && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        // Tests before the step whether kb * 10 + digit would pass UINT64_MAX / 1024, which is
        // 18014398509481983, so that the later multiplication fits. With kb at 1801439850948198 a
        // further 3 is accepted and a 4 refused.
        if (kb > (UINT64_MAX / 1024 - digit) / 10) return false;
        kb = kb * 10 + digit;
      }
      // A line with the name but no digit ends the search, and *bytes stays as it was.
      if (i == first) return false;
      *bytes = kb * 1024;
      return true;
    }
    line = stop + 1;
  }
  return false;
}

}  // namespace qvw

namespace {

// The table stays open: each look is one read of it, which the kernel writes afresh.
int MemInfoFile() {
  static std::atomic<int> kept{-1};
  int fd = kept.load(std::memory_order_acquire);
  if (fd >= 0) return fd;
  fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int none = -1;
  // Two threads may both have opened the table. The loser closes its own descriptor and returns
  // the winner's, which the failed exchange has put into none.
  if (!kept.compare_exchange_strong(none, fd)) {
    close(fd);
    return none;
  }
  return fd;
}

// Memory the kernel can give back at once (the page cache with it), or false when it does not say.
bool KernelAvailable(uint64_t *bytes) {
  const int fd = MemInfoFile();
  if (fd < 0) return false;
  char text[8192];
  size_t got = 0;
  while (got < sizeof text) {
    // Reading at an explicit offset leaves the shared descriptor's position alone, so threads do
    // not disturb each other and each call starts at 0.
    const ssize_t n = pread(fd, text + got, sizeof text - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
    // The kernel hands the table whole to a read with room for it: a short read is its end.
    if (size_t(n) < sizeof text - (got - size_t(n))) break;
  }
  return qvw::ParseMemAvailable(text, got, bytes);
}

}  // namespace

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX *s) {
  if (!s || s->dwLength != sizeof(MEMORYSTATUSEX)) {
    ulSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct sysinfo si;
  if (sysinfo(&si) != 0) return FALSE;
  // The sizes from sysinfo are counts of mem_unit bytes; a zero unit is taken as 1.
  const ULONGLONG unit = si.mem_unit ? si.mem_unit : 1;
  ULONGLONG total = si.totalram * unit, avail = (si.freeram + si.bufferram) * unit;
  uint64_t kernel = 0;
  // The kernel's own estimate replaces the sum of free and buffer memory, which leaves out the
  // page cache.
  if (KernelAvailable(&kernel)) avail = kernel;
  s->ullTotalPhys = total;
  s->ullAvailPhys = avail;
  s->ullTotalPageFile = total + si.totalswap * unit;
  s->ullAvailPageFile = avail + si.freeswap * unit;
  // A fixed 128 TiB, not a measurement.
  s->ullTotalVirtual = 1ull << 47;
  s->ullAvailVirtual = 1ull << 47;
  s->ullAvailExtendedVirtual = 0;
  // With 16 GiB in total and 4 GiB available the load is 100 - 25 = 75.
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
  // Marks the random bytes as a version 4 identifier of the standard variant: 0xAB in byte 6
  // becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
  b[6] = static_cast<BYTE>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<BYTE>((b[8] & 0x3F) | 0x80);
  // The first three fields are put together with the highest byte first, so the printed form
  // follows the order of b.
  uuid->Data1 = (DWORD{b[0]} << 24) | (DWORD{b[1]} << 16) | (DWORD{b[2]} << 8) | b[3];
  uuid->Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
  uuid->Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
  std::memcpy(uuid->Data4, b + 8, 8);
  return 0;
}
