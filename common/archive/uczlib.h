// Compressed blocks: a 32-bit stream length followed by a zlib stream. The uncompressed size is not
// stored; every reader knows it from its own format.
#pragma once

#include <cstdint>

#include "platform/ulw/ulmem.h"

class UCArchive;

inline constexpr uint32_t UCZLIB_WORKSIZE = 0x40000;

class UCZLib {
 public:
  UCZLib() = default;
  virtual ~UCZLib() = default;

  // 0-9, or -1 for zlib's default.
  void SetCompressionLevel(int level) { m_level = level; }
  int GetCompressionLevel() const { return m_level; }

  // Writes the whole block (4 + L bytes) to ar, the length in ar's byte order.
  void Compress(UCArchive &ar, const void *src, uint32_t n, uint32_t *written = nullptr,
                unsigned char *work = nullptr, uint32_t workSize = 0);
  // The same, building the block in the caller's reusable ulAllocPtr buffer, grown when too small.
  void Compress(UCArchive &ar, const void *src, uint32_t n, unsigned char *&buffer, uint32_t &capacity,
                unsigned char *work = nullptr, uint32_t workSize = 0);
  // Builds the block in the caller's reusable ulAllocPtr buffer, grown when too small, the length in the
  // given byte order; answers its size (4 + L). Safe on several threads at once.
  uint32_t Pack(const void *src, uint32_t n, unsigned char *&buffer, uint32_t &capacity, int bigEndian) const;
  // *out is a new ulAllocPtr block holding the block; the caller frees it with ulFreePtr.
  void Compress(void **out, const void *src, uint32_t n, uint32_t *size, int bigEndian);
  // The same into a new movable block, unlocked.
  void CompressToHandle(ULHANDLE &out, const void *src, uint32_t n, uint32_t *size, int bigEndian);

  // Expand exactly into the dstLength bytes of dst and never past them; a damaged stream, or one that
  // does not end within dstLength bytes, raises 0x2001000B (8 only when zlib runs out of memory).
  void Decompress(UCArchive &ar, void *dst, uint32_t dstLength);
  void Decompress(UCArchive &ar, void *dst, uint32_t dstLength, unsigned char *&buffer, uint32_t &capacity,
                  unsigned char *work = nullptr, uint32_t workSize = 0);
  // block must hold the 4 + L bytes its length field announces.
  void Decompress(const void *block, void *dst, uint32_t dstLength, int bigEndian, unsigned char *work = nullptr,
                  uint32_t workSize = 0);

 private:
  int m_level = -1;
};
