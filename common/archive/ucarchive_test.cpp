/*
 * Checks the archive's stored format byte by byte, using archives in memory. Most cases write
 * values, compare what Stored returns with a literal byte list, then read the bytes back through a
 * Loader. The literals pin the layout itself, so a change made alike to writer and reader still
 * fails. Other cases feed hand-made damaged bytes and expect a particular error code through
 * ucErrorOf.
 */
#include "common/archive/ucarchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/archive/ucguid.h"
#include "common/base/ucexception.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/color/uccolor.h"
#include "common/memory/uchandle.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the bytes out, length fields included, so the result is independent of later writes to
// the archive.
Bytes Stored(const UCArchiveMem &ar) { return Bytes(ar.GetData(), ar.GetData() + ar.GetDataSize()); }

// A loading archive over a copy of the bytes.
struct Loader {
  // Flags 2 load big-endian, flags 6 load little-endian.
  explicit Loader(const Bytes &b, uint32_t flags = 2) : ar(flags, 0) {
    DWORD error = 0;
    // An empty input still gets a block of one byte, while Attach is told the true size of 0.
    ULHANDLE h = ulAlloc(b.size() ? b.size() : 1, 0, &error);
    if (!b.empty()) std::memcpy(h, b.data(), b.size());
    ar.Attach(h, static_cast<uint32_t>(b.size()));
    // Set after Attach, so the reading order holds whatever Attach leaves in the mode word.
    if (flags & UCARCHIVE_LITTLEENDIAN) ar.SetEndianMode(4);
  }
  UCArchiveMem ar;
};

