/*
 * Runs edits on a list of story rows (adding, deleting, splitting text, sorting, moving,
 * selecting, reading text files) and checks what the list holds afterwards. Story turns a short
 * line of codes into a row list, a test makes its list call, and Codes() writes the rows back in
 * the same notation, so tables of before and after strings can carry the cases. The list does not
 * free its rows when it goes: Story deletes what the list and its deleted list still hold, so a
 * call that destroys a row must also take it out of both.
 */
#include "core/text/qvseditor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/text/qvtextstyle.h"

namespace qvseditor_test {

namespace {

// Each pass replaces one "\r\n" by a "|" that cannot form a new one, so the loop ends. The result
// is the notation Story reads: "a\r\nb" is shown as "a|b".
std::string Shown(const UCString &label) {
  std::string s = label.GetStr();
  for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.replace(at, 2, "|");
  return s;
}

// A row list written as a line of codes: S a separator, I a text insertion row, P a page insertion row
// (P0 inserting spreads), T a text row, Tn one numbered n, "=label" its label and text ("|" a line break),
// "+" new data, "*" selected. The rows die with the story, the deleted ones too.
class Story {
 public:
  // Reads each code from left to right: kind, number, label, flags. "T12=a|b+*" gives number 12,
  // leaves i at 3 on the "=", finds the flags at 7 and takes the 7 - 3 - 1 = 3 characters between
  // as the label. A label can hold no blank, "+" or "*", since these end it.
  explicit Story(const std::string &codes) {
    std::istringstream in(codes);
    for (std::string code; in >> code;) {
      QVSEditorElement row;
      row.m_kind = code[0] == 'S' ? QVSEDITOR_SEPARATOR
                   : code[0] == 'I' ? QVSEDITOR_TEXT_INSERT
                   : code[0] == 'P' ? QVSEDITOR_PAGE_INSERT
                                    : QVSEDITOR_TEXT;
      size_t i = 1;
      int number = 0;
      for (; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i) number = number * 10 + (code[i] - '0');
      // i is past 1 just when digits were given, which tells P0 from a plain P although number is
      // 0 for both. A plain P keeps the row's default of 1.
      if (row.m_kind == QVSEDITOR_PAGE_INSERT && i > 1) row.m_singlePage = number;
      if (row.m_kind == QVSEDITOR_TEXT) row.m_text.SetTextNumber(number);
      size_t flags = code.find_first_of("+*", i);
      if (i < code.size() && code[i] == '=') {
        std::string label = code.substr(i + 1, flags == std::string::npos ? std::string::npos : flags - i - 1);
        for (size_t at; (at = label.find('|')) != std::string::npos;) label.replace(at, 1, "\r\n");
        row.m_label = label.c_str();
        row.m_text.SetString(label.c_str());
        // Set once more after SetString, so that the number holds even if setting the text touches
        // it.
        row.m_text.SetTextNumber(number);
      }
      for (; flags != std::string::npos && flags < code.size(); ++flags) {
        if (code[flags] == '+') row.m_newData = 1;
        if (code[flags] == '*') row.m_selected = 1;
      }
      // Adding at the current count appends, which keeps the rows in the order of the codes.
      list.AddElementDirect(new QVSEditorElement(row), list.GetCount());
    }
    list.RenumberPageNumber();
    // Cleared last, so that a modify mark seen later comes from the call under test and not from
    // building or numbering the rows.
    for (int r = 0; r < list.GetCount(); ++r) At(r)->ClearModify();
  }
  // A row may be in one of the two lists at most, and a row already destroyed in neither, or it
  // would be freed twice.
  ~Story() {
    for (int i = 0; i < list.GetCount(); ++i) delete list.GetElementDirect(i);
    for (int i = 0; i < list.GetDelCount(); ++i) delete list.GetDelElementDirect(i);
  }
  // Copies of the list share its rows, so a copied story would delete them a second time.
  Story(const Story &) = delete;
  Story &operator=(const Story &) = delete;

