/*
 * Checks the story texts of a page by running SetStoryInfo, SetTextAttribute and GetInsertTextPos
 * on small pages and reading the layers back by text attribute. Texts gives the strings for
 * comparing a whole set at once, and Text gives a single layer for its position, font or name.
 * AddText puts a text on the page without going through SetStoryInfo, to stand for one that was
 * there before. Expected numbers are built from the same text table the code reads, so the tests
 * do not depend on its wording.
 */
#include "core/documents/qvstoryinfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvstorytest.h"
#include "core/text/qvtextlayer.h"
#include "core/text/testsupport/qvtexttest.h"

namespace {

// Ordinary texts, with attribute 0, are left out. If an attribute occurs twice, the later layer's
// string wins here, whereas Text returns the first layer.
std::map<uint32_t, std::string> Texts(QVPageDocument &page) {
  std::map<uint32_t, std::string> out;
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    auto *t = dynamic_cast<QVTextLayer *>(page.GetLayer(i));
    if (t && t->GetTextAttribute()) out[t->GetTextAttribute()] = t->GetString().GetStr();
  }
  return out;
}

// Returns null if no text has the attribute; most callers use the result directly, so the text
// must exist by then.
QVTextLayer *Text(QVPageDocument &page, uint32_t attribute) {
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    auto *t = dynamic_cast<QVTextLayer *>(page.GetLayer(i));
    if (t && t->GetTextAttribute() == attribute) return t;
  }
  return nullptr;
}

QVTextLayer *AddText(QVPageDocument &page, uint32_t attribute, const char *text = "") {
  auto *t = dynamic_cast<QVTextLayer *>(page.CreateNewLayer(0, 0, 2, page.GetBaseResolution(), "t", QVKIND_TEXT, 1));
  t->SetTextAttribute(attribute);
  t->SetString(text);
  page.InsertLayer(t, -1, 0);
  return t;
}

// Structure 0 makes SetStoryInfo work on two halves, while the plain story geometry gives a single
// page.
void NewSpread(QVPageDocument &page) {
  QVPageInfo spread = qvStoryGeometry();
  spread.SetStructure(0, 1);
  page.CreateNewPage(spread, 0);
}

// Needs a "%d" in the table's text: without one, replace throws, unlike the code under test, which
// appends the number.
std::string Formatted(uint32_t id, int n) {
  UCString f;
  qvLoadCoreText(f, id);
  std::string s(f.GetStr());
  s.replace(s.find("%d"), 2, std::to_string(n));
  return s;
}

TEST(QVPageStoryTexts, TitleLine) {
  QVTestMain main;
  const std::string number = Formatted(3010, 3);
  // The cases drop one part of the line at a time to show that its space goes with it. The last
  // has no parts at all, and its title text is still made, with an empty string.
  struct Case {
    const char *title;
    int storyNumber;
    const char *sub;
    std::string expected;
  } cases[] = {{"Title", 3, "Sub", "Title " + number + " Sub"},
               {"Title", 0, "Sub", "Title Sub"},
               {"", 3, "Sub", number + " Sub"},
               {"", 0, "", ""}};
  for (const Case &c : cases) {
    QVPageDocument page;
    page.CreateNewPage(qvStoryGeometry(), 0);
    QVStoryDocument story;
    story.SetTitle(c.title);
    story.SetStoryNumber(c.storyNumber);
    story.SetSubTitle(c.sub);
    story.SetAuthor("Author");
    page.SetStoryInfo(&story, 1, 1, 1, 1, 0);
    auto texts = Texts(page);
    EXPECT_EQ(texts[1], c.expected);
    EXPECT_EQ(texts[4], "Author");
    EXPECT_EQ(texts[3], Formatted(3011, 1));  // a page outside a story counts as page 1
    // The fourth text is the nombre, which no other check here looks at.
    EXPECT_EQ(texts.size(), 4u);
    EXPECT_EQ(Text(page, 1)->GetLayerCategory(), QVTEXT_STORY_CATEGORY);
    // The last layer is a text, so new story texts go on top of what the page already has.
    EXPECT_EQ(page.GetLayer(page.GetLayerCount() - 1)->GetLayerType(), QVKIND_TEXT);
  }
}

