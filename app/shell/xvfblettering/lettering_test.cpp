// Lettering from outside on a virtual X server: the text tool's click makes a text, "ab", Enter and "c"
// typed go into it while the page keeps the keyboard, a click beside it ends the editing, one undo takes
// the typing away and redo brings it back, and the page is saved. Read back, the text layer holds the
// words with their line break.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/layers/qvlayerarray.h"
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
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LetteringJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace lettering_test
