// Lettering from outside on a virtual X server. The text tool's click makes a text, "ab", Enter and "c"
// typed go into it while the page keeps the keyboard, a click beside it ends the editing, one undo takes
// the typing away and redo brings it back, and the page saved holds the words with their line break. A
// balloon of the page the program opens is edited with a double click: its words sized and its frame
// widened in the text dialog, saved, undone in one step and drawn wide when opened again. When asked,
// a Japanese reading is typed into the balloon through the desktop's input method as well.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "app/shell/testsupport/balloonfile.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextframev4info.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace lettering_test {

struct SavedWords {
  int texts = 0;
  std::u16string words;  // a line break as '\n'
  int marks = 0;         // line breaks written as the middle dot
};

SavedWords ReadBack(const std::string &path) {
  QvSavedPage saved(path);
  SavedWords out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto *t = dynamic_cast<QVTextLayer *>(layers->GetLayer(i));
    if (!t || t->GetTextAttribute() != 0) continue;
    ++out.texts;
    const QVText &text = t->GetText();
    for (int k = 0; k < text.GetWordCount(); ++k) {
      const QVTextWord *w = text.GetWord(k);
      if (w->IsReturnCode()) {
        out.words += u'\n';
        out.marks += std::u16string(w->GetText().GetStr()) == u"\u30FB";
      } else {
        out.words += w->GetText().GetStr();
      }
    }
  }
  return out;
}


// The balloon of the page the balloon journeys open, around "ab": away from the page's middle row and
// column, where the paper is found.
constexpr int kPageWidth = 1200, kPageHeight = 1600;
constexpr double kLeft = 150, kTop = 150, kRight = 550, kBottom = 450;

// The saved balloon: its words (line breaks as '\n'), the sizes the words other than line breaks
// have, and the line width of its frame.
struct SavedBalloon {
  bool found = false;
  std::u16string words;
  std::vector<double> sizes;
  double lineWidth = 0;  // millimetres
};

SavedBalloon ReadBalloon(const std::string &path) {
  QvSavedPage saved(path);
  SavedBalloon out;
  if (!saved.opened) return out;
  for (int i = 0; i < saved.page.GetLayerCount() && !out.found; ++i) {
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(saved.page.GetLayer(i));
    auto *t = b ? dynamic_cast<QVTextLayer *>(b->GetTextLayer()) : nullptr;
    if (!t) continue;
    out.found = true;
    QVTextFrameV4Info info;
    b->GetTextFrameInfo(info);
    out.lineWidth = info.m_lineWidth.GetAs(2);
    const QVText &text = t->GetText();
    for (int k = 0; k < text.GetWordCount(); ++k) {
      const QVTextWord *w = text.GetWord(k);
      if (w->IsReturnCode()) {
        out.words += u'\n';
        continue;
      }
      out.words += w->GetText().GetStr();
      out.sizes.push_back(w->GetFontSize());
    }
  }
  return out;
}
// Where the text dialog's tabs lie in the property palette, from its corner.
constexpr int kBalloonTabX = 80, kTabsY = 52;
// The dialog's pages start below the tab strips.
constexpr int kBelowTabs = 62;

class LetteringJourney : public QvProgramJourney {
 protected:
  LetteringJourney() : QvProgramJourney("lettering") {}

