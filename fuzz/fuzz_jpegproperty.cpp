// Loads the encoder and decoder properties from an archive in the byte order the first byte picks,
// and stores them back.
#include <cstdint>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "jpegutility/cargo/jtproperty.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  DWORD e = 0;
  ULHANDLE block = ulAlloc(size, 0, &e);
  if (!block) return 0;
  std::memcpy(block, data + 1, size - 1);
  UCArchiveMem ar;
  ar.Attach(block, static_cast<uint32_t>(size - 1));
  ar.SetEndianMode(data[0] & 1 ? 4 : 8);
  JTJpegEncoderProperty encoder;
  JTJpegDecoderProperty decoder;
  try {
    if (data[0] & 2) {
      decoder.Serialize(ar);
      encoder.Serialize(ar);
    } else {
      encoder.Serialize(ar);
      decoder.Serialize(ar);
    }
  } catch (const UCException &) {
  }
  UCArchiveMem out(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
  encoder.Serialize(out);
  decoder.Serialize(out);
  return 0;
}