  QVSEditorElement *At(int i) const { return list.GetElementDirect(i); }
  // Gives -1 for no selected row as well as for several.
  int Selected() const {
    UCTArray<int32_t> s;
    list.GetSelectIndex(s);
    return s.GetSize() == 1 ? s[0] : -1;
  }
  // Leaves out a text number of 0 and the labels of rows that are not texts. The words inside
  // m_text are not shown either, so tests that care about them look at the row itself.
  std::string Codes() const {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) {
      const QVSEditorElement *r = At(i);
      // The mask keeps the index within the four letters, which stand in the order of the kind
      // values 0 to 3. A kind of 7 would show as T.
      std::string code(1, "SIPT"[r->m_kind & 3]);
      if (r->m_kind == QVSEDITOR_PAGE_INSERT && r->m_singlePage == 0) code += "0";
      if (r->m_kind == QVSEDITOR_TEXT) {
        if (r->m_text.GetTextNumber() != 0) code += std::to_string(r->m_text.GetTextNumber());
        if (!r->m_label.IsEmpty()) code += "=" + Shown(r->m_label);
      }
      if (r->m_newData) code += "+";
      if (r->m_selected) code += "*";
      out += (i ? " " : "") + code;
    }
    return out;
  }

  QVSEditorElementInfo list;
};

QVText Words(const char16_t *text) {
  QVText t;
  t.SetString(text);
  return t;
}

// Counts its own destructions.
struct Attachment : QVSEditorAttachment {
  // Keeps a reference to the counter, which therefore has to outlive the attachment.
  explicit Attachment(int &gone) : m_gone(gone) {}
  ~Attachment() override { ++m_gone; }
  int &m_gone;
};

}  // namespace

// A page insertion row counts both as function and as separator. A separator may be deleted only
// while it is new data, a function row not even then, a text row even when stored. Kind 7 is
// expected to behave like a text.
TEST(QVSEditorElement, KindsAndFlags) {
  QVSEditorElement row;
  EXPECT_EQ(row.m_sortHint, -1);
  EXPECT_EQ(row.m_singlePage, 1);
  row.SetModify(QVSEDITOR_FONT_SIZE);
  EXPECT_TRUE(row.IsFontSizeChange() && row.IsModified() && !row.IsFontChange());
  row.ClearModify();
  EXPECT_FALSE(row.IsModified());
  // kind, new data: function, separator, may be deleted
  const struct {
    int32_t kind, newData, function, separater, canDelete;
  } cases[] = {{0, 0, 0, 1, 0}, {0, 1, 0, 1, 1}, {1, 1, 1, 0, 0}, {2, 1, 1, 1, 0}, {3, 0, 0, 0, 1}, {7, 0, 0, 0, 1}};
  for (const auto &c : cases) {
    row.m_kind = c.kind;
    row.m_newData = c.newData;
    EXPECT_EQ(row.IsFunction(), c.function) << c.kind;
    EXPECT_EQ(row.IsSeparater(), c.separater) << c.kind;
    EXPECT_EQ(row.CanDelete(), c.canDelete) << c.kind << c.newData;
  }
}

// Two rows pointing to one attachment would both delete it, so copies start without one. The count
// reaches 1 when the assignment drops the target's own, 2 when the list destroys the added row,
// and 3 when the source row goes out of scope.
TEST(QVSEditorElement, AnAttachmentIsNeverCopiedAndDiesOnce) {
  int gone = 0;
  {
    QVSEditorElement row;
    row.m_label = "a";
    row.m_attachment = new Attachment(gone);
    QVSEditorElement copy(row);
    EXPECT_EQ(copy.m_attachment, nullptr);
    EXPECT_STREQ(copy.m_label.GetStr(), "a");
    QVSEditorElement assigned;
    assigned.m_attachment = new Attachment(gone);
    assigned = row;
    EXPECT_EQ(assigned.m_attachment, nullptr);
    EXPECT_EQ(gone, 1) << "the assigned row's own";
    Story s("S I");
    QVSEditorElement *added = s.list.AddElement(row, 0);
    EXPECT_EQ(added->m_attachment, nullptr);
    added->m_attachment = new Attachment(gone);
    // Destroying must take the row out of the list as well, since the story deletes whatever it
    // still finds there.
    s.list.DeleteElement(added, 1);
    EXPECT_EQ(gone, 2);
  }
  EXPECT_EQ(gone, 3);
}

