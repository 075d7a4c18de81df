// Bytes as a Photoshop document: header, layer information and every layer's channels (or the merged
// image) into images whose size is capped only to keep runs short. Refusals are the damaged-file
// error; nothing may be written outside an image.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/fileio/psdfile.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulmem.h"

namespace {

// Parses a document in memory and decodes its pixels into temporary images. The entry point reads
// header, layer information and channel check in that order from one archive, and CPSDFile carries
// what they found to ReadInto, which makes an image, fills it and deletes it for each layer. The
// cap is 1048576 pixels, so 1024 by 1024 is still decoded and anything larger is passed over
// without an error.
constexpr int64_t kMaxPixels = 1 << 20;

void ReadInto(UCArchive &archive, CPSDFile &file, int index, int bits, int width, int height) {
  // Widened before multiplying, because 65536 by 65536 would overflow an int and could slip under
  // the cap.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return;
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), width, height, 72);
  try {
    // Scoped to the try block so that the lock is gone before the image is deleted, both on return
    // and on a throw.
    UCVOffscreenAutoLock lock(image, 1);
    file.ReadLayerChannels(archive, index, image);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  UCVOffscreen::DeleteOffscreen(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool memory = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)memory;
  UCArchiveMem archive(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  // Empty input still gets a one-byte block, while Attach below is told the true size of 0.
  ULHANDLE block = ulAlloc(size ? size : 1, 0, &error);
  if (!block) return 0;
  if (size) std::memcpy(block, data, size);
  archive.Attach(block, static_cast<uint32_t>(size));
  CPSDFile file;
  try {
    file.ReadHeader(archive);
    file.ReadLayerInfo(archive);
    file.CheckChannelData(archive);
    const int bits = file.colorMode == 0 ? 1 : file.colorMode == 1 ? 16 : 32;
    if (file.layers.empty()) {
      file.mergedOnly = 1;
      ReadInto(archive, file, 0, bits, file.columns, file.rows);
    }
    for (size_t i = 0; i < file.layers.size(); ++i) {
      const CPSDFile::LAYERRECORD &r = file.layers[i];
      // The canvas grows by whatever part of the layer hangs over its edges: 100 columns with left
      // -20 and right 130 give 100 + 20 + 30 = 150. The 64-bit arithmetic keeps negating the
      // lowest int from overflowing.
      int64_t w = int64_t(file.columns) + std::max(-int64_t(r.left), int64_t(0)) +
                  std::max(int64_t(r.right) - file.columns, int64_t(0));
      int64_t h = int64_t(file.rows) + std::max(-int64_t(r.top), int64_t(0)) +
                  std::max(int64_t(r.bottom) - file.rows, int64_t(0));
      // Each side is checked alone first so that the casts to int below cannot truncate; ReadInto
      // then checks the product.
      if (w > kMaxPixels || h > kMaxPixels) continue;
      ReadInto(archive, file, int(i), bits == 1 ? 16 : bits, int(w), int(h));
    }
  } catch (const UCException &e) {
    if (e.GetErrorCode() != 0x2001000B) __builtin_trap();
  }
  return 0;
}
