/*
 * Round-trips sample bytes through UCZLib and looks at the stored form, a 4-byte length followed
 * by a zlib stream of that many bytes. The same format is reached through plain memory, archives
 * and handles, so the helpers read the length in either byte order and turn a written archive into
 * a loading one. The later tests feed in a stream made directly with zlib, then damaged ones that
 * must raise an exception without touching bytes behind the destination.
 */
#include "common/archive/uczlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The values depend only on the index, so a prefix of a longer sample equals a shorter sample.
Bytes Sample(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 7) ^ (i >> 5));
  return b;
}

// The bytes 00 00 00 08 give 8 when big is true and 0x08000000 when it is false.
uint32_t LengthField(const unsigned char *p, bool big) {
  return big ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
             : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
}

// An attached loading archive over the stored bytes.
void Reload(UCArchiveMem &in, const UCArchiveMem &out, uint32_t endian) {
  DWORD e = 0;
  // The stored bytes are copied, so the loading archive does not depend on the life of out.
  // Nothing here frees h after Attach; it is left with the archive.
  ULHANDLE h = ulAlloc(out.GetDataSize(), 0, &e);
  std::memcpy(h, out.GetData(), out.GetDataSize());
  in.Attach(h, out.GetDataSize());
  in.SetEndianMode(endian);
}

// With no input zlib still writes a 2-byte header, a 2-byte empty final block and a 4-byte
// checksum. These 8 bytes and the length field make 12.
TEST(UCZLib, EmptyInputIsATwelveByteBlock) {
  UCZLib z;
  void *block = nullptr;
  uint32_t size = 0;
  z.Compress(&block, nullptr, 0, &size, 1);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(LengthField(static_cast<unsigned char *>(block), true), 8u);
  z.Decompress(block, nullptr, 0, 1);
  ulFreePtr(block);
}

TEST(UCZLib, ArchiveBlocksInBothByteOrders) {
  const Bytes data = Sample(300000);  // more than one 256 KiB chunk
  Bytes streams[2];
  for (uint32_t flags : {1u, 5u}) {
    const bool big = flags == 1;
    UCArchiveMem out(flags, 0);
    // The leading number puts the block at offset 4, so neither compressing nor reading can rely
    // on starting at the archive's beginning.
    out << int32_t{-1};
    UCZLib z;
    uint32_t written = 0;
    z.Compress(out, data.data(), static_cast<uint32_t>(data.size()), &written);
    out << int32_t{77};
    const unsigned char *p = out.GetData() + 4;
    const uint32_t length = LengthField(p, big);
    // The reported size includes the length field, while the field itself counts just the stream.
    EXPECT_EQ(written, 4 + length);
    streams[big] = Bytes(p + 4, p + 4 + length);

    UCArchiveMem in;
    Reload(in, out, big ? 8 : 4);
    int32_t v = 0;
    in >> v;
    Bytes back(data.size());
    z.Decompress(in, back.data(), static_cast<uint32_t>(back.size()));
    EXPECT_EQ(back, data);
    in >> v;
    EXPECT_EQ(v, 77);  // positioned right after the block
  }
  // Byte order may change the length field but not the zlib stream behind it.
  EXPECT_EQ(streams[0], streams[1]);
}

TEST(UCZLib, ReusableBuffersAndHandles) {
  const Bytes data = Sample(5000);
  UCZLib z;
  // Compress allocates and enlarges this buffer through the two references; the caller keeps it
  // between calls and frees it once at the end.
  unsigned char *buffer = nullptr;
  uint32_t capacity = 0;
  UCArchiveMem out(1, 0);
  z.Compress(out, data.data(), 5000, buffer, capacity);
  const uint32_t firstCapacity = capacity;
  z.Compress(out, data.data(), 100, buffer, capacity);
  EXPECT_EQ(capacity, firstCapacity);  // big enough already: kept

  UCArchiveMem in;
  Reload(in, out, 8);
  Bytes back(5000), small(100);
  // The blocks are read in the order they were written, with the buffer that compression left
  // behind.
  z.Decompress(in, back.data(), 5000, buffer, capacity);
  z.Decompress(in, small.data(), 100, buffer, capacity);
  EXPECT_EQ(back, data);
  EXPECT_EQ(0, std::memcmp(small.data(), data.data(), 100));
  ulFreePtr(buffer);

  ULHANDLE h = nullptr;
  uint32_t size = 0;
  z.CompressToHandle(h, data.data(), 5000, &size, 0);
  Bytes again(5000);
  z.Decompress(h, again.data(), 5000, 0);
  EXPECT_EQ(again, data);
  EXPECT_EQ(size, 4 + LengthField(static_cast<unsigned char *>(h), false));
  ulFree(h);
}

