// Decodes a JPEG stream into a tiled image with the buffer size the first byte picks. The decoder
// refuses a size its data cannot hold; arithmetic coding has no such bound, so declared sizes are
// capped here at 16 M pixels to keep each run short.
#include <turbojpeg.h>

#include <cstdint>
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "common/memory/uchandle.h"
#include "common/vmem/ucvirtualmemory.h"
#include "jpegutility/cargo/jtcargo.h"
#include "jpegutility/cargo/jtproperty.h"
#include "jpegutility/codec/jucodec.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  return 0;
}

namespace {

// The largest frame the stream declares, from its start-of-frame segments.
bool SmallEnough(const uint8_t *data, size_t size) {
  for (size_t i = 0; i + 9 <= size; ++i) {
    if (data[i] != 0xFF) continue;
    const uint8_t m = data[i + 1];
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      const uint32_t h = uint32_t(data[i + 5]) << 8 | data[i + 6];
      const uint32_t w = uint32_t(data[i + 7]) << 8 | data[i + 8];
      if (uint64_t(w) * h > (1u << 24)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (1u << 20) || !SmallEnough(data, size)) return 0;
  UCHandle stream;
  stream.Alloc(static_cast<DWORD>(size - 1));
  if (size > 1) stream.Copy(data + 1, static_cast<DWORD>(size - 1), 0, 0);
  JTHandleCargo cargo(stream);
  JTJpegDecoderProperty property;
  property.SetBufferSize(data[0] & 0x80 ? 4096 : (data[0] & 0x7F));
  property.SetNoSmooth(data[0] & 1);
  JTDecodeVOffscreenCargo image(nullptr);
  JPEGTOOL::JUJpegDecoder decoder;
  decoder.SetProperty(property);
  decoder.Decode(cargo, image, nullptr);
  delete image.Detach();
  return 0;
}
