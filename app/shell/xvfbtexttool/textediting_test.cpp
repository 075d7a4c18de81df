// Editing texts from outside on a virtual X server: on a page with a balloon, one click of the text tool
// on the balloon's words lets a letter be typed into them; then a vertical text is typed, Ctrl+A
// selects all of it and the typing replaces it, Shift with the arrow keys selects back across its two
// columns and forward again past where the selection began, letters replace each selection, and the
// line tool chosen on the tool palette ends the editing. The text stays on the page and in the saved
// file; one undo takes it away. Quick chords stay in the edited text too: Ctrl+A, Ctrl+Home and Ctrl+End,
// and Ctrl+Z and Ctrl+Y, which leave the page's own steps alone. On a story page the text tool comes back
// after each editing, one undo takes a new text away whole and a redo brings it back, a double click
// opens a text or a balloon made before, and Escape drops a new text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/testsupport/balloonfile.h"
#include "app/shell/testsupport/storypage.h"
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
  std::vector<std::u16string> balloons;  // every balloon's words, bottom layer first
};

SavedWords ReadWords(const std::string &path) {
  QvSavedPage saved(path);
  SavedWords out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    if (auto *b = dynamic_cast<QVTextFrameV4Layer *>(layers->GetLayer(i)))
      if (QVTextLayer *inside = b->GetFrameTextLayer()) {
        out.balloonWords = WordsOf(inside->GetText());
        out.balloons.push_back(out.balloonWords);
      }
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


// The run of pixels around the point that differ between the two screens: what was drawn there.
QvBox DrawnBetween(const QImage &before, const QImage &after, const QvBox &around) {
  QvBox out{around.right, around.bottom, around.left, around.top};
  for (int y = around.top; y <= around.bottom; ++y)
    for (int x = around.left; x <= around.right; ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) {
        out.left = std::min(out.left, x), out.top = std::min(out.top, y);
        out.right = std::max(out.right, x), out.bottom = std::max(out.bottom, y);
      }
  return out;
}

// On a story page, as a person letters it: the text tool's click in a panel makes a text, and once its
// editing ends (Shift+Return, a click beside it) the text tool is back, so the next click makes the next
// text. A double click on the letters of a text made before, and on a balloon's words, opens it again for
// typing. Escape drops a new text whole, and Ctrl+Y after it brings no layer back.
TEST_P(TextEditingJourney, TheToolComesBackAfterAnEditAndADoubleClickOpensATextAgain) {
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/again/again.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  ASSERT_TRUE(QvWriteStoryPage(start, layout)) << "the story page was not written";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {start}, 40000);
  ASSERT_GT(f.width, 0);
  // The panels' ink fills the page's middle: the paper is what is not the view's grey around it.
  s.Settle();
  const QImage opened = s.Shot("story_opened");
  const QRgb grey = opened.pixel(f.x + 30, f.y + f.height / 2) & 0xFFFFFF;
  const QvBox paper = QvRunAround(opened, f.x + f.width / 2, f.y + f.height / 2,
                                  [grey](QRgb c) { return (c & 0xFFFFFF) != grey; });
  ASSERT_GT(paper.Width(), 200) << "no page in the frame";
  const QvPaperMap map(paper, kQvA4Width);
  const auto inPanel = [&](int panel, double fx, double fy) {
    const UCRect &p = layout.panels[static_cast<size_t>(panel)];
    return map(p.left + (p.right - p.left) * fx, p.top + (p.bottom - p.top) * fy);
  };
  const Window options = x.AwaitByName("options");
  ASSERT_TRUE(options) << "no tool option palette";
  const auto toolIs = [&](const std::string &name) {
    QvXWait::Poll([&] { return x.Name(options).rfind(name, 0) == 0; }, 3000);
    return x.Name(options).rfind(name, 0) == 0;
  };
  const auto doubleClick = [&](int px, int py) {
    QvXInput::OutlastDoubleClick();
    x.Click(px, py);
    QvXInput::Pause(40);
    x.Click(px, py);
    s.Settle();
  };

  // A text in the third panel, ended by Shift+Return: the text tool is back.
  const auto [ax, ay] = inPanel(2, 0.5, 0.15);
  x.Move(ax, ay);
  x.Key(XK_t);
  ASSERT_TRUE(toolIs("Text")) << x.Name(options);
  // The pointer shows the text tool's own cursor over the page, and the arrow over the menu bar.
  x.Move(f.x + QvPageScreen::kFileTitleX + 40, f.y + QvPageScreen::kMenuY);
  QvXWait::Poll([&] { return x.CursorShown().width > 0; }, 3000);
  s.Settle();
  const QvXInput::Cursor menuCursor = x.CursorShown();
  x.Move(ax, ay);
  EXPECT_TRUE(QvXWait::Poll([&] { const QvXInput::Cursor c = x.CursorShown(); return c.width > 0 && !(c == menuCursor); }, 3000))
      << "over the page the pointer looks as over the menu bar";
  const QImage blank = s.Shot("story_text_tool");
  x.Click(ax, ay);
  s.Settle();
  EXPECT_TRUE(toolIs("Hand")) << "while the text is edited: " << x.Name(options);
  x.Type("ab");
  s.Settle();
  KeyHeld(XK_Return, XK_Shift_L);
  const QImage first = s.Shot("first_text_ended");
  EXPECT_TRUE(toolIs("Text")) << "after Shift+Return: " << x.Name(options);
  const QvBox letters = DrawnBetween(blank, first, QvBox{ax - 60, ay - 10, ax + 20, ay + 80});
  ASSERT_GT(letters.Width(), 0) << "the first text did not show";

  // The next click makes the next text, in the fifth panel; a click beside it ends it, and the text
  // tool is back again.
  const auto [bx, by] = inPanel(4, 0.5, 0.15);
  const QImage beforeSecond = s.Shot("before_second_text");
  x.Click(bx, by);
  s.Settle();
  x.Type("cd");
  s.Settle();
  const auto [ex, ey] = inPanel(3, 0.3, 0.8);
  x.Click(ex, ey);
  const QImage second = s.Shot("second_text_ended");
  EXPECT_TRUE(toolIs("Text")) << "after a click beside the text: " << x.Name(options);
  // Each new text is one step: one undo takes the second away whole, the next the first, and the redos
  // bring their words back.
  const QvBox secondBox{bx - 60, by - 10, bx + 20, by + 80};
  const int secondInk = QvChanged(beforeSecond, second, secondBox);
  ASSERT_GT(secondInk, 4) << "the second text did not show";
  const int firstInk = QvChanged(blank, second, letters);
  const auto goneFrom = [&](const QImage &from, const QvBox &box, int ink) {
    return QvXWait::Poll([&] { return QvChanged(from, x.Screen(), box) <= ink / 4; }, 8000);
  };
  const auto backIn = [&](const QImage &from, const QvBox &box, int ink) {
    return QvXWait::Poll([&] { return QvChanged(from, x.Screen(), box) >= ink * 3 / 4; }, 8000);
  };
  x.Key(XK_z, {XK_Control_L});
  EXPECT_TRUE(goneFrom(beforeSecond, secondBox, secondInk)) << "one undo left part of the new text";
  x.Key(XK_z, {XK_Control_L});
  EXPECT_TRUE(goneFrom(blank, letters, firstInk)) << "the second undo did not take the first text away";
  s.Shot("texts_undone");
  x.Key(XK_y, {XK_Control_L});
  EXPECT_TRUE(backIn(blank, letters, firstInk)) << "the redo did not bring the first text's words back";
  x.Key(XK_y, {XK_Control_L});
  EXPECT_TRUE(backIn(beforeSecond, secondBox, secondInk)) << "the redo did not bring the second text's words back";
  s.Shot("second_text_redone");

  // A double click on the first text's letters opens it: the letter typed goes to its end.
  doubleClick((letters.left + letters.right) / 2, (letters.top + letters.bottom) / 2);
  s.Shot("first_text_opened");
  x.Type("x");
  s.Settle();
  KeyHeld(XK_Return, XK_Shift_L);
  s.Shot("first_text_retyped");
  // And one on the first balloon's words, in the first panel.
  const UCRectD &balloon = layout.balloons[0];
  const auto [wx, wy] = map((balloon.left + balloon.right) / 2, (balloon.top + balloon.bottom) / 2);
  doubleClick(wx, wy);
  s.Shot("balloon_opened");
  x.Type("y");
  s.Settle();
  KeyHeld(XK_Return, XK_Shift_L);
  s.Shot("balloon_retyped");

  // Escape drops a new text in the toned panel whole; Ctrl+Y then has nothing to bring back.
  const auto [tx, ty] = inPanel(1, 0.5, 0.6);
  const QImage beforeDropped = s.Shot("before_dropped");
  x.Click(tx, ty);
  s.Settle();
  x.Type("zz");
  s.Settle();
  x.Key(XK_Escape);
  s.Settle();
  x.Key(XK_y, {XK_Control_L});
  const QImage redone = s.Shot("dropped_redone");
  EXPECT_LT(QvNewInk(beforeDropped, redone, QvBox{tx - 60, ty - 10, tx + 20, ty + 80}), 5) << "the dropped text shows";
  EXPECT_TRUE(toolIs("Text")) << "after Escape: " << x.Name(options);

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, f);
  SavedWords back = ReadWords(saved);
  std::sort(back.all.begin(), back.all.end());
  ASSERT_EQ(back.all.size(), 2u) << "texts on the saved page";
  EXPECT_TRUE(back.all[0] == u"abx") << "the first text: " << Plain(back.all[0]);
  EXPECT_TRUE(back.all[1] == u"cd") << "the second text: " << Plain(back.all[1]);
  ASSERT_EQ(back.balloons.size(), 2u) << "balloons on the saved page";
  EXPECT_TRUE(back.balloons[0] == u"WAITy") << "the first balloon's words: " << Plain(back.balloons[0]);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TextEditingJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace textediting_test
