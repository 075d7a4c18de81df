// Reads arbitrary bytes as the ruler section of a layer (settings and the ruler database with objects
// of every kind, unknown kinds skipped), in the byte order the first byte picks. What was read must
// write, read back and write the same bytes again, and its extents and line widths must be computable.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/frames/qvrulerfunction.h"

namespace {

void Load(UCArchiveMem &ar, const uint8_t *data, size_t size, uint32_t endian) {
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (!h) std::abort();
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  ar.SetEndianMode(endian);
}

uint32_t StoreMode(uint32_t endian) { return UCARCHIVE_STORE | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint32_t endian = (data[0] & 1) ? 4 : 8;
  QVRulerFunction rulers;
  try {
    UCArchiveMem in(UCARCHIVE_LOAD, 0);
    Load(in, data + 1, size - 1, endian);
    rulers.ReadSelf(in, 600);
  } catch (const UCException &) {
    return 0;
  }
  (void)rulers.GetRulerTrueExtent();
  (void)rulers.GetLineWidthMax();
  (void)rulers.CheckRulerForm(nullptr, 0, 1, 1, 0);
  UCArchiveMem first(StoreMode(endian), 0);
  rulers.WriteSelf(first);
  QVRulerFunction back;
  {
    UCArchiveMem again(UCARCHIVE_LOAD, 0);
    Load(again, first.GetData(), first.GetDataSize(), endian);
    back.ReadSelf(again, 350);
  }
  if (back.GetRulerCount() != rulers.GetRulerCount()) std::abort();
  UCArchiveMem second(StoreMode(endian), 0);
  back.WriteSelf(second);
  if (first.GetDataSize() != second.GetDataSize() ||
      std::memcmp(first.GetData(), second.GetData(), first.GetDataSize()) != 0)
    std::abort();
  return 0;
}