// The new row goes behind the given index, so -1 means the front. A missing anchor is handled
// differently by the two calls: AddElement falls back to the front, AddElementDirect to the end.
TEST(QVSEditorElementInfo, AddingPlacesCopiesByIndexOrAnchor) {
  QVSEditorElement outside;
  QVSEditorElement row;
  row.m_kind = QVSEDITOR_TEXT;
  row.m_label = "x";
  const struct {
    const char *what;
    std::function<void(Story &)> add;
    const char *after;
  } cases[] = {
      {"index -1", [&](Story &s) { s.list.AddElement(row, -1); }, "T=x S I T=a I"},
      {"index 1", [&](Story &s) { s.list.AddElement(row, 1); }, "S I T=x T=a I"},
      {"the last index", [&](Story &s) { s.list.AddElement(row, 3); }, "S I T=a I T=x"},
      {"an anchor", [&](Story &s) { s.list.AddElement(row, s.At(2)); }, "S I T=a T=x I"},
      {"a missing anchor", [&](Story &s) { s.list.AddElement(row, &outside); }, "T=x S I T=a I"},
      {"push", [&](Story &s) { s.list.PushElement(row); }, "S I T=a I T=x"},
      {"direct before", [&](Story &s) { s.list.AddElementDirect(new QVSEditorElement(row), s.At(2), 0); },
       "S I T=x T=a I"},
      {"direct after", [&](Story &s) { s.list.AddElementDirect(new QVSEditorElement(row), s.At(2), 1); },
       "S I T=a T=x I"},
      {"direct, missing anchor", [&](Story &s) { s.list.AddElementDirect(new QVSEditorElement(row), &outside, 1); },
       "S I T=a I T=x"},
  };
  for (const auto &c : cases) {
    Story s("S I T=a I");
    c.add(s);
    EXPECT_EQ(s.Codes(), c.after) << c.what;
  }
  // A selected row's copy is the only selected row; the copy is the list's, not the row given.
  Story s("S* I T=a* I");
  // The table above is finished by now; its lambdas hold row by reference and would have seen this
  // change.
  row.m_selected = 1;
  QVSEditorElement *copy = s.list.AddElement(row, 1);
  EXPECT_NE(copy, &row);
  EXPECT_EQ(s.Codes(), "S I T=x* T=a I");
}

// Deleting a new page takes its rows up to and including the page insertion row, five for "S+ I
// T1=a I P". Deleting a text takes the text and the insertion row after it. A function row gives 1
// but stays in place, while a stored page gives 0.
TEST(QVSEditorElementInfo, DeletingKeepsOrDestroysRows) {
  const struct {
    const char *before;
    int row, destroy, result;
    const char *after;
    int deleted;
  } cases[] = {
      {"S I T1=a I P", 0, 0, 0, "S I T1=a I P", 0},  // a stored page stays
      {"S+ I T1=a I P S+ I P", 0, 0, 1, "S+ I P", 5},
      {"S+ I T1=a I P S+ I P", 0, 1, 1, "S+ I P", 0},
      {"S I T1=a I T2=b I P", 4, 0, 1, "S I T1=a I P", 2},
      {"S I T1=a I P", 1, 0, 1, "S I T1=a I P", 0},
  };
  for (const auto &c : cases) {
    Story s(c.before);
    EXPECT_EQ(s.list.DeleteElementWork(s.At(c.row), c.destroy), c.result) << c.before;
    EXPECT_EQ(s.Codes(), c.after) << c.before;
    EXPECT_EQ(s.list.GetDelCount(), c.deleted) << c.before;
    // Rows waiting in the deleted list make the list modified. Rows destroyed at once do not, as
    // the case with destroy set shows.
    EXPECT_EQ(s.list.IsModified(), c.deleted > 0 ? 1 : 0) << c.before;
  }
  // The text goes first, then its insertion row; a deleted page is renumbered away.
  Story s("S+ I T1=a I P S+ I P");
  s.list.DeleteElementWork(s.At(2), 0);
  EXPECT_STREQ(s.list.GetDelElementDirect(0)->m_label.GetStr(), "a");
  EXPECT_EQ(s.list.GetDelElementDirect(1)->m_kind, QVSEDITOR_TEXT_INSERT);
  // Destroys the first page outright, so the deleted list keeps its two rows from the call before
  // and the former page 2 becomes page 1.
  s.list.DeleteElementWork(s.At(0), 1);
  EXPECT_EQ(s.At(0)->m_pageNumber, 1);
  QVSEditorElement outside;
  // The row lives on the stack, so the call has to refuse it before destroying anything.
  EXPECT_EQ(s.list.DeleteElement(&outside, 1), 0);
  // Emptying the list leaves the rows to their owner.
  std::vector<std::unique_ptr<QVSEditorElement>> rows;
  // The pointers take over the rows before Destroy() empties the list, so the story is left with
  // just the two deleted rows to free. Reading rows[0] afterwards relies on Destroy() having
  // deleted nothing.
  for (int i = 0; i < s.list.GetCount(); ++i) rows.emplace_back(s.At(i));
  s.list.Destroy();
  EXPECT_EQ(s.list.GetCount(), 0);
  EXPECT_EQ(s.list.GetDelCount(), 2);
  EXPECT_EQ(rows[0]->m_kind, QVSEDITOR_SEPARATOR);
}

