/*
 * Exercises story documents in memory and on disk: the left/right side of pages, joining entries
 * into spreads, imposition, page counts and click selection. Tests that need files build a
 * creation record on a temporary folder and hand it to OnNewDocument, which makes the entries,
 * saves the story file and numbers the page folders. The resulting entry list is then compared as
 * a short text such as "1 | 2-3 | 4". Entry positions count from zero while printed page numbers
 * count from one, so a spread shifts the two apart.
 */
#include "core/documents/qvstorydocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvstorytest.h"
#include "core/text/testsupport/qvtexttest.h"
#include "platform/win/windriver.h"
#include "platform/win/winmsg.h"

namespace fs = std::filesystem;

namespace {

// Structure 0 makes OnNewDocument join partner pages into spreads, while 1 leaves them single. The
// fixed folder name also names the story file, giving story/story.qst below the test folder.
// Fields not set here keep the defaults of CREATESTRUCT.
QVStoryDocument::CREATESTRUCT Record(const UCTestFolder &dir, int pages, int structure, int ending = 1, int start = 0) {
  QVStoryDocument::CREATESTRUCT cs;
  cs.parentFolder = dir.PathOf();
  cs.folderName = "story";
  cs.pageCount = pages;
  cs.pageStructure = structure;
  cs.pageEnding = ending;
  cs.pageStart = start;
  cs.pageInfo = qvStoryGeometry();
  return cs;
}

// Renders the entries in order with running page numbers. A spread uses up two numbers and a blank
// none, so single, spread, blank, single gives "1 | 2-3 | blank | 4".
std::string Layout(QVStoryDocument &doc) {
  std::string out;
  int page = 1;
  for (int i = 0; i < doc.GetLayerCount(); ++i) {
    QVStoryLayer *e = doc.GetLayer(i);
    if (!out.empty()) out += " | ";
    if (e->IsBlank()) {
      out += "blank";
      continue;
    }
    out += std::to_string(page);
    if (e->IsDoubleStructure()) out += "-" + std::to_string(page + 1);
    page += e->IsDoubleStructure() ? 2 : 1;
  }
  return out;
}

TEST(QVStoryDocument, BookLayoutOfEightPages) {
  QVTestMain main;
  struct Case {
    int ending, start;
    const char *sides;  // L or R per page 1..8
    // A 0 marks a page left without a partner. In the first two rows pairing starts at 2-3, so
    // pages 1 and 8 stay alone; in the third it starts at 1-2 and leaves nobody over.
    int canCombine[8];
  } cases[] = {
      {1, 0, "LRLRLRLR", {0, 1, 1, 1, 1, 1, 1, 0}},
      {0, 1, "RLRLRLRL", {0, 1, 1, 1, 1, 1, 1, 0}},
      {0, 0, "LRLRLRLR", {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case &c : cases) {
    QVStoryDocument doc;
    doc.SetPageEnding(c.ending);
    doc.SetPageStart(c.start);
    doc.SetPageCount(8);
    for (int n = 1; n <= 8; ++n) {
      EXPECT_EQ(doc.GetBookLayout(n, 0), c.sides[n - 1] == 'L' ? 4 : 8) << c.ending << c.start << " page " << n;
      EXPECT_EQ(doc.GetBookLayout(n, 1), c.sides[n - 1] == 'L' ? 0 : 1);
      // IsLeftPage takes a zero-based page, unlike GetBookLayout and CanCombine, which take the
      // printed number; hence n - 1 here.
      EXPECT_EQ(doc.IsLeftPage(n - 1), c.sides[n - 1] == 'L' ? 1 : 0) << c.ending << c.start << " page " << n;
      EXPECT_EQ(doc.CanCombine(n), c.canCombine[n - 1]) << c.ending << c.start << " page " << n;
    }
  }
}

// The folio of a new story takes the face new texts take: the default text face where it is installed.
TEST(QVStoryDocument, TheDefaultFolioFaceFollowsTheInstalledFonts) {
  UCString table;
  {
    // This main lives in its own scope so that it is gone before the font fixture is set up. The
    // name looked up under it is kept for the last comparison.
    QVTestMain bare;
    QVStoryDocument::GetDefaultNombreFont(table);
  }
  const char *face = "I-OTF\x83\x41\x83\x93\x83\x60\x83\x62\x83\x4EStd B";
  QVTextTestFonts fonts({face});
  UCString made;
  QVStoryDocument story;
  story.GetNombreFont(made);
  QVStoryDocument::CREATESTRUCT cs;
  EXPECT_EQ(made, UCString(face));
  EXPECT_EQ(cs.nombreFont, UCString(face));
  EXPECT_NE(table, UCString(face)) << "without the face, the table's";
}

TEST(QVStoryDocument, FormeMinimumPageCount) {
  QVTestMain main;
  struct Case {
    int pages, ending, start, expected;
  } cases[] = {{1, 1, 0, 4}, {5, 1, 1, 6}, {5, 0, 0, 6}, {5, 1, 0, 6}, {6, 1, 1, 8}, {9, 1, 0, 10}};
  for (const Case &c : cases) {
    QVStoryDocument doc;
    doc.SetPageCount(c.pages);
    doc.SetPageEnding(c.ending);
    doc.SetPageStart(c.start);
    EXPECT_EQ(doc.GetFormeMinPageCount(), c.expected) << c.pages << c.ending << c.start;
  }
}

TEST(QVStoryDocument, NewStoryOfSpreads) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryDocument doc;
  auto cs = Record(dir, 8, 0);
  ASSERT_EQ(doc.OnNewDocument(&cs), 1);
  EXPECT_EQ(Layout(doc), "1 | 2-3 | 4-5 | 6-7 | 8");
  EXPECT_EQ(doc.GetPageCount(), 8);
  // OnNewDocument renumbers the folders after joining, so a spread's folder carries both of its
  // page numbers.
  EXPECT_EQ(qvSubFolders(dir.Native("story")),
            (std::vector<std::string>{"page0001", "page0002-0003", "page0004-0005", "page0006-0007", "page0008"}));
  EXPECT_TRUE(fs::exists(dir.Native("story/story.qst")));
  // Side marks: single pages by their number, spreads left.
  EXPECT_EQ(doc.GetLayer(0)->GetPageInfo()->IsLeftPage(), 1);
  EXPECT_EQ(doc.GetLayer(1)->GetPageInfo()->IsLeftPage(), 1);
  EXPECT_EQ(doc.GetLayer(4)->GetPageInfo()->IsRightPage(), 1);
  EXPECT_EQ(doc.GetLayer(1)->GetPageInfo()->GetStructure(), 0);

  QVStoryDocument back;
  // A named variable is needed because OnOpenDocument takes a non-const reference.
  UCFilePath path = dir.PathOf("story/story.qst");
  ASSERT_EQ(back.OnOpenDocument(path), 1);
  EXPECT_EQ(Layout(back), "1 | 2-3 | 4-5 | 6-7 | 8");
  // PageToIndex counts pages from zero: page 4 is the fifth printed page, found in entry 2 (4-5).
  // Page 8 lies past the end and gives -1.
  EXPECT_EQ(back.PageToIndex(4), 2);
  EXPECT_EQ(back.PageToIndex(8), -1);
  // Entry 3 holds printed pages 6-7, so its first page is 5 counted from zero.
  EXPECT_EQ(back.IndexToPage(3, 1), 5);
}

TEST(QVStoryDocument, NewStoryNameIsOneFolderName) {
  QVTestMain main;
  UCTestFolder dir;
  for (const char *name : {"../out", "a/b", ""}) {
    QVStoryDocument doc;
    auto cs = Record(dir, 1, 1);
    cs.folderName = name;
    // The name is checked before any folder is created, which is why the test folder must still be
    // empty after the loop.
    EXPECT_EQ(qvErrorOf([&] { doc.OnNewDocument(&cs); }), static_cast<int>(ERROR_INVALID_NAME)) << name;
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
  EXPECT_FALSE(fs::exists(dir.Native("../out")));
}

TEST(QVStoryDocument, ImpositionViewAndBackRestoresTheOrder) {
  QVTestMain main;
  for (int start : {0, 1}) {
    UCTestFolder dir;
    QVStoryDocument doc;
    auto cs = Record(dir, 5, 1, 1, start);
    doc.OnNewDocument(&cs);
    // The memos tag the entries with their original positions, so the order can be checked after
    // the round trip.
    for (int i = 0; i < 5; ++i) doc.GetLayer(i)->SetMemo(std::to_string(i).c_str(), 0);

    ASSERT_EQ(doc.ChangeViewMode(1, doc.GetFormeMinPageCount()), 1);
    // A second request while already imposed is refused, and the larger count of 8 adds no blanks:
    // there are still 6 entries.
    EXPECT_EQ(doc.ChangeViewMode(1, 8), 0);
    EXPECT_EQ(doc.GetLayerCount(), 6);
    EXPECT_EQ(doc.GetBlankPageCount(), 1);
    EXPECT_EQ(doc.GetLayer(start == 1 ? 0 : 5)->IsBlank(), 1) << start;  // E = S pads the front
    EXPECT_EQ(doc.GetPageCount(), 6);
    EXPECT_EQ(doc.GetLayerCount(1), 6);
    // The story window reorders entries while imposing.
    std::swap(doc.GetLayerArray()[1], doc.GetLayerArray()[4]);

    // Going back has to drop the blank and also undo the swap. With start 0 the swap exchanged
    // memos 1 and 4; with start 1 the leading blank shifts everything by one, so it exchanged
    // memos 0 and 3.
    ASSERT_EQ(doc.ChangeViewMode(0, 0), 1);
    ASSERT_EQ(doc.GetLayerCount(), 5);
    for (int i = 0; i < 5; ++i) {
      UCString memo;
      doc.GetLayer(i)->GetMemo(memo, 0);
      EXPECT_EQ(std::string(memo.GetStr()), std::to_string(i)) << start;
      EXPECT_EQ(doc.GetLayer(i)->GetAlignIndex(), 0);
    }
    EXPECT_EQ(doc.GetBlankPageCount(), 0);
  }
}

TEST(QVStoryDocument, CombiningChecksThePageSizes) {
  QVTestMain main;
  struct Case {
    double widthApart;
    int combined;
  } cases[] = {{0.4, 0}, {0.2, 1}, {0.0, 1}};
  for (const Case &c : cases) {
    UCTestFolder dir;
    QVStoryDocument doc;
    auto cs = Record(dir, 3, 1);
    doc.OnNewDocument(&cs);
    QVPageInfo wider = qvStoryGeometry(30 + c.widthApart);
    doc.GetLayer(2)->SetPageInfo(wider);
    // Entry 1 is page 2, whose partner is page 3, the one just widened. The second argument is the
    // thumbnail resolution, as in OnNewDocument.
    EXPECT_EQ(doc.CombinePage(1, 37.5), c.combined) << c.widthApart;
    EXPECT_EQ(Layout(doc), c.combined ? "1 | 2-3" : "1 | 2 | 3") << c.widthApart;
    // Joined or not, the count stays 3, since a spread counts as two pages.
    EXPECT_EQ(doc.GetPageCount(), 3);
  }
}

TEST(QVStoryDocument, CombiningRefusals) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryDocument doc;
  auto cs = Record(dir, 5, 1);
  doc.OnNewDocument(&cs);
  EXPECT_EQ(doc.CombinePage(0, 37.5), 0);  // page 1 of a right-bound book has no partner
  // The partner may lie before the given entry: index 2 is page 3, and it joins with page 2 at
  // index 1.
  ASSERT_EQ(doc.CombinePage(2, 37.5), 1);  // pages 3 and 2
  EXPECT_EQ(Layout(doc), "1 | 2-3 | 4 | 5");
  EXPECT_EQ(doc.CombinePage(1, 37.5), 0);  // already a spread
  EXPECT_EQ(doc.CombinePage(3, 37.5), 1);  // 5 with 4
  // Spreads out of step with the layout: the partner of page 2 lies in a spread.
  UCTestFolder dir2;
  QVStoryDocument odd;
  auto cs2 = Record(dir2, 4, 1);
  odd.OnNewDocument(&cs2);
  // Marking entry 2 as a spread without joining anything gives 1 | 2 | 3-4 | 5. The page count is
  // set to match, 1 + 1 + 2 + 1 = 5.
  odd.GetLayer(2)->SetStructure(0);
  odd.SetPageCount(5);
  EXPECT_EQ(odd.CombinePage(1, 37.5), 0);
  EXPECT_EQ(odd.GetLayerCount(), 4);
}

TEST(QVStoryDocument, InsertAndDeleteKeepThePageCount) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryDocument doc;
  auto cs = Record(dir, 2, 1);
  doc.OnNewDocument(&cs);
  // Inserts two spreads at index 1, which adds four pages to the two already there.
  ASSERT_EQ(doc.InsertPage(2, 1, 0), 1);
  EXPECT_EQ(Layout(doc), "1 | 2-3 | 4-5 | 6");
  EXPECT_EQ(doc.GetPageCount(), 6);
  EXPECT_EQ(doc.IsIncludeStructure(), 1);
  doc.DeleteLayer(1);
  EXPECT_EQ(doc.GetPageCount(), 4);
  // Three entries are left after the deletion, so the index 99 lies past the end and the new page
  // is appended at index 3.
  QVStoryLayer *e = doc.InsertSinglePage(99, 1);
  EXPECT_EQ(doc.GetLayer(3), e);
  EXPECT_EQ(e->IsExistencePage(), 1);
  EXPECT_EQ(doc.GetPageCount(), 5);
}

TEST(QVStoryDocument, ClickPageWithModifiers) {
  QVTestMain main;
  QVStoryDocument doc;
  // Selection works on the entries alone, so an empty path will do and no folders are made.
  for (int i = 0; i < 5; ++i) doc.AddStoryLayer(new QVStoryLayer(UCFilePath(), 0));
  auto selected = [&] {
    std::string s;
    // The current entry shows as C even if it is selected too.
    for (int i = 0; i < 5; ++i) s += doc.GetLayer(i)->IsCurrent() ? 'C' : doc.GetLayer(i)->IsSelected() ? 'S' : '.';
    return s;
  };
  auto click = [&](int page, int vk) {
    // The key is held just for the one click; left down, it would change the clicks after it. A vk
    // of 0 means no modifier.
    if (vk) winInjectKey(vk, true);
    doc.ClickPage(page);
    if (vk) winInjectKey(vk, false);
    return selected();
  };
  // The clicks build on each other: every expected string starts from the selection the previous
  // click left, so the order of these lines matters.
  EXPECT_EQ(click(3, VK_SHIFT), "...C.");  // nothing selected yet: the clicked one alone
  EXPECT_EQ(click(1, 0), ".C...");
  EXPECT_EQ(click(3, VK_SHIFT), ".SSC.");
  EXPECT_EQ(click(0, VK_SHIFT), "CSSS.");  // anchored on the last selected at or after the click
  // Control toggles one entry and leaves the rest alone. Here entry 1 drops out and entry 0 stays
  // current; two clicks later, toggling entry 0 itself leaves no current entry.
  EXPECT_EQ(click(1, VK_CONTROL), "C.SS.");
  EXPECT_EQ(click(4, VK_CONTROL), "C.SSS");
  EXPECT_EQ(click(0, VK_CONTROL), "..SSS");
  EXPECT_EQ(doc.GetSelectedLayerCount(), 3);
  EXPECT_EQ(doc.GetFirstSelectedIndex(), 2);
  // The argument counts among the selected entries 2, 3 and 4, so 1 means entry 3.
  EXPECT_EQ(doc.GetSelectedLayer(1), doc.GetLayer(3));
  EXPECT_EQ(click(4, 0), "....C");
  EXPECT_EQ(doc.GetCurrentLayer(), doc.GetLayer(4));
}

}  // namespace
