/*
 * Checks the parameter block from both sides: the exact bytes each writer call produces, and the
 * values a reader gets back. Further tests cover lookup among repeated ids, appending to and
 * removing from a block, damaged input, and the buffer's growth and copying. Each test builds its
 * own blocks, so they share no state and can run in any order.
 */
#include "core/plugins/qvfpparam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two upper-case digits a byte with single spaces between, so a failed comparison prints a
// readable dump.
std::string Hex(const QVFPParam &block) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int32_t i = 0; i < block.GetSize(); ++i) {
    if (i) out += ' ';
    out += digits[block.GetData()[i] >> 4];
    out += digits[block.GetData()[i] & 15];
  }
  return out;
}

constexpr const char *kHeader = "00 00 00 64 00 00 4E DE";  // version 100, header id 20190

// The lambdas capture nothing, which lets them convert to the plain function pointer held here.
struct WriteCase {
  const char *name;
  void (*write)(QVFPSetParam &);
  const char *entry;  // after the header
};

TEST(QVFPParam, EntriesAreByteExact) {
  const WriteCase cases[] = {
      {"int", [](QVFPSetParam &w) { w.AddInt(1, -2); }, "00 08 00 01 01 01 00 00 00 04 FF FF FF FE"},
      {"fixed", [](QVFPSetParam &w) { w.AddFixed(2, 0x12345); }, "00 08 00 02 01 02 00 00 00 04 00 01 23 45"},
      {"float", [](QVFPSetParam &w) { w.AddFloat(3, 1.5); }, "00 08 00 03 01 02 00 00 00 04 00 01 80 00"},
      {"negative float", [](QVFPSetParam &w) { w.AddFloat(3, -0.5); }, "00 08 00 03 01 02 00 00 00 04 FF FF 80 00"},
      {"bool", [](QVFPSetParam &w) { w.AddBool(4, 0x1FF); }, "00 08 00 04 01 03 00 00 00 01 FF"},
      {"enum", [](QVFPSetParam &w) { w.AddEnum(5, 7, 2); },
       "00 08 00 05 01 04 00 00 00 08 00 00 00 07 00 00 00 02"},
      {"binary", [](QVFPSetParam &w) { w.AddBinary(6, "\x01\x02\x03", 3); }, "00 08 00 06 08 01 00 00 00 03 01 02 03"},
      {"string", [](QVFPSetParam &w) { w.AddString(7, "ab"); }, "00 08 00 07 08 02 00 00 00 02 61 62"},
      {"int min-max", [](QVFPSetParam &w) { w.AddIntMinMax(8, -1, 100, 5, 3, -2); },
       "00 08 00 08 11 01 00 00 00 10 FF FF FF FF 00 00 00 64 00 00 00 05 00 03 FF FE"},
      {"float min-max", [](QVFPSetParam &w) { w.AddFloatMinMax(9, 0.1, 200, -1.5, 0, 1); },
       "00 08 00 09 11 02 00 00 00 10 00 00 00 0A 00 00 4E 20 FF FF FF 6A 00 00 00 01"},
  };
  for (const WriteCase &c : cases) {
    // A new block for each case, so exactly one entry follows the header.
    QVFPParam block;
    QVFPSetParam writer(block, 20190);
    c.write(writer);
    EXPECT_EQ(Hex(block), std::string(kHeader) + " " + c.entry) << c.name;
  }
}

