// The contiguous image block behind UCOffscreen: one movable block of the utility library that starts
// with a small header and holds the pixel rows after it, each row padded to a whole 32-bit word. A new
// block's pixels are all zero bytes.
#pragma once

#include <cstdint>

#include "platform/ulw/ulmem.h"

// The header at the start of every image block; width, height and bit count are its second, third and
// fourth words, which is what UCOffscreen reads through the lock record.
struct tagUCIMAGEHEADER {
  DWORD size;  // bytes of this header
  LONG width;
  LONG height;
  DWORD bitCount;
  DWORD kind;
  DWORD rowBytes;
  DWORD bitsOffset;  // from the start of the block to row 0
  DWORD reserved;
};

// Filled by UCImageBlock::Lock and released by UCImageBlock::Unlock; the addresses are pointer-sized.
struct tagUCIMAGELOCK {
  ULHANDLE image;
  tagUCIMAGEHEADER *header;
  BYTE *bits;  // row 0; rows follow top-down
  DWORD bitsSize;
  DWORD reserved;
  DWORD kind;
  DWORD rowBytes;
};

// The kind word of the images the block makes: pixels in rows from the top.
inline constexpr DWORD UC_IMAGE_KIND_TOPDOWN = 1;

class UCImageBlock {
 public:
  // Bits of a row rounded up to 32, in bytes; 0 for a bit count other than 1, 8, 24 or 32.
  static DWORD RowBytes(LONG width, DWORD bitCount);
  // A new block, or null with *error set: 0x20010008 for a bit count other than 1, 8, 24, 32 or a size
  // not above 0, 8 when the block would not fit in memory or a 32-bit size.
  static ULHANDLE Create(LONG width, LONG height, DWORD bitCount, DWORD *error);
  // 0 when the handle is null or holds no image header.
  static BOOL Lock(ULHANDLE image, tagUCIMAGELOCK *lock);
  static void Unlock(tagUCIMAGELOCK *lock);
  static LONG GetWidth(ULHANDLE image);
  static LONG GetHeight(ULHANDLE image);
  static DWORD GetBitCount(ULHANDLE image);
};
