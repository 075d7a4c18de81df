#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs/testsupport/textinputfixture.h"
#include "app/dialogs/textinputedit.h"
#include "platform/win/windriver.h"

namespace textinputime_test {

namespace {

using textinputfixture::InputFixture;
using textinputfixture::Words;

// The edit's page view has the keyboard, as while a person types into a text on the page.
struct Composer : InputFixture {
  Composer(const std::u16string &words, int caret) : InputFixture(words, caret, -1, -1) {
    SetFocus(view);
    winDriverImeNotifications(true);
  }
  void Compose(const std::u16string &s, const std::vector<uint8_t> &attributes, const std::vector<uint32_t> &clauses,
               int cursor) {
    winInjectComposition(s, attributes, clauses, cursor);
    Pump();
  }
  void Commit(const std::u16string &s) {
    winInjectCompositionResult(s);
    Pump();
  }
  uint32_t Style(int i) const { return text.GetWord(i)->GetStyle(); }
};

TEST(TextInputComposition, AttributesBecomeCompositionBits) {
  struct Row {
    uint8_t attribute;
    uint32_t first, last;
  };
  const Row rows[] = {{ATTR_INPUT, 0x80000, 0x80000},
                      {ATTR_TARGET_CONVERTED, 0xA0000, 0xE0000},
                      {ATTR_CONVERTED, 0x90000, 0xD0000},
                      {ATTR_TARGET_NOTCONVERTED, 0, 0},
                      {7, 0, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(static_cast<int>(r.attribute));
    Composer c(u"", 0);
    // Underline, strike-out and outlines leave a composition word; bold stays.
    c.newStyle = QVTEXTWORD_BOLD | QVTEXTWORD_UNDERLINE | QVTEXTWORD_STRIKEOUT | QVTEXTWORD_OUTLINE;
    c.Compose(u"かん", {r.attribute, r.attribute}, {0, 2}, 2);
    ASSERT_EQ(c.text.GetWordCount(), 2);
    EXPECT_EQ(c.Style(0), QVTEXTWORD_BOLD | r.first);
    EXPECT_EQ(c.Style(1), QVTEXTWORD_BOLD | r.last);
    EXPECT_TRUE(c.edit.IsComposing());
    c.Commit(u"漢");
  }
}

TEST(TextInputComposition, CaretAndSelectionFollowCursorAndClauses) {
  Composer c(u"xy", 1);
  c.Compose(u"かん", {}, {0, 2}, 1);
  EXPECT_EQ(Words(c.text), u"xかんy");
  EXPECT_EQ(c.text.GetCaretIndex(), 2);
  // Each pre-edit replaces the one before at the same place.
  c.Compose(u"漢字です", {ATTR_CONVERTED, ATTR_CONVERTED, ATTR_TARGET_NOTCONVERTED, ATTR_TARGET_NOTCONVERTED},
            {0, 2, 4}, 4);
  EXPECT_EQ(Words(c.text), u"x漢字ですy");
  int s = 0, e = 0;
  EXPECT_TRUE(c.text.GetEditSelection(s, e));
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 4);
  EXPECT_EQ(c.snapshots, 0);
  c.Commit(u"漢字です");
  EXPECT_EQ(Words(c.text), u"x漢字ですy");
  EXPECT_EQ(c.text.GetCaretIndex(), 5);
  EXPECT_EQ(c.Style(1), 0u);
  EXPECT_FALSE(c.edit.IsComposing());
  // The whole composition is one snapshot, taken when it ends.
  EXPECT_EQ(c.snapshots, 1);
}

TEST(TextInputComposition, AResultWithCrLfMakesAnEmptyLineBreakWithTheLineSettings) {
  for (int percent : {0, 1}) {
    SCOPED_TRACE(percent);
    Composer c(u"", 0);
    if (percent) c.text.SetStyle(QVTEXT_LINE_PERCENT);
    c.lineGap = 3.5;
    c.linePercent = 150;
    c.Compose(u"あ", {}, {0, 1}, 1);
    c.Commit(u"あ\r\nい");
    ASSERT_EQ(c.text.GetWordCount(), 3);
    EXPECT_EQ(c.Style(1), QVTEXTWORD_RETURN);
    EXPECT_TRUE(c.text.GetWord(1)->GetText().IsEmpty());
    if (percent) {
      EXPECT_EQ(c.text.GetLinePercent(0), 100);
      EXPECT_EQ(c.text.GetLinePercent(1), 150);
    } else {
      EXPECT_EQ(c.text.GetLineGap(0), 0);
      EXPECT_EQ(c.text.GetLineGap(1), 3.5);
    }
  }
}

TEST(TextInputComposition, AClickWhileComposingCommitsWithOneSnapshot) {
  for (const char *ime : {"", "ATOK"}) {
    SCOPED_TRACE(ime);
    winDriverSetImeDescription(ime);
    Composer c(u"x", 1);
    c.Compose(u"かな", {}, {0, 2}, 2);
    // Backspace is the input method's while it composes.
    c.KeyDown(VK_BACK);
    EXPECT_EQ(Words(c.text), u"xかな");
    c.Send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    c.Pump();
    EXPECT_EQ(Words(c.text), u"xかな");
    EXPECT_EQ(c.Style(1), 0u);
    EXPECT_EQ(c.Style(2), 0u);
    EXPECT_FALSE(c.edit.IsComposing());
    EXPECT_EQ(c.snapshots, 1);
    const auto notes = winDriverImeNotifications(true);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].second, DWORD{*ime ? CPS_COMPLETE : CPS_CANCEL});
    // One undo takes the committed text away.
    c.Send(WM_UNDO);
    EXPECT_EQ(Words(c.text), u"x");
  }
  winDriverSetImeDescription(nullptr);
}

