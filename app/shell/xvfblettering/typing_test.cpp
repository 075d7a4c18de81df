// Typing on a story page from outside on a virtual X server, without a window manager and under openbox:
// on a B4 page at 600 dpi with five inked panels, a dot tone and two balloons, the view zoomed in on a
// free place of the first panel, a text made there with the text tool costs the program next to no
// processor while nobody types; each key typed into it shows, a BackSpace takes the last character away
// on the screen, and Enter starts a second column to the left that shows while the editing goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/shell/testsupport/storypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace typing_test {

// The processor time the process used so far, in clock ticks.
long UsedTicks(pid_t pid) {
  char state = 0;
  long ticks = 0;
  return QvReadStat("/proc/" + std::to_string(pid) + "/stat", state, ticks) ? ticks : -1;
}

class TypingJourney : public QvProgramJourney {
 protected:
  TypingJourney() : QvProgramJourney("typing") {}
};

// The ink the box holds on the screen now.
std::function<bool()> InkChanged(QvXInput &x, int from, const QvBox &box, bool more) {
  return [&x, from, box, more] {
    const int now = QvBlack(x.Screen(), box);
    return more ? now > from : now < from;
  };
}

TEST_P(TypingJourney, KeysTypedIntoAVerticalTextOnAStoryPageShowAtOnceAndAnOpenTextRests) {
  const QvStoryPageLayout layout = QvStoryLayout(kQvB4Width, kQvB4Height);
  const std::string start = Home().Tmp() + "/story/page.qpg";
  ASSERT_TRUE(QvWriteStoryPage(start, layout));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow frame = StartProgram(program, {start}, 40000);
  ASSERT_GT(frame.width, 0);
  const QvBox paper = FindStoryPaper(frame);
  ASSERT_GT(paper.Width(), 200) << "no story page in the document window";
  const QvPaperMap at(paper, kQvB4Width);

  // A free place in the first panel, between its first slant and its figure, below the panel's top.
  const UCRect &first = layout.panels[0];
  const auto point = at(first.left + first.Width() * 3 / 10, first.top + first.Height() / 8);
  x.Move(point.first, point.second);
  // Zoomed in about the pointer, as a letterer looks closer before typing: the words' characters stand
  // well above the caret's thin line.
  for (int step = 0; step < 4; ++step) {
    x.Key(XK_KP_Add, {XK_Control_L});
    s.Settle();
  }
  const QImage zoomed = s.Shot("zoomed");
  const int gapAround = QvPaperAround(zoomed, point.first, point.second).Width();
  ASSERT_GT(gapAround, paper.Width() * first.Width() * 3 / 10 / kQvB4Width) << "the view did not zoom in";
  x.Key(XK_t);
  s.Settle();
  x.Click(point.first, point.second);
  s.Settle();
  const QImage opened = s.Shot("text_open");

  // Nobody types: the program takes next to nothing of the processor. Measured over five seconds; the
  // caret blinks meanwhile.
  const long before = UsedTicks(program.Pid());
  QvXInput::Pause(5000);
  const long used = UsedTicks(program.Pid()) - before;
  std::printf("processor time with an open text and no key typed: %ld ticks in 5 s\n", used);
  EXPECT_LT(used, 50) << "an open text nobody types into keeps the program busy";

  // The text runs down from the click; a character's ink shows before the next key, and is told from
  // the caret's blinking by being more than the caret's thin line. The second column lies left of the
  // first character.
  const QvBox column{point.first - 200, point.second - 10, point.first + 200, point.second + 500};
  x.Key(XK_a);
  EXPECT_TRUE(QvXWait::Poll([&] { return QvNewInk(opened, x.Screen(), column) > 200; }, 8000)) << "the a did not show";
  s.Settle();
  const QImage typedA = s.Shot("typed_a");
  QvBox glyph{column.right, column.bottom, column.left, column.top};
  for (int yy = column.top; yy <= column.bottom; ++yy)
    for (int xx = column.left; xx <= column.right; ++xx)
      if (QvDark(typedA.pixel(xx, yy)) && !QvDark(opened.pixel(xx, yy)))
        glyph = QvBox{std::min(glyph.left, xx), std::min(glyph.top, yy), std::max(glyph.right, xx), std::max(glyph.bottom, yy)};
  ASSERT_GT(glyph.Width(), 2) << "no character on the screen";
  const int letter = QvBlack(typedA, glyph) / 3;
  int ink = QvBlack(typedA, column);
  for (KeySym key : {XK_b, XK_c}) {
    x.Key(key);
    EXPECT_TRUE(QvXWait::Poll(InkChanged(x, ink + letter, column, true), 8000))
        << "the key " << XKeysymToString(key) << " did not show";
    s.Settle();
    ink = QvBlack(s.Shot(std::string("typed_") + XKeysymToString(key)), column);
  }
  x.Key(XK_BackSpace);
  EXPECT_TRUE(QvXWait::Poll(InkChanged(x, ink - letter, column, false), 8000)) << "the BackSpace did not show";
  s.Settle();
  const QvBox second{glyph.left - 4 * glyph.Height(), glyph.top - 4, glyph.left - 1, glyph.bottom + 4 * glyph.Height()};
  const int secondInk = QvBlack(s.Shot("backspace"), second);
  x.Key(XK_Return);
  x.Key(XK_d);
  EXPECT_TRUE(QvXWait::Poll(InkChanged(x, secondInk + letter, second, true), 8000))
      << "the second column did not show while the text was edited";
  s.Settle();
  s.Shot("second_column");

  // A click on the paper away from the text ends the editing; the words stay.
  const UCRect &last = layout.panels[4];
  const auto away = at(last.left + last.Width() / 5, last.top + last.Height() / 10);
  x.Click(away.first, away.second);
  s.Settle();
  const QImage ended = s.Shot("ended");
  EXPECT_GT(QvBlack(ended, second), secondInk + letter) << "the second column went when the editing ended";
  QuitProgram(program, frame);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TypingJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace typing_test
