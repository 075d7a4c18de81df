// Lettering from outside on a virtual X server: the text tool's click makes a text, "ab", Enter and "c"
// typed go into it while the page keeps the keyboard, a click beside it ends the editing, one undo takes
// the typing away and redo brings it back, and the page is saved. Read back, the text layer holds the
// words with their line break.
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


// The balloon of the page the second journey opens, around "ab": away from the page's middle row and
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
  QvXInput::Pause(500);
  x.Click(cx, cy);
  QvXInput::Pause(1500);
  const QImage empty = s.Shot("text");

  // A vertical text grows down and to the left of the click.
  const QvBox around{std::max(paper.left, cx - 120), cy - 10, std::min(paper.right, cx + 40), cy + 120};
  x.Key(XK_a);
  x.Key(XK_b);
  x.Key(XK_Return);
  x.Key(XK_c);
  EXPECT_TRUE(s.AwaitChange(empty, around, 20)) << "the typed characters did not show on the page";
  QvXInput::Pause(1000);
  s.Shot("typed");

  // A click on the paper away from the text ends the editing.
  x.Click(paper.left + paper.Width() / 8, paper.bottom - paper.Height() / 8);
  QvXInput::Pause(1500);
  const QImage ended = s.Shot("ended");
  const int typed = QvChanged(empty, ended, around);
  EXPECT_GT(typed, 20) << "the text is gone after the editing ended";

  // One undo takes the whole typing away, redo brings it back.
  x.Key(XK_z, {XK_Control_L});
  EXPECT_TRUE(s.AwaitChange(ended, around, 20)) << "undo changed nothing";
  QvXInput::Pause(1000);
  const QImage undone = s.Shot("undone");
  EXPECT_LT(QvChanged(empty, undone, around), typed / 4) << "one undo left typed ink";
  x.Key(XK_y, {XK_Control_L});
  EXPECT_TRUE(s.AwaitChange(undone, around, 20)) << "redo changed nothing";
  QvXInput::Pause(1000);
  s.Shot("redone");

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.Quit(f);
  s.DeclineKeepingTheStory();
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";

  const SavedWords back = ReadBack(saved);
  ASSERT_EQ(back.texts, 1) << "text layers on the saved page";
  EXPECT_EQ(back.words, u"ab\nc") << "the words of the saved text";
  EXPECT_EQ(back.marks, 1) << "Enter's line break carries the middle dot";
}

