// A sign typed with Shift while a palette holds the focus, without a window manager and under openbox:
// "^" (Shift+6 on the server's US keys) turns the view, as its shortcut says, and is not taken as the 6
// that picks the transparent colour.
#include <gtest/gtest.h>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

class SignKey : public QvProgramJourney {
 protected:
  SignKey() : QvProgramJourney("signkey") {}
};

TEST_P(SignKey, CaretWithAPaletteFocusedTurnsTheView) {
  QV_START_ON_PAPER(program, frame, paper);
  QvXInput &x = X();
  // The history list takes the focus on a click below its only row, and the click changes nothing.
  const Window history = x.AwaitByName("History");
  ASSERT_TRUE(history);
  const QvXWindow h = x.Geometry(history);
  x.Click(h.x + h.width / 2, h.y + h.height * 3 / 4);
  QvSettle(x);
  const QImage before = Screen().Shot("history_focused");
  x.Type("^");
  // The page's edges and marks move where it turns; nothing else draws over it.
  EXPECT_TRUE(Screen().AwaitChange(before, paper, paper.Width() / 2)) << "the page did not turn";
  Screen().Shot("turned");
  EXPECT_TRUE(program.Running());
  QuitProgram(program, frame);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SignKey, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
