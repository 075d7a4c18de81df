// Reads arbitrary bytes as a text style file, a text block and an older text block: the first byte
// picks the reader and the byte order, the rest is the data. What reads is written again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextstyle.h"
#include "platform/ulw/ulmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint32_t order = (data[0] & 1) ? 8 : 4;
  const int reader = (data[0] >> 1) % 3;
  QVTextStyle style;
  QVText text;
  text.Destroy();
  try {
    UCArchiveMem ar(UCARCHIVE_LOAD, 0);
    DWORD error = 0;
    ULHANDLE h = ulAlloc(size, 0, &error);
    if (size > 1) std::memcpy(h, data + 1, size - 1);
    ar.Attach(h, static_cast<uint32_t>(size - 1));
    ar.SetEndianMode(order);
    if (reader == 0)
      style.Serialize(ar);
    else if (reader == 1)
      text.Read(ar);
    else
      text.Convert(ar);
  } catch (const UCException &) {
    return 0;
  }
  UCArchiveMem out(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), 0);
  try {
    if (reader == 0)
      style.Serialize(out);
    else
      text.Write(out);
  } catch (const UCException &) {
  }
  return 0;
}