TEST(QVFPParam, ValuesReadBack) {
  QVFPParam block;
  QVFPSetParam w(block, 7);
  w.AddInt(1, -123456);
  w.AddFloat(2, -0.5);
  w.AddBool(3, 1);
  w.AddEnum(4, 9, -3);
  // The string is longer than the 64-byte buffer it is read into below: 63 characters and the
  // terminator fit, while GetStringLength still reports the stored 100.
  w.AddString(5, std::string(100, 'x').c_str());
  w.AddIntMinMax(6, -5, 5, 1, 2, 3);
  w.AddFloatMinMax(7, 0.1, 200, 12.34, -4, 5);
  QVFPGetParam r(block);
  EXPECT_EQ(r.GetHeaderID(), 7u);
  EXPECT_EQ(r.GetVersion(), 100);
  ASSERT_TRUE(r.FindParam(1, QVFP_PARAM_INT));
  EXPECT_EQ(r.GetInt(), -123456);
  ASSERT_TRUE(r.FindParam(2, QVFP_PARAM_FIXED));
  // Exact comparison works because -0.5 is -32768 / 65536, with nothing lost in 16.16.
  EXPECT_EQ(r.GetFloat(), -0.5);
  ASSERT_TRUE(r.FindParam(3));
  EXPECT_EQ(r.GetBool(), 1);
  int32_t number = 0, value = 0;
  ASSERT_TRUE(r.FindParam(4));
  r.GetEnum(number, value);
  EXPECT_EQ(number, 9);
  EXPECT_EQ(value, -3);
  ASSERT_TRUE(r.FindParam(5, QVFP_PARAM_STRING));
  char text[64];
  r.GetString(text, sizeof text);
  EXPECT_EQ(std::string(text), std::string(63, 'x'));
  EXPECT_EQ(r.GetStringLength(), 100);
  SIntMinMax im{};
  ASSERT_TRUE(r.FindParam(6));
  r.GetIntMinMax(im);
  EXPECT_EQ(im.lower, -5);
  EXPECT_EQ(im.upper, 5);
  EXPECT_EQ(im.second16, 3);
  SFloatMinMax fm{};
  ASSERT_TRUE(r.FindParam(7));
  r.GetFloatMinMax(fm);
  // 0.1 travels as the integer 10 and comes back as 10 / 100.0; 12.34 likewise as 1234.
  EXPECT_DOUBLE_EQ(fm.lower, 0.1);
  EXPECT_DOUBLE_EQ(fm.upper, 200);
  EXPECT_DOUBLE_EQ(fm.third, 12.34);
  EXPECT_EQ(fm.first16, -4);
  EXPECT_FALSE(r.FindParam(8));
}

TEST(QVFPParam, FindTakesTheFirstEntryOfAnId) {
  QVFPParam block;
  QVFPSetParam w(block, 1);
  w.AddFixed(3, 1);
  w.AddInt(3, 2);
  QVFPGetParam r(block);
  // The first entry with id 3 is the fixed one, so asking for an int fails although a matching int
  // entry follows it.
  EXPECT_EQ(r.FindParam(3, QVFP_PARAM_INT), 0);
  EXPECT_EQ(r.FindParam(3, QVFP_PARAM_FIXED), 1);
}

TEST(QVFPParam, SetStartsAnewResetAppends) {
  QVFPParam block;
  {
    QVFPSetParam w(block, 5);
    w.AddInt(1, 1);
    w.AddInt(2, 2);
  }
  // Attaching writes no header, so the third entry lands directly behind the first two.
  QVFPResetParam more(block);
  more.AddInt(3, 3);
  QVFPGetParam r(block);
  EXPECT_TRUE(r.FindParam(1));
  EXPECT_TRUE(r.FindParam(3));
  EXPECT_EQ(r.GetInt(), 3);
  QVFPSetParam again(block, 6);
  // The new writer cuts the block back to its 8 header bytes, now with id 6.
  EXPECT_EQ(Hex(block), "00 00 00 64 00 00 00 06");
}

TEST(QVFPParam, RemovingAnEntryKeepsTheRestReadable) {
  QVFPParam block;
  QVFPSetParam w(block, 5);
  w.AddInt(1, 10);
  w.AddString(2, "gone");
  w.AddInt(3, 30);
  QVFPGetParam find(block);
  ASSERT_TRUE(find.FindParam(2));
  // After the 8-byte header each entry takes 14 bytes (10 of head, 4 of payload), so this removes
  // bytes 22 to 35 and leaves 36 of 50.
  block.RemoveSize(find.GetParamStart(), find.GetParamEnd() - find.GetParamStart());
  // A new reader, because the first one still holds the old size.
  QVFPGetParam r(block);
  EXPECT_FALSE(r.FindParam(2));
  ASSERT_TRUE(r.FindParam(3));
  EXPECT_EQ(r.GetInt(), 30);
  // Ends clamped into the block; an empty range does nothing.
  const int32_t size = block.GetSize();
  // From 34 on only 2 bytes are left, so 36 becomes 34.
  block.RemoveSize(size - 2, 100);
  EXPECT_EQ(block.GetSize(), size - 2);
  // The end, 4 - 3 = 1, lies before the start, so nothing is removed.
  block.RemoveSize(4, -3);
  EXPECT_EQ(block.GetSize(), size - 2);
  // -10 + 12 ends at 2, so the first 2 bytes go.
  block.RemoveSize(-10, 12);
  EXPECT_EQ(block.GetSize(), size - 4);
}