// Where a new text runs down by default, the story's texts the page makes run across: a title run down
// from below the finished frame would leave the page. A text the page already holds keeps its direction.
TEST(QVPageStoryTexts, NewTextsRunAcrossWhereTextRunsDownByDefault) {
  QVTestMain main;  // locale 0: new texts run down
  QVPageDocument page;
  page.CreateNewPage(qvStoryGeometry(), 0);
  // The author exists before the story is applied, so it is refilled but not created, and its
  // direction must survive. The other three are created and must run across.
  ASSERT_TRUE(AddText(page, 4, "Kept")->GetText().IsVertical()) << "the fixture's default direction";
  QVStoryDocument story;
  story.SetTitle("Harbour");
  page.SetStoryInfo(&story, 1, 1, 1, 1, 0);
  for (uint32_t a = 1; a <= 3; ++a) EXPECT_FALSE(Text(page, a)->GetText().IsVertical()) << a;
  EXPECT_TRUE(Text(page, 4)->GetText().IsVertical());
  RECT r{};
  Text(page, 1)->GetExtentRect(r);
  // Checks the drawn shape as well as the style flag: a line of several letters running across is
  // much wider than it is high.
  EXPECT_GT(r.right - r.left, 2 * (r.bottom - r.top)) << "the title line";
}

TEST(QVPageStoryTexts, SpreadHasASetPerHalf) {
  QVTestMain main;
  QVPageDocument page;
  NewSpread(page);
  QVStoryDocument story;
  story.SetAuthor("A");
  // No refresh is asked for, yet all eight texts appear, because missing ones are always made.
  page.SetStoryInfo(&story, 0, 0, 0, 0, 0);
  auto texts = Texts(page);
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[3], Formatted(3011, 1));
  EXPECT_EQ(texts[7], Formatted(3011, 2));
  EXPECT_EQ(texts[2], "1");
  EXPECT_EQ(texts[6], "2");
  // Each half's texts stand on its own page.
  const int half = static_cast<int>(page.GetWidthAsPixel() / 2 * page.GetOffsetResolution() / page.GetBaseResolution());
  for (uint32_t a = 1; a <= 4; ++a) {
    EXPECT_LT(Text(page, a)->GetOffset().x, half) << a;
    EXPECT_GE(Text(page, a + 4)->GetOffset().x, half) << a;
  }
}

TEST(QVPageStoryTexts, NombreAroundThePageNumber) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  QVStoryDocument story;
  QVStoryDocument::CREATESTRUCT cs;
  cs.parentFolder = dir.PathOf();
  cs.folderName = "s";
  cs.pageCount = 5;
  cs.pageInfo = qvStoryGeometry();
  story.OnNewDocument(&cs);
  story.SetNombreLeft("<");
  story.SetNombreRight(">");
  // The page needs a file in the story's folder, because its number comes from finding the
  // document in the story. Index 4 is the fifth page, hence "<5>".
  ASSERT_EQ(story.GetLayer(4)->CreatePage(), 1);
  UCFilePath path;
  story.GetLayer(4)->GetPageFilePath(path);
  QVPageDocument page;
  page.OnOpenDocument(path);

  page.SetStoryInfo(&story, 0, 0, 0, 0, 0);
  EXPECT_EQ(Texts(page)[2], "<5>");
  EXPECT_EQ(Texts(page)[3], Formatted(3011, 5));
  story.SetStartNumber(3);
  // Just the nombre is refreshed: 5 + 3 - 1 gives 7.
  page.SetStoryInfo(&story, 0, 0, 1, 0, 0);
  EXPECT_EQ(Texts(page)[2], "<7>");
  story.SetViewNombre(0);
  // The refresh flag is set on purpose: switching the nombre off must win and remove the text.
  page.SetStoryInfo(&story, 0, 0, 1, 0, 0);
  EXPECT_EQ(Texts(page).count(2), 0u);
}

// Every printed word of the text in the font and size; line breaks carry none.
::testing::AssertionResult WordsIn(const QVTextLayer &t, const char *font, double size, uint32_t style) {
  int printed = 0;
  for (int i = 0; i < t.GetWordCount(); ++i) {
    const QVTextWord &w = t.GetWord(i);
    if (w.IsReturnCode()) continue;
    ++printed;
    if (w.GetFontName() != UCString(font) || w.GetFontSize() != size || w.GetStyle() != style)
      return ::testing::AssertionFailure() << "word " << i << ": " << w.GetFontName().GetStr() << " "
                                           << w.GetFontSize() << " style " << w.GetStyle();
  }
  // Without this, an empty text or one made of line breaks alone would pass, as the loop would
  // have compared nothing.
  if (printed == 0) return ::testing::AssertionFailure() << "no printed word in \"" << t.GetString().GetStr() << "\"";
  return ::testing::AssertionSuccess();
}

