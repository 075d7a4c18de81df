#include "app/3d/z3dtexture.h"

#include <cstring>

#include "common/archive/uczlib.h"
#include "common/base/ucexception.h"

TZ3DTexture::TZ3DTexture() : pixelBlock(nullptr, 0, 1) {}

TZ3DTexture::~TZ3DTexture() {
  FreePixels();
  FreePacked();
}

void TZ3DTexture::Unpack(const void *packed, uint32_t size) {
  if (size == 0 || packed == nullptr) return;
  if (pixelBlock.IsValid()) {
    pixelBlock.Unlock();
    pixelBlock.Free();
    pixels = nullptr;
  }
  try {
    pixelBlock.Alloc(size, 0, 1);
    if (!pixelBlock.IsValid()) return;
    pixels = static_cast<unsigned char *>(pixelBlock.Lock());
    UCZLib().Decompress(packed, pixels, size, 0, nullptr, 0);
  } catch (const UCException &) {
    // The reading goes on without these texels.
    FreePixels();
  }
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
