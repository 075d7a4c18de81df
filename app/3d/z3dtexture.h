// The texels of one material, kept unpacked in a locked movable block, and a zlib-packed copy of them
// that exists only while the 3D data are being written.
#pragma once

#include <cstdint>

#include "common/memory/uchandle.h"

class TZ3DTexture {
 public:
  TZ3DTexture();
  TZ3DTexture(const TZ3DTexture &) = delete;
  TZ3DTexture &operator=(const TZ3DTexture &) = delete;
  virtual ~TZ3DTexture();

  // packed holds packedSize bytes; size is rowBytes x height, filled in by the caller first. Null data or
  // size 0 change nothing; a damaged stream, one that does not fill size bytes or a failed allocation
  // leaves the texture empty.
  void Unpack(const void *packed, uint32_t packedSize, uint32_t size);
  // The packed copy, or null when there are no texels or packing failed. An earlier copy is not freed:
  // the caller frees each one with FreePacked after use.
  unsigned char *Pack(uint32_t *outPackedSize = nullptr, uint32_t *outUnpackedSize = nullptr);
  void FreePacked();
  void FreePixels();

  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  int32_t bitsPerPixel = 0;
  UCHandle pixelBlock;
  unsigned char *pixels = nullptr;
  unsigned char *packedData = nullptr;
  uint32_t packedSize = 0;
  int32_t spareWord = 0;
  unsigned char spareTable[1024] = {};
};
