/*
 * Packs data into blocks made of a four-byte stream length and a zlib stream, and unpacks them
 * again. Each compressing method sizes its destination for the worst case, deflates behind the
 * first four bytes and fills in the length last, when it is known. Unpacking from an archive first
 * reads the stream into a buffer, while the memory variant inflates straight from the caller's
 * block. Errors are thrown, and blocks a method allocated for itself are freed on the way out.
 */
#include "common/archive/uczlib.h"

#include <zlib.h>

#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"

// deflateBound sizes the destination once, so the stream is produced straight into its final block and
// never copied through a work buffer; work and workSize are accepted for the callers' sake.

namespace {

// Shifting makes the result independent of the machine's own byte order: 258 becomes 0 0 1 2 when
// big, 2 1 0 0 otherwise.
void PutLength(unsigned char *p, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) p[big ? 3 - i : i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t GetLength(const unsigned char *p, bool big) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[big ? 3 - i : i]) << (8 * i);
  return v;
}

[[noreturn]] void ThrowAllocation(DWORD error) {
  ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY));
}

// Owns the zlib state so that deflateEnd also runs when a caller throws. Copying is deleted
// because two owners would end the same state twice. Call Bound, then Run once.
class DeflateStream {
 public:
  DeflateStream(int level, const void *src, uint32_t n) {
    std::memset(&m_stream, 0, sizeof m_stream);
    // Every failure here is reported as lack of memory, including a compression level zlib does
    // not accept.
    if (deflateInit(&m_stream, level) != Z_OK) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    static Bytef none = 0;
    // A null source is replaced by a dummy byte; n must then be 0, since it is passed on
    // unchanged.
    m_stream.next_in = src ? static_cast<Bytef *>(const_cast<void *>(src)) : &none;
    m_stream.avail_in = n;
  }
  ~DeflateStream() { deflateEnd(&m_stream); }
  DeflateStream(const DeflateStream &) = delete;
  DeflateStream &operator=(const DeflateStream &) = delete;

  uint32_t Bound(uint32_t n) {
    const uLong b = deflateBound(&m_stream, n);
    // Leaves space for the callers to add the four length bytes without wrapping 32 bits.
    if (b > UINT32_MAX - 4) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<uint32_t>(b);
  }
  // Compresses everything into room bytes at out; answers the stream length.
  uint32_t Run(unsigned char *out, uint32_t room) {
    m_stream.next_out = out;
    m_stream.avail_out = room;
    // One finishing call must complete the stream, which holds when room is at least Bound(n).
    if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<uint32_t>(m_stream.total_out);
  }

 private:
  z_stream m_stream;
};

void Inflate(const unsigned char *stream, uint32_t length, void *dst, uint32_t dstLength) {
  z_stream s;
  std::memset(&s, 0, sizeof s);
  if (inflateInit(&s) != Z_OK) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
  s.next_in = const_cast<Bytef *>(stream);
  s.avail_in = length;
  // zlib refuses a null output even for a stream of nothing.
  Bytef none = 0;
  s.next_out = dst ? static_cast<Bytef *>(dst) : &none;
  // With a null destination there is no output space, so only a stream that expands to nothing
  // succeeds.
  s.avail_out = dst ? dstLength : 0;
  const int ret = inflate(&s, Z_FINISH);
  // The result is kept in ret so that the state is released before either exit.
  inflateEnd(&s);
  if (ret == Z_STREAM_END) return;
  // Only zlib running out of memory is a memory failure; anything else is damaged data.
  ucThrowError(ret == Z_MEM_ERROR ? int(ERROR_NOT_ENOUGH_MEMORY) : int(UC_ERR_FILE_FORMAT));
}

// Reads L and the stream into buffer (grown to L when capacity is short).
uint32_t ReadStream(UCArchive &ar, unsigned char *&buffer, uint32_t &capacity) {
  uint32_t length = 0;
  ar >> length;
  // The comparison keeps the subtraction from wrapping when the position is past the end. With
  // length 100 and position 60, 40 bytes are left and an announced 41 is refused before anything
  // is allocated.
  const uint32_t left = ar.GetLength() > ar.GetPosition() ? ar.GetLength() - ar.GetPosition() : 0;
  if (length > left) ucThrowError(UC_ERR_PARAMETER);
  if (capacity < length || buffer == nullptr) {
    DWORD error = 0;
    void *grown = ulAllocPtr(length ? length : 1, 0, &error);
    if (!grown) ThrowAllocation(error);
    // The old contents are not needed, so a fresh block replaces them. Freeing only after the
    // allocation succeeded keeps buffer and capacity a valid pair for the caller if it throws.
    ulFreePtr(buffer);
    buffer = static_cast<unsigned char *>(grown);
    capacity = length ? length : 1;
  }
  if (length > 0 && ar.Read(buffer, length) != length) ucThrowError(UC_ERR_PARAMETER);
  return length;
}

}  // namespace