// A balloon's text sized and its frame widened in the text dialog: a double click with the text tool
// edits the balloon of the page the program opens, "c" is typed, 16 typed into the size box sizes
// every word, 1.5 typed into the balloon tab's line width widens the frame when the focus leaves it for
// the tail width, and a click beside the balloon ends the editing. The page saved holds the sizes and the width, and
// one undo takes them both back; opened again, the program draws the wider frame.
TEST_P(LetteringJourney, ABalloonsTextSizeAndLineWidthSetInTheTextDialogAreSavedAndUndoneTogether) {
  const std::string start = Home().Tmp() + "/balloon.qpg";
  const std::string sized = Home().Tmp() + "/sized/sized.qpg", undone = Home().Tmp() + "/undone/undone.qpg";
  ASSERT_TRUE(QvWriteBalloonPage(start, kPageWidth, kPageHeight, UCRectD(kLeft, kTop, kRight, kBottom), {}, "ab"));
  const SavedBalloon before = ReadBalloon(start);
  ASSERT_TRUE(before.found);
  ASSERT_FALSE(before.sizes.empty());
  ASSERT_NE(before.sizes[0], 16.0) << "the start must not hold the size typed";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvBox topEdge;  // the frame's top line on the screen, with room for it to grow
  int thinInk = 0;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {start}, 40000);
    ASSERT_GT(f.width, 0);
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    const double scale = double(paper.Width() + 1) / kPageWidth;
    auto screen = [&](double px, double py) {
      return std::pair<int, int>{paper.left + static_cast<int>(std::lround(px * scale)),
                                 paper.top + static_cast<int>(std::lround(py * scale))};
    };
    QvXInput::Pause(800);
    const QImage opened = s.Shot("balloon_opened");
    const auto edgeLeft = screen(kLeft + 60, kTop - 40), edgeRight = screen(kRight - 60, kTop + 40);
    topEdge = QvBox{edgeLeft.first, edgeLeft.second, edgeRight.first, edgeRight.second};
    thinInk = QvBlack(opened, topEdge);
    ASSERT_GT(thinInk, 10) << "no frame line where the balloon was written";

    const auto middle = screen((kLeft + kRight) / 2, (kTop + kBottom) / 2);
    x.Move(middle.first, middle.second);
    x.Key(XK_t);
    QvXInput::Pause(500);
    x.Click(middle.first, middle.second);
    QvXInput::Pause(60);
    x.Click(middle.first, middle.second);
    const Window palette = x.AwaitByName("Properties", 8000);
    ASSERT_TRUE(palette) << "no property palette";
    QvXInput::Pause(1500);
    const QvXWindow p = x.Geometry(palette);
    const QImage editing = s.Shot("balloon_editing");
    // The vertical text grows down out of the balloon.
    const QvBox around{screen(kLeft, 0).first, screen(0, kTop).second, screen(kRight, 0).first, screen(0, kBottom + 400).second};
    x.Key(XK_c);
    EXPECT_TRUE(s.AwaitChange(editing, around, 5)) << "the typed character did not show in the balloon";

    // The size box is the word page's first edit, at the top right.
    const QvBox pageArea{p.x + 4, p.y + kBelowTabs, p.x + p.width - 4, p.y + p.height - 4};
    const std::vector<QvBox> wordEdits = QvEditBoxes(s.Shot("balloon_typed"), pageArea);
    ASSERT_FALSE(wordEdits.empty()) << "no edit on the word page";
    const QvBox size = wordEdits.front();
    EXPECT_GT(size.left, p.x + p.width / 2) << "the first edit is not the size box";
    x.Click(size.right - 4, (size.top + size.bottom) / 2);
    QvXInput::Pause(200);
    x.Key(XK_End);
    for (int i = 0; i < 6; ++i) x.Key(XK_BackSpace);
    x.Type("16");
    x.Key(XK_Return);
    QvXInput::Pause(800);
    s.Shot("balloon_sized");

    // The balloon tab; its first edit is the line width.
    const QImage sizedShot = s.Last();
    x.Click(p.x + kBalloonTabX, p.y + kTabsY);
    EXPECT_TRUE(s.AwaitChange(sizedShot, pageArea, 50)) << "the balloon tab did not show";
    QvXInput::Pause(500);
    const std::vector<QvBox> frameEdits = QvEditBoxes(s.Shot("balloon_tab"), pageArea);
    ASSERT_GE(frameEdits.size(), 2u) << "no line and tail width on the balloon page";
    const QvBox width = frameEdits[0], tail = frameEdits[1];
    x.Click(width.right - 4, (width.top + width.bottom) / 2);
    QvXInput::Pause(200);
    x.Key(XK_End);
    for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
    x.Type("1.5");
    const QImage typedWidth = s.Shot("balloon_width_typed");
    // The width applies when the focus leaves the box: a click into the tail width.
    x.Click(tail.left + 6, (tail.top + tail.bottom) / 2);
    EXPECT_TRUE(s.AwaitChange(typedWidth, topEdge, 20)) << "the frame did not widen";
    QvXInput::Pause(800);
    s.Shot("balloon_widened");

    const auto away = screen(kPageWidth * 0.75, kPageHeight * 0.85);
    x.Click(away.first, away.second);
    QvXInput::Pause(1500);
    const QImage ended = s.Shot("balloon_ended");
    EXPECT_GT(QvBlack(ended, topEdge), thinInk * 2) << "the wider frame after the editing ended";
    ASSERT_TRUE(s.SaveAs(sized)) << "the sized balloon was not saved";

    x.Key(XK_z, {XK_Control_L});
    EXPECT_TRUE(s.AwaitChange(s.Last(), topEdge, 20)) << "undo did not narrow the frame";
    QvXInput::Pause(1000);
    EXPECT_LT(QvBlack(s.Shot("balloon_undone"), topEdge), thinInk * 3 / 2) << "one undo left the wide frame";
    ASSERT_TRUE(s.SaveAs(undone)) << "the undone balloon was not saved";
    s.Quit(f);
    s.DeclineKeepingTheStory();
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }

  const SavedBalloon b = ReadBalloon(sized);
  ASSERT_TRUE(b.found) << "no balloon on the saved page";
  EXPECT_NE(b.words.find(u'c'), std::u16string::npos) << "the typed character";
  EXPECT_NE(b.words.find(u"ab"), std::u16string::npos) << "the balloon's own words";
  for (double size : b.sizes) EXPECT_DOUBLE_EQ(size, 16.0) << "a word of the sized text";
  EXPECT_NEAR(b.lineWidth, 1.5, 1e-6) << "the frame's line width";

  const SavedBalloon u = ReadBalloon(undone);
  ASSERT_TRUE(u.found) << "no balloon on the undone page";
  EXPECT_EQ(u.words, before.words) << "one undo takes the typing back";
  EXPECT_EQ(u.sizes, before.sizes) << "and the size";
  EXPECT_NEAR(u.lineWidth, 0.5, 1e-6) << "and the width";

  // Started again on the saved page, the program draws the frame as wide as it was saved.
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {sized}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_GT(FindPaper(f).Width(), 0);
    QvXInput::Pause(800);
    EXPECT_GT(QvBlack(s.Shot("balloon_reopened"), topEdge), thinInk * 2) << "the saved width on the screen";
    s.Quit(f);
    s.DeclineKeepingTheStory();
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
}

