/*
 * Writes images into memory archives, reads them back through the full or the lazy path, and
 * checks both pixels and exact bytes. WriteStream turns an image into a byte vector and ReadStream
 * turns bytes back into an image, so a test can patch single fields in between. A lazily read
 * image keeps its stored blocks undecoded until something such as a lock needs them, and
 * IsLoadImage tells which state it is in. Tests that name byte offsets write with endian 8,
 * because Be32 and Patch32 work on big-endian values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenstream.h"
#include "common/thread/ucabort.h"

namespace {

using Bytes = std::vector<unsigned char>;

// endian 4 gives little-endian; another value, here 8, gives big-endian.
Bytes WriteStream(UCVOffscreen *image, uint32_t endian, int compress) {
  UCArchiveMem ar(UCARCHIVE_STORE | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN), 0);
  UCVOffscreen::Write(ar, image, compress);
  ar.DoFlush();
  return Bytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

// A loading archive over a copy of the bytes.
struct Reader {
  // An empty vector still gets a one-byte allocation, while the size given to Attach stays 0, so a
  // stream cut to nothing arrives as an empty archive.
  Reader(const Bytes &b, uint32_t endian) {
    DWORD error = 0;
    ULHANDLE h = ulAlloc(b.size() ? b.size() : 1, 0, &error);
    if (!b.empty()) std::memcpy(ulLock(h), b.data(), b.size());
    ar.Attach(h, uint32_t(b.size()));
    ar.SetEndianMode(endian);
  }
  UCArchiveMem ar;
};

// The Reader dies on return, so a lazy image must carry its stored bytes itself: callers decode it
// when the archive is gone. The caller owns the image.
UCVOffscreen *ReadStream(const Bytes &b, uint32_t endian, bool lazy) {
  Reader r(b, endian);
  return lazy ? UCVOffscreen::ReadHeader(r.ar) : UCVOffscreen::Read(r.ar, nullptr);
}

uint32_t Be32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Pixels in blocks 0 and 3 of a 2 x 2 grid; blocks 1 and 2 stay missing.
void Paint(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 1);
  // 299 - x % 44 lies between 256 and 299, so the second pixel of a pass falls in block 3 and the
  // first in block 0. For i = 1 they are (37, 53) and (262, 290).
  for (int i = 0; i < 40; ++i) {
    const int x = (i * 37) % 256, y = (i * 53) % 256;
    image->MoveCursor(x, y);
    image->Set32BitColor(0xFF000000u | uint32_t(i * 0x030507));
    image->MoveCursor(299 - x % 44, 299 - y % 44);
    image->Set32BitColor(0x80000000u | uint32_t(i * 0x0B0D11));
  }
}

void ExpectSamePixels(UCVOffscreen *a, UCVOffscreen *b) {
  ASSERT_EQ(a->GetWidth(), b->GetWidth());
  ASSERT_EQ(a->GetHeight(), b->GetHeight());
  ASSERT_EQ(a->GetBitCount(), b->GetBitCount());
  UCVOffscreenAutoLock la(a, 0), lb(b, 0);  // decodes stored blocks
  // Presence is compared apart from colour, since a missing block and an existing clear one can
  // show the same pixels.
  for (int i = 0; i < a->GetBlockCount(nullptr, nullptr); ++i) EXPECT_EQ(a->GetBlockExist(i), b->GetBlockExist(i)) << i;
  for (int y = 0; y < a->GetHeight(); y += 3)
    for (int x = 0; x < a->GetWidth(); ++x) {
      a->MoveCursor(x, y);
      b->MoveCursor(x, y);
      if (a->Get32BitColor() != b->Get32BitColor() || a->Get16BitColor() != b->Get16BitColor()) {
        ADD_FAILURE() << "pixel " << x << ", " << y;
        return;
      }
    }
}

TEST(ImageStream, RoundTripOfEveryDepthInBothByteOrders) {
  for (int bits : kAllDepths)
    for (uint32_t endian : {4u, 8u})
      for (int compress : {0, 1})
        for (bool lazy : {false, true}) {
          ImagePtr image(NewImage(bits, 300, 300, 350.5));
          Paint(image.get());
          const Bytes b = WriteStream(image.get(), endian, compress);
          ImagePtr back(ReadStream(b, endian, lazy));
          ASSERT_TRUE(back);
          EXPECT_EQ(back->GetResolution(), 350.5);
          // A lazy image reports 0 until ExpectSamePixels locks it; afterwards both paths report
          // 1.
          EXPECT_EQ(back->IsLoadImage(), lazy ? 0 : 1);
          ExpectSamePixels(image.get(), back.get());
          EXPECT_EQ(back->IsLoadImage(), 1);
          EXPECT_EQ(back->IsEnableClear(), 1);
        }
}

TEST(ImageStream, OnePixelInTheLastBlockStoresOneFullRecord) {
  ImagePtr image(NewImage(8, 300, 300));
  {
    UCVOffscreenAutoLock lock(image.get(), 299, 299, 1);
    image->Set8BitColor(200);
  }
  const Bytes b = WriteStream(image.get(), 8, 0);
  // Outer length 4, header length 4 and header 27, extent length 4 and extent 17, block section
  // length 4, then one record of flag 1, raw size 4 and 256 * 256 pixel bytes: 65601 in all. The
  // outer length leaves out its own 4 bytes.
  ASSERT_EQ(b.size(), 4u + 4 + 27 + 4 + 17 + 4 + 1 + 4 + 65536);
  EXPECT_EQ(Be32(b, 0), b.size() - 4);
  EXPECT_EQ(Be32(b, 4), 27u);
  EXPECT_EQ(b[8], 0x01);
  EXPECT_EQ(b[9], 0x00);
  EXPECT_EQ(Be32(b, 10), 300u);
  EXPECT_EQ(Be32(b, 14), 300u);
  EXPECT_EQ(Be32(b, 18), 8u);
  EXPECT_EQ(Be32(b, 30), 1u);  // N
  EXPECT_EQ(b[34], 0);  // channel-order code of an 8-bit image
  EXPECT_EQ(Be32(b, 35), 17u);
  // The extent is left, top, right, bottom in pixels. It starts at the block border 256 and ends
  // at the image edge 300, so it covers one block.
  EXPECT_EQ(Be32(b, 39), 256u);
  EXPECT_EQ(Be32(b, 43), 256u);
  EXPECT_EQ(Be32(b, 47), 300u);
  EXPECT_EQ(Be32(b, 51), 300u);
  EXPECT_EQ(b[55], 0);  // plain
  EXPECT_EQ(Be32(b, 56), 1u + 4 + 65536);
  EXPECT_EQ(b[60], 1);
  EXPECT_EQ(Be32(b, 61), 65536u);
  // Pixel 299 is 43 into the last block, whose rows are 256 bytes apart although just 44 columns
  // belong to the image.
  EXPECT_EQ(b[65 + 43 * 256 + 43], 200);
}

TEST(ImageStream, MissingBlocksInsideTheExtentCostOneByte) {
  ImagePtr image(NewImage(32, 300, 300));
  Paint(image.get());
  const Bytes b = WriteStream(image.get(), 8, 0);
  EXPECT_EQ(b[34], 3);
  EXPECT_EQ(Be32(b, 30), 4u);
  const size_t records = 60;
  EXPECT_EQ(b[records], 1);
  // Block 0 takes a flag, a raw size and 256 * 256 * 4 = 262144 bytes, so the next flag is at
  // 262209.
  const size_t second = records + 1 + 4 + 262144;
  EXPECT_EQ(b[second], 0);
  EXPECT_EQ(b[second + 1], 0);
  EXPECT_EQ(b[second + 2], 1);
  ImagePtr empty(NewImage(16, 300, 300));
  const Bytes e = WriteStream(empty.get(), 8, 1);
  EXPECT_EQ(e.size(), 4u + 4 + 27);
  EXPECT_EQ(Be32(e, 30), 0u);
  ImagePtr back(ReadStream(e, 8, false));
  EXPECT_EQ(back->GetWidth(), 300);
  EXPECT_FALSE(back->IsBlockExist());
}

TEST(ImageStream, VersionsUpTo01FFAreRead) {
  ImagePtr image(NewImage(8, 10, 10));
  Bytes b = WriteStream(image.get(), 8, 1);
  b[8] = 0x01;
  b[9] = 0xFF;
  ImagePtr ok(ReadStream(b, 8, false));
  EXPECT_TRUE(ok);
  // 0x0200 is the first refused version. Read reports it by exception, whereas the ReadHeader
  // overload with output pointers returns 0 and leaves w untouched.
  b[8] = 0x02;
  b[9] = 0x00;
  try {
    ReadStream(b, 8, false);
    FAIL();
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), UC_ERR_FILE_VERSION);
  }
  int w = 0;
  Reader r(b, 8);
  EXPECT_EQ(UCVOffscreen::ReadHeader(&w, nullptr, nullptr, nullptr, r.ar), 0);
  EXPECT_EQ(w, 0);
}

TEST(ImageStream, ForeignChannelOrdersAreConvertedOnReading) {
  for (int bits : {32, 24}) {
    ImagePtr image(NewImage(bits, 10, 10));
    {
      UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
      image->Set32BitColor(0x40302010);
    }
    Bytes b = WriteStream(image.get(), 8, 0);
    const size_t pixel = 65;
    // Byte 34 is the channel order of the stored pixels. Writing puts 3 (32-bit) or 4 (24-bit)
    // there, so 1 and 2 force a conversion. The colour 0x40302010 has red in its low byte, hence
    // red 0x10 and blue 0x30.
    b[34] = bits == 32 ? 1 : 2;
    // stored as A, R, G, B (32-bit) or R, G, B (24-bit)
    const Bytes stored = bits == 32 ? Bytes{0x40, 0x10, 0x20, 0x30} : Bytes{0x10, 0x20, 0x30};
    std::memcpy(&b[pixel], stored.data(), stored.size());
    for (bool lazy : {false, true}) {
      ImagePtr back(ReadStream(b, 8, lazy));
      UCVOffscreenAutoLock lock(back.get(), 0, 0, 0);
      const unsigned char *p = back->GetCurrentAddress();
      EXPECT_EQ(p[0], 0x30);
      EXPECT_EQ(p[1], 0x20);
      EXPECT_EQ(p[2], 0x10);
      if (bits == 32) {
        EXPECT_EQ(p[3], 0x40);
      }
    }
    // a stored image of a foreign order is decoded before it is written again
    ImagePtr lazy(ReadStream(b, 8, true));
    const Bytes again = WriteStream(lazy.get(), 8, 0);
    EXPECT_EQ(again[34], bits == 32 ? 3 : 4);
    EXPECT_EQ(again[pixel], 0x30);
  }
}

TEST(ImageStream, StoredRecordsAreWrittenBackByteForByte) {
  ImagePtr image(NewImage(32, 300, 300));
  Paint(image.get());
  for (uint32_t endian : {4u, 8u}) {
    const Bytes b = WriteStream(image.get(), endian, 1);
    ImagePtr lazy(ReadStream(b, endian, true));
    ASSERT_EQ(lazy->IsLoadImage(), 0);
    EXPECT_EQ(WriteStream(lazy.get(), endian, 1), b);
    EXPECT_EQ(lazy->IsLoadImage(), 0);  // written without decoding
    // another byte order or compression decodes first, so the output is sound
    for (int compress : {0, 1}) {
      const uint32_t other = endian == 4 ? 8 : 4;
      // Each pass needs a fresh lazy copy, because writing in another form decodes it.
      ImagePtr copy(ReadStream(b, endian, true));
      const Bytes o = WriteStream(copy.get(), other, compress);
      EXPECT_EQ(o, WriteStream(image.get(), other, compress));
      ImagePtr back(ReadStream(o, other, false));
      ExpectSamePixels(image.get(), back.get());
    }
  }
}

// Deflated on several threads, the blocks must come out in their order and each one whole: more blocks
// than one window of any of the counts, every fifth block missing, each block different.
TEST(ImageStream, CompressedStreamIsTheSameForAnyNumberOfThreads) {
  // Resets the thread count even when an assertion leaves the test early; otherwise it would carry
  // over to later tests.
  struct ThreadsBack {
    ~ThreadsBack() { ucSetImageStreamThreads(0); }
  } back;
  for (int bits : {8, 32}) {
    // 2344 x 1280 pixels make 10 x 5 = 50 blocks, of which the loop skips 10.
    ImagePtr image(NewImage(bits, 256 * 9 + 40, 256 * 5));
    {
      UCVOffscreenAutoLock lock(image.get(), 1);
      uint32_t seed = 7;
      for (int y = 0; y < image->GetHeight(); y += 256)
        for (int x = 0; x < image->GetWidth(); x += 256) {
          if (((x + 3 * y) / 256) % 5 == 4) continue;
          for (int i = 0; i < 24; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Offsets stay below 200 and rectangles reach at most 47 right and 40 down, so drawing
            // ends before 256 and a skipped block is not filled by its neighbour.
            const int l = x + int(seed >> 8) % 200, t = y + int(seed >> 16) % 200;
            image->RectFill(UCRect(l, t, l + 1 + i * 2, t + 40 - i), 0, 0xFF000000u | (seed >> 4));
          }
        }
    }
    Bytes serial;
    // 1 must come first: its big-endian output is the reference for the other counts.
    for (int threads : {1, 3, 16}) {
      ucSetImageStreamThreads(threads);
      for (uint32_t endian : {4u, 8u}) {
        const Bytes b = WriteStream(image.get(), endian, 1);
        if (threads == 1) {
          if (endian == 8) serial = b;
          ImagePtr read(ReadStream(b, endian, false));
          ExpectSamePixels(image.get(), read.get());
        } else if (endian == 8) {
          EXPECT_EQ(b, serial) << bits << " bits, " << threads << " threads";
        }
      }
    }
  }
}

TEST(ImageStream, LazyImagesDecodeBeforeTheyChangeSize) {
  ImagePtr image(NewImage(8, 300, 300));
  {
    UCVOffscreenAutoLock lock(image.get(), 299, 299, 1);
    image->Set8BitColor(77);
  }
  const Bytes b = WriteStream(image.get(), 8, 1);
  ImagePtr lazy(ReadStream(b, 8, true));
  UCRect out;
  // Growing 10 pixels to the left adds a whole column of blocks, so old column 299 becomes 256 +
  // 299. The stored blocks must be decoded for that layout change to carry the pixel along.
  ASSERT_EQ(lazy->AllocateRect(UCRect(-10, 0, 300, 300), &out), 1);
  EXPECT_EQ(lazy->IsLoadImage(), 1);
  UCVOffscreenAutoLock lock(lazy.get(), 256 + 299, 299, 0);
  EXPECT_EQ(lazy->Get8BitColor(), 77);
  lock.Unlock();
  ImagePtr discard(ReadStream(b, 8, true));
  // LoadImageA(0) drops the stored blocks instead of decoding them: the image counts as loaded but
  // is empty.
  discard->LoadImageA(0);
  EXPECT_EQ(discard->IsLoadImage(), 1);
  EXPECT_FALSE(discard->IsBlockExist());
}

class Cancel : public IUCAbort {
 public:
  int IsAbort() override { return 1; }
};

TEST(ImageStream, CancelledReadGivesNull) {
  ImagePtr image(NewImage(8, 300, 300));
  Paint(image.get());
  const Bytes b = WriteStream(image.get(), 8, 1);
  Reader r(b, 8);
  Cancel cancel;
  EXPECT_EQ(UCVOffscreen::Read(r.ar, &cancel), nullptr);
  Reader h(b, 8);
  int w = 0, hgt = 0, bits = 0;
  double res = 0;
  // This overload fills in the header values and also moves past the blocks, leaving the archive
  // at the end of the stream.
  EXPECT_EQ(UCVOffscreen::ReadHeader(&w, &hgt, &bits, &res, h.ar), 1);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(res, 600);
  EXPECT_EQ(h.ar.GetPosition(), b.size());
}

// Damage must be refused with an exception: never a crash, never a write outside block memory.
int ReadOutcome(const Bytes &b, bool lazy) {
  try {
    ImagePtr image(ReadStream(b, 8, lazy));
    // The lock makes a lazy image decode, so damage inside the records comes out here too. The
    // result 0 means that no UCException was thrown, even if the image is null.
    if (image && lazy) {
      UCVOffscreenAutoLock lock(image.get(), 0);
    }
    return 0;
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
}

void Patch32(Bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

TEST(ImageStream, DamagedFieldsAreRefusedBeforeAnyBlockIsWritten) {
  ImagePtr image(NewImage(8, 300, 300));
  {
    UCVOffscreenAutoLock lock(image.get(), 299, 299, 1);
    image->Set8BitColor(200);
  }
  const Bytes good = WriteStream(image.get(), 8, 0);
  ASSERT_EQ(ReadOutcome(good, false), 0);
  // Offsets follow the plain one-block layout. Each value clashes with the intact fields around
  // it: right edge 301 in a 300-pixel image, left 300 equal to right 300, or raw size 65537 for a
  // block of 65536.
  struct Case {
    const char *what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"bit count", 18, 7},           {"negative width", 10, 0xFFFFFFFF}, {"huge size", 10, 0x7FFFFFFF},
      {"N too large", 30, 2},         {"negative N", 30, 0x80000000},     {"extent outside", 47, 301},
      {"empty extent", 39, 300},      {"header too short", 4, 20},        {"outer past the end", 0, 0x7FFFFFF0},
      {"raw size too big", 61, 65537}, {"raw size zero", 61, 0},         {"block section short", 56, 100},
  };
  for (const Case &c : cases)
    for (bool lazy : {false, true}) {
      Bytes b = good;
      Patch32(b, c.at, c.value);
      EXPECT_EQ(ReadOutcome(b, lazy), UC_ERR_FILE_FORMAT) << c.what << (lazy ? " (lazy)" : "");
    }
  Bytes flag = good;
  flag[60] = 2;
  EXPECT_EQ(ReadOutcome(flag, false), UC_ERR_FILE_FORMAT);
  Bytes compressedFlag = good;
  compressedFlag[55] = 9;
  EXPECT_EQ(ReadOutcome(compressedFlag, true), UC_ERR_FILE_FORMAT);
}

TEST(ImageStream, AHugeExtentOverAFewBytesIsRefusedBeforeAnythingIsSizedFromIt) {
  ImagePtr image(NewImage(1, 256, 256));
  {
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
    image->Set8BitColor(1);
  }
  Bytes b = WriteStream(image.get(), 8, 0);
  // 256 x 268,435,456 pixels, one extent over all of them (2^20 blocks), and nothing behind it.
  b.resize(57);
  // 57 bytes less the 4 of the length itself make 53, so the outer length agrees with the data and
  // cannot cause the refusal. The height 2^28 over 256 gives the N of 2^20.
  Patch32(b, 0, 53);
  Patch32(b, 14, 268435456);
  Patch32(b, 30, 1u << 20);
  Patch32(b, 51, 268435456);
  for (bool lazy : {false, true}) {
    const size_t before = ulGetBlocksMadeForTest();
    EXPECT_EQ(ReadOutcome(b, lazy), UC_ERR_FILE_FORMAT);
    EXPECT_LE(ulGetBlocksMadeForTest() - before, 4u) << (lazy ? "lazy" : "");
  }
  // Enough bytes for every record (each a missing block) make a valid stream of that shape.
  b.resize(60 + (1u << 20), 0);
  Patch32(b, 0, uint32_t(b.size() - 4));
  Patch32(b, 56, 1u << 20);
  ImagePtr empty(ReadStream(b, 8, false));
  EXPECT_EQ(empty->GetHeight(), 268435456);
  EXPECT_EQ(empty->GetBlockExist(0), 0);
}

TEST(ImageStream, TruncatedAndScrambledStreamsNeverCrash) {
  ImagePtr image(NewImage(32, 300, 300));
  Paint(image.get());
  const Bytes good = WriteStream(image.get(), 8, 1);
  // Single steps cover cuts inside the length and header fields, which end before byte 80; later
  // cuts are sampled.
  for (size_t n = 0; n < good.size(); n += (n < 80 ? 1 : 97)) {
    const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
    EXPECT_NE(ReadOutcome(cut, false), 0) << n;
    EXPECT_NE(ReadOutcome(cut, true), 0) << n;
  }
  for (size_t at = 0; at < good.size(); at += 13) {
    Bytes b = good;
    b[at] ^= 0x5A;
    // The outcome is not checked, because a changed byte, for instance in the resolution, may
    // still leave a valid stream.
    ReadOutcome(b, false);
    ReadOutcome(b, true);
  }
  Bytes zlib = good;
  zlib[70] ^= 0xFF;  // inside the first zlib stream
  EXPECT_EQ(ReadOutcome(zlib, false), UC_ERR_FILE_FORMAT);
  EXPECT_EQ(ReadOutcome(zlib, true), UC_ERR_FILE_FORMAT);
}

}  // namespace
