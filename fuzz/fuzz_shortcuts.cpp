// Reads arbitrary bytes as a shortcut set: the first byte picks the byte order, the rest is the
// document. A set that reads is written again; one that does not keeps its entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/shell/accelerator.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint32_t order = (data[0] & 1) ? 8 : 4;
  CAccelerator set;
  set.AddItem(0, 40100, 'Z', 1);
  set.AddToolKey(0x50454E20u, 'P');
  try {
    UCArchiveMem ar(UCARCHIVE_LOAD, 0);
    DWORD error = 0;
    ULHANDLE h = ulAlloc(size, 0, &error);
    if (size > 1) std::memcpy(h, data + 1, size - 1);
    ar.Attach(h, static_cast<uint32_t>(size - 1));
    ar.SetEndianMode(order);
    set.Serialize(ar);
  } catch (const UCException &) {
    // A damaged document leaves the set as it was.
    if (set.GetItemCount() != 1 || set.GetToolKeyCount() != 1) std::abort();
    return 0;
  }
  UCArchiveMem out(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), 0);
  try {
    set.Serialize(out);
  } catch (const UCException &) {
  }
  return 0;
}
