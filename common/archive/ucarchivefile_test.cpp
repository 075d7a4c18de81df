/*
 * Tests the file archive against real files in a temporary folder: flushing on close and on
 * destruction, sections and seeks with several cache sizes, and the errors raised for short files
 * and refused opens. The Create and Open helpers fix the access arguments, while the constructor
 * flags choose direction and byte order.
 */
#include "common/archive/ucarchivefile.h"

#include <gtest/gtest.h>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"
#include "platform/ulw/ulfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// CREATE_ALWAYS replaces an existing file, which lets the loop below reuse one name for every
// cache size.
void Create(UCArchiveFile &ar, const std::string &path) {
  ar.FileCreate(UCFilePath(path.c_str()), 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
}
void Open(UCArchiveFile &ar, const std::string &path) {
  ar.FileOpen(UCFilePath(path.c_str()), static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
}

TEST(UCArchiveFile, CloseAndDestructorWriteWhatTheCacheHolds) {
  UCTestFolder dir;
  {
    UCArchiveFile ar(1, UCARCHIVE_CACHESIZE);
    Create(ar, dir.Native("closed"));
    ar << int32_t{0x01020304};
    ar.FileClose();
  }
  {
    // Flags 5 differ from the 1 above by the bit 4, which reverses the stored bytes: 4 3 2 1
    // instead of 1 2 3 4.
    UCArchiveFile ar(5, UCARCHIVE_CACHESIZE);
    Create(ar, dir.Native("destroyed"));
    ar << int32_t{0x01020304};
  }
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("closed")), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("destroyed")), (Bytes{4, 3, 2, 1}));
}

// On Linux /dev/full opens normally but fails every write for lack of space. The four bytes wait
// in the cache, so the error first appears when closing flushes them.
TEST(UCArchiveFile, AFailedFlushRaisesFromCloseAndNotFromTheDestructor) {
  if (!UCTestFolder::Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  UCFilePath full("/dev/full");
  {
    UCArchiveFile ar(1, UCARCHIVE_CACHESIZE);
    ar.FileCreate(full, 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    ar << int32_t{1};
    try {
      ar.FileClose();
      FAIL() << "the lost bytes were not reported";
    } catch (const UCException &e) {
      EXPECT_EQ(e.GetErrorCode(), ERROR_HANDLE_DISK_FULL);
    }
    EXPECT_FALSE(ar.IsValid());
  }
  // This archive is never closed by hand. An exception leaving its destructor would terminate the
  // whole test program.
  UCArchiveFile ar(1, UCARCHIVE_CACHESIZE);
  ar.FileCreate(full, 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, OPEN_EXISTING, 0);
  ar << int32_t{1};
}  // the destructor reports and does not throw

// Small caches make every path cross a cache boundary: sections whose length field has left the cache,
// reads that refill it, seeks inside and outside it.
TEST(UCArchiveFile, SectionsAndReadsAcrossCacheBoundaries) {
  UCTestFolder dir;
  // 0 works uncached, 3 is smaller than one integer, 7 is no multiple of four, and 4096 holds the
  // whole file.
  for (uint32_t cache : {0u, 3u, 7u, 4096u}) {
    {
      UCArchiveFile ar(1, cache);
      Create(ar, dir.Native("s"));
      ar.BeginSection();
      for (int i = 0; i < 10; ++i) ar << int32_t{i};
      ar.BeginSection();
      ar << UCString("text\r\n");
      ar.EndSection();
      ar.EndSection();
      ar << 2.5;
      ar.FileClose();
    }
    const Bytes bytes = UCTestFolder::ReadBytes(dir.Native("s"));
    // Outer length, ten integers, inner length, string and double add up to 63 bytes. The outer
    // section covers 40 + 4 + 7 = 51, whose low byte is at offset 3; the inner length starts at
    // 44, so its low byte is at 47.
    ASSERT_EQ(bytes.size(), 4u + 40 + 4 + 7 + 8) << cache;
    EXPECT_EQ(bytes[3], 51) << cache;
    EXPECT_EQ(bytes[47], 7) << cache;

    UCArchiveFile in(2, cache);
    Open(in, dir.Native("s"));
    in.BeginSection();
    int32_t v = -1;
    for (int i = 0; i < 4; ++i) in >> v;
    EXPECT_EQ(v, 3);
    // Only 16 of the 51 section bytes were read; EndSection must skip the other 35 for the double
    // to be read correctly.
    in.EndSection();
    double d = 0;
    in >> d;
    EXPECT_EQ(d, 2.5) << cache;
    // Offset 8 lies behind the outer length and the integer 0, so the next value is 1.
    EXPECT_EQ(in.Seek(8, 0), 8u);
    in >> v;
    EXPECT_EQ(v, 1);
    in.Seek(44, 0);
    in.BeginSection();
    UCString s;
    in >> s;
    EXPECT_STREQ(s.GetStr(), "text\r\n");
    in.EndSection();
    if (cache > 0) {
      // Two bytes remain from offset 61, too few for a four-byte integer.
      in.Seek(static_cast<int32_t>(bytes.size() - 2), 0);
      EXPECT_THROW(in >> v, UCException);
    }
  }
}

TEST(UCArchiveFile, ReadingPastTheEndRaises) {
  UCTestFolder dir;
  UCTestFolder::WriteBytes(dir.Native("short"), Bytes{0, 0, 0});
  UCArchiveFile in;
  Open(in, dir.Native("short"));
  int32_t v = 0;
  try {
    in >> v;
    FAIL();
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), UC_ERR_PARAMETER);
  }
}

TEST(UCArchiveFile, OpenRefusesCreatingDispositions) {
  UCTestFolder dir;
  UCArchiveFile in;
  try {
    in.FileOpen(UCFilePath(dir.Native("x").c_str()), static_cast<int>(GENERIC_READ), 0, CREATE_ALWAYS, 0);
    FAIL();
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), UC_ERR_PARAMETER);
  }
  // The refusal must come before the file system is touched, so no file may appear.
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("x")));
  EXPECT_THROW(Open(in, dir.Native("missing")), UCException);
}

}  // namespace