// Reads only m_level and otherwise works on its arguments, so threads running together each need
// their own buffer and must not change the level meanwhile. If Run throws, the buffer, perhaps
// already grown, still belongs to the caller.
uint32_t UCZLib::Pack(const void *src, uint32_t n, unsigned char *&buffer, uint32_t &capacity, int bigEndian) const {
  DeflateStream deflater(m_level, src, n);
  const uint32_t need = 4 + deflater.Bound(n);
  if (capacity < need || buffer == nullptr) {
    DWORD error = 0;
    void *grown = buffer ? ulReAllocPtr(buffer, need, 0, &error) : ulAllocPtr(need, 0, &error);
    if (!grown) ThrowAllocation(error);
    buffer = static_cast<unsigned char *>(grown);
    capacity = need;
  }
  const uint32_t length = deflater.Run(buffer + 4, need - 4);
  PutLength(buffer, length, bigEndian != 0);
  return 4 + length;
}

void UCZLib::Compress(UCArchive &ar, const void *src, uint32_t n, unsigned char *&buffer, uint32_t &capacity,
                      unsigned char *, uint32_t) {
  const uint32_t size = Pack(src, n, buffer, capacity, ar.GetEndianMode() == 8);
  // Only the bytes in use are written; the buffer is usually larger because it was sized for the
  // worst case.
  ar.Write(buffer, size);
}

void UCZLib::Compress(UCArchive &ar, const void *src, uint32_t n, uint32_t *written, unsigned char *work,
                      uint32_t workSize) {
  unsigned char *buffer = nullptr;
  uint32_t capacity = 0;
  try {
    Compress(ar, src, n, buffer, capacity, work, workSize);
  } catch (...) {
    ulFreePtr(buffer);
    throw;
  }
  // The total is recovered from the length field in the buffer, so it must be read in the byte
  // order Pack used, and before the buffer is freed.
  if (written) *written = 4 + GetLength(buffer, ar.GetEndianMode() == 8);
  ulFreePtr(buffer);
}

void UCZLib::Compress(void **out, const void *src, uint32_t n, uint32_t *size, int bigEndian) {
  DeflateStream deflater(m_level, src, n);
  const uint32_t need = 4 + deflater.Bound(n);
  DWORD error = 0;
  auto *block = static_cast<unsigned char *>(ulAllocPtr(need, 0, &error));
  if (!block) ThrowAllocation(error);
  uint32_t length = 0;
  try {
    length = deflater.Run(block + 4, need - 4);
  } catch (...) {
    ulFreePtr(block);
    throw;
  }
  PutLength(block, length, bigEndian != 0);
  // Gives back the unused tail. A failed shrink is no error: the larger block is kept and *size
  // still tells the real length.
  if (void *exact = ulReAllocPtr(block, 4 + length, 0, &error)) block = static_cast<unsigned char *>(exact);
  *out = block;
  if (size) *size = 4 + length;
}

void UCZLib::CompressToHandle(ULHANDLE &out, const void *src, uint32_t n, uint32_t *size, int bigEndian) {
  DeflateStream deflater(m_level, src, n);
  const uint32_t need = 4 + deflater.Bound(n);
  DWORD error = 0;
  ULHANDLE block = ulAlloc(need, 0, &error);
  if (!block) ThrowAllocation(error);
  auto *p = static_cast<unsigned char *>(ulLock(block));
  uint32_t length = 0;
  try {
    length = deflater.Run(p + 4, need - 4);
  } catch (...) {
    ulUnlock(block);
    ulFree(block);
    throw;
  }
  PutLength(p, length, bigEndian != 0);
  // The block is unlocked before resizing because that may move it; p must not be used afterwards.
  ulUnlock(block);
  if (ULHANDLE exact = ulReAlloc(block, 4 + length, 0, &error)) block = exact;
  out = block;
  if (size) *size = 4 + length;
}

void UCZLib::Decompress(UCArchive &ar, void *dst, uint32_t dstLength, unsigned char *&buffer, uint32_t &capacity,
                        unsigned char *, uint32_t) {
  // The buffer stays with the caller even when this throws, which is why the overload below frees
  // its own in a catch.
  const uint32_t length = ReadStream(ar, buffer, capacity);
  Inflate(buffer, length, dst, dstLength);
}

void UCZLib::Decompress(UCArchive &ar, void *dst, uint32_t dstLength) {
  unsigned char *buffer = nullptr;
  uint32_t capacity = 0;
  try {
    Decompress(ar, dst, dstLength, buffer, capacity);
  } catch (...) {
    ulFreePtr(buffer);
    throw;
  }
  ulFreePtr(buffer);
}

void UCZLib::Decompress(const void *block, void *dst, uint32_t dstLength, int bigEndian, unsigned char *,
                        uint32_t) {
  const auto *p = static_cast<const unsigned char *>(block);
  // The stream starts right behind the length: a field of 20 makes bytes 4 to 23 the input.
  Inflate(p + 4, GetLength(p, bigEndian != 0), dst, dstLength);
}