TEST(UCArchive, NumbersInBothByteOrders) {
  struct Case {
    uint32_t flags;
    Bytes expected;
  };
  // Flags 5 store little-endian, flags 1 big-endian. The double 1.0 is 0x3FF0000000000000 and the
  // float 1.0 is 0x3F800000, so their bytes show the order as clearly as the integers do. The lone
  // 0xFF is the same in both.
  const Case cases[] = {
      {5, {0x01, 0, 0, 0, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xFF, 0x00, 0x00, 0x80, 0x3F,
           0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {1, {0, 0, 0, 0x01, 0x01, 0x02, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xFF, 0x3F, 0x80, 0x00, 0x00,
           0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
  };
  for (const Case &c : cases) {
    UCArchiveMem ar(c.flags, 0);
    ar << int32_t{1} << uint16_t{0x0102} << 1.0 << static_cast<unsigned char>(0xFF) << 1.0f
       << uint64_t{0x0102030405060708};
    EXPECT_EQ(Stored(ar), c.expected) << "flags " << c.flags;

    // The storing flags become loading flags of the same byte order: 5 becomes 6, and 1 becomes 2.
    Loader in(c.expected, c.flags & UCARCHIVE_LITTLEENDIAN ? 6 : 2);
    int32_t i = 0;
    uint16_t s = 0;
    double d = 0;
    unsigned char b = 0;
    float f = 0;
    uint64_t q = 0;
    in.ar >> i >> s >> d >> b >> f >> q;
    EXPECT_EQ(i, 1);
    EXPECT_EQ(s, 0x0102);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(q, 0x0102030405060708u);
  }
}

TEST(UCArchive, GuidAndColourLayouts) {
  UCArchiveMem ar(1, 0);
  // The members are chosen so that big-endian storage gives the plain run 1 to 16, with the last
  // eight copied as raw bytes.
  const _GUID g = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  tagULRGBCOLOR16 rgb;
  // Each channel has its own value, so a swapped pair would show. Alpha is set first here yet is
  // expected last in the bytes.
  rgb.alpha = 0xAAAA;
  rgb.red = 0x1111;
  rgb.green = 0x2222;
  rgb.blue = 0x3333;
  ar << g << rgb;
  const Bytes expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                          0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0xAA, 0xAA};
  ASSERT_EQ(Stored(ar), expected);
  Loader in(expected);
  _GUID h{};
  tagULRGBCOLOR16 back{};
  in.ar >> h >> back;
  EXPECT_EQ(std::memcmp(&g, &h, sizeof g), 0);
  EXPECT_EQ(back.alpha, 0xAAAA);
  EXPECT_EQ(back.blue, 0x3333);
}

TEST(UCArchive, MultiByteTextDropsAndRestoresLineFeeds) {
  struct Case {
    const char *text;
    Bytes stored;
    const char *readBack;
  };
  // The stored count is that of the folded text: a, CR, LF, b is stored as 3 bytes. A lone CR at
  // the end does not round-trip, as it returns with an LF added. In the fourth text only the LF
  // right after the CR is dropped.
  const Case cases[] = {
      {"a\r\nb", {0, 3, 'a', '\r', 'b'}, "a\r\nb"},
      {"end\r", {0, 4, 'e', 'n', 'd', '\r'}, "end\r\n"},
      {"", {0, 0}, ""},
      {"x\n\r\n\n", {0, 4, 'x', '\n', '\r', '\n'}, "x\n\r\n\n"},
      // A lead byte followed by 0x5C is one character, not a separator.
      {"\x95\x5C\r\n", {0, 3, 0x95, 0x5C, '\r'}, "\x95\x5C\r\n"},
  };
  for (const Case &c : cases) {
    UCArchiveMem ar(1, 0);
    ar << UCString(c.text);
    EXPECT_EQ(Stored(ar), c.stored) << c.text;
    Loader in(c.stored);
    // The old content shows that reading an empty text really clears the target.
    UCString back("unchanged");
    in.ar >> back;
    EXPECT_STREQ(back.GetStr(), c.readBack);
  }
  UCArchiveMem ar(1, 0);
  // The cast selects the const char pointer overload; a null pointer is stored as an empty text.
  ar << static_cast<const char *>(nullptr);
  EXPECT_EQ(Stored(ar), (Bytes{0, 0}));
}

TEST(UCArchive, WideTextCountsBytes) {
  const char16_t text[] = {u'a', u'\r', u'\n', u'b', u'c', 0};
  for (uint32_t flags : {1u, 5u}) {
    UCArchiveMem ar(flags, 0);
    ar << UCWideString(text);
    // Five units lose the LF and leave four, so the count is 8 bytes. The count and each unit
    // follow the byte order.
    const Bytes be = {0, 8, 0, 'a', 0, '\r', 0, 'b', 0, 'c'};
    const Bytes le = {8, 0, 'a', 0, '\r', 0, 'b', 0, 'c', 0};
    EXPECT_EQ(Stored(ar), flags == 1 ? be : le);
    Loader in(Stored(ar), flags == 1 ? 2 : 6);
    UCWideString back;
    in.ar >> back;
    EXPECT_EQ(back.GetLength(), 5);
    // The size of the array takes in the terminating zero, so the end of the text is compared too.
    EXPECT_EQ(std::memcmp(back.GetStr(), text, sizeof text), 0);
  }
  UCArchiveMem ar(1, 0);
  ar << UCWideString(u"xyz");
  // Index 1 is the low byte of the big-endian count: three units, 6 bytes.
  EXPECT_EQ(Stored(ar)[1], 6);
}

TEST(UCArchive, OverlongTextIsRefusedBeforeWriting) {
  UCString big;
  // One byte more than a 16-bit count can hold.
  big.SetLength(65536);
  std::memset(big.GetStr(), 'x', 65536);
  UCArchiveMem ar(1, 0);
  ar << int32_t{7};
  EXPECT_EQ(ucErrorOf([&] { ar << big; }), UC_ERR_PARAMETER);
  // Still just the int32_t from before: neither a count nor any character of the refused text was
  // written.
  EXPECT_EQ(ar.GetDataSize(), 4u);
  // 65536 bytes with one CR LF pair reduce to 65535 and fit.
  big.At(100) = '\r';
  big.At(101) = '\n';
  ar << big;
  EXPECT_EQ(ar.GetDataSize(), 4u + 2 + 65535);

  // 32768 units would need a count of 65536 bytes, one past the 16-bit range.
  std::vector<char16_t> wide(32768, u'w');
  wide.push_back(0);
  EXPECT_EQ(ucErrorOf([&] { ar << UCWideString(wide.data()); }), UC_ERR_PARAMETER);
}

TEST(UCArchive, TZLengths) {
  struct Case {
    Bytes bytes;
    const char *text;
  };
  // The three widths of the length are covered in turn: one byte, 16 bits after 0xFF, 32 bits
  // after 0xFFFF. The second case is the 0xFFFE mark, which means an empty text with nothing after
  // it.
  const Case cases[] = {
      {{3, 'a', 'b', 'c'}, "abc"},
      {{0xFF, 0xFF, 0xFE}, ""},
      {{0xFF, 0x00, 0x02, 'h', 'i'}, "hi"},
      {{0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 'z'}, "z"},
      {{0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, ""},
  };
  for (const Case &c : cases) {
    Loader in(c.bytes);
    UCString s("old");
    in.ar.ReadTZString(s);
    EXPECT_STREQ(s.GetStr(), c.text);
    // The position shows that the length bytes and the text were consumed exactly, so a following
    // value would be read from the right place.
    EXPECT_EQ(in.ar.GetPosition(), c.bytes.size());
  }
}

TEST(UCArchive, SectionsBackFillTheirLengths) {
  for (uint32_t flags : {1u, 5u}) {
    UCArchiveMem ar(flags, 0);
    ar.BeginSection();
    ar << int32_t{0x11223344};
    ar.EndSection();
    ar.BeginSection();
    ar.EndSection();
    // The outer section holds the inner length field of 4 bytes and one byte of data, so its own
    // length is 5.
    ar.BeginSection();
    ar.BeginSection();
    ar << static_cast<unsigned char>(0x7F);
    ar.EndSection();
    ar.EndSection();
    ar.EndSection();  // none open: nothing happens
    ar << UCString("a\r\nb");
    const Bytes be = {0, 0, 0, 4, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0x7F, 0, 3, 'a', '\r', 'b'};
    const Bytes le = {4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0x7F, 3, 0, 'a', '\r', 'b'};
    EXPECT_EQ(Stored(ar), flags == 1 ? be : le);
  }
}

TEST(UCArchive, ReaderSkipsWhatItDidNotRead) {
  UCArchiveMem ar(1, 0);
  ar.BeginSection();
  ar << int32_t{1} << int32_t{2} << int32_t{3};
  ar.EndSection();
  ar << int32_t{99};
  Loader in(Stored(ar));
  in.ar.BeginSection();
  // Three int32_t make 12 bytes from position 4 to 16. After one value the reader stands at 8 with
  // 8 bytes left, and EndSection moves it to 16, where 99 is stored.
  EXPECT_EQ(in.ar.GetSectionSize(), 12u);
  int32_t v = 0;
  in.ar >> v;
  EXPECT_EQ(in.ar.GetRemainingSectionSize(), 8u);
  in.ar.EndSection();
  in.ar >> v;
  EXPECT_EQ(v, 99);
}

TEST(UCArchive, OptionalTrailingFieldsFollowTheRemainingSize) {
  // An older writer stored one field, a newer one two; the reader defaults what is missing.
  for (int fields : {1, 2}) {
    UCArchiveMem ar(1, 0);
    ar.BeginSection();
    ar << int32_t{10};
    if (fields == 2) ar << 2.5;
    ar.EndSection();
    Loader in(Stored(ar));
    in.ar.BeginSection();
    int32_t a = 0;
    double b = -1;
    in.ar >> a;
    // With one field the section has 4 bytes and nothing remains after a, so b keeps its default.
    // With two it has 12, and 8 remain for the double.
    if (in.ar.GetRemainingSectionSize() != 0) in.ar >> b;
    in.ar.EndSection();
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, fields == 2 ? 2.5 : -1);
  }
}

TEST(UCArchive, SeekSectionAndCopySection) {
  UCArchiveMem ar(1, 0);
  ar.BeginSection();
  ar << int32_t{5};
  ar.EndSection();
  ar.BeginSection();
  ar << uint16_t{0xBEEF};
  ar.EndSection();
  Loader in(Stored(ar));
  // Steps over the first section, 4 bytes of length and 4 of data, so the copy starts at position
  // 8.
  in.ar.SeekSection();
  UCArchiveMem copy(1, 0);
  copy.CopySection(in.ar);
  EXPECT_EQ(Stored(copy), (Bytes{0, 0, 0, 2, 0xBE, 0xEF}));
  // A relative seek by 0 only reports the position: 8 plus the 6 bytes of the copied section.
  EXPECT_EQ(in.ar.Seek(0, 1), 14u);
}

TEST(UCArchive, SectionDataRoundTrip) {
  UCHandle block;
  block.Alloc(3);
  std::memcpy(block.GetHandle(), "abc", 3);
  UCHandle empty;
  UCArchiveMem ar(1, 0);
  ar.WriteSectionData(block);
  ar.WriteSectionData(empty);
  EXPECT_EQ(Stored(ar), (Bytes{0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 0}));
  Loader in(Stored(ar));
  UCHandle a, b;
  // Allocated beforehand, so the last check proves that an empty section frees an existing block.
  b.Alloc(8);
  in.ar.ReadSectionData(a);
  in.ar.ReadSectionData(b);
  ASSERT_EQ(a.GetMemSize(), 3u);
  EXPECT_EQ(std::memcmp(a.GetHandle(), "abc", 3), 0);
  EXPECT_FALSE(b.IsValid());
}

TEST(UCArchive, SeekAndPositions) {
  UCArchiveMem ar(1, 0);
  ar << int32_t{1} << int32_t{2};
  EXPECT_EQ(ar.Seek(0, 1), 8u);
  // Going back to 4 makes the next write replace the second number; the data stays 8 bytes long.
  EXPECT_EQ(ar.Seek(4, 0), 4u);
  ar << int32_t{3};
  EXPECT_EQ(Stored(ar), (Bytes{0, 0, 0, 1, 0, 0, 0, 3}));
  Loader in(Stored(ar));
  EXPECT_EQ(in.ar.Seek(100, 0), 8u);  // a loading archive stops at its end
}

TEST(UCArchive, WritingToALoadingArchiveIsRefused) {
  Loader in(Bytes{1, 2});
  EXPECT_EQ(ucErrorOf([&] { in.ar << int32_t{1}; }), UC_ERR_PARAMETER);
}

TEST(UCArchive, DamagedInputRaisesAndStaysInside) {
  const Bytes damaged[] = {
      {0, 0, 0},                         // a number cut short
      {0, 9, 'a', 'b'},                  // a text longer than the data
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // a TZ length of 4 GiB
      {0xFF, 0xFF, 0xFF, 0xF0, 1, 2},    // section data of 4 GiB
  };
  int which = 0;
  for (const Bytes &b : damaged) {
    // A fresh archive per input, read by the call that the index selects, so the order of the
    // cases and of the inputs must match.
    Loader in(b);
    EXPECT_EQ(ucErrorOf([&] {
                UCString s;
                int32_t v;
                UCHandle h;
                switch (which) {
                  case 0: in.ar >> v; break;
                  case 1: in.ar >> s; break;
                  case 2: in.ar.ReadTZString(s); break;
                  default: in.ar.ReadSectionData(h); break;
                }
              }),
              UC_ERR_PARAMETER)
        << which;
    ++which;
  }
  // A section claiming more than the data holds ends at the data's end.
  Loader in(Bytes{0x7F, 0xFF, 0xFF, 0xFF, 1});
  // The claimed length is accepted on opening. EndSection then seeks to the data's end, 4 bytes of
  // length plus 1 of data, and raises nothing.
  in.ar.BeginSection();
  in.ar.EndSection();
  EXPECT_EQ(in.ar.GetPosition(), 5u);
}

TEST(UCArchive, NaNAndInfinitiesAreRefusedAsDamage) {
  const Bytes doubles[] = {
      {0x7F, 0xF8, 0, 0, 0, 0, 0, 0},  // NaN
      {0x7F, 0xF0, 0, 0, 0, 0, 0, 0},  // +infinity
      {0xFF, 0xF0, 0, 0, 0, 0, 0, 0},  // -infinity
  };
  for (const Bytes &b : doubles) {
    Loader in(b);
    // A recognisable value, so that a write to the target before the check would be noticed.
    double d = 7;
    EXPECT_EQ(ucErrorOf([&] { in.ar >> d; }), UC_ERR_FILE_FORMAT);
    EXPECT_EQ(d, 7) << "a refused value is not handed over";
  }
  const Bytes floats[] = {{0x7F, 0xC0, 0, 0}, {0x7F, 0x80, 0, 0}, {0xFF, 0x80, 0, 0}};
  for (const Bytes &b : floats) {
    Loader in(b);
    float f = 7;
    EXPECT_EQ(ucErrorOf([&] { in.ar >> f; }), UC_ERR_FILE_FORMAT);
    EXPECT_EQ(f, 7);
  }
  // The largest finite values and the smallest subnormal still read.
  Loader in(Bytes{0x7F, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 0x7F, 0x7F, 0xFF, 0xFF});
  // These are extreme yet finite, and guard against a check that refuses more than NaN and the
  // infinities.
  double big = 0, tiny = 0;
  float f = 0;
  in.ar >> big >> tiny >> f;
  EXPECT_GT(big, 1e308);
  EXPECT_GT(tiny, 0);
  EXPECT_GT(f, 3e38f);
}

}  // namespace