TEST(TextInputComposition, AnotherInsertWhileComposingCommitsTheCompositionFirst) {
  // A character from the character table: the composition stays as plain words, as after a click, and
  // the character and the next composition follow it; nothing typed before is lost.
  Composer c(u"xy", 2);
  c.Compose(u"かな", {}, {0, 2}, 2);
  c.text.SetEditSelection(0, 3);
  c.edit.InsertCharacter(u'z', nullptr);
  EXPECT_FALSE(c.edit.IsComposing());
  c.Compose(u"あ", {}, {0, 1}, 1);
  c.Commit(u"あ");
  EXPECT_EQ(Words(c.text), u"xyかなzあ");
}

TEST(TextInputComposition, ACompositionStartsAfterASelectionAtTheEnd) {
  // The selection's start lies past the last word: the composition window goes after the last one.
  Composer c(u"ab", 2);
  c.text.SetEditSelection(2, 2);
  c.Compose(u"か", {}, {0, 1}, 1);
  EXPECT_TRUE(c.edit.IsComposing());
  COMPOSITIONFORM form{};
  HIMC context = ImmGetContext(c.hwnd);
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, DWORD{CFS_POINT});
  ImmReleaseContext(c.hwnd, context);
  c.Commit(u"か");
}

TEST(TextInputComposition, WithoutInlineCompositionOnlyResultsArrive) {
  Composer c(u"x", 1);
  c.edit.SetInlineIme(0);
  c.Compose(u"かな", {}, {0, 2}, 2);
  EXPECT_EQ(Words(c.text), u"x");
  c.Commit(u"かな");
  EXPECT_EQ(Words(c.text), u"xかな");
  EXPECT_EQ(c.snapshots, 1);
}

TEST(TextInputComposition, ALockedTextKeepsTheResultOut) {
  Composer c(u"x", 1);
  c.UseLayer(1, 0);
  c.Compose(u"かな", {}, {0, 2}, 2);
  c.Commit(u"かな");
  EXPECT_EQ(Words(c.text), u"x");
  EXPECT_FALSE(c.edit.IsComposing());
}