TEST(QVPageStoryTexts, NombreTakesTheStorysFontAndSizeAndKeepsItsFirstWordsStyle) {
  QVTextTestFonts fonts({"Folio Serif", "Folio Sans"});
  QVPageDocument page;
  NewSpread(page);
  QVStoryDocument story;
  story.SetNombreLeft("-");
  story.SetNombreRight("-");
  story.SetNombreFont("Folio Serif");
  story.SetNombreFontSize(21.5);
  page.SetStoryInfo(&story, 0, 0, 0, 0, 0);
  for (uint32_t a : {2u, 6u}) EXPECT_TRUE(WordsIn(*Text(page, a), "Folio Serif", 21.5, 0)) << "new nombre " << a;
  EXPECT_NE(Text(page, 3)->GetWord(0).GetFontName(), UCString("Folio Serif")) << "the page number keeps the default";

  // The person made the first half's nombre bold, the second's begins with a line break.
  QVTextLayer *first = Text(page, 2);
  first->GetTextRef().GetWord(0)->SetStyle(QVTEXTWORD_BOLD);
  // The break is the first word here, so the refreshed nombre takes the break's style and not the
  // italic of the words after it. That is why style 0 is expected below, along with printed words
  // instead of breaks.
  Text(page, 6)->SetString("\r\n-2-", "Folio Serif", 21.5, QVTEXTWORD_ITALIC);
  RECT before{};
  first->GetExtentRect(before);
  story.SetNombreFont("Folio Sans");
  story.SetNombreFontSize(43);
  page.SetStoryInfo(&story, 0, 0, 1, 0, 0);
  EXPECT_EQ(Texts(page)[2], "-1-");
  EXPECT_TRUE(WordsIn(*Text(page, 2), "Folio Sans", 43, QVTEXTWORD_BOLD));
  EXPECT_EQ(Texts(page)[6], "-2-");
  EXPECT_TRUE(WordsIn(*Text(page, 6), "Folio Sans", 43, 0));
  RECT after{};
  Text(page, 2)->GetExtentRect(after);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top) << "the bitmap follows the larger size";
  // The search starts and ends at position 0, so this asks whether the name begins with the new
  // string.
  EXPECT_EQ(std::string(Text(page, 2)->GetName().GetStr()).rfind("-1-", 0), 0u) << Text(page, 2)->GetName().GetStr();
}

// A title, page number or author the person set in another font keeps that font for its new words.
TEST(QVPageStoryTexts, ARestyledTitleKeepsItsFontWhenRefreshed) {
  QVTestMain main;
  QVPageDocument page;
  page.CreateNewPage(qvStoryGeometry(), 0);
  QVStoryDocument story;
  story.SetTitle("Wharf");
  page.SetStoryInfo(&story, 0, 0, 0, 0, 0);
  QVTextLayer *title = Text(page, 1);
  // Each word is restyled, so the check below holds whichever old word a new one takes its look
  // from.
  for (int i = 0; i < title->GetWordCount(); ++i) {
    title->GetTextRef().GetWord(i)->SetFontName("Title Face");
    title->GetTextRef().GetWord(i)->SetFontSize(30);
  }
  story.SetTitle("Harbour");
  page.SetStoryInfo(&story, 1, 0, 0, 0, 0);
  // The space after the title stays, because the story has no number or subtitle to follow it.
  EXPECT_EQ(Texts(page)[1], "Harbour ");
  EXPECT_TRUE(WordsIn(*Text(page, 1), "Title Face", 30, 0));
}