// New texts go between the insertion row and the stored x, whose number moves up, and the last one
// added is selected. Blank lines part the texts and leading breaks are dropped, but three breaks
// at the end leave a text of one lone break: "a\n\n\n" gives "a" and "|". An empty text inserts
// nothing and leaves x selected.
TEST(QVSEditorElementInfo, SplittingAtBlankLines) {
  QVTestMain main;
  const struct {
    const char16_t *text;
    const char *after;
  } cases[] = {
      {u"a\n\n\nb", "S I T1=a+ I T2=b+* I T3=x I P"},
      {u"a\nb", "S I T1=a|b+* I T2=x I P"},
      {u"\n\nab", "S I T1=ab+* I T2=x I P"},
      {u"a\n\n", "S I T1=a+* I T2=x I P"},
      {u"a\n\n\n", "S I T1=a+ I T2=|+* I T3=x I P"},
      {u"a\n\n\n\nb\r\n\r\n", "S I T1=a+ I T2=b+* I T3=x I P"},
      {u"\n\n\n", "S I T1=|+* I T2=x I P"},
      {u"", "S I T1=x* I P"},
  };
  for (const auto &c : cases) {
    Story s("S I T1=x* I P");
    // The 1 asks for splitting; the two nulls pass no character name and no path.
    s.list.DoFunction(s.At(1), Words(c.text), 1, nullptr, nullptr);
    EXPECT_EQ(s.Codes(), c.after) << Shown(qvTextToMultiByte(UCWideString(c.text)));
  }

  // Every new text carries the name, only the first the path; rows take the insertion row's paths.
  Story s("S I P");
  s.At(1)->m_path1 = "/story/p1";
  s.At(1)->m_path2 = "/story/p2";
  QVText given = Words(u"a\n\nb");
  given.SetStyleName("Shout");
  given.SetAutoAssignQVFont(1);
  // The option stays behind when the text is split, because the parts start as new blocks. The
  // style name and the font flag set just above are carried over.
  given.SetOption(0x3);
  s.list.DoFunction(s.At(1), given, 1, "Aki", "/chars/aki");
  ASSERT_EQ(s.Codes(), "S I T1=a+ I T2=b+* I P");
  // Rows 2 and 4 are the texts, 3 and 5 the insertion rows that came with them.
  for (int i : {2, 3, 4, 5}) {
    const QVSEditorElement *r = s.At(i);
    EXPECT_STREQ(r->m_path1, "/story/p1");
    EXPECT_STREQ(r->m_path2, "/story/p2");
    EXPECT_TRUE(r->m_path3.IsEmpty());
  }
  const QVText &first = s.At(2)->m_text, &second = s.At(4)->m_text;
  EXPECT_STREQ(first.GetCharacterName().GetStr(), "Aki");
  EXPECT_STREQ(second.GetCharacterName().GetStr(), "Aki");
  EXPECT_STREQ(first.GetCharacterPath().GetStr(), "/chars/aki");
  EXPECT_TRUE(second.GetCharacterPath().IsEmpty());
  EXPECT_STREQ(second.GetStyleName().GetStr(), "Shout");
  EXPECT_EQ(second.IsAutoAssignQVFont(), 1);
  EXPECT_EQ(second.GetOption(), QVText().GetOption()) << "a new block's settings";
  EXPECT_TRUE(s.At(2)->IsModified() && s.At(2)->IsNewData());
  EXPECT_STREQ(s.At(3)->m_label.GetStr(), "Insert text here");
  EXPECT_TRUE(s.At(3)->m_text.GetString() == UCWideString(u"Insert text here"));

  // Unsplit: one text, a copy of the whole block, keeping what no argument replaces.
  Story whole("S I P");
  given.SetCharacterName("Old");
  given.SetCharacterPath("/old");
  // With splitting off both breaks stay in the text, shown as "a||b". The null name keeps "Old",
  // and the path given replaces "/old".
  whole.list.DoFunction(whole.At(1), given, 0, nullptr, "/new");
  ASSERT_EQ(whole.Codes(), "S I T1=a||b+* I P");
  EXPECT_EQ(whole.At(2)->m_text.GetOption(), 0x3u);
  EXPECT_STREQ(whole.At(2)->m_text.GetCharacterName().GetStr(), "Old");
  EXPECT_STREQ(whole.At(2)->m_text.GetCharacterPath().GetStr(), "/new");
  // Only function rows insert.
  whole.list.DoFunction(whole.At(2), given, 1, nullptr, nullptr);
  EXPECT_EQ(whole.Codes(), "S I T1=a||b+* I P");
}

