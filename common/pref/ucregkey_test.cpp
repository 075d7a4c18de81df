#include "common/pref/ucregkey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

namespace ucregkey_test {

namespace {

using Bytes = std::vector<unsigned char>;

UCFilePath P(const std::string &s) { return UCFilePath(s.c_str()); }

TEST(UCRegKey, KeysMapToFolders) {
  UCTestFolder dir;
  UCRegKey key;
  EXPECT_EQ(key.Open(P(dir.Path()), "Data\\PrintPaperSetting", UCRegKey::kRead), 0);
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("Data")));
  EXPECT_EQ(UCRegKey::IsExistKey(P(dir.Path()), "Data\\PrintPaperSetting"), 0);

  ASSERT_EQ(key.Open(P(dir.Path()), "Data\\PrintPaperSetting", UCRegKey::kWrite), 1);
  EXPECT_TRUE(UCTestFolder::Exists(dir.Native("Data/PrintPaperSetting")));
  EXPECT_STREQ(static_cast<const char *>(key.GetFilePath()), (dir.Native("Data/PrintPaperSetting/pref.pff")).c_str());
  key.Close();

  // Doubled separators, ':' for '\', and separators at either end name the same folder.
  for (const char *same : {"Data\\\\PrintPaperSetting", "Data:PrintPaperSetting", "\\Data\\PrintPaperSetting\\"}) {
    EXPECT_EQ(UCRegKey::IsExistKey(P(dir.Path()), same), 1) << same;
    ASSERT_EQ(key.Open(P(dir.Path()), same, UCRegKey::kRead | UCRegKey::kWrite), 1) << same;
    EXPECT_STREQ(static_cast<const char *>(key.GetFilePath()), (dir.Native("Data/PrintPaperSetting/pref.pff")).c_str());
    key.Close();
  }
  // A double-byte character whose trail byte is 0x5C is one component.
  ASSERT_EQ(key.Open(P(dir.Path()), "\x95\x5C\x8E\x86", UCRegKey::kWrite), 1);
  key.Close();
  EXPECT_TRUE(UCTestFolder::Exists(dir.Path() + "/\xE8\xA1\xA8\xE7\xB4\x99"));  // the folder's UTF-8 name

  EXPECT_EQ(key.Open(P(dir.Path()), "Data\\..\\..", UCRegKey::kWrite), 0);
  EXPECT_EQ(key.Open(P(dir.Path()), std::string(108, 'k').c_str(), UCRegKey::kWrite), 0);
  EXPECT_EQ(key.Open(P(dir.Path()), "Data", 4), 0);
  UCRegKey closed;
  EXPECT_EQ(key.Open(closed, "Data", UCRegKey::kWrite), 0);
}

TEST(UCRegKey, WritingNothingTouchesNothing) {
  UCTestFolder dir;
  UCRegKey key;
  ASSERT_EQ(key.Open(P(dir.Path()), "Empty", UCRegKey::kWrite), 1);
  key.Close();
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("Empty/pref.pff")));
  UCTestFolder::WriteBytes(dir.Native("Empty/pref.pff"), {0, 1, 'a', 0, 1, 9});
  ASSERT_EQ(key.Open(P(dir.Path()), "Empty", UCRegKey::kWrite), 1);
  key.Close();
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("Empty/pref.pff")), (Bytes{0, 1, 'a', 0, 1, 9}));
}