TEST(QVPageStoryTexts, NothingToRefreshChangesNothing) {
  QVTestMain main;
  QVPageDocument page;
  page.CreateNewPage(qvStoryGeometry(), 0);
  QVStoryDocument story;
  story.SetTitle("Before");
  page.SetStoryInfo(&story, 0, 0, 0, 0, 0);
  const auto texts = Texts(page);
  const int count = page.GetLayerCount();
  // An offset that placement would not be expected to produce, so a second placement would show
  // up.
  Text(page, 1)->SetOffset(UCPoint(11, 12));
  std::map<uint32_t, UCPoint> offsets;
  for (uint32_t a = 1; a <= 4; ++a) offsets[a] = Text(page, a)->GetOffset();

  story.SetTitle("After");
  // Moves the title to the right for any later placement; the offsets must still match, as
  // existing texts are not placed again.
  story.SetTitlePos(1);
  page.SetStoryInfo(&story, 0, 0, 0, 0, 0);
  EXPECT_EQ(Texts(page), texts);
  EXPECT_EQ(page.GetLayerCount(), count);
  for (uint32_t a = 1; a <= 4; ++a) EXPECT_EQ(Text(page, a)->GetOffset(), offsets[a]) << a;

  page.SetStoryInfo(&story, 1, 0, 0, 0, 0);
  EXPECT_EQ(Texts(page)[1], "After ");
  EXPECT_EQ(Text(page, 1)->GetOffset(), offsets[1]);  // refreshed, not placed again
}

TEST(QVPageStoryTexts, SinglePageLosesSecondHalfTexts) {
  QVTestMain main;
  QVPageDocument page;
  page.CreateNewPage(qvStoryGeometry(), 0);
  AddText(page, 6, "left over");
  AddText(page, 0, "ordinary");
  // A null story still clears the second half's texts, while the text with attribute 0 must stay.
  page.SetStoryInfo(nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(Texts(page).count(6), 0u);
  EXPECT_EQ(page.GetLayerCount(), 3);  // grid, crop marks and the ordinary text
}

TEST(QVPageStoryTexts, TextAttributeMovesBetweenHalvesOnce) {
  QVTestMain main;
  QVPageDocument page;
  page.CreateNewPage(qvStoryGeometry(), 0);
  for (uint32_t a = 1; a <= 4; ++a) AddText(page, a, ("text" + std::to_string(a)).c_str());
  AddText(page, 0, "ordinary");
  page.SetTextAttribute(0, 0);
  // The second call finds no attribute below 5 and must leave 5 to 8 as they are rather than push
  // them out of range.
  page.SetTextAttribute(0, 0);
  const auto texts = Texts(page);
  ASSERT_EQ(texts.size(), 4u);
  for (uint32_t a = 5; a <= 8; ++a) {
    EXPECT_EQ(texts.at(a), "text" + std::to_string(a - 4));
    EXPECT_EQ(Text(page, a)->GetName(), UCString(texts.at(a).c_str()));
  }
  page.SetTextAttribute(1, 0);
  EXPECT_EQ(Texts(page).count(1), 1u);
  EXPECT_EQ(Texts(page).count(5), 0u);
}

TEST(QVPageStoryTexts, InsertedTextWithoutViewGoesToTheCorner) {
  QVTestMain main;
  QVPageDocument page;
  page.CreateNewPage(qvStoryGeometry(), 0);
  // The size is fixed at 20 by 10 to make the positions below predictable, and the starting offset
  // is away from the corner so that a move can be seen.
  QVTextLayer *t = AddText(page, 0);
  t->SetWidth(20);
  t->SetHeight(10);
  t->SetOffset(UCPoint(50, 70));
  // With no view and an empty area, the whole page is the target, and a side other than 8 starts
  // at its left.
  page.GetInsertTextPos(nullptr, UCRect(), 4, t, UCRect());
  EXPECT_EQ(t->GetOffset(), UCPoint(0, 0));

  const double scale = page.GetOffsetResolution() / page.GetBaseResolution();
  const int w = page.GetWidthAsPixel();
  page.GetInsertTextPos(nullptr, UCRect(), 8, t, UCRect());
  EXPECT_EQ(t->GetOffset(), UCPoint(static_cast<int>((w - 20) * scale), 0));
  // Below the previous text, then beside it when the column is full.
  page.GetInsertTextPos(nullptr, UCRect(0, 0, 100, 100), 4, t, UCRect(0, 10, 20, 30));
  EXPECT_EQ(t->GetOffset(), UCPoint(0, static_cast<int>(30 * scale)));
  // 95 + 10 passes 100, so the text moves beside the previous one, to x 20 and y 80; 20 + 20 still
  // fits the width, so it does not return to the corner.
  page.GetInsertTextPos(nullptr, UCRect(0, 0, 100, 100), 4, t, UCRect(0, 80, 20, 95));
  EXPECT_EQ(t->GetOffset(), UCPoint(static_cast<int>(20 * scale), static_cast<int>(80 * scale)));
}

}  // namespace
