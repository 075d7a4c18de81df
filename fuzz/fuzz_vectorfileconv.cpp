// Draws arbitrary bytes as an older vector block into a small raster layer, once as a block of each
// version. The first byte picks the layer's depth and white-is-transparent; with its bit 3 set the rest
// after the block's first 512 bytes is packed here first, so the packed block's sections are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/archive/uczlib.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/legacy/qvvectorfileconv.h"
#include "platform/ulw/ulmem.h"

namespace {

void Put32(std::vector<unsigned char> &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The sections after byte 512 packed in place, the header's sizes set to match.
std::vector<unsigned char> Packed(const std::vector<unsigned char> &block) {
  if (block.size() < 512) return block;
  void *out = nullptr;
  uint32_t size = 0;
  const uint32_t n = static_cast<uint32_t>(block.size() - 512);
  try {
    UCZLib().Compress(&out, block.data() + 512, n, &size, 0);
  } catch (const UCException &) {
    return block;
  }
  std::vector<unsigned char> packed(block.begin(), block.begin() + 512);
  const auto *p = static_cast<const unsigned char *>(out);
  packed.insert(packed.end(), p + 4, p + size);
  ulFreePtr(out);
  Put32(packed, 36, n);
  Put32(packed, 40, size - 4);
  return packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  static const int kDepths[] = {8, 2, 32, 1};
  const int depth = kDepths[data[0] & 3], white = (data[0] >> 2) & 1, pack = (data[0] >> 3) & 1;
  for (uint32_t version : {0x10000u, 0x20000u}) {
    std::vector<unsigned char> block(data + 1, data + size);
    if (block.size() >= 16) Put32(block, 12, version);
    if (pack && version == 0x20000u) block = Packed(block);
    // Exactly the bytes handed over, so a read past them is a read past the block.
    std::vector<unsigned char> exact(block);
    QVBitmapLayer layer;
    layer.Create(64, 48, depth, 600, "Converted");
    QVVectorFileConv conv;
    conv.Init();
    conv.FileConvertToRaster(exact.data(), static_cast<uint32_t>(exact.size()), UCRect(0, 0, 64, 48), &layer, white);
  }
  return 0;
}
