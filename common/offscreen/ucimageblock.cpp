/*
 * Keeps an image in one memory block, header first and pixel rows from byte 64. Create checks the
 * size, allocates and fills in the header, from which Lock later derives the pointers and sizes it
 * hands out. Each successful Lock needs one Unlock. HeaderOf vets every handle, so the getters
 * return 0 for one it rejects.
 */
#include "common/offscreen/ucimageblock.h"

#include <cstring>

#include "common/base/ucerror.h"

namespace {

constexpr DWORD kHeaderBytes = 64;  // keeps row 0 on a 64-byte boundary of the aligned block
static_assert(sizeof(tagUCIMAGEHEADER) <= kHeaderBytes);

const tagUCIMAGEHEADER *HeaderOf(ULHANDLE image) {
  // The block size is checked first so that the header is never read from a block too small for
  // it.
  if (!image || ulGetHandleSize(image) < kHeaderBytes) return nullptr;
  const auto *h = static_cast<const tagUCIMAGEHEADER *>(image);
  return h->size == sizeof(tagUCIMAGEHEADER) ? h : nullptr;
}

}  // namespace

DWORD UCImageBlock::RowBytes(LONG width, DWORD bitCount) {
  if (width < 0) return 0;
  switch (bitCount) {
    case 1:
    case 8:
    case 24:
    case 32:
      // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, giving 16 bytes. The 64-bit
      // product cannot overflow for a large width.
      return static_cast<DWORD>(((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4);
    default:
      return 0;
  }
}

ULHANDLE UCImageBlock::Create(LONG width, LONG height, DWORD bitCount, DWORD *error) {
  DWORD dummy = 0;
  if (!error) error = &dummy;
  const DWORD rowBytes = RowBytes(width, bitCount);
  if (width <= 0 || height <= 0 || rowBytes == 0) {
    *error = UC_ERR_PARAMETER;
    return nullptr;
  }
  const uint64_t total = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height) + kHeaderBytes;
  // This limit also keeps bitsSize in Lock within a DWORD.
  if (total > INT32_MAX) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  ULHANDLE block = ulAlloc(static_cast<size_t>(total), 0, error);
  if (!block) return nullptr;
  tagUCIMAGEHEADER header = {};
  header.size = sizeof(tagUCIMAGEHEADER);
  header.width = width;
  header.height = height;
  header.bitCount = bitCount;
  header.kind = UC_IMAGE_KIND_TOPDOWN;
  header.rowBytes = rowBytes;
  header.bitsOffset = kHeaderBytes;
  // Only the header is written; the pixels stay as ulAlloc delivered them.
  std::memcpy(block, &header, sizeof(header));
  return block;
}

BOOL UCImageBlock::Lock(ULHANDLE image, tagUCIMAGELOCK *lock) {
  const tagUCIMAGEHEADER *h = HeaderOf(image);
  // ulLock comes last, so a rejected argument leaves no lock behind.
  if (!h || !lock || !ulLock(image)) return FALSE;
  lock->image = image;
  lock->header = static_cast<tagUCIMAGEHEADER *>(image);
  lock->bits = static_cast<BYTE *>(image) + h->bitsOffset;
  lock->bitsSize = h->rowBytes * static_cast<DWORD>(h->height);
  lock->reserved = 0;
  lock->kind = h->kind;
  lock->rowBytes = h->rowBytes;
  return TRUE;
}

void UCImageBlock::Unlock(tagUCIMAGELOCK *lock) {
  if (!lock || !lock->image) return;
  ulUnlock(lock->image);
  // Clearing the structure makes a second Unlock on it do nothing.
  std::memset(lock, 0, sizeof(*lock));
}

LONG UCImageBlock::GetWidth(ULHANDLE image) {
  const tagUCIMAGEHEADER *h = HeaderOf(image);
  return h ? h->width : 0;
}

LONG UCImageBlock::GetHeight(ULHANDLE image) {
  const tagUCIMAGEHEADER *h = HeaderOf(image);
  return h ? h->height : 0;
}

DWORD UCImageBlock::GetBitCount(ULHANDLE image) {
  const tagUCIMAGEHEADER *h = HeaderOf(image);
  return h ? h->bitCount : 0;
}
