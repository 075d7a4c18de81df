// Editing texts from outside on a virtual X server: on a page with a balloon, one click of the text tool
// on the balloon's words lets a letter be typed into them; then a vertical text is typed, Ctrl+A
// selects all of it and the typing replaces it, Shift with the arrow keys selects back across its two
// columns and forward again past where the selection began, letters replace each selection, and the
// line tool chosen on the tool palette ends the editing. The text stays on the page and in the saved
// file; one undo takes it away. Quick chords stay in the edited text too: Ctrl+A, Ctrl+Home and Ctrl+End,
// and Ctrl+Z and Ctrl+Y, which leave the page's own steps alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/testsupport/balloonfile.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace textediting_test {

// The line tool's button in the tool palette, from its corner.
constexpr int kLineToolX = 16, kLineToolY = 241;
// The page opened (pixels at 600 dpi) and its balloon, away from the page's middle.
constexpr int kWidth = 1200, kHeight = 1600;
constexpr double kLeft = 150, kTop = 150, kRight = 550, kBottom = 450;

std::u16string WordsOf(const QVText &text) {
  std::u16string out;
  for (int w = 0; w < text.GetWordCount(); ++w) {
    const QVTextWord *word = text.GetWord(w);
    out += word->IsReturnCode() ? std::u16string(u"\n") : std::u16string(word->GetText().GetStr());
  }
  return out;
}

std::string Plain(const std::u16string &s) { return std::string(s.begin(), s.end()); }

struct SavedWords {
  int texts = 0;
  std::u16string words;  // a line break as '\n'
  std::vector<std::u16string> all;  // every text's, bottom layer first
  int vertical = 0;
  std::u16string balloonWords;
};

SavedWords ReadWords(const std::string &path) {
  QvSavedPage saved(path);
  SavedWords out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    if (auto *b = dynamic_cast<QVTextFrameV4Layer *>(layers->GetLayer(i)))
      if (QVTextLayer *inside = b->GetFrameTextLayer()) out.balloonWords = WordsOf(inside->GetText());
    auto *t = dynamic_cast<QVTextLayer *>(layers->GetLayer(i));
    if (!t || t->GetTextAttribute() != 0) continue;
    ++out.texts;
    out.vertical = t->GetText().IsVertical();
    out.words = WordsOf(t->GetText());
    out.all.push_back(out.words);
  }
  return out;
}

class TextEditingJourney : public QvProgramJourney {
 protected:
  TextEditingJourney() : QvProgramJourney("textediting") {}
  // The program started on a page with a balloon away from the page's middle; its paper, or an empty box
  // with the failure recorded.
  QvBox StartOnBalloonPage(QvProgram &program, QvXWindow &frame) {
    const std::string start = Home().Tmp() + "/balloon.qpg";
    if (!QvWriteBalloonPage(start, kWidth, kHeight, UCRectD(kLeft, kTop, kRight, kBottom), {}, "ab")) {
      ADD_FAILURE() << "the balloon page was not written";
      return {};
    }
    return StartOnPaper(program, frame, {start});
  }
  // The text tool chosen by its key over the point, and the point clicked with it.
  void ClickWithTextTool(int px, int py) {
    X().Move(px, py);
    X().Key(XK_t);
    Screen().Settle();
    X().Click(px, py);
    Screen().Settle();
  }
  // The key pressed while the modifier is held down on its own first, so that the program reads the
  // modifier as held when the key comes; the program at rest after.
  void KeyHeld(KeySym key, KeySym modifier) {
    QvXInput &x = X();
    XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), modifier), True, CurrentTime);
    XFlush(x.display());
    Screen().Settle();
    x.Key(key);
    Screen().Settle();
    XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), modifier), False, CurrentTime);
    XFlush(x.display());
    Screen().Settle();
  }
};