TEST(TextInputComposition, ReconversionAnswersTheGoldenRecord) {
  Composer c(u"a漢字\nb", 0);
  c.text.SetEditSelection(1, 2);
  EXPECT_EQ(c.Send(WM_IME_REQUEST, IMR_RECONVERTSTRING, 0), 37);
  std::vector<uint8_t> buffer(64, 0xEE);
  auto *record = reinterpret_cast<RECONVERTSTRING *>(buffer.data());
  // A buffer that would not hold the string is left alone.
  record->dwSize = 36;
  EXPECT_EQ(c.Send(WM_IME_REQUEST, IMR_RECONVERTSTRING, reinterpret_cast<LPARAM>(record)), 0);
  EXPECT_EQ(buffer[8], 0xEE);
  record->dwSize = 37;
  EXPECT_EQ(c.Send(WM_IME_REQUEST, IMR_RECONVERTSTRING, reinterpret_cast<LPARAM>(record)), 37);
  const uint8_t golden[37] = {37, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 32, 0, 0, 0, 4, 0, 0, 0,
                              0,  0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0x8A, 0xBF, 0x8E, 0x9A, 0};
  EXPECT_EQ(std::memcmp(buffer.data(), golden, sizeof golden), 0);
  EXPECT_EQ(buffer[37], 0xEE);
  EXPECT_EQ(c.Send(WM_IME_REQUEST, IMR_CONFIRMRECONVERTSTRING, reinterpret_cast<LPARAM>(record)), 1);
  // A selection over a line break is not reconverted, nor is none.
  c.text.SetEditSelection(2, 3);
  EXPECT_EQ(c.Send(WM_IME_REQUEST, IMR_RECONVERTSTRING, 0), 0);
  c.text.SetCaretIndex(1);
  EXPECT_EQ(c.Send(WM_IME_REQUEST, IMR_RECONVERTSTRING, 0), 0);
}

TEST(TextInputComposition, TheCandidatesShowBesideTheTargetClause) {
  // Words in the text's pixels; the fixture's page view moves them by (10, 20). The second and third
  // words are the clause being converted.
  struct Row {
    const char *name;
    bool vertical;
    RECT words[4];
    DWORD style;
    POINT at;
    RECT area;
  };
  const Row rows[] = {
      {"a line", false, {{0, 0, 30, 40}, {30, 0, 60, 40}, {60, 0, 90, 40}, {90, 0, 120, 40}},
       CFS_CANDIDATEPOS, {40, 60}, {0, 0, 0, 0}},
      {"a column", true, {{100, 0, 130, 30}, {100, 30, 130, 60}, {100, 60, 130, 90}, {100, 90, 130, 120}},
       CFS_EXCLUDE, {110, 50}, {110, 50, 140, 110}},
      {"the clause runs on into the next column", true,
       {{100, 0, 130, 30}, {100, 30, 130, 60}, {70, 0, 100, 30}, {70, 30, 100, 60}},
       CFS_EXCLUDE, {110, 50}, {80, 20, 140, 80}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Composer c(u"", 0);
    c.text.SetStyle(r.vertical ? QVTEXT_VERTICAL : 0);
    c.Compose(u"かんじで", {}, {0, 4}, 4);
    c.Compose(u"漢字です", {ATTR_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_CONVERTED},
              {0, 1, 3, 4}, 4);
    for (int i = 0; i < 4; ++i) c.text.GetWord(i)->SetDrawedRect(r.words[i]);
    // The open-candidate notice came before the words had places; ask again as the input method would.
    c.Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    CANDIDATEFORM form{};
    HIMC context = ImmGetContext(c.hwnd);
    ASSERT_TRUE(ImmGetCandidateWindow(context, 0, &form));
    ImmReleaseContext(c.hwnd, context);
    EXPECT_EQ(form.dwStyle, r.style);
    EXPECT_EQ(form.ptCurrentPos.x, r.at.x);
    EXPECT_EQ(form.ptCurrentPos.y, r.at.y);
    EXPECT_EQ(form.rcArea.left, r.area.left);
    EXPECT_EQ(form.rcArea.top, r.area.top);
    EXPECT_EQ(form.rcArea.right, r.area.right);
    EXPECT_EQ(form.rcArea.bottom, r.area.bottom);
    POINT at{};
    ASSERT_TRUE(winDriverImeCursor(&at));
    POINT origin{0, 0};
    ClientToScreen(c.view, &origin);
    const POINT corner = r.vertical ? POINT{r.area.left, r.area.top} : r.at;
    EXPECT_EQ(at.x, origin.x + corner.x);
    EXPECT_EQ(at.y, origin.y + corner.y);
    c.Commit(u"漢字です");
  }
}

}  // namespace

}  // namespace textinputime_test
