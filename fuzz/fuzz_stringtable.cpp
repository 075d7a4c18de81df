// Parses a text table and looks up the ids it may define.
#include <cstdint>

#include "common/base/ucexception.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return 0;
  UCStringResource table;
  table.AddText(reinterpret_cast<const char *>(data), size);
  UCString out;
  char buffer[7];
  char16_t wide[5];
  for (int id : {0, 1, 2, 5, 9, 10, 12, 99, 123, 65535, 65536}) {
    table.LoadStringA(out, id);
    table.LoadStringA(buffer, sizeof buffer, id);
    table.LoadStringA(wide, 5, id);
  }
  return 0;
}