TEST_P(TextEditingJourney, SelectionKeysWorkOnTheTextAndAnotherToolEndsItsEditingKeepingIt) {
  const std::string saved = Home().Tmp() + "/text/text.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnBalloonPage(program, f);
  ASSERT_GT(paper.Width(), 0);
  const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
  // The text's columns go down and to the left of the click.
  const QvBox around{cx - 90, cy - 10, cx + 20, cy + 90};

  // One click of the text tool on the balloon's words edits them: P, the pen's key, is a letter of the
  // text then, and Shift+Enter ends the editing.
  const double scale = double(paper.Width() + 1) / kWidth;
  const int bx = paper.left + static_cast<int>((kLeft + kRight) / 2 * scale);
  const int by = paper.top + static_cast<int>((kTop + kBottom) / 2 * scale);
  ClickWithTextTool(bx, by);
  s.Shot("balloon_clicked");
  x.Type("p");
  s.Settle();
  KeyHeld(XK_Return, XK_Shift_L);
  s.Shot("balloon_typed");

  // The view zoomed in about the page's middle, so that the letters show large enough to be seen.
  x.Move(cx, cy);
  for (int i = 0; i < 3; ++i) {
    x.Key(XK_KP_Add, {XK_Control_L});
    s.Settle();
  }
  x.Key(XK_t);
  s.Settle();
  const QImage blank = s.Shot("blank");
  x.Click(cx, cy);
  s.Settle();
  x.Type("ab");
  x.Key(XK_Return);
  x.Type("cd");
  EXPECT_TRUE(s.AwaitChange(blank, around, 20)) << "the typed text did not show";
  s.Shot("typed");

  // Ctrl+A selects the text's words, not the page, and what is typed next stands in their place.
  KeyHeld(XK_a, XK_Control_L);
  s.Shot("all_selected");
  x.Type("ef");
  x.Key(XK_Return);
  x.Type("gh");
  s.Settle();
  s.Shot("retyped");

  // From the end of the second column Shift+Right goes back to the first, Shift+Up one word up it: the
  // selection spans both columns, and the letter typed takes its place.
  KeyHeld(XK_Right, XK_Shift_L);
  KeyHeld(XK_Up, XK_Shift_L);
  s.Shot("columns_selected");
  x.Type("x");
  x.Key(XK_Return);
  x.Type("yz");
  s.Settle();
  s.Shot("replaced");
  // Right to the first column's end, Shift+Up a word up it, then Shift+Left past where the selection began
  // and over into the second column: the line break and the word beside it, which a letter replaces.
  x.Key(XK_Right);
  s.Settle();
  KeyHeld(XK_Up, XK_Shift_L);
  KeyHeld(XK_Left, XK_Shift_L);
  s.Shot("turned_over");
  x.Type("w");
  s.Settle();
  s.Shot("joined");

  // The line tool on the tool palette, the narrow one: the editing ends and keeps the text.
  QvXWindow tools{};
  for (const QvXWindow &w : x.TopLevels())
    if (w.width >= 40 && w.width <= 100 && w.height >= 250) tools = w;
  ASSERT_TRUE(tools.id) << "no tool palette";
  x.Click(tools.x + kLineToolX, tools.y + kLineToolY);
  s.Settle();
  const QImage ended = s.Shot("line_tool");
  EXPECT_GT(QvBlack(ended, around), 20) << "the text went with the editing";
  // A letter now is no longer the text's (n is no shortcut either).
  x.Type("n");
  s.Settle();

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  x.Move(cx, cy);
  KeyHeld(XK_z, XK_Control_L);
  const QImage undone = s.Shot("undone");
  EXPECT_LT(QvChanged(blank, undone, around), 10) << "one undo left the text on the page";
  QuitProgram(program, f);

  const SavedWords back = ReadWords(saved);
  EXPECT_EQ(back.texts, 1) << "text layers on the saved page";
  EXPECT_EQ(back.vertical, 1);
  EXPECT_TRUE(back.words == u"exwz") << "the saved words: " << Plain(back.words);
  EXPECT_TRUE(back.balloonWords == u"abp") << "the balloon's saved words: " << Plain(back.balloonWords);
}

// The chords come as a quick hand gives them, the modifier let go at once: Ctrl+A selects the edited
// text, Ctrl+Home and Ctrl+End go to its very start and end past its columns, and Ctrl+Z and Ctrl+Y undo
// and redo in the text, as Edit, Undo from the menu does, never on the page under it, whose text made
// before stays.
TEST_P(TextEditingJourney, EditChordsStayInTheEditedText) {
  const std::string saved = Home().Tmp() + "/chords/chords.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnBalloonPage(program, f);
  ASSERT_GT(paper.Width(), 0);
  const auto at = [&](double fx, double fy) {
    return std::pair{paper.left + static_cast<int>(paper.Width() * fx), paper.top + static_cast<int>(paper.Height() * fy)};
  };

  // A first text, ended: a step of the page's history that the keys below must leave alone.
  const auto [ax, ay] = at(0.85, 0.15);
  ClickWithTextTool(ax, ay);
  x.Type("q");
  s.Settle();
  KeyHeld(XK_Return, XK_Shift_L);

  const auto [bx, by] = at(0.7, 0.55);
  ClickWithTextTool(bx, by);
  x.Type("ab");
  s.Settle();
  x.Key(XK_a, {XK_Control_L});
  s.Settle();
  s.Shot("chord_all");
  x.Type("cd");
  x.Key(XK_Return);
  x.Type("ef");
  s.Settle();
  x.Key(XK_Home, {XK_Control_L});
  s.Settle();
  x.Type("x");
  s.Settle();
  x.Key(XK_End, {XK_Control_L});
  s.Settle();
  x.Type("y");
  s.Settle();
  s.Shot("chord_ends");
  x.Key(XK_z, {XK_Control_L});
  s.Settle();
  s.Shot("chord_undone");
  x.Key(XK_y, {XK_Control_L});
  s.Settle();
  s.Shot("chord_redone");
  // Edit, Undo from the menu bar is the text's as well.
  s.Undo(f);
  s.Settle();
  KeyHeld(XK_Return, XK_Shift_L);
  s.Shot("chord_ended");

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, f);
  const std::vector<std::u16string> texts = ReadWords(saved).all;
  ASSERT_EQ(texts.size(), 2u) << "an undo during the editing took the page's first text away";
  EXPECT_TRUE(texts[0] == u"q") << "the first text: " << Plain(texts[0]);
  EXPECT_TRUE(texts[1] == u"xcd\nef") << "the edited text: " << Plain(texts[1]);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TextEditingJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace textediting_test
