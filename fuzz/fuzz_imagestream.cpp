// Reads an image stream at once or lazily (then decodes it by locking), and writes what was read back
// out, in the byte order and compression the first input byte picks.
#include <cstdint>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (4u << 20)) return 0;
  const uint8_t mode = data[0];
  DWORD e = 0;
  ULHANDLE block = ulAlloc(size, 0, &e);
  if (!block) return 0;
  std::memcpy(block, data + 1, size - 1);
  UCArchiveMem ar;
  ar.Attach(block, static_cast<uint32_t>(size - 1));
  if (mode & 1) ar.SetEndianMode(4);
  UCVOffscreen *image = nullptr;
  try {
    image = (mode & 2) ? UCVOffscreen::ReadHeader(ar) : UCVOffscreen::Read(ar, nullptr);
    if (image) {
      if (mode & 4) {
        UCVOffscreenAutoLock lock(image, 0);
      }
      UCArchiveMem out(UCARCHIVE_STORE | ((mode & 8) ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN), 0);
      UCVOffscreen::Write(out, image, (mode & 16) ? 1 : 0);
    }
  } catch (const UCException &) {
  }
  UCVOffscreen::DeleteOffscreen(image);
  return 0;
}
