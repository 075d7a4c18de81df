// The Welcome choice of a first start, clicked as a person clicks it, without a window manager and under
// openbox: the beginner's assistant shows beside the palettes only when it was chosen, and the frame keeps
// that choice when the program ends.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

class WelcomeChoice : public QvProgramJourney {
 protected:
  WelcomeChoice() : QvProgramJourney("welcome") {}

  // Starts the program in the empty home, clicks the Welcome dialog's radio button of that row (its top
  // in dialog units), answers the other questions, and quits; the assistant's visibility the frame kept,
  // -1 when it kept none.
  int StartChoosing(int radioTop, const char *shot) {
    QvProgram program;
    if (!program.Start()) {
      ADD_FAILURE() << "the program did not start: " << QvProgramPath();
      return -1;
    }
    QvXInput &x = X();
    const QvStartupQuestion radio{"Welcome", "", 220, 96, RECT{14, radioTop, 60, radioTop + 10}};
    bool picked = false;
    QvAnswerStartupQuestions(
        x,
        [&](const QvShownQuestion &q) {
          Screen().Shot("question");
          if (std::string(q.question->name) != "Welcome") return;
          const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{q.window, &radio});
          x.Click(at.x, at.y);
          QvSettle(x);
          Screen().Shot(std::string("welcome_") + shot);
          picked = true;
        },
        40000, 6000, &program);
    EXPECT_TRUE(picked) << "no Welcome dialog";
    const Window frame = QvAwaitProgramFrame(x);
    if (!frame) {
      ADD_FAILURE() << "no frame after the questions";
      return -1;
    }
    QvSettle(x);
    Screen().Shot(std::string("frame_") + shot);
    QuitProgram(program, x.Geometry(frame));
    CUserEnvironment env;
    env.Init(7);
    UCRegKey reg;
    int32_t visible = -1;
    if (!reg.Open(env.GetPreferenceFolder(), MakeRegKeyPath("WindowPlacement", "MainFrm"), UCRegKey::kRead) ||
        !reg.GetValue(visible, "EasyViewVisible"))
      return -1;
    return visible;
  }
};

TEST_P(WelcomeChoice, TheBeginnersAssistantShowsWhenChosen) { EXPECT_EQ(StartChoosing(22, "assistant"), 1); }

TEST_P(WelcomeChoice, EveryPaletteLeavesTheAssistantOut) { EXPECT_EQ(StartChoosing(36, "palettes"), 0); }

INSTANTIATE_TEST_SUITE_P(WindowManagers, WelcomeChoice, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace
