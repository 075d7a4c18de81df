/*
 * Checks the subset and the subset list through their public calls: uniqueness without regard to
 * case, lookups that miss, ownership when a subset is taken out and put back, deep copies and the
 * preset sets. Contents are compared as vectors of strings, so order and spelling count as well as
 * number.
 */
#include "core/documents/qvlayerlumorasubset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/string/uccodepage.h"

namespace {

UCString S(const char *text) { return UCString(text); }

// Reads the entries by index into plain strings, so that one comparison covers count, order and
// spelling.
std::vector<std::string> Entries(const QVLayerLumoraSubset &s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.GetSubsetEntryCount(); ++i) {
    UCString e;
    s.GetSubsetEntry(i, e);
    out.push_back(e.GetStr());
  }
  return out;
}

TEST(QVLayerLumoraSubset, EntriesAreUniqueWithoutRegardToCase) {
  QVLayerLumoraSubset s;
  s.AddSubsetEntry(S("Mono"));
  s.AddSubsetEntry(S("MONO"));
  s.AddSubsetEntry(S("Colour"));
  EXPECT_EQ(Entries(s), (std::vector<std::string>{"Mono", "Colour"}));
  s.DelSubsetEntry(S("none"));
  EXPECT_EQ(s.GetSubsetEntryCount(), 2);
  UCString out("kept");
  // Index 2 is one past the last of two entries and -1 lies before the first; both must leave the
  // output as it was.
  s.GetSubsetEntry(2, out);
  s.GetSubsetEntry(-1, out);
  EXPECT_STREQ(out.GetStr(), "kept");
  s.DelSubsetEntry(S("mono"));
  EXPECT_EQ(Entries(s), (std::vector<std::string>{"Colour"}));
}

TEST(QVLayerLumoraSubsetArray, ListOperations) {
  QVLayerLumoraSubsetArray list;
  list.AddSubsetEntry(S("Lang"), S("ja"));
  // "lang" finds the subset made as "Lang", so "en" joins "ja" there, and adding "LANG" makes no
  // third subset beside "Empty".
  list.AddSubsetEntry(S("lang"), S("en"));
  list.AddSubset(S("LANG"));
  list.AddSubset(S("Empty"));
  ASSERT_EQ(list.GetSubsetCount(), 2);
  EXPECT_EQ(list.GetSubsetEntryCount(S("LaNg")), 2);
  EXPECT_EQ(list.GetSubsetEntryCount(S("missing")), 0);
  UCString out("kept");
  list.GetSubsetEntryName(S("lang"), 1, out);
  EXPECT_STREQ(out.GetStr(), "en");
  // Neither the missing name nor index 5 in a list of two writes to out, so it still holds "en"
  // from the call before.
  list.GetSubsetEntryName(S("missing"), 0, out);
  list.GetSubsetName(5, out);
  EXPECT_STREQ(out.GetStr(), "en");

  auto *extra = new QVLayerLumoraSubset;
  extra->SetSubsetName(S("Extra"));
  list.InsertAt(list.GetSubsetCount(), extra);  // an index equal to the count appends
  EXPECT_EQ(list.GetAt(2), extra);
  // RemoveAt hands the subset back undeleted, which is why the same pointer can be inserted again
  // at the front.
  list.RemoveAt(2);
  EXPECT_EQ(list.GetSubsetCount(), 2);
  list.InsertAt(0, extra);
  list.GetSubsetName(0, out);
  EXPECT_STREQ(out.GetStr(), "Extra");
  // This deletes the object behind extra, so the pointer must not be used from here on.
  list.DelSubset(S("EXTRA"));
  list.DelSubset(7);
  EXPECT_EQ(list.GetSubsetCount(), 2);
  EXPECT_EQ(list.GetSubsetPointer(S("extra")), nullptr);
  list.DelSubsetEntry(S("lang"), S("JA"));
  EXPECT_EQ(Entries(*list.GetSubsetPointer(S("lang"))), (std::vector<std::string>{"en"}));
}

TEST(QVLayerLumoraSubsetArray, CopiesAndClonesShareNothing) {
  auto source = std::make_unique<QVLayerLumoraSubsetArray>();
  source->AddSubsetEntry(S("A"), S("1"));
  source->AddSubsetEntry(S("A"), S("2"));
  source->AddSubset(S("B"));
  QVLayerLumoraSubsetArray target;
  // The target starts with a subset of its own, which has to be gone after Clone: the count
  // expected below is 2, not 3.
  target.AddSubsetEntry(S("old"), S("x"));
  source->Clone(target);
  QVLayerLumoraSubsetArray copy(*source);
  QVLayerLumoraSubsetArray assigned;
  assigned = *source;
  // Destroying the source before the checks makes sure that the three results live on their own
  // data.
  source.reset();
  for (const QVLayerLumoraSubsetArray *l : {&target, &copy, &assigned}) {
    ASSERT_EQ(l->GetSubsetCount(), 2);
    UCString name;
    l->GetSubsetName(0, name);
    EXPECT_STREQ(name.GetStr(), "A");
    EXPECT_EQ(Entries(*l->GetAt(0)), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(l->GetAt(1)->GetSubsetEntryCount(), 0);
  }
  EXPECT_NE(target.GetAt(0), copy.GetAt(0));
}

TEST(QVLayerLumoraSubsetArray, InitSubsetLeavesTheTwoPresetSets) {
  QVLayerLumoraSubsetArray list;
  list.AddSubsetEntry(S("Other"), S("x"));
  list.InitSubset();
  // The second call must not add to the first, and "Other" must not survive either.
  list.InitSubset();
  ASSERT_EQ(list.GetSubsetCount(), 2);
  // The expected names are written in UTF-8 and converted, since the stored ones are in the ANSI
  // code page.
  const char *utf8[2][3] = {{"言語セット", "日本語", "英語"}, {"カラーセット", "モノクロ", "カラー"}};
  for (int i = 0; i < 2; ++i) {
    std::string name, a, b;
    ASSERT_TRUE(ucUTF8ToAnsi(utf8[i][0], name, nullptr));
    ASSERT_TRUE(ucUTF8ToAnsi(utf8[i][1], a, nullptr));
    ASSERT_TRUE(ucUTF8ToAnsi(utf8[i][2], b, nullptr));
    UCString got;
    list.GetSubsetName(i, got);
    EXPECT_EQ(std::string(got.GetStr()), name);
    EXPECT_EQ(Entries(*list.GetAt(i)), (std::vector<std::string>{a, b}));
  }
}

}  // namespace
