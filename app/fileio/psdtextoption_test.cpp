#include "app/fileio/psdtextoption.h"

#include <gtest/gtest.h>

#include <string>

namespace psdtextoption_test {

using namespace std::string_literals;

std::unique_ptr<PsdTextOptionNode> Parse(const std::string &text) {
  PsdTextOptionParser parser(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  std::unique_ptr<PsdTextOptionNode> root;
  return parser.ParseRoot(root) ? std::move(root) : nullptr;
}

std::u16string Wide(PsdTextOptionNode *root, PsdKeyPath keys) {
  UCWideString out;
  ReadOptionString(root, &out, keys);
  return out.GetStr() ? std::u16string(out.GetStr()) : std::u16string();
}

TEST(PsdTextOption, TokensAndStringsLandInTheirMembers) {
  auto root = Parse("<< /A 1 /B (\xFE\xFF\x00x) >>"s);
  ASSERT_TRUE(root);
  auto *a = dynamic_cast<PsdTextOptionItemValue *>(FindOptionNode(root.get(), {"/A"})->item.get());
  auto *b = dynamic_cast<PsdTextOptionItemValue *>(FindOptionNode(root.get(), {"/B"})->item.get());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->text, "1");
  EXPECT_FALSE(a->hasWide);
  EXPECT_EQ(b->wide, (std::u16string{0xFEFF, u'x'}));
}

TEST(PsdTextOption, EscapesInsideStrings) {
  // An escaped ")" and a "<<" stay inside the string and do not cut the dictionary.
  auto root = Parse("<< /S (\x00\\)<<) /N 5 >>"s);
  ASSERT_TRUE(root);
  EXPECT_EQ(Wide(root.get(), {"/S"}), (std::u16string{u')', 0x3C3C}));
  int32_t n = 0;
  ReadOptionInt(root.get(), &n, {"/N"});
  EXPECT_EQ(n, 5);

  // A string ending in an escaped backslash closes at the next ")"; 0x5C inside a code unit
  // (U+5C71) comes back when the writer escaped it.
  root = Parse("<< /S (\x00\\\\\\\\q\x00\\\\) /N 2 >>"s);
  ASSERT_TRUE(root);
  EXPECT_EQ(Wide(root.get(), {"/S"}), (std::u16string{u'\\', 0x5C71, u'\\'}));
  ReadOptionInt(root.get(), &n, {"/N"});
  EXPECT_EQ(n, 2);
}

TEST(PsdTextOption, ArraysOfScalars) {
  struct Case {
    const char *text;
    std::vector<float> floats;
  } cases[] = {
      {"<< /A [ 1 2.5 ] >>", {1.0f, 2.5f}},
      {"<< /A [ 1 2.5] >>", {1.0f, 2.5f}},
      {"<< /A [ -1 x .5 3e2 ] >>", {-1.0f, 0.0f, 0.5f, 300.0f}},
      {"<< /A [ ] >>", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    auto root = Parse(c.text);
    ASSERT_TRUE(root);
    std::vector<float> floats{};
    ReadOptionFloatArray(root.get(), &floats, {"/A"});
    EXPECT_EQ(floats, c.floats);
  }
  // An empty array read as an integer gives 0.
  auto root = Parse("<< /A [ ] >>");
  int32_t n = 7;
  ReadOptionInt(root.get(), &n, {"/A"});
  EXPECT_EQ(n, 0);
}

TEST(PsdTextOption, MalformedTextsFail) {
  const char *cases[] = {
      "<< /A [ [ 1 ] ] >>",      // an array in an array
      "<< /A [ 1 [ 2 ] ] >>",    // an array among scalars
      "<< /A << /B 1 >> ",        // more "<<" than ">>"
      "<< /A >>",                 // a key without a value
      "",
      "   ",
      "<< /A [ << /B 1 >> 7 ] >>",  // a scalar after a dictionary element
  };
  for (const char *c : cases) EXPECT_FALSE(Parse(c)) << c;
}

TEST(PsdTextOption, NestingBeyondTheLimitFails) {
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<< /a ";
    text += "1 ";
    for (int i = 0; i < depth; ++i) text += ">> ";
    return text;
  };
  auto root = Parse(nested(PsdTextOptionParser::kMaxDepth));
  ASSERT_TRUE(root);
  EXPECT_FALSE(Parse(nested(PsdTextOptionParser::kMaxDepth + 1)));
}

// Each dictionary's extent is found without reading the rest of the text again: a type layer of many
// runs parses at once, and a text past the length limit is refused unread.
TEST(PsdTextOption, LongTextsParseInOnePassAndOverlongOnesAreRefused) {
  std::string text = "<< /Runs [";
  constexpr int kRuns = 60000;
  for (int i = 0; i < kRuns; ++i) text += " << /S << /F (\x00a) /N " + std::to_string(i) + " >> >>";
  text += " ] /Last 7 >>";
  auto root = Parse(text);
  ASSERT_TRUE(root);
  PsdTextOptionNode *runs = FindOptionNode(root.get(), {"/Runs"});
  ASSERT_TRUE(runs->item);
  ASSERT_EQ(runs->item->GetCount(), kRuns);
  int32_t n = 0, last = 0;
  ASSERT_TRUE(runs->item->GetAt(kRuns - 1)->IsDictionary());
  EXPECT_TRUE(runs->item->GetAt(kRuns - 1)->GetIntAtDepth("/N", 2, &n, 0, &last));
  EXPECT_EQ(last, kRuns - 1);
  ReadOptionInt(root.get(), &n, {"/Last"});
  EXPECT_EQ(n, 7);

  std::string overlong = "<< /A 1 >>";
  overlong.resize(PsdTextOptionParser::kMaxLength + 1, ' ');
  EXPECT_FALSE(Parse(overlong));
  overlong.resize(PsdTextOptionParser::kMaxLength);
  EXPECT_TRUE(Parse(overlong));
}

TEST(PsdTextOption, TypedReadsKeepTheDefaultWhereNothingConverts) {
  auto root = Parse(
      "<< /T true /F 2.75 /I 2.75 /N /Name /Dup 1 /Dup 2 /X << /Y 3 /Z [ 4 5 ] >> "
      "/L 12\n/Gone 3 >>");
  ASSERT_TRUE(root);
  int32_t i = -1;
  ReadOptionInt(root.get(), &i, {"/T"});
  EXPECT_EQ(i, -1);  // "true" is no integer
  ReadOptionInt(root.get(), &i, {"/Missing"});
  EXPECT_EQ(i, -1);
  ReadOptionInt(root.get(), &i, {"/Y"});  // exists only below /X
  EXPECT_EQ(i, -1);
  ReadOptionInt(root.get(), &i, {"/Missing", "/Y"});
  EXPECT_EQ(i, -1);
  ReadOptionInt(root.get(), &i, {"/X", "/Y"});
  EXPECT_EQ(i, 3);
  ReadOptionInt(root.get(), &i, {"/I"});
  EXPECT_EQ(i, 2);
  ReadOptionInt(root.get(), &i, {"/Dup"});
  EXPECT_EQ(i, 2);
  // Only a space ends a token: the line feed and the next key belong to it.
  ReadOptionInt(root.get(), &i, {"/L"});
  EXPECT_EQ(i, 12);
  EXPECT_EQ(FindOptionNode(root.get(), {"/Gone"}), PsdTextOptionNullNode());

  float f = -1;
  ReadOptionFloat(root.get(), &f, {"/F"});
  EXPECT_EQ(f, 2.75f);
  ReadOptionFloat(root.get(), &f, {"/N"});
  EXPECT_EQ(f, 2.75f);
  bool b = false;
  ReadOptionBool(root.get(), &b, {"/T"});
  EXPECT_TRUE(b);
  ReadOptionBool(root.get(), &b, {"/X"});  // a dictionary is no bool
  EXPECT_TRUE(b);
  std::vector<int32_t> ints{9};
  ReadOptionIntArray(root.get(), &ints, {"/X", "/Z"});
  EXPECT_EQ(ints, (std::vector<int32_t>{9, 4, 5}));
  EXPECT_EQ(Wide(root.get(), {"/F"}), u"");
}

TEST(PsdTextOption, ArraysOfDictionariesAndDepthSearch) {
  auto root = Parse("<< /R [ << /V 1 >> << /V 2 >> << /V 3 >> ] /Q << /W << /K 8 >> >> >>");
  ASSERT_TRUE(root);
  PsdTextOptionItem *array = FindOptionNode(root.get(), {"/R"})->item.get();
  ASSERT_EQ(array->GetCount(), 3);
  for (int k = 0; k < 3; ++k) {
    int32_t v = 0;
    EXPECT_EQ(array->GetAt(k)->FindChild("/V")->item->GetInt(&v), true);
    EXPECT_EQ(v, k + 1);
  }
  int current = 0;
  int32_t k = 0;
  EXPECT_TRUE(root->item->GetIntAtDepth("/K", 3, &current, 0, &k));
  EXPECT_EQ(k, 8);
  EXPECT_EQ(current, 0);
  EXPECT_FALSE(root->item->GetIntAtDepth("/Nope", 1, &current, 0, &k));
}

}  // namespace psdtextoption_test