// At P0 two pages are added that share one closing P0; at P it is one page with a P of its own.
// The new rows follow the insertion row, the first new page alone is selected, and the sides
// alternate on from the stored page: 1, 0, 1.
TEST(QVSEditorElementInfo, InsertingPagesSingleOrInSpreads) {
  QVTestMain main;
  Story spreads("S I T1=x* I P0");
  spreads.At(0)->m_pageSide = 1;
  spreads.list.DoFunction(spreads.At(4), QVText(), 1, nullptr, nullptr);
  EXPECT_EQ(spreads.Codes(), "S I T1=x I P0 S+* I S+ I P0");
  const int sides[] = {1, 0, 1};
  for (int p = 0; p < 3; ++p) {
    // The three pages stand at rows 0, 5 and 7; for p = 1 and 2 that is 3 + 2 * p.
    const QVSEditorElement *page = spreads.At(p == 0 ? 0 : 3 + 2 * p);
    EXPECT_EQ(page->m_pageNumber, p + 1);
    EXPECT_EQ(page->m_pageSide, sides[p]) << p;
    EXPECT_STREQ(page->m_label.GetStr(), std::to_string(p + 1).c_str());
  }
  EXPECT_STREQ(spreads.At(9)->m_label.GetStr(), "Insert pages here");
  EXPECT_TRUE(spreads.At(5)->IsModified());

  Story single("S I P");
  single.list.DoFunction(single.At(2), QVText(), 1, nullptr, nullptr);
  EXPECT_EQ(single.Codes(), "S I P S+* I P");
  EXPECT_EQ(single.At(5)->m_singlePage, 1);
}

// The page insertion row after a page decides whether it belongs to a spread. Page 1 pairs with 2,
// but 2 does not pair with 3. A selected text needs no partner, and selected insertion rows alone
// cannot be deleted.
TEST(QVSEditorElementInfo, PagesInSpreadsAreDeletedOnlyWithTheirPartner) {
  const struct {
    const char *codes;
    int result;
  } cases[] = {
      {"S+ I S+* I P0", 0},   // page 2 without page 1
      {"S+* I S+ I P0", 0},   // page 1 without page 2
      {"S+* I S+* I P0", 1},  // both
      {"S+ I S+* I P", 1},    // single pages
      {"S+ I P0 S+* I P", 1},  // spreads only count after the page
      {"S* I S* I P0", 0},    // stored pages stay
      {"S I T1=a* I P0", 1},
      {"S I* T1=a I P*", 0},
      {"S I T1=a I P", 0},
      {"S+ I S+* I S+* I P0", 0},  // page 3 is not page 2's partner
  };
  for (const auto &c : cases) {
    Story s(c.codes);
    EXPECT_EQ(s.list.CanDelete(), c.result) << c.codes;
  }
  // The partner must be the page next to it in number.
  Story s("S+* I S+* I P0");
  // Both pages are selected, which is enough in the third case above. The number 5 breaks the pair
  // although the rows still stand side by side.
  s.At(0)->m_pageNumber = 5;
  EXPECT_EQ(s.list.CanDelete(), 0);
}

