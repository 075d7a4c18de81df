#include "app/3d/z3dtexture.h"

#include <cstring>

#include <zlib.h>

#include "common/archive/uczlib.h"
#include "common/base/ucexception.h"

TZ3DTexture::TZ3DTexture() : pixelBlock(nullptr, 0, 1) {}

TZ3DTexture::~TZ3DTexture() {
  FreePixels();
  FreePacked();
}

namespace {

// Deflate gives at most about 1032 bytes for one; a stream far too short for the texels is not inflated.
constexpr uint64_t kMostInflated = 1040;

// Inflates exactly size bytes from the stream; a stream that ends early or goes on is damaged.
bool InflateAll(const unsigned char *stream, uint32_t length, unsigned char *out, uint32_t size) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef *>(stream);
  z.avail_in = length;
  z.next_out = out;
  z.avail_out = size;
  const int ret = inflate(&z, Z_FINISH);
  const bool whole = ret == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  return whole;
}

}  // namespace

void TZ3DTexture::Unpack(const void *packed, uint32_t packedSize, uint32_t size) {
  if (size == 0 || packed == nullptr) return;
  if (pixelBlock.IsValid()) {
    pixelBlock.Unlock();
    pixelBlock.Free();
    pixels = nullptr;
  }
  // The packed form: the stream's length, little-endian, then the stream, all inside packedSize bytes.
  const auto *p = static_cast<const unsigned char *>(packed);
  const uint32_t length = packedSize >= 4 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                                uint32_t(p[3]) << 24
                                          : 0;
  if (packedSize < 4 || length > packedSize - 4 || uint64_t(length) * kMostInflated + 64 < size) {
    FreePixels();
    return;
  }
  try {
    pixelBlock.Alloc(size, 0, 1);
    if (!pixelBlock.IsValid()) return;
    pixels = static_cast<unsigned char *>(pixelBlock.Lock());
  } catch (const UCException &) {
    FreePixels();
    return;
  }
  // The reading goes on without these texels.
  if (!InflateAll(p + 4, length, pixels, size)) FreePixels();
}

unsigned char *TZ3DTexture::Pack(uint32_t *outPackedSize, uint32_t *outUnpackedSize) {
  if (pixels == nullptr) return nullptr;
  const uint32_t n = static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(height);
  if (n == 0) return nullptr;
  try {
    void *out = nullptr;
    uint32_t size = 0;
    UCZLib().Compress(&out, pixels, n, &size, 0);
    packedData = static_cast<unsigned char *>(out);
    packedSize = size;
  } catch (const UCException &) {
    FreePacked();
    return nullptr;
  }
  if (outUnpackedSize) *outUnpackedSize = n;
  if (outPackedSize) *outPackedSize = packedSize;
  return packedData;
}

void TZ3DTexture::FreePacked() {
  if (packedData != nullptr) {
    ulFreePtr(packedData);
    packedData = nullptr;
    packedSize = 0;
  }
}

void TZ3DTexture::FreePixels() {
  if (pixelBlock.IsValid()) {
    if (pixelBlock.GetLockCount() > 0) pixelBlock.Unlock();
    pixelBlock.Free();
  }
  width = height = rowBytes = bitsPerPixel = 0;
  pixels = nullptr;
  spareWord = 0;
  std::memset(spareTable, 0, sizeof spareTable);
}
