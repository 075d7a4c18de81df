/*
 * Checks keyword lists against a settings key in a test folder: each case writes through a key
 * opened for writing, closes it and opens it again for reading. The cases cover gaps, missing
 * records, a wrong or absent count and plain copying of a list.
 */
#include "app/assistant/keywordlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"

namespace {

std::vector<std::string> Entries(const CKeywordRecords &list) {
  std::vector<std::string> out;
  for (int i = 0; i < CKeywordRecords::kSize; ++i) out.push_back(list.GetAt(i).GetStr());
  return out;
}

struct Key {
  UCTestFolder dir;
  UCFilePath root{dir.Path().c_str()};
  UCRegKey key;
  bool Open(uint16_t mode) { return key.Open(root, "Data\\ToolSetTone", mode) != 0; }
};

TEST(KeywordRecords, TenEntriesGoAndComeBackWithTheGapKept) {
  Key k;
  CKeywordRecords list;
  list.SetAt(0, "sky");
  list.SetAt(1, "sea");
  list.SetAt(3, "wood");
  // Slot 2 is empty, so counting stops there and "wood" in slot 3 is not counted.
  EXPECT_EQ(list.GetCount(), 2);
  ASSERT_TRUE(k.Open(UCRegKey::kWrite));
  list.Save(k.key);
  k.key.Close();
  ASSERT_TRUE(k.Open(UCRegKey::kRead));
  int32_t count = 0;
  EXPECT_TRUE(k.key.GetValue(count, "RecCount"));
  EXPECT_EQ(count, 10);
  CKeywordRecords back;
  EXPECT_EQ(back.Load(k.key), 1);
  EXPECT_EQ(Entries(back), Entries(list));
  UCString empty;
  EXPECT_TRUE(k.key.GetValue(empty, "Record10")) << "free entries are written as empty texts";
}

TEST(KeywordRecords, LoadingStopsAtTheFirstMissingRecordAndReadsNoMoreThanTen) {
  Key k;
  ASSERT_TRUE(k.Open(UCRegKey::kWrite));
  k.key.SetValue(int32_t{12}, "RecCount");
  k.key.SetValue("two", "Record2");
  k.key.SetValue("eleven", "Record11");
  k.key.Close();
  ASSERT_TRUE(k.Open(UCRegKey::kRead));
  CKeywordRecords list;
  // Were the gap at Record1 skipped, "two" would land in this slot and replace the text.
  list.SetAt(1, "kept");
  EXPECT_EQ(list.Load(k.key), 1);
  EXPECT_EQ(list.GetAt(1), "kept") << "no Record1: nothing is read";
  k.key.Close();

  ASSERT_TRUE(k.Open(UCRegKey::kWrite));
  // Record n belongs in slot n - 1, so w10 fills the last slot and w11 has none.
  for (int n = 1; n <= 11; ++n) k.key.SetValue(("w" + std::to_string(n)).c_str(), ("Record" + std::to_string(n)).c_str());
  k.key.Close();
  ASSERT_TRUE(k.Open(UCRegKey::kRead));
  CKeywordRecords full;
  full.Load(k.key);
  EXPECT_EQ(full.GetCount(), 10);
  EXPECT_EQ(full.GetAt(9), "w10");

  // A second key with its own folder is needed, as the first already holds RecCount.
  Key uncounted;
  ASSERT_TRUE(uncounted.Open(UCRegKey::kWrite));
  uncounted.key.SetValue("one", "Record1");
  uncounted.key.Close();
  ASSERT_TRUE(uncounted.Open(UCRegKey::kRead));
  CKeywordRecords some;
  EXPECT_EQ(some.Load(uncounted.key), 0) << "no RecCount";
  EXPECT_EQ(some.GetAt(0), "one");
}

TEST(KeywordRecords, AFreshListSavesTenEmptyRecords) {
  Key k;
  ASSERT_TRUE(k.Open(UCRegKey::kWrite));
  CKeywordRecords().Save(k.key);
  k.key.Close();
  ASSERT_TRUE(k.Open(UCRegKey::kRead));
  for (int n = 1; n <= 10; ++n) {
    // The text starts filled, so finding it empty shows that the stored empty record was read into
    // it.
    UCString text("x");
    EXPECT_TRUE(k.key.GetValue(text, ("Record" + std::to_string(n)).c_str())) << n;
    EXPECT_TRUE(text.IsEmpty()) << n;
  }
  CKeywordRecords a, b;
  a.SetAt(4, "five");
  // The copy must hold its own texts: clearing the source afterwards may not reach it.
  b = a;
  a.RemoveAll();
  EXPECT_EQ(b.GetAt(4), "five");
  EXPECT_EQ(a.GetAt(4), "");
}

}  // namespace