// Selected texts move behind the target row in list order, each with the insertion row after it,
// and the texts are renumbered. Target 3 is the insertion row of a, which leaves its place too, so
// the rows land at the end, even after P.
TEST(QVSEditorElementInfo, SwapMovesSelectedTextsWithTheirInsertionRows) {
  const struct {
    int target;
    const char *after;
  } cases[] = {
      {9, "S I T1=b I T2=d I T3=a* I T4=c* I P"},
      {2, "S I T1=a* I T2=b I T3=c* I T4=d I P"},  // the target is selected
      {3, "S I T1=b I T2=d I P T3=a* I T4=c* I"},  // the target moves itself: to the end
      {0, "S T1=a* I T2=c* I I T3=b I T4=d I P"},
  };
  for (const auto &c : cases) {
    Story s("S I T1=a* I T2=b I T3=c* I T4=d I P");
    s.list.Swap(c.target);
    EXPECT_EQ(s.Codes(), c.after) << c.target;
  }
  Story s("S I T1=a* I T2=b I P");
  // Row 4 is b itself and not its insertion row, so a and its insertion row come in between and
  // two insertion rows end up side by side.
  s.list.Swap(4);
  ASSERT_EQ(s.Codes(), "S I T1=b T2=a* I I P");
  EXPECT_TRUE(s.At(3)->IsModified());
}

// Numbers start again at 1 on each page, and the rows are rearranged to match. Numbered texts come
// first, in order and with gaps closed; the new ones follow from the bottom, so in the first case
// d gets 3 and c gets 4. Rows before the first separator keep their numbers.
TEST(QVSEditorElementInfo, SortingNumbersNewTextsFromTheBottomUp) {
  const struct {
    const char *before;
    std::vector<std::pair<int, int>> hints;
    const char *after;
  } cases[] = {
      {"S I T1=a I T2=b I T=c I T=d I P", {}, "S I T1=a I T2=b I T3=d I T4=c I P"},
      {"S I T2=a I T1=b I P S I T3=c I T1=d I", {}, "S I T1=b I T2=a I P S I T1=d I T2=c I"},
      // a hint places a text after those without
      {"S I T=a I T=b I T=c I P", {{2, 0}}, "S I T1=c I T2=b I T3=a I P"},
      {"S I T=a I T=b I T=c I P", {{6, 5}}, "S I T1=b I T2=a I T3=c I P"},
      // a page ending in a text row is only renumbered
      {"S I T2=a I T1=b", {}, "S I T1=a I T2=b"},
      {"T5=z I S I T2=a I T1=b I", {}, "T5=z I S I T1=b I T2=a I"},
  };
  for (const auto &c : cases) {
    Story s(c.before);
    // In the case with row 6, c would come first when counting from the bottom; its hint puts it
    // behind b and a.
    for (const auto &[row, hint] : c.hints) s.At(row)->m_sortHint = hint;
    s.list.SortTextNumber();
    EXPECT_EQ(s.Codes(), c.after) << c.before;
  }
  // Texts whose number changed are marked.
  Story s("S I T1=a I T3=b I P");
  // Closing the gap turns the 3 of b into 2, while a keeps its 1 and stays unmarked.
  s.list.SortTextNumber();
  EXPECT_FALSE(s.At(2)->IsModified());
  EXPECT_TRUE(s.At(4)->IsModified());
}

// A move that succeeds leaves one row selected. With rows 0 and 2 selected, up lands on 1; with 0,
// 2 and 4, down lands on 3. Page up goes to the separator above, page down to the next separator
// or, when none is left, to the last row.
TEST(QVSEditorElementInfo, MovingTheSelection) {
  using Move = int (QVSEditorElementInfo::*)();
  const struct {
    const char *what;
    Move move;
    const char *codes;
    int result, selected;
  } cases[] = {
      {"up", &QVSEditorElementInfo::UpSelectElement, "S* I T1=a* I P", 1, 1},
      {"up from the top", &QVSEditorElementInfo::UpSelectElement, "S* I T1=a I P", 0, 0},
      {"down", &QVSEditorElementInfo::DownSelectElement, "S* I T1=a* I P*", 1, 3},
      {"down from the bottom", &QVSEditorElementInfo::DownSelectElement, "S I T1=a I P*", 0, 4},
      {"page up", &QVSEditorElementInfo::PageUpSelectElement, "S I P S I T1=a* I", 1, 3},
      {"page up without a page", &QVSEditorElementInfo::PageUpSelectElement, "I T1=a* I", 0, 1},
      {"page up, nothing selected", &QVSEditorElementInfo::PageUpSelectElement, "S I", 0, 0},
      {"page down", &QVSEditorElementInfo::PageDownSelectElement, "S* I P S I", 1, 3},
      {"page down past the last page", &QVSEditorElementInfo::PageDownSelectElement, "S I P S* I", 1, 4},
      {"page down, nothing selected", &QVSEditorElementInfo::PageDownSelectElement, "S I P S I", 1, 4},
      {"top", &QVSEditorElementInfo::TopSelectElement, "S I T1=a* I", 1, 0},
      {"bottom", &QVSEditorElementInfo::BottomSelectElement, "S* I T1=a* I", 1, 3},
      {"bottom of nothing", &QVSEditorElementInfo::BottomSelectElement, "", 0, 0},
  };
  for (const auto &c : cases) {
    Story s(c.codes);
    EXPECT_EQ((s.list.*c.move)(), c.result) << c.what;
    // Where the move is refused, the selected column is not compared.
    if (c.result) {
      EXPECT_EQ(s.Selected(), c.selected) << c.what;
    }
  }
}

