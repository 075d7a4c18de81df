// Walks arbitrary bytes as a filter parameter block, reading every entry with every getter, then
// removes each entry found and walks the rest again.
#include <cstdint>
#include <cstring>

#include "core/plugins/qvfpparam.h"

namespace {

// Every getter of the current entry; a sum keeps the reads from being dropped.
uint32_t ReadAll(const QVFPGetParam &r) {
  uint32_t sum = r.GetID() + r.GetType();
  sum += static_cast<uint32_t>(r.GetInt()) + static_cast<uint32_t>(r.GetFixed());
  sum += static_cast<uint32_t>(r.GetFloat()) + static_cast<uint32_t>(r.GetBool());
  int32_t number = 0, value = 0;
  r.GetEnum(number, value);
  sum += static_cast<uint32_t>(number + value);
  char text[64];
  r.GetString(text, sizeof text);
  sum += static_cast<uint32_t>(std::strlen(text));
  const unsigned char *bytes = r.GetBinaryData();
  for (int32_t i = 0; i < r.GetBinarySize(); ++i) sum += bytes[i];
  SIntMinMax im{};
  r.GetIntMinMax(im);
  SFloatMinMax fm{};
  r.GetFloatMinMax(fm);
  sum += static_cast<uint32_t>(im.lower + im.second16) + static_cast<uint32_t>(fm.upper);
  return sum + static_cast<uint32_t>(r.GetParamEnd() - r.GetParamStart());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  QVFPParam block;
  block.SetBytes(data, static_cast<int32_t>(size));
  volatile uint32_t sink = 0;
  {
    QVFPGetParam r(block);
    while (r.NextParam()) sink = sink + ReadAll(r);
    for (uint16_t id = 0; id < 8; ++id)
      if (r.FindParam(id, QVFP_PARAM_STRING)) sink = sink + ReadAll(r);
  }
  for (;;) {
    QVFPGetParam r(block);
    if (!r.NextParam()) break;
    block.RemoveSize(r.GetParamStart(), r.GetParamEnd() - r.GetParamStart());
    QVFPGetParam rest(block);
    while (rest.NextParam()) sink = sink + ReadAll(rest);
  }
  QVFPResetParam append(block);
  append.AddString(1, "x");
  QVFPGetParam last(block);
  while (last.NextParam()) sink = sink + ReadAll(last);
  return 0;
}