  // The balloon page on the screen: page pixels to screen pixels, the frame's top line with room for it
  // to grow, and the ink of that line as the page was written.
  struct BalloonScreen {
    QvBox paper;
    double scale = 0;
    QvBox topEdge;
    int thinInk = 0;
    std::pair<int, int> At(double px, double py) const {
      return {paper.left + static_cast<int>(std::lround(px * scale)), paper.top + static_cast<int>(std::lround(py * scale))};
    }
  };
  BalloonScreen FindBalloon(const QvXWindow &frame) {
    BalloonScreen b;
    b.paper = FindPaper(frame);
    b.scale = double(b.paper.Width() + 1) / kPageWidth;
    Screen().Settle();
    const auto left = b.At(kLeft + 60, kTop - 40), right = b.At(kRight - 60, kTop + 40);
    b.topEdge = QvBox{left.first, left.second, right.first, right.second};
    b.thinInk = QvBlack(Screen().Shot("balloon_opened"), b.topEdge);
    return b;
  }
  // A double click with the text tool into the balloon edits it; the property palette, 0 with the
  // failure recorded when it does not show.
  QvXWindow EditBalloon(const BalloonScreen &b) {
    QvXInput &x = X();
    const auto middle = b.At((kLeft + kRight) / 2, (kTop + kBottom) / 2);
    x.Move(middle.first, middle.second);
    x.Key(XK_t);
    Screen().Settle();
    x.Click(middle.first, middle.second);
    QvXInput::Pause(60);
    x.Click(middle.first, middle.second);
    const Window palette = x.AwaitByName("Properties", 8000);
    if (!palette) {
      ADD_FAILURE() << "no property palette";
      return {};
    }
    Screen().Settle();
    return x.Geometry(palette);
  }
  // 16 typed into the word page's size box, then the balloon tab and 1.5 typed into its line width,
  // which applies when a click into the tail width takes the focus; false, recorded, when a box is missing.
  bool SizeAndWiden(const QvXWindow &p, const BalloonScreen &b) {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    const QvBox pageArea{p.x + 4, p.y + kBelowTabs, p.x + p.width - 4, p.y + p.height - 4};
    // The size box is the word page's first edit, at the top right.
    const std::vector<QvBox> wordEdits = QvEditBoxes(s.Shot("balloon_word_page"), pageArea);
    if (wordEdits.empty() || wordEdits.front().left < p.x + p.width / 2) {
      ADD_FAILURE() << "no size box on the word page";
      return false;
    }
    TypeInto(wordEdits.front(), "16");
    x.Key(XK_Return);
    const QImage sized = s.Shot("balloon_sized");
    x.Click(p.x + kBalloonTabX, p.y + kTabsY);
    EXPECT_TRUE(s.AwaitChange(sized, pageArea, 50)) << "the balloon tab did not show";
    const std::vector<QvBox> frameEdits = QvEditBoxes(s.Shot("balloon_tab"), pageArea);
    if (frameEdits.size() < 2) {
      ADD_FAILURE() << "no line and tail width on the balloon page";
      return false;
    }
    TypeInto(frameEdits[0], "1.5");
    const QImage typed = s.Shot("balloon_width_typed");
    const QvBox tail = frameEdits[1];
    x.Click(tail.left + 6, (tail.top + tail.bottom) / 2);
    EXPECT_TRUE(s.AwaitChange(typed, b.topEdge, 20)) << "the frame did not widen";
    s.Shot("balloon_widened");
    return true;
  }
  // A click into the box, its text cleared and the keys typed.
  void TypeInto(const QvBox &edit, const std::string &keys) {
    QvXInput &x = X();
    x.Click(edit.right - 4, (edit.top + edit.bottom) / 2);
    Screen().Settle();
    x.Key(XK_End);
    for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
    x.Type(keys);
  }
  // A click beside the balloon ends the editing; the page saved, one undo, and the page saved again.
  void EndSaveUndoSave(const BalloonScreen &b, const std::string &edited, const std::string &undone) {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    const auto away = b.At(kPageWidth * 0.75, kPageHeight * 0.85);
    x.Click(away.first, away.second);
    EXPECT_GT(QvBlack(s.Shot("balloon_ended"), b.topEdge), b.thinInk * 2) << "the wider frame after the editing ended";
    ASSERT_TRUE(s.SaveAs(edited)) << "the edited balloon was not saved";
    x.Key(XK_z, {XK_Control_L});
    EXPECT_TRUE(s.AwaitChange(s.Last(), b.topEdge, 20)) << "undo did not narrow the frame";
    EXPECT_LT(QvBlack(s.Shot("balloon_undone"), b.topEdge), b.thinInk * 3 / 2) << "one undo left the wide frame";
    ASSERT_TRUE(s.SaveAs(undone)) << "the undone balloon was not saved";
  }
  void Quit(QvProgram &program, const QvXWindow &frame) {
    Screen().Quit(frame);
    Screen().DeclineKeepingTheStory(&program);
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
  // The saved balloon: the words sized 16 and the frame 1.5 mm wide; the undone one as written.
  static void ExpectSizedAndUndone(const SavedBalloon &before, const std::string &edited, const std::string &undone) {
    const SavedBalloon b = ReadBalloon(edited);
    ASSERT_TRUE(b.found) << "no balloon on the saved page";
    for (double size : b.sizes) EXPECT_DOUBLE_EQ(size, 16.0) << "a word of the sized text";
    EXPECT_NEAR(b.lineWidth, 1.5, 1e-6) << "the frame's line width";
    const SavedBalloon u = ReadBalloon(undone);
    ASSERT_TRUE(u.found) << "no balloon on the undone page";
    EXPECT_EQ(u.words, before.words) << "one undo takes the typing back";
    EXPECT_EQ(u.sizes, before.sizes) << "and the size";
    EXPECT_NEAR(u.lineWidth, 0.5, 1e-6) << "and the width";
  }
  // The balloon page written and read back as it starts.
  SavedBalloon WriteStart(const std::string &start) {
    EXPECT_TRUE(QvWriteBalloonPage(start, kPageWidth, kPageHeight, UCRectD(kLeft, kTop, kRight, kBottom), {}, "ab"));
    const SavedBalloon before = ReadBalloon(start);
    EXPECT_TRUE(before.found && !before.sizes.empty() && before.sizes[0] != 16.0)
        << "the start must hold a balloon not sized as typed";
    return before;
  }
};

TEST_P(LetteringJourney, TypedWordsGoIntoTheClickedTextAndAreSavedAsOneUndoStep) {
  const std::string saved = Home().Tmp() + "/words/words.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  const QvBox paper = FindPaper(f);
  ASSERT_GT(paper.Width(), 0);
  const int cx = (paper.left + paper.right) / 2, cy = paper.top + paper.Height() / 4;

  // T: the text tool; a click makes a text there and the property palette edits it.
  x.Move(cx, cy);
  x.Key(XK_t);
  Screen().Settle();
  x.Click(cx, cy);
  const QImage empty = s.Shot("text");

  // A vertical text grows down and to the left of the click.
  const QvBox around{std::max(paper.left, cx - 120), cy - 10, std::min(paper.right, cx + 40), cy + 120};
  x.Key(XK_a);
  x.Key(XK_b);
  x.Key(XK_Return);
  x.Key(XK_c);
  EXPECT_TRUE(s.AwaitChange(empty, around, 20)) << "the typed characters did not show on the page";
  s.Shot("typed");

  // A click on the paper away from the text ends the editing.
  x.Click(paper.left + paper.Width() / 8, paper.bottom - paper.Height() / 8);
  const QImage ended = s.Shot("ended");
  const int typed = QvChanged(empty, ended, around);
  EXPECT_GT(typed, 20) << "the text is gone after the editing ended";

  // One undo takes the whole typing away, redo brings it back.
  x.Key(XK_z, {XK_Control_L});
  EXPECT_TRUE(s.AwaitChange(ended, around, 20)) << "undo changed nothing";
  const QImage undone = s.Shot("undone");
  EXPECT_LT(QvChanged(empty, undone, around), typed / 4) << "one undo left typed ink";
  x.Key(XK_y, {XK_Control_L});
  EXPECT_TRUE(s.AwaitChange(undone, around, 20)) << "redo changed nothing";
  s.Shot("redone");

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.Quit(f);
  s.DeclineKeepingTheStory(&program);
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";

  const SavedWords back = ReadBack(saved);
  ASSERT_EQ(back.texts, 1) << "text layers on the saved page";
  EXPECT_EQ(back.words, u"ab\nc") << "the words of the saved text";
  EXPECT_EQ(back.marks, 1) << "Enter's line break carries the middle dot";
}

// A balloon's text sized and its frame widened in the text dialog: a double click with the text tool
// edits the balloon of the page the program opens, "c" is typed, 16 typed into the size box sizes every
// word, 1.5 typed into the balloon tab's line width widens the frame when the focus leaves it for the
// tail width, and a click beside the balloon ends the editing. The page saved holds the sizes and the
// width, and one undo takes them both back; opened again, the program draws the wider frame.
TEST_P(LetteringJourney, ABalloonsTextSizeAndLineWidthSetInTheTextDialogAreSavedAndUndoneTogether) {
  const std::string start = Home().Tmp() + "/balloon.qpg";
  const std::string sized = Home().Tmp() + "/sized/sized.qpg", undone = Home().Tmp() + "/undone/undone.qpg";
  const SavedBalloon before = WriteStart(start);
  ASSERT_TRUE(before.found);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  BalloonScreen b;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {start}, 40000);
    ASSERT_GT(f.width, 0);
    b = FindBalloon(f);
    ASSERT_GT(b.paper.Width(), 0);
    ASSERT_GT(b.thinInk, 10) << "no frame line where the balloon was written";
    const QvXWindow p = EditBalloon(b);
    ASSERT_GT(p.width, 0);
    const QImage editing = s.Shot("balloon_editing");
    // The vertical text grows down out of the balloon.
    const QvBox around{b.At(kLeft, 0).first, b.At(0, kTop).second, b.At(kRight, 0).first, b.At(0, kBottom + 400).second};
    x.Key(XK_c);
    EXPECT_TRUE(s.AwaitChange(editing, around, 5)) << "the typed character did not show in the balloon";
    ASSERT_TRUE(SizeAndWiden(p, b));
    EndSaveUndoSave(b, sized, undone);
    Quit(program, f);
  }
  const SavedBalloon saved = ReadBalloon(sized);
  EXPECT_NE(saved.words.find(u'c'), std::u16string::npos) << "the typed character";
  EXPECT_NE(saved.words.find(u"ab"), std::u16string::npos) << "the balloon's own words";
  ExpectSizedAndUndone(before, sized, undone);

  // Started again on the saved page, the program draws the frame as wide as it was saved.
  QvProgram program;
  const QvXWindow f = StartProgram(program, {sized}, 40000);
  ASSERT_GT(f.width, 0);
  ASSERT_GT(FindPaper(f).Width(), 0);
  EXPECT_GT(QvBlack(s.Shot("balloon_reopened"), b.topEdge), b.thinInk * 2) << "the saved width on the screen";
  Quit(program, f);
}