// Without function rows, rows 0, 2, 4 and 7 count as 0 to 3. Index 5 has three of them before it
// and gives 3, and 3 leads back to row 7; past the end the count stays at 4, and 4 leads to -1.
// Row 0 lies before the first separator and so has no page.
TEST(QVSEditorElementInfo, Queries) {
  Story s("T I S* I T1=a I P S I");
  EXPECT_EQ(s.list.CanModify(), 1);
  // Makes a second selected row, and CanModify accepts just one.
  s.At(4)->m_selected = 1;
  EXPECT_EQ(s.list.CanModify(), 0);
  // rows counted without function rows, and back
  const int toInsert[][2] = {{-1, 0}, {0, 0}, {3, 2}, {5, 3}, {9, 4}, {20, 4}};
  for (const auto &c : toInsert) EXPECT_EQ(s.list.IndexToInsertIndex(c[0]), c[1]) << c[0];
  const int toIndex[][2] = {{-1, -1}, {0, 0}, {1, 2}, {2, 4}, {3, 7}, {4, -1}};
  for (const auto &c : toIndex) EXPECT_EQ(s.list.InsertIndexToIndex(c[0]), c[1]) << c[0];
  const int pages[][2] = {{0, -1}, {2, 1}, {5, 1}, {7, 2}, {8, 2}};
  for (const auto &c : pages) EXPECT_EQ(s.list.GetElementPageNumber(s.At(c[0])), c[1]) << c[0];
  QVSEditorElement outside;
  EXPECT_EQ(s.list.GetElementPageNumber(&outside), -1);
  // A row that is not in the list is not selected, yet the old selection is cleared all the same.
  s.list.SelectElement(&outside);
  UCTArray<QVSEditorElement *> selected;
  s.list.GetSelectElement(selected);
  EXPECT_EQ(selected.GetSize(), 0);
  s.list.SelectElement(s.At(4));
  EXPECT_EQ(s.Selected(), 4);
  // A copy of the list shares its rows.
  QVSEditorElementInfo copy(s.list);
  EXPECT_EQ(copy.GetElementDirect(4), s.At(4));
  // Empties the copy alone and deletes no row, so the story can still free all nine.
  copy.Destroy();
  EXPECT_EQ(s.list.GetCount(), 9);
}

// The page to replace is found by its number, and just the first page of the other list is used: x
// and y replace b on page 2, while z on page 3 is ignored. Rows before that list's first separator
// are skipped. Both stories free their own rows, so the rows taken over have to be copies.
TEST(QVSEditorElementInfo, ReplacingAPage) {
  Story s("S I T1=a I P S I T1=b I P S I T1=c I P");
  Story other("I S I T1=x I T2=y I P S I T1=z I");
  // Stories number their pages from 1, so the numbers are set by hand to make these pages 2 and 3.
  other.At(1)->m_pageNumber = 2;
  other.At(8)->m_pageNumber = 3;
  s.list.ReplaceData(other.list);
  EXPECT_EQ(s.Codes(), "S I T1=a I P S I T1=x I T2=y I P S I T1=c I P");
  Story front("S I T1=a I P");
  Story first("S I T1=x I");
  // The replaced page reaches to the next separator or the end, so its P goes with it and does not
  // come back when the new page has none.
  front.list.ReplaceData(first.list);
  EXPECT_EQ(front.Codes(), "S I T1=x I");
  Story none("I T1=x I");
  front.list.ReplaceData(none.list);
  EXPECT_EQ(front.Codes(), "S I T1=x I");
}

class ReadTextWork : public ::testing::Test {
 protected:
  UCFilePath Write(const std::string &bytes) {
    // Binary mode keeps "\r", "\n" and NUL bytes as given. The temporary stream closes at the end
    // of the statement, so the file is complete before its path is handed out.
    std::ofstream(m_folder.Native("story.txt"), std::ios::binary) << bytes;
    return m_folder.PathOf("story.txt");
  }
  QVTestMain m_main;
  UCTestFolder m_folder;
};