// Damaged and short blocks: the walk stops at the damage, getters read only what the payload has.
TEST(QVFPParam, DamagedBlocks) {
  const std::vector<unsigned char> none;
  QVFPGetParam empty(none.data(), 0);
  EXPECT_EQ(empty.GetHeaderID(), 0u);
  // Id 0 equals the reader's initial id, so this shows that a lookup needs an entry actually read,
  // not just an equal number.
  EXPECT_EQ(empty.FindParam(0), 0);
  EXPECT_EQ(empty.FindParam(1), 0);

  struct Case {
    const char *name;
    std::vector<unsigned char> bytes;
    int entries;
  } cases[] = {
      {"short header", {0, 0, 0, 100, 0, 0, 0}, 0},
      {"head length 7", {0, 0, 0, 100, 0, 0, 0, 1, 0, 7, 0, 1, 1, 1, 0, 0, 0, 0}, 0},
      {"head past the end", {0, 0, 0, 100, 0, 0, 0, 1, 0, 0x40, 0, 1, 1, 1, 0, 0, 0, 0}, 0},
      {"negative payload", {0, 0, 0, 100, 0, 0, 0, 1, 0, 8, 0, 1, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {"payload past the end", {0, 0, 0, 100, 0, 0, 0, 1, 0, 8, 0, 1, 1, 1, 0, 0, 0, 9, 1}, 0},
      {"good then cut", {0, 0, 0, 100, 0, 0, 0, 1, 0, 8, 0, 1, 1, 3, 0, 0, 0, 0, 0, 8, 0}, 1},
  };
  // In the last case the first entry is a bool without payload and counts; the second promises 8
  // more head bytes with 1 left, and the walk ends there.
  for (const Case &c : cases) {
    QVFPGetParam r(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    int n = 0;
    while (r.NextParam()) ++n;
    EXPECT_EQ(n, c.entries) << c.name;
  }

  // An int read from a bool entry of no bytes and of one byte: missing bytes are 0.
  const unsigned char shortInt[] = {0, 0, 0, 100, 0, 0, 0, 1, 0, 8, 0, 1, 1, 1, 0, 0, 0, 1, 0xAB};
  QVFPGetParam r(shortInt, sizeof shortInt);
  ASSERT_TRUE(r.FindParam(1));
  EXPECT_EQ(r.GetInt(), static_cast<int32_t>(0xAB000000u));
  // Started at 1 so that the 0 below must come from GetEnum, which reads value from offset 4, past
  // the single payload byte.
  int32_t number = 1, value = 1;
  r.GetEnum(number, value);
  EXPECT_EQ(value, 0);
  SFloatMinMax fm{};
  r.GetFloatMinMax(fm);
  EXPECT_EQ(fm.upper, 0.0);
  char text[4];
  r.GetString(text, sizeof text);
  EXPECT_EQ(text[0], '\xAB');
  EXPECT_EQ(text[1], '\0');
}

TEST(QVFPParam, GrowingAndCopying) {
  QVFPParam block;
  // Capacity goes 2, 6, 14, 30 and so on to 1022, so the loop crosses several reallocations.
  for (int i = 0; i < 1000; ++i) block.Add1Byte(static_cast<uint8_t>(i));
  EXPECT_EQ(block.GetSize(), 1000);
  EXPECT_EQ(block.GetData()[999], static_cast<unsigned char>(999));
  // 2000 bytes exceed the 1022 available, so the buffer is replaced while its own contents are the
  // source.
  block.AddBytes(block.GetData(), 1000);  // its own bytes
  EXPECT_EQ(block.GetData()[1999], static_cast<unsigned char>(999));
  QVFPParam copy(block);
  block.SetSize(0);
  EXPECT_EQ(copy.GetSize(), 2000);
  // The second run starts again at value 0, and the copy still has it after the original was cut
  // to size 0.
  EXPECT_EQ(copy.GetData()[1000], 0);
  // Within its capacity SetSize keeps the bytes.
  copy.SetSize(10);
  copy.SetSize(2000);
  EXPECT_EQ(copy.GetData()[1999], static_cast<unsigned char>(999));
}

}  // namespace
