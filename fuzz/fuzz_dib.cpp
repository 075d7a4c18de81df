// Reads a packed device-independent bitmap into a tiled image, with or without the four skipped bytes.
#include <cstdint>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/memory/uchandle.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/render/qvimageconvert.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (4u << 20)) return 0;
  UCHandle dib;
  dib.Alloc(static_cast<DWORD>(size - 1));
  if (size > 1) dib.Copy(data + 1, static_cast<DWORD>(size - 1), 0, 0);
  try {
    delete qvDIBToOffscreen(dib, data[0] & 1);
  } catch (const UCException &) {
  }
  return 0;
}
