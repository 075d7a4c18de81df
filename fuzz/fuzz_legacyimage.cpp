// Reads arbitrary bytes as an older layer-image file into a raster layer. The first byte picks the
// file's kind (1, 2, the vector kind 5, or the name-layer file) and the image's depth, the second the
// position; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvbitmaplayer.h"
#include "platform/ulw/ulmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  static const int kDepths[] = {8, 2, 32, 1};
  const int kinds[] = {1, 2, 5, 0};
  const int kind = kinds[data[0] & 3];
  QVBitmapLayer layer;
  layer.Create(300, 280, kDepths[(data[0] >> 2) & 3], 600, "Legacy");
  UCLength x((data[1] & 0x0F) * 20 - 40, 0, 600), y((data[1] >> 4) * 20 - 40, 0, 600), w(100, 0, 600);
  UCArchiveMem ar(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size, 0, &error);
  if (!h) return 0;
  std::memcpy(h, data + 2, size - 2);
  ar.Attach(h, static_cast<uint32_t>(size - 2));
  ar.SetEndianMode(4);
  try {
    if (kind)
      layer.ConvertLegacyImage(ar, kind, &x, &y, &w, &w);
    else
      layer.ConvertLegacyNameImage(ar, data[1] & 1);
  } catch (const UCException &) {
  }
  return 0;
}
