// Expands a compressed block from an archive into a destination of exactly the announced size, so that
// any write past it is caught.
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/archive/ucarchivemem.h"
#include "common/archive/uczlib.h"
#include "common/base/ucexception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3 || size > 1 << 20) return 0;
  const uint32_t dstLength = (static_cast<uint32_t>(data[0]) << 8 | data[1]) * (1 + (data[2] & 3));
  DWORD e = 0;
  ULHANDLE block = ulAlloc(size - 3, 0, &e);
  if (!block && size > 3) return 0;
  if (size > 3) std::memcpy(block, data + 3, size - 3);
  UCArchiveMem ar;
  ar.Attach(block, static_cast<uint32_t>(size - 3));
  if (data[2] & 4) ar.SetEndianMode(4);
  std::unique_ptr<unsigned char[]> dst(new unsigned char[dstLength ? dstLength : 1]);
  UCZLib z;
  unsigned char *buffer = nullptr;
  uint32_t capacity = 0;
  try {
    if (data[2] & 8) {
      z.Decompress(ar, dst.get(), dstLength, buffer, capacity);
      z.Decompress(ar, dst.get(), dstLength, buffer, capacity);
    } else {
      z.Decompress(ar, dst.get(), dstLength);
    }
  } catch (const UCException &) {
  }
  ulFreePtr(buffer);
  return 0;
}
