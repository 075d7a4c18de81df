// Bytes as a type-tool block: the engine data found in it fills a record, which becomes a text.
#include <cstdint>

#include "app/fileio/psdtextengine.h"
#include "core/text/qvtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  PsdTextEngineRecord record;
  if (!record.ImportEngineData(data, size)) return 0;
  QVText text;
  record.ToText(72.0, text);
  return 0;
}
