// A pack's deciphered description text through the installer's grammar.
#include <cstdint>
#include <cstdlib>

#include "swatchloader/shared/mtmaterialinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 16) return 0;
  MTMaterialInfo info;
  info.ParseDescription(static_cast<int>(size), reinterpret_cast<const char *>(data));
  return 0;
}