// A try as a Japanese typist with the desktop's input method, run only when asked (QV_TRY_INPUT_METHOD=
// fcitx5, inside a session bus): a reading typed, converted and committed into the text.
TEST_P(LetteringJourney, ATypistsReadingIsConvertedAndCommittedIntoTheText) {
  const char *wanted = std::getenv("QV_TRY_INPUT_METHOD");
  if (!wanted || std::string(wanted) != "fcitx5" || access("/usr/bin/fcitx5", X_OK) != 0)
    GTEST_SKIP() << "a try with fcitx5 only when asked";
  const std::string config = Home().Tmp() + "/imconfig";
  mkdir(config.c_str(), 0700);
  mkdir((config + "/fcitx5").c_str(), 0700);
  std::ofstream(config + "/fcitx5/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
                                               "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                               "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("QT_IM_MODULE", "fcitx", 1);
  setenv("XMODIFIERS", "@im=fcitx", 1);
  const pid_t im = fork();
  if (im == 0) {
    execl("/usr/bin/fcitx5", "fcitx5", "--replace", "--disable=wayland", static_cast<char *>(nullptr));
    _exit(127);
  }
  ASSERT_GT(im, 0);
  QvXInput::Pause(3000);

  const std::string saved = Home().Tmp() + "/kana/kana.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  const QvBox paper = FindPaper(f);
  const int cx = (paper.left + paper.right) / 2, cy = paper.top + paper.Height() / 4;
  x.Move(cx, cy);
  x.Key(XK_t);
  QvXInput::Pause(500);
  x.Click(cx, cy);
  QvXInput::Pause(1500);
  // The input method on, a reading, Space to convert, its candidates shown, Return to commit.
  x.Key(XK_space, {XK_Control_L});
  QvXInput::Pause(800);
  // One key at a time: the engine answers each over the session bus.
  for (KeySym k : {XK_n, XK_i, XK_h, XK_o, XK_n}) {
    x.Key(k);
    QvXInput::Pause(400);
  }
  s.Shot("reading");
  x.Key(XK_space);
  QvXInput::Pause(800);
  x.Key(XK_space);
  QvXInput::Pause(1200);
  s.Shot("candidates");
  x.Key(XK_Return);
  QvXInput::Pause(1200);
  s.Shot("committed");
  x.Key(XK_space, {XK_Control_L});
  x.Click(paper.left + paper.Width() / 8, paper.bottom - paper.Height() / 8);
  QvXInput::Pause(1000);
  ASSERT_TRUE(s.SaveAs(saved));
  s.Quit(f);
  s.DeclineKeepingTheStory();
  EXPECT_EQ(program.WaitExit(20), 0);
  kill(im, SIGTERM);
  waitpid(im, nullptr, 0);
  unsetenv("QT_IM_MODULE");
  unsetenv("XMODIFIERS");
  const SavedWords back = ReadBack(saved);
  ASSERT_EQ(back.texts, 1);
  EXPECT_FALSE(back.words.empty()) << "nothing committed";
  std::string utf8;
  for (char16_t c : back.words) utf8 += QString(QChar(c)).toStdString();
  std::printf("committed: %s\n", utf8.c_str());
  // The reading converted: no letter of it went in as typed.
  for (char16_t c : back.words) EXPECT_GE(c, 0x3000) << "a character committed unconverted in " << utf8;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LetteringJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace lettering_test
