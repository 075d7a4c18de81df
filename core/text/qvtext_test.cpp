/*
 * Checks a text block's stored forms and queries against blocks and byte streams built by hand.
 * Blocks are assembled from single words and breaks. Streams come either from the block's own
 * writer or from field-by-field code that can also produce older layouts and inconsistent counts.
 * The bytes then pass through a loading archive into Read or Convert, and the result is compared
 * by field or with operator==. Each test creates a QVTextTestFonts first, because a word's
 * unknown-font flag depends on the installed fonts.
 */
#include "core/text/qvtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/archive/ucarchive.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/text/testsupport/qvtexttest.h"

namespace qvtext_test {

namespace {

// The default font name is one that the default test fonts hold, so such a word counts as having a
// known font. A test of the unknown case passes another name, such as "Missing".
QVTextWord Word(const char16_t *text, const char *font = "QvFixture", double size = 12) {
  QVTextWord w;
  w.SetText(UCWideString(text));
  w.SetFontName(font);
  w.SetFontSize(size);
  return w;
}

// The style bit alone makes this word a break; no text needs to be set.
QVTextWord Break() {
  QVTextWord w;
  w.SetStyle(QVTEXTWORD_RETURN);
  return w;
}

// Orders 4 and 8 select the two byte orders, and the bytes must be loaded with the order they were
// stored in.
QVBytes Written(const QVText &t, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  t.Write(*ar);
  return qvStoredBytes(*ar);
}

// The body writes raw fields and so bypasses QVText::Write, which lets a stream carry short
// sections or counts that disagree with the data.
QVBytes Crafted(const std::function<void(UCArchive &)> &body, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  body(*ar);
  return qvStoredBytes(*ar);
}

// Read appends, so a caller that wants just the stored content passes a block without words.
void ReadInto(QVText &t, const QVBytes &bytes, uint32_t order = 4) {
  auto ar = qvLoadingArchive(bytes, order);
  t.Read(*ar);
}

// As with Read, converted words go after those the block already holds.
void ConvertInto(QVText &t, const QVBytes &bytes) {
  auto ar = qvLoadingArchive(bytes);
  t.Convert(*ar);
}

// A header of the six fields every writer wrote, and the sections that follow it.
void Header(UCArchive &ar, int32_t lines, int32_t words, int32_t rubies) {
  // The counts are written as given, without regard to the sections that follow, so a case can
  // claim more words or ruby than it supplies.
  ar.BeginSection();
  ar << uint32_t(0x200000) << uint32_t(0xffff) << 600.0 << lines << words << rubies;
  ar.EndSection();
}

}  // namespace

TEST(QVTextFonts, HasFontTakesAnyFaceBeginningWithTheName) {
  QVTextTestFonts fonts({"Arial Black", "QvFixture"});
  UCWFontList &list = fonts.Fonts();
  EXPECT_EQ(list.HasFont(""), 1);
  EXPECT_EQ(list.HasFont("Arial"), 1);
  EXPECT_EQ(list.HasFont("Arial Black"), 1);
  EXPECT_EQ(list.HasFont("Arial Blacker"), 0);
  EXPECT_EQ(list.HasFont("Courier"), 0);
  UCWFontList empty;
  EXPECT_EQ(empty.HasFont(""), 0);
  // Setting the name refreshes the flag by the same prefix rule: "Arial" counts as known though
  // the installed face is "Arial Black".
  QVTextWord w;
  w.SetFontName("Nowhere");
  EXPECT_EQ(w.IsUseUnknownFont(), 1);
  w.SetFontName("Arial");
  EXPECT_EQ(w.IsUseUnknownFont(), 0);
}

TEST(QVTextFile, AnEmptyBlockWritesOneLineAndNoWords) {
  QVTextTestFonts fonts;
  const QVBytes b = Written(QVText());
  auto ar = qvLoadingArchive(b);
  uint32_t length = 0, style = 0, option = 0;
  double dpi = 0;
  // Starting at -1 keeps a count that was never loaded from passing as a real 0 or 1.
  int32_t lines = -1, words = -1, rubies = -1;
  *ar >> length >> style >> option >> dpi >> lines >> words >> rubies;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(words, 0);
  EXPECT_EQ(rubies, 0);
  // The section length does not include its own four bytes, so the next section starts at 4 +
  // length. Seeking there steps over the header fields behind the ruby count.
  ar->Seek(static_cast<int32_t>(4 + length), 0);
  uint32_t table = 0;
  *ar >> table;
  EXPECT_EQ(table, 4u + 8u + 8u) << "one integer gap, one gap and one percent";
}

TEST(QVTextFile, WrittenAndReadBackComparesEqualInBothByteOrders) {
  QVTextTestFonts fonts;
  QVText t;
  t.SetStyle(0x10 | 0x200000);
  t.SetOption(0x1234);
  t.SetResolution(350.5);
  t.SetEdgeWidth(0.25);
  t.SetStyleName("Shout");
  t.SetCharacterName("Hero");
  t.SetTextNumber(7);
  t.SetCharacterPath("chars/hero");
  t.SetAutoAssignQVFont(1);
  // The break makes two lines, so index 1 of the gap and percent tables below belongs to a line
  // that is stored. "Missing" is absent from the test fonts.
  const QVTextWord words[] = {Word(u"\u6F22", "QvFixture", 10.5), Word(u"a"), Break(), Word(u"\u30AB", "Missing")};
  t.AddWord(words, 4, -1);
  t.GetWord(1)->SetWordGap(-1.5);
  t.GetWord(3)->SetUseUnknownFont(0);  // recomputed on reading
  t.SetLineGap(1, 3.75);
  t.SetLinePercent(1, 180.0);
  QVTextRubi r;
  r.SetText(UCWideString(u"\u304B\u3093"));
  r.SetFontName("QvFixture");
  r.SetFontSize(5.5);
  r.SetDistance(1.25);
  r.SetOffset(-2.5);
  r.SetWordStart(0);
  r.SetWordEnd(1);
  t.AddRubi(r);
  // The expected block differs from the source in one flag: the stored 0 for the missing font must
  // come back as 1.
  QVText want(t);
  want.GetWord(3)->SetUseUnknownFont(1);
  for (uint32_t order : {4u, 8u}) {
    QVText back;
    // Emptied first, because Read would append to words already present.
    back.Destroy();
    ReadInto(back, Written(t, order), order);
    EXPECT_TRUE(back == want) << order;
    EXPECT_TRUE(back.GetWord(2)->GetText() == UCWideString(u"\u30FB")) << "a break reads back as the middle dot";
    EXPECT_EQ(back.GetWord(3)->IsUseUnknownFont(), 1);
    EXPECT_DOUBLE_EQ(back.GetWord(1)->GetWordGap(), -1.5);
    EXPECT_DOUBLE_EQ(back.GetLinePercent(1), 180.0);
  }
}

TEST(QVTextFile, OlderSectionsFallBackToWhatTheyLack) {
  QVTextTestFonts fonts;
  // A header that ends after the ruby count, and a line table of integers only.
  const QVBytes old = Crafted([](UCArchive &ar) {
    Header(ar, 2, 3, 0);
    ar.BeginSection();
    ar << int32_t(4) << int32_t(-2);
    ar.EndSection();
    ar.BeginSection();
    // Three words: "x", a break for the empty string, and "y". Each record ends after an integer
    // size and an integer gap, so it has no separate wide text and no fractional values.
    for (const char *c : {"x", "", "y"}) {
      ar.BeginSection();
      ar << uint32_t(*c ? 0 : QVTEXTWORD_RETURN) << UCString(c) << UCString("QvFixture") << int32_t(9) << int32_t(1);
      ar.EndSection();
    }
    ar.EndSection();
    ar.BeginSection();
    ar.EndSection();
  });
  QVText t;
  // Distinctive values set beforehand show which fields survive when the stored sections lack
  // them.
  t.SetEdgeWidth(0.5);
  t.SetStyleName("kept");
  t.SetLinePercent(0, 120.0);
  t.SetLinePercent(1, 130.0);
  ReadInto(t, old);
  // -1 marks a flag the header did not contain. The setters store just 0 or 1, so this value can
  // come only from reading.
  EXPECT_EQ(t.IsEdgePreview(), -1);
  EXPECT_EQ(t.IsAutoAssignQVFont(), -1);
  EXPECT_DOUBLE_EQ(t.GetEdgeWidth(), 0.5);
  EXPECT_STREQ(t.GetStyleName().GetStr(), "kept");
  EXPECT_TRUE(t.GetCharacterName().IsEmpty());
  EXPECT_EQ(t.GetTextNumber(), 0);
  EXPECT_DOUBLE_EQ(t.GetLineGap(0), 4.0);
  EXPECT_DOUBLE_EQ(t.GetLineGap(1), -2.0);
  EXPECT_DOUBLE_EQ(t.GetLinePercent(0), 120.0);
  EXPECT_DOUBLE_EQ(t.GetLinePercent(1), 130.0);
  ASSERT_EQ(t.GetWordCount(), 3);
  EXPECT_TRUE(t.GetWord(0)->GetText() == UCWideString(u"x")) << "the wide text from the multibyte one";
  EXPECT_DOUBLE_EQ(t.GetWord(2)->GetFontSize(), 9.0);
  EXPECT_DOUBLE_EQ(t.GetWord(2)->GetWordGap(), 1.0);
}

TEST(QVTextQueries, LinesAndCharactersOfABreakC) {
  QVTextTestFonts fonts;
  QVText t;
  EXPECT_EQ(t.GetLineCount(), 1);
  EXPECT_EQ(t.GetLineHeadWordIndex(1), -1);
  const QVTextWord words[] = {Word(u"a"), Word(u"b"), Break(), Word(u"c")};
  t.AddWord(words, 4, -1);
  EXPECT_EQ(t.GetLineCount(), 2);
  EXPECT_EQ(t.GetLineHeadWordIndex(1), 0);
  EXPECT_EQ(t.GetLineHeadWordIndex(2), 3);
  EXPECT_EQ(t.GetLineHeadWordIndex(3), 0);
  // Three letters plus two characters for the break make 5. Offsets 0 and 1 are "a" and "b", 2 and
  // 3 the break, so offset 4 is "c" on line index 1.
  EXPECT_EQ(t.GetTextLength(), 5);
  EXPECT_EQ(t.GetWordLine(3), 1);
  EXPECT_EQ(t.LineIndex(4), 1);
  UCWideString out(u"unchanged");
  EXPECT_EQ(t.GetText(out, 1), 1);
  EXPECT_TRUE(out == UCWideString(u"abc"));
  EXPECT_TRUE(t.GetString() == UCWideString(u"ab\r\nc"));
  EXPECT_TRUE(t.GetLineString(0) == UCWideString(u"ab"));
  // A line index past the end is answered with the last line's text.
  EXPECT_TRUE(t.GetLineString(9) == UCWideString(u"c"));
  QVText two;
  const QVTextWord pair[] = {Word(u"a"), Break()};
  two.AddWord(pair, 2, -1);
  // A trailing break opens an empty second line. Its head is 2, equal to the word count, so the
  // result must not be passed to GetWord unchecked.
  EXPECT_EQ(two.GetLineHeadWordIndex(2), 2);
  // With no words GetText returns 0 and leaves the caller's string untouched.
  UCWideString none(u"kept");
  EXPECT_EQ(QVText().GetText(none, 0), 0);
  EXPECT_TRUE(none == UCWideString(u"kept"));
  // "a", the "\r\n" pair as one word, "b", and one double-byte character make 4.
  EXPECT_EQ(QVText::GetWordCountFromString("a\r\nb\x82\xA0"), 4);
}

TEST(QVTextQueries, ARubysBaseIsItsPrintedWords) {
  QVTextTestFonts fonts;
  QVText t;
  // Breaks sit at 1, 2 and 5. The range 1..4 shrinks to 3..4, and 2..6 to 3..6 with the inner
  // break kept. The range 1..2 prints nothing and stays as given, while -4..99 is cut to the
  // words, 0..6.
  const QVTextWord words[] = {Word(u"a"), Break(), Break(), Word(u"b"), Word(u"c"), Break(), Word(u"d")};
  t.AddWord(words, 7, -1);
  const struct {
    int start, end;
    int printed, first, last;
  } cases[] = {{0, 0, 1, 0, 0}, {1, 4, 1, 3, 4}, {3, 5, 1, 3, 4}, {1, 2, 0, 1, 2}, {-4, 99, 1, 0, 6}, {2, 6, 1, 3, 6}};
  for (const auto &c : cases) {
    QVTextRubi r;
    r.SetWordStart(c.start);
    r.SetWordEnd(c.end);
    int first = -1, last = -1;
    EXPECT_EQ(t.GetRubiBaseWords(&r, first, last), c.printed) << c.start << ".." << c.end;
    EXPECT_EQ(first, c.first) << c.start << ".." << c.end;
    EXPECT_EQ(last, c.last) << c.start << ".." << c.end;
  }
}

TEST(QVTextQueries, EqualityIgnoresTheBlinkCaretButNotAnUnusedLineEntry) {
  QVTextTestFonts fonts;
  QVText a;
  a.AddWord(Word(u"a"));
  QVText b(a);
  b.SetBlinkCaret(1);
  EXPECT_TRUE(a == b);
  // Entry 200 belongs to no line of this one-word block, yet it takes part in the comparison
  // because the whole table is compared.
  b.SetLineGap(200, 1.0);
  EXPECT_TRUE(a != b);
}

TEST(QVTextFile, OlderLineLayoutOf901) {
  QVTextTestFonts fonts;
  const QVBytes old = Crafted([](UCArchive &ar) {
    // After the version comes a skip length of 3, so "abc" must be passed over before the line
    // count is read.
    ar << uint32_t(901) << int32_t(3);
    ar.Write("abc", 3);
    ar << int32_t(3);
    // 0x20 ends a line with a break, 0x10 moves to the block style, 0x1 stays on the words, and
    // 0x800 becomes 0x1000 in the block style.
    const struct {
      const char *text;
      uint32_t flags;
    } lines[] = {{"A1", 0x20 | 0x10 | 0x1}, {"", 0x20}, {"\x82\xA0", 0x800}};
    for (const auto &l : lines) {
      char name[256] = "QvFixture", text[256] = {};
      std::strcpy(text, l.text);
      ar.Write(name, 256);
      ar << int32_t(0);
      ar.Write(text, 256);
      ar << int32_t(24) << l.flags << int32_t(600) << int32_t(1200);
    }
  });
  QVText t;
  t.Destroy();
  ConvertInto(t, old);
  // "A", "1" (special), break, " " of the second break-ended line, break, the kana.
  ASSERT_EQ(t.GetWordCount(), 6);
  EXPECT_EQ(t.GetStyle(), 0x10u | 0x1000u);
  EXPECT_EQ(t.GetWord(0)->GetStyle(), 0x1u);
  EXPECT_EQ(t.GetWord(1)->GetStyle(), 0x1u | QVTEXTWORD_SPECIAL);
  EXPECT_EQ(t.GetWord(2)->IsReturnCode(), 1);
  EXPECT_TRUE(t.GetWord(3)->GetText() == UCWideString(u" "));
  EXPECT_EQ(t.GetWord(4)->IsReturnCode(), 1);
  EXPECT_TRUE(t.GetWord(5)->GetText() == UCWideString(u"\u3042"));
  EXPECT_DOUBLE_EQ(t.GetWord(0)->GetFontSize(), 12.0);
  EXPECT_DOUBLE_EQ(t.GetWord(0)->GetWordGap(), 71.0) << "600/600 inch is 72 points, less 1";
  // The pitch 1200 becomes 1200 * 72 / 600 = 144 points, less 1. Two breaks fill entries 0 and 1,
  // and the last line's entry stays 0.
  EXPECT_DOUBLE_EQ(t.GetLineGap(0), 143.0);
  EXPECT_DOUBLE_EQ(t.GetLineGap(1), 143.0);
  EXPECT_DOUBLE_EQ(t.GetLineGap(2), 0.0);
  EXPECT_EQ(t.GetOption(), 0xffffu);
}

TEST(QVTextFile, OlderTaggedLayoutSkipsUnknownTags) {
  QVTextTestFonts fonts;
  const QVBytes old = Crafted([](UCArchive &ar) {
    ar << uint32_t(1000) << uint32_t(3);
    // No reader knows tag 7; its size of 3 is what lets the conversion reach the next block.
    ar << uint32_t(7) << uint32_t(3);
    ar.Write("xyz", 3);
    // Tag 1: the text, with one line of gap 6 and two words, then its option word.
    UCArchive &a = ar;
    a << uint32_t(1);
    // Record size, style, name length, nine name bytes, font size, gap, text length and one text
    // byte: 34 in all, counting the size field itself.
    const uint32_t wordBytes = 4 + 4 + 4 + 9 + 4 + 4 + 4 + 1;
    // Style, line count, one pair of line integers, word count, two records of 34 bytes and the
    // option word: 92. Unlike a record's size, this one leaves out its own field.
    const uint32_t size = 4 + 4 + 8 + 4 + 2 * wordBytes + 4;
    a << size << uint32_t(0x10) << uint32_t(1) << int32_t(6) << int32_t(99) << int32_t(2);
    for (const char *c : {"p", "q"}) {
      a << wordBytes << uint32_t(0x1) << int32_t(9);
      a.Write("QvFixture", 9);
      a << int32_t(11) << int32_t(2) << int32_t(1);
      a.Write(c, 1);
    }
    a << uint32_t(0x3);
    // Tag 2: one ruby over both words.
    const uint32_t rubiBytes = 4 + 4 + 2 + 4 + 4 + 9 + 16 + 8;
    a << uint32_t(2) << uint32_t(4 + rubiBytes) << int32_t(1) << rubiBytes << int32_t(2);
    a.Write("pq", 2);
    a << uint32_t(0x21) << int32_t(9);
    a.Write("QvFixture", 9);
    a << int32_t(5) << int32_t(1) << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(1);
  });
  QVText t;
  t.Destroy();
  ConvertInto(t, old);
  ASSERT_EQ(t.GetWordCount(), 2);
  EXPECT_EQ(t.GetStyle(), 0x10u);
  EXPECT_EQ(t.GetOption(), 0x3u);
  EXPECT_DOUBLE_EQ(t.GetLineGap(0), 6.0);
  EXPECT_TRUE(t.GetWord(1)->GetText() == UCWideString(u"q"));
  EXPECT_DOUBLE_EQ(t.GetWord(1)->GetFontSize(), 11.0);
  EXPECT_EQ(t.GetWord(1)->IsUseUnknownFont(), 0);
  ASSERT_EQ(t.GetRubiCount(), 1);
  EXPECT_TRUE(t.GetRubi(0)->GetText() == UCWideString(u"pq"));
  EXPECT_EQ(t.GetRubi(0)->GetWordEnd(), 1);
}

TEST(QVTextFile, DamagedCountsAreRefusedAndTheBlockKept) {
  QVTextTestFonts fonts;
  // With 0 breaks this gives an empty section, which also serves as the ruby section.
  const auto words = [](UCArchive &ar, int breaks) {
    ar.BeginSection();
    for (int i = 0; i < breaks; ++i) {
      ar.BeginSection();
      ar << uint32_t(QVTEXTWORD_RETURN) << UCString("") << UCString("") << int32_t(0) << int32_t(0);
      ar.EndSection();
    }
    ar.EndSection();
  };
  const auto table = [](UCArchive &ar, int lines) {
    ar.BeginSection();
    for (int i = 0; i < lines; ++i) ar << int32_t(0);
    ar.EndSection();
  };
  // In "256 breaks" the header's 256 lines are within the limit, but that many breaks would make
  // 257 lines, so the words themselves have to be checked.
  const struct Case {
    const char *what;
    std::function<void(UCArchive &)> body;
  } current[] = {
      {"no line", [&](UCArchive &ar) { Header(ar, 0, 0, 0); table(ar, 0); words(ar, 0); words(ar, 0); }},
      {"257 lines", [&](UCArchive &ar) { Header(ar, 257, 0, 0); table(ar, 257); words(ar, 0); words(ar, 0); }},
      {"256 breaks", [&](UCArchive &ar) { Header(ar, 256, 256, 0); table(ar, 256); words(ar, 256); words(ar, 0); }},
      {"words beyond their section",
       [&](UCArchive &ar) { Header(ar, 1, 100000, 0); table(ar, 1); words(ar, 1); words(ar, 0); }},
      {"ruby beyond its section",
       [&](UCArchive &ar) { Header(ar, 1, 0, 5000); table(ar, 1); words(ar, 0); words(ar, 0); }},
      {"table beyond its section", [&](UCArchive &ar) { Header(ar, 9, 0, 0); table(ar, 2); words(ar, 0); }},
      {"section past the data", [&](UCArchive &ar) { ar << uint32_t(4000) << uint32_t(1); }},
  };
  // The block holds a word and a style name so that a partial change before the error would show
  // in the comparison.
  QVText kept;
  kept.AddWord(Word(u"k"));
  kept.SetStyleName("kept");
  for (const Case &c : current) {
    QVText t(kept);
    EXPECT_EQ(qvErrorOf([&] { ReadInto(t, Crafted(c.body)); }), UC_ERR_FILE_FORMAT) << c.what;
    EXPECT_TRUE(t == kept) << c.what;
  }
  const auto line = [](UCArchive &ar) {
    char zero[256] = {};
    ar.Write(zero, 256);
    ar << int32_t(0);
    ar.Write(zero, 256);
    ar << int32_t(20) << uint32_t(0x20);
  };
  const Case older[] = {
      {"skipped length beyond the block", [](UCArchive &ar) { ar << uint32_t(100) << int32_t(5000) << "ab"; }},
      {"negative skip", [](UCArchive &ar) { ar << uint32_t(100) << int32_t(-1); }},
      {"line count beyond the block", [&](UCArchive &ar) { ar << uint32_t(100) << int32_t(0) << int32_t(3); line(ar); }},
      {"257 lines", [&](UCArchive &ar) {
         // All 257 lines are really supplied, so it is the line limit and not the block's length
         // that refuses them.
         ar << uint32_t(100) << int32_t(0) << int32_t(257);
         for (int i = 0; i < 257; ++i) line(ar);
       }},
      {"name of 256 bytes", [](UCArchive &ar) {
         // The sizes agree, 268 = 12 + 256 and 280 = 12 + 268, which leaves the 255-byte limit on
         // names as the reason for refusal.
         ar << uint32_t(1000) << uint32_t(1) << uint32_t(1) << uint32_t(280) << uint32_t(0) << uint32_t(0)
            << int32_t(1) << uint32_t(268) << uint32_t(0) << int32_t(256);
         for (int i = 0; i < 64; ++i) ar << uint32_t(0x41414141);
       }},
      {"record that does not advance", [](UCArchive &ar) {
         // The 24 bytes after the word count satisfy the check for one record, so the record's
         // size of 0 is what gets refused.
         ar << uint32_t(1000) << uint32_t(1) << uint32_t(1) << uint32_t(36) << uint32_t(0) << uint32_t(0)
            << int32_t(1) << uint32_t(0) << uint32_t(0) << uint32_t(0) << uint32_t(0) << uint32_t(0) << uint32_t(0);
       }},
      {"ruby over no word", [](UCArchive &ar) {
         // The record is well formed, but its range 3..3 lies past the single word of the block,
         // so it fails in the range check after parsing.
         const uint32_t rubiBytes = 4 + 4 + 1 + 4 + 4 + 16 + 8;
         ar << uint32_t(1000) << uint32_t(1) << uint32_t(2) << uint32_t(4 + rubiBytes) << int32_t(1) << rubiBytes
            << int32_t(1) << static_cast<unsigned char>('r') << uint32_t(0x11) << int32_t(0) << int32_t(5) << int32_t(0) << int32_t(0)
            << int32_t(0) << int32_t(3) << int32_t(3);
       }},
  };
  for (const Case &c : older) {
    QVText t(kept);
    EXPECT_EQ(qvErrorOf([&] { ConvertInto(t, Crafted(c.body)); }), UC_ERR_FILE_FORMAT) << c.what;
    EXPECT_TRUE(t == kept) << c.what;
  }
}

}  // namespace qvtext_test
