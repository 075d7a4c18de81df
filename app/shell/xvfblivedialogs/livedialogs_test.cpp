// Dialogs that keep the page live, driven from outside on a virtual X server: Selection, Colour Level
// with a colour picked on the page selecting at once and kept with OK; then a new frame border layer
// whose frame is expanded from the Ruler menu, the preview showing on the page while a side is checked
// and Cancel taking it back. Each step's screen is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/xvfbframes/framepanels.h"
#include "app/shell/testsupport/layerpalettescreen.h"

namespace livedialogs_test {

// The colour-level dialog (190 x 84 dialog units) and its OK.
const QvStartupQuestion kLevelOk{"Select Colour Level", "OK", 190, 84, RECT{133, 7, 183, 21}};
// The expand dialog (200 x 90): its first side and Cancel.
const QvStartupQuestion kSide1{"Expand Frames", "", 200, 90, RECT{7, 25, 97, 37}};
const QvStartupQuestion kExpandCancel{"Expand Frames", "Cancel", 200, 90, RECT{143, 69, 193, 83}};

// Rows counted by the arrow keys: Colour Level and Deselect in the Selection menu, Frame Line Expand in
// the Ruler menu.
constexpr int kColourLevelRow = 6, kDeselectRow = 2, kExpandRow = 9;

class LiveDialogJourney : public QvProgramJourney {
 protected:
  LiveDialogJourney() : QvProgramJourney("livedialogs") {}
  // Waits until the named window is gone; false after the time.
  bool AwaitGone(const char *name) {
    for (int waited = 0; waited < 8000; waited += 100) {
      if (!X().FindByName(name)) return true;
      QvXInput::Pause(100);
    }
    return false;
  }
};

TEST_P(LiveDialogJourney, AColourPickedOnThePageSelectsAndAnExpandPreviewIsTakenBackByCancel) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  const QvBox paper = FindPaper(f);
  ASSERT_GT(paper.Width(), 0);
  // The white found is the inside of the page's inner frame; the sheet's edges lie well outside it.
  const QvBox sheet{paper.left - 90, paper.top - 100, paper.right + 90, paper.bottom + 100};

  // Selection, Colour Level: the page stays live under the dialog; a click on the empty paper picks its
  // colour and selects the page at once, the outline running along the sheet's edge.
  s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu");
  for (int i = 0; i < kColourLevelRow; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  const Window level = x.AwaitByName(kLevelOk.name);
  ASSERT_TRUE(level) << "no colour-level dialog";
  QvXInput::Pause(500);
  const QImage unpicked = s.Shot("colour_level_dialog");
  const QvBox edge{sheet.left, sheet.top, sheet.right, paper.top - 10};
  x.Click(paper.left + 30, paper.top + 30);
  const bool selected = s.AwaitChange(unpicked, edge, 20);
  s.Shot("colour_picked");
  EXPECT_TRUE(selected) << "picking a colour on the page selected nothing";
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{level, &kLevelOk})) << "the colour-level dialog stayed";
  EXPECT_TRUE(AwaitGone(kLevelOk.name));
  QvXInput::Pause(500);
  s.Shot("colour_level_kept");

  // Selection, Deselect, so that the running outline leaves the pictures below alone.
  s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu_again");
  for (int i = 0; i < kDeselectRow; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  QvXInput::Pause(800);

  // A frame border layer, then Ruler, Frame Line Expand: checking a side pushes the frame out to the
  // page's edge at once; Cancel gives the frame back as it was.
  ASSERT_TRUE(QvNewFrameBorderLayer(x, s, f));
  x.Move(f.x + 5, f.y + f.height - 5);
  QvXInput::Pause(800);
  const QImage framed = s.Shot("frame_layer");
  s.OpenMenu(f, QvPageScreen::kRulerTitleX, "ruler_menu");
  for (int i = 0; i < kExpandRow; ++i) x.Key(XK_Down);
  s.Shot("expand_chosen");
  x.Key(XK_Return);
  const Window expand = x.AwaitByName(kSide1.name);
  ASSERT_TRUE(expand) << "no expand dialog";
  QvXInput::Pause(500);
  const QImage opened = s.Shot("expand_dialog");
  const POINT side = QvQuestionButtonCentre(x, QvShownQuestion{expand, &kSide1});
  x.Click(side.x, side.y);
  const bool previewed = s.AwaitChange(opened, sheet, 200);
  s.Shot("expand_preview");
  EXPECT_TRUE(previewed) << "the checked side did not preview on the page";
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{expand, &kExpandCancel})) << "the expand dialog stayed";
  EXPECT_TRUE(AwaitGone(kSide1.name));
  x.Move(f.x + 5, f.y + f.height - 5);
  QvXInput::Pause(1500);
  const QImage back = s.Shot("expand_cancelled");
  EXPECT_LT(QvChanged(framed, back, sheet), 40) << "cancel did not take the preview back";

  // Saved and read back: the one frame as the layer made it, not expanded.
  const std::string saved = Home().Tmp() + "/live/live.qpg";
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  s.Quit(f);
  EXPECT_TRUE(s.DeclineKeepingTheStory());
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  const std::vector<UCRectD> panels = QvSavedPanels(saved);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_GT(panels[0].left, 0) << "the cancelled expansion reached the saved page";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LiveDialogJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace livedialogs_test
