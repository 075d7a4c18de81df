/*
 * Pins the stored form of a record byte by byte, then its tolerance for other versions and its
 * refusal of damage. Write turns a record into bytes and Loader opens bytes for reading, so a test
 * can change single bytes in between. The byte tables hold only for the field order number, text,
 * values, appended.
 */
#include "app/commands/commanddata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/commands/testsupport/testcommanddata.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The record is not const because writing sets its sizePosition and sectionSize.
Bytes Write(CCommandDataBase &record, uint32_t order) {
  UCArchiveMem ar(UCARCHIVE_STORE | order, 0);
  record.Serialize(ar);
  return Bytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

struct Loader {
  explicit Loader(const Bytes &b, uint32_t order = UCARCHIVE_BIGENDIAN) : ar(UCARCHIVE_LOAD, 0) {
    DWORD error = 0;
    // At least one byte is requested, so empty input does not ask for an allocation of size zero;
    // Attach still gets the true size.
    ULHANDLE h = ulAlloc(b.size() ? b.size() : 1, 0, &error);
    if (!b.empty()) std::memcpy(h, b.data(), b.size());
    ar.Attach(h, static_cast<uint32_t>(b.size()));
    ar.SetEndianMode(order == UCARCHIVE_LITTLEENDIAN ? 4 : 8);
  }
  UCArchiveMem ar;
};

CTestCommandData Sample() {
  CTestCommandData r;
  r.number = 0x11223344;
  r.text = "ab";
  r.values = {5};
  r.appended = 9;
  return r;
}

TEST(CommandData, FrameInBothByteOrdersWithTheSizeFilledIn) {
  struct Case {
    uint32_t order;
    Bytes expected;
  };
  // The section holds 4 bytes of number, 2 of text length, 2 of text, 4 of count, 4 of value and 4
  // of appended, 20 in all; its length word brings the size to 24. The characters of the text keep
  // their order in both forms.
  const Case cases[] = {
      {UCARCHIVE_BIGENDIAN, {0x01, 0x01, 0, 0, 0, 24, 0, 0, 0, 20, 0x11, 0x22, 0x33, 0x44, 0, 2, 'a', 'b',
                             0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 9}},
      {UCARCHIVE_LITTLEENDIAN, {0x01, 0x01, 24, 0, 0, 0, 20, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 2, 0, 'a', 'b',
                                1, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    CTestCommandData written = Sample();
    const Bytes bytes = Write(written, c.order);
    EXPECT_EQ(bytes, c.expected);
    EXPECT_EQ(written.sizePosition, 2u);
    EXPECT_EQ(written.sectionSize, 24u);
    Loader in(bytes, c.order);
    CTestCommandData read;
    read.Serialize(in.ar);
    EXPECT_TRUE(read.SameFields(written));
    EXPECT_EQ(read.readVersion, 0x0101);
    EXPECT_EQ(in.ar.GetPosition(), bytes.size());
  }
}

TEST(CommandData, EmptyBodyIsTheVersionASizeOfFourAndAnEmptySection) {
  CEmptyCommandData empty;
  EXPECT_EQ(Write(empty, UCARCHIVE_BIGENDIAN), (Bytes{0x01, 0x01, 0, 0, 0, 4, 0, 0, 0, 0}));
  Loader in({0x01, 0x01, 0, 0, 0, 4, 0, 0, 0, 0});
  CEmptyCommandData read;
  read.Serialize(in.ar);
  EXPECT_EQ(read.sectionSize, 4u);
  EXPECT_EQ(in.ar.GetPosition(), 10u);
}

TEST(CommandData, OlderAndNewerRecordsRead) {
  // 0x0100 has no size word; a section without the appended field keeps its default.
  {
    // The section of 10 is 4 bytes of number, 2 of text length and 4 of count, so nothing is left
    // for appended, which stays at 7.
    Loader in({0x01, 0x00, 0, 0, 0, 10, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0});
    CTestCommandData r;
    r.Serialize(in.ar);
    EXPECT_EQ(r.readVersion, 0x0100);
    EXPECT_EQ(r.number, 42);
    EXPECT_EQ(r.appended, 7);
    EXPECT_EQ(in.ar.GetPosition(), 16u);
  }
  // A newer writer: a field after the known ones and bytes after the section are passed over, so the
  // record behind it reads too.
  {
    // The section of 18 has 14 known bytes and 4 unknown ones, and 6 more follow it: 4 + 18 + 6 =
    // 28, the size word. Reading must resume at 6 + 28 = 34, where the second record starts.
    const Bytes newer = {0x01, 0x01, 0, 0, 0, 28, 0, 0, 0, 18, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 2, 0, 0, 0, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    Bytes both = newer;
    CTestCommandData second = Sample();
    const Bytes tail = Write(second, UCARCHIVE_BIGENDIAN);
    both.insert(both.end(), tail.begin(), tail.end());
    Loader in(both);
    CTestCommandData a, b;
    a.Serialize(in.ar);
    b.Serialize(in.ar);
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(a.appended, 2);
    EXPECT_TRUE(b.SameFields(second));
  }
}

TEST(CommandData, DamagedRecordsAreRefusedAndChangeNothing) {
  CTestCommandData sample = Sample();
  const Bytes good = Write(sample, UCARCHIVE_BIGENDIAN);
  auto with = [&](size_t at, unsigned char value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  struct Case {
    const char *what;
    Bytes bytes;
  };
  // In the 30 good bytes, 5 is the low byte of the size word, 9 that of the section length, and 18
  // the high byte of the count of values. A size of 25 fails because only 24 bytes follow the size
  // word.
  const Case cases[] = {
      {"a size word beyond the end", with(5, 25)},
      {"a cut record", Bytes(good.begin(), good.end() - 1)},
      {"a section longer than the size word allows", with(9, 21)},
      {"a count above the bytes left", with(18, 0x40)},
      {"a cut header", Bytes(good.begin(), good.begin() + 4)},
      // The section ends inside the first field; the bytes after it are another record's.
      {"a section shorter than its fixed fields",
       {0x01, 0x01, 0, 0, 0, 6, 0, 0, 0, 2, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    Loader in(c.bytes);
    CTestCommandData r;
    r.number = -1;
    r.text = "keep";
    // None of the cases stores this version, so finding it afterwards shows that the header fields
    // were not touched either.
    r.readVersion = 0x0777;
    const CTestCommandData before = r;
    EXPECT_EQ(ucErrorOf([&] { r.Serialize(in.ar); }), UC_ERR_FILE_FORMAT) << c.what;
    EXPECT_TRUE(r.SameFields(before)) << c.what;
    EXPECT_EQ(r.readVersion, 0x0777) << c.what;
  }
}

}  // namespace