// A try as a Japanese typist with the desktop's input method, run only when asked (QV_TRY_INPUT_METHOD=
// fcitx5 or ibus, inside a session bus, with the engine's anthy installed): in the balloon, "ab" and Enter typed, the input method switched on, a
// reading typed, converted, its candidates shown and committed, the words sized and the frame widened,
// and the editing ended. The page saved holds the words, the line break, the converted reading, the size
// and the width; one undo takes it all back.
TEST_P(LetteringJourney, ATypistsReadingIsConvertedAndCommittedIntoTheBalloon) {
  const char *wanted = std::getenv("QV_TRY_INPUT_METHOD");
  const std::string method = wanted ? wanted : "";
  const bool fcitx = method == "fcitx5";
  if ((!fcitx && method != "ibus") || access(fcitx ? "/usr/bin/fcitx5" : "/usr/bin/ibus-daemon", X_OK) != 0)
    GTEST_SKIP() << "a try with fcitx5 or ibus only when asked";
  const std::string config = Home().Tmp() + "/imconfig";
  mkdir(config.c_str(), 0700);
  mkdir((config + "/fcitx5").c_str(), 0700);
  std::ofstream(config + "/fcitx5/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
                                               "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                               "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("QT_IM_MODULE", fcitx ? "fcitx" : "ibus", 1);
  setenv("XMODIFIERS", fcitx ? "@im=fcitx" : "@im=ibus", 1);
  const pid_t im = fork();
  if (im == 0) {
    if (fcitx)
      execl("/usr/bin/fcitx5", "fcitx5", "--replace", "--disable=wayland", static_cast<char *>(nullptr));
    else {
      // Its engines are scripts of the system's own interpreter.
      setenv("PATH", "/usr/bin:/bin", 1);
      execl("/usr/bin/ibus-daemon", "ibus-daemon", "--replace", "--xim", static_cast<char *>(nullptr));
    }
    _exit(127);
  }
  ASSERT_GT(im, 0);
  // Its engines loaded and its display taken: the input method at rest.
  EXPECT_TRUE(QvXWait::Poll([&] { return QvProcessIdle(im, 300); }, 20000)) << "the input method did not come up";

  const std::string start = Home().Tmp() + "/balloon.qpg";
  const std::string kana = Home().Tmp() + "/kana/kana.qpg", undone = Home().Tmp() + "/undone/undone.qpg";
  const SavedBalloon before = WriteStart(start);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  // A key goes from the program to the input method and its answer back: both at rest, the screen drawn.
  const auto settle = [&] {
    QvXWait::Poll([&] { return QvProcessIdle(im, 100); }, 5000);
    s.Settle();
  };
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {start}, 40000);
    ASSERT_GT(f.width, 0);
    const BalloonScreen b = FindBalloon(f);
    ASSERT_GT(b.paper.Width(), 0);
    const QvXWindow p = EditBalloon(b);
    ASSERT_GT(p.width, 0);
    x.Key(XK_End);
    x.Type("ab");
    x.Key(XK_Return);
    settle();
    // The input method on, a reading, Space to convert and again for the candidates, Return to commit.
    // fcitx5 by its trigger key. ibus gives the engine to the input context that has the keyboard; the
    // command then fails to set the engine's keyboard layout (anthy has none of its own), so the engine
    // is read back. Anthy starts in Latin mode there, and the typist's Ctrl+J turns its kana on.
    if (fcitx) {
      x.Key(XK_space, {XK_Control_L});
    } else {
      EXPECT_EQ(std::system("ibus engine anthy; test \"$(ibus engine)\" = anthy"), 0) << "ibus took no Japanese engine";
      settle();
      x.Key(XK_j, {XK_Control_L});
    }
    settle();
    // One key at a time: the engine answers each over the session bus.
    for (KeySym k : {XK_n, XK_i, XK_h, XK_o, XK_n}) {
      x.Key(k);
      settle();
    }
    s.Shot("reading");
    x.Key(XK_space);
    settle();
    x.Key(XK_space);
    settle();
    s.Shot("candidates");
    x.Key(XK_Return);
    settle();
    s.Shot("committed");
    // Off again, so the size and width go in as typed.
    x.Key(fcitx ? XK_space : XK_j, {XK_Control_L});
    settle();
    ASSERT_TRUE(SizeAndWiden(p, b));
    EndSaveUndoSave(b, kana, undone);
    Quit(program, f);
  }
  kill(im, SIGTERM);
  waitpid(im, nullptr, 0);
  unsetenv("QT_IM_MODULE");
  unsetenv("XMODIFIERS");
  const SavedBalloon back = ReadBalloon(kana);
  ASSERT_TRUE(back.found);
  std::string utf8;
  for (char16_t c : back.words) utf8 += QString(QChar(c)).toStdString();
  std::printf("committed: %s\n", utf8.c_str());
  // The balloon's "ab", the typed "ab" and the line break, then the reading converted: no letter of it
  // went in as typed.
  const size_t lineBreak = back.words.find(u'\n');
  ASSERT_NE(lineBreak, std::u16string::npos) << "no line break in " << utf8;
  EXPECT_NE(back.words.substr(0, lineBreak).find(u"ab"), std::u16string::npos) << utf8;
  const std::u16string converted = back.words.substr(lineBreak + 1);
  EXPECT_FALSE(converted.empty()) << "nothing committed after the line break";
  for (char16_t c : converted) EXPECT_GE(c, 0x3000) << "a character committed unconverted in " << utf8;
  ExpectSizedAndUndone(before, kana, undone);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LetteringJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace lettering_test