TEST(UCZLib, AStreamFromAnyZlibIsRead) {
  const Bytes data = Sample(1000);
  Bytes block(4 + compressBound(1000));
  // compress2 takes the room available in n and puts the stream's real size there, which then
  // becomes the length field.
  uLongf n = block.size() - 4;
  ASSERT_EQ(compress2(block.data() + 4, &n, data.data(), 1000, 9), Z_OK);
  block[0] = static_cast<unsigned char>(n >> 24);
  block[1] = static_cast<unsigned char>(n >> 16);
  block[2] = static_cast<unsigned char>(n >> 8);
  block[3] = static_cast<unsigned char>(n);
  Bytes back(1000);
  UCZLib().Decompress(block.data(), back.data(), 1000, 1);
  EXPECT_EQ(back, data);
}

int ErrorOf(const UCZLib &z, const Bytes &block, Bytes &dst, uint32_t dstLength) {
  try {
    // Decompress is called on a copy because z is const. The caller's dst is filled directly, so
    // it can be examined even after a throw.
    UCZLib copy = z;
    copy.Decompress(block.data(), dst.data(), dstLength, 1);
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST(UCZLib, DamagedStreamsRaiseTheFormatErrorAndStayInsideTheDestination) {
  const Bytes data = Sample(4000);
  UCZLib z;
  void *raw = nullptr;
  uint32_t size = 0;
  z.Compress(&raw, data.data(), 4000, &size, 1);
  const Bytes good(static_cast<unsigned char *>(raw), static_cast<unsigned char *>(raw) + size);
  ulFreePtr(raw);

  Bytes flipped = good;
  flipped[size / 2] ^= 0x5A;
  Bytes header = good;
  // Byte 4 is the first of the zlib header, whose low four bits must be 8 for deflate.
  header[4] = 0x00;
  Bytes truncated = good;
  // Just the length is lowered; the bytes stay. A block of 900 bytes would claim a stream of 300,
  // written as 00 00 01 2C.
  const uint32_t cut = size / 3;
  truncated[0] = static_cast<unsigned char>(cut >> 24);
  truncated[1] = static_cast<unsigned char>(cut >> 16);
  truncated[2] = static_cast<unsigned char>(cut >> 8);
  truncated[3] = static_cast<unsigned char>(cut);
  for (const Bytes *block : {&flipped, &header, &truncated}) {
    // The 16 bytes of 0xEE behind the stated length reveal a write past the end.
    Bytes dst(4000 + 16, 0xEE);
    EXPECT_EQ(ErrorOf(z, *block, dst, 4000), UC_ERR_FILE_FORMAT);
    for (size_t i = 4000; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xEE);
  }
  // A good stream longer than the destination does not end within it.
  Bytes dst(1000 + 16, 0xEE);
  EXPECT_EQ(ErrorOf(z, good, dst, 1000), UC_ERR_FILE_FORMAT);
  for (size_t i = 1000; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xEE);

  // A length field beyond the archive's data is refused before anything is allocated.
  UCArchiveMem out(1, 0);
  // The field claims almost 4 GiB, but four bytes follow it.
  out << uint32_t{0xFFFFFFF0} << int32_t{0};
  UCArchiveMem in;
  Reload(in, out, 8);
  EXPECT_THROW(z.Decompress(in, dst.data(), 1000), UCException);
}

}  // namespace