// Reading needs a file with text, exactly one selected row and a text insertion row next to it:
// right after a selected separator or text, right before a selected P. Each case lacks one of
// these.
TEST_F(ReadTextWork, RefusalsChangeNothing) {
  const struct {
    const char *codes, *file;
  } cases[] = {
      {"S* I T1=a I P", ""}, {"S I T1=a I P", "x"}, {"S* I* T1=a I P", "x"},
      {"S I P S*", "x"},     {"S I T1=a*", "x"},    {"P* S I", "x"},
      {"S I T1=a* P", "x"},
  };
  for (const auto &c : cases) {
    Story s(c.codes);
    EXPECT_EQ(s.list.ReadTextWork(Write(c.file), nullptr, "", 0), 0) << c.codes;
    EXPECT_EQ(s.Codes(), c.codes);
  }
  Story s("S* I P");
  // A missing file is reported as an error, not by a result of 0.
  EXPECT_NE(qvErrorOf([&] { s.list.ReadTextWork(m_folder.PathOf("missing.txt"), nullptr, "", 0); }), 0);
  EXPECT_EQ(s.Codes(), "S* I P");
}

// The new texts follow the insertion row of the selected x and take rows 4, 6, 8 and 10. "\r\r\n"
// counts as two breaks and ends the first text, and the NUL drops out of "three". The 300 lines of
// "l" hold no blank line, so they fill one text up to QVTEXT_MAX_LINES and go on in the next.
TEST_F(ReadTextWork, PartsAtBlankLinesAndGoesOnPastABlocksLines) {
  // CP932 with a trail byte of 0x5C, a lone "\r" break and a NUL byte.
  std::string file = "one\r\n\x95\x5c\r\r\nth" + std::string(1, '\0') + "ree\n\n";
  for (int i = 0; i < 300; ++i) file += i ? "\nl" : "l";
  Story s("S I T1=x* I P");
  ASSERT_EQ(s.list.ReadTextWork(Write(file), nullptr, "NoSuchFace", 20.0), 1);
  ASSERT_EQ(s.list.GetCount(), 13);
  const std::string head = "S I T1=x I T2=one|\x95\x5c+ I T3=three+ I T4=l|l|l";
  // Compared as a prefix, because the label of text 4 runs on for many more lines.
  EXPECT_EQ(s.Codes().substr(0, head.size()), head);
  EXPECT_EQ(s.At(8)->m_text.GetLineCount(), QVTEXT_MAX_LINES);
  EXPECT_EQ(s.At(10)->m_text.GetLineCount(), 300 - QVTEXT_MAX_LINES);
  EXPECT_EQ(s.Selected(), 10);
  for (int row : {4, 6, 8, 10}) {
    const QVText &t = s.At(row)->m_text;
    EXPECT_TRUE(s.At(row)->IsNewData());
    EXPECT_STREQ(t.GetWord(0)->GetFontName().GetStr(), "NoSuchFace");
    EXPECT_EQ(t.GetWord(0)->IsUseUnknownFont(), 1);
    EXPECT_DOUBLE_EQ(t.GetWord(0)->GetFontSize(), 20.0);
  }
  // The words are o, n, e, the break and the double-byte character.
  EXPECT_EQ(s.At(4)->m_text.GetWordCount(), 5) << "one character a word";

  // A page insertion row reads into the insertion row above it; a style gives the words its settings.
  QVTextStyle style;
  style.SetAlphabetFontName("StyleFace");
  Story page("S I P*");
  ASSERT_EQ(page.list.ReadTextWork(Write("ab"), &style, "Ignored", 17.0), 1);
  EXPECT_EQ(page.Codes(), "S I T1=ab+* I P");
  // The style is applied to a separate word to get the expected size, so the test does not depend
  // on the style's own defaults.
  QVTextWord styled;
  styled.SetText("b");
  style.SetStyleData(styled);
  const QVTextWord *b = page.At(2)->m_text.GetWord(1);
  EXPECT_STREQ(b->GetFontName().GetStr(), "StyleFace");
  EXPECT_DOUBLE_EQ(b->GetFontSize(), styled.GetFontSize());
  EXPECT_NE(b->GetFontSize(), 17.0);
}

}  // namespace qvseditor_test