TEST(UCRegKey, ValuesRoundTripAndMerge) {
  UCTestFolder dir;
  {
    UCRegKey key;
    ASSERT_EQ(key.Open(P(dir.Path()), "Data", UCRegKey::kWrite), 1);
    for (int k = 0; k < 10; ++k) key.SetValue(int32_t{k}, ("v" + std::to_string(k)).c_str());
    key.SetValue(static_cast<const void *>(nullptr), 0, "zero");
    key.SetValue(UCLength(2.5, 3, 350.0), "len");
    key.SetValue(tagRECTD{1.5, 2, 3, 4}, "rd");
    key.SetValue(tagPOINT{-1, 7}, "pt");
    key.SetValue(1.25, "bin");
    key.SetValue(1.25, "txt", 1);
    key.SetValue(uint64_t{0x0102030405060708}, "q");
    key.SetValue(" ", "space");
  }  // the destructor closes and writes
  {
    UCRegKey key;
    ASSERT_EQ(key.Open(P(dir.Path()), "Data", UCRegKey::kWrite), 1);
    key.SetValue(int32_t{50}, "v5");
  }
  const Bytes bytes = UCTestFolder::ReadBytes(dir.Native("Data/pref.pff"));
  // The one label written again comes first, the others follow in their old order.
  ASSERT_GE(bytes.size(), 20u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 18), (Bytes{0, 2, 'v', '5', 0, 4, 0, 0, 0, 50, 0, 2, 'v', '0', 0, 4, 0, 0}));

  UCRegKey key;
  ASSERT_EQ(key.Open(P(dir.Path()), "Data", UCRegKey::kRead), 1);
  int32_t v = 0;
  EXPECT_TRUE(key.GetValue(v, "v5") && v == 50);
  EXPECT_TRUE(key.GetValue(v, "v9") && v == 9);
  char none[1];
  EXPECT_EQ(key.GetValue(none, 0, "zero"), 1);  // the empty block survived the merge
  UCLength len;
  EXPECT_TRUE(key.GetValue(len, "len"));
  EXPECT_EQ(len.GetData(), 2.5);
  EXPECT_EQ(len.GetUnit(), 3);
  EXPECT_EQ(len.GetResolution(), 350.0);
  tagRECTD rd{};
  EXPECT_TRUE(key.GetValue(rd, "rd") && rd.left == 1.5 && rd.bottom == 4);
  tagPOINT pt{};
  EXPECT_TRUE(key.GetValue(pt, "pt") && pt.x == -1 && pt.y == 7);
  double d = 0;
  EXPECT_EQ(key.GetValue(d, "bin", 1), 1);  // 8 bytes read as text: a text, not converted
  EXPECT_TRUE(key.GetValue(d, "bin") && d == 1.25);
  EXPECT_EQ(key.GetValue(d, "txt"), 0);
  EXPECT_TRUE(key.GetValue(d, "txt", 1));
  EXPECT_EQ(d, 1.2);  // written "%4.1lf": " 1.2"
  uint64_t q = 0;
  EXPECT_TRUE(key.GetValue(q, "q") && q == 0x0102030405060708u);
  UCString s("x");
  EXPECT_TRUE(key.GetValue(s, "space"));
  EXPECT_STREQ(s.GetStr(), "");
  uint16_t wrong = 3;
  EXPECT_EQ(key.GetValue(wrong, "v1"), 0);
  EXPECT_EQ(wrong, 3);
}

TEST(UCRegKey, NaNAndInfinitiesReadAsNoSetting) {
  UCTestFolder dir;
  {
    UCRegKey key;
    ASSERT_EQ(key.Open(P(dir.Path()), "Data", UCRegKey::kWrite), 1);
    key.SetValue(std::nan(""), "bin");
    key.SetValue(HUGE_VAL, "txt", 1);
    key.SetValue(-HUGE_VALF, "f");
    // A length record (little-endian: value, unit, reserved, resolution) whose resolution is NaN.
    const unsigned char length[24] = {0, 0, 0, 0, 0, 0, 0x04, 0x40, 3, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
    key.SetValue(length, 24, "len");
    key.SetValue(tagRECTD{1.5, 2, HUGE_VAL, 4}, "rd");
  }
  UCRegKey key;
  ASSERT_EQ(key.Open(P(dir.Path()), "Data", UCRegKey::kRead), 1);
  double d = 3;
  float f = 3;
  EXPECT_EQ(key.GetValue(d, "bin"), 0);
  EXPECT_EQ(key.GetValue(d, "txt", 1), 0);
  EXPECT_EQ(key.GetValue(f, "f"), 0);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(f, 3);
  UCLength len(1, 0, 72);
  EXPECT_EQ(key.GetValue(len, "len"), 0);
  EXPECT_EQ(len.GetData(), 1);
  tagRECTD rd{9, 9, 9, 9};
  EXPECT_EQ(key.GetValue(rd, "rd"), 0);
  EXPECT_EQ(rd.left, 9) << "no part of a refused record is taken";
}

TEST(UCRegKey, LengthRecordIsLittleEndian) {
  UCTestFolder dir;
  {
    UCRegKey key;
    key.Open(P(dir.Path()), nullptr, UCRegKey::kWrite);
    key.SetValue(UCLength(1.0, 2, 72.0), "L");
  }
  const Bytes bytes = UCTestFolder::ReadBytes(dir.Native("pref.pff"));
  const Bytes expected = {0, 1, 'L', 0, 24,
                          0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  // 1.0
                          2, 0, 0, 0, 0, 0, 0, 0,        // unit, reserved
                          0, 0, 0, 0, 0, 0, 0x52, 0x40}; // 72.0
  EXPECT_EQ(bytes, expected);
}

TEST(UCRegKey, ARootThatIsAFileIsTheSettingsFile) {
  UCTestFolder dir;
  UCRegKey key;
  ASSERT_EQ(key.Open(P(dir.Native("named.pff")), nullptr, UCRegKey::kWrite), 1);
  key.SetValue(int16_t{3}, "s");
  key.Close();
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("named.pff")), (Bytes{0, 1, 's', 0, 2, 0, 3}));
}

}  // namespace

}  // namespace ucregkey_test
