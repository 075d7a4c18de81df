// A new page described by numbers, driven from outside as a person would on a virtual X server, without
// a window manager and under openbox: File, New, New Page chosen from the menu, the width and height
// typed into the page size pane, OK pressed, the page saved through the save dialog and read back with
// the typed size. Each step's screen is saved.
#include <gtest/gtest.h>

#include <string>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

class NewPage : public QvProgramJourney {
 protected:
  NewPage() : QvProgramJourney("newpage") {}
};

// The width and height fields' places in the dialog's window, in the pixels its dialog font gives.
constexpr int kWidthX = 173, kWidthY = 183;
constexpr int kHeightX = 352, kHeightY = 183;

void typeInto(QvXInput &x, int fx, int fy, const std::string &text) {
  x.Click(fx, fy);
  QvXInput::Pause(150);
  x.Key(XK_End);
  for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
  x.Type(text);
  QvXInput::Pause(150);
}

TEST_P(NewPage, SizeTypedOnTheSizeTabGivesASavedPageOfThatSize) {
  const std::string saved = Home().Tmp() + "/typed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);

  // File, New, New Page: the first item opens the New submenu, whose second item is the page.
  s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
  x.Key(XK_Down);
  x.Key(XK_Right);
  QvXInput::Pause(300);
  s.Shot("new_submenu");
  x.Key(XK_Down);
  x.Key(XK_Down);
  x.Key(XK_Return);
  const Window dialog = x.AwaitByName("New Page");
  ASSERT_NE(dialog, 0u) << "no new page dialog";
  QvXInput::Pause(500);
  const QvXWindow d = x.Geometry(dialog);
  s.Shot("dialog");

  // The fields show the remembered unit, centimetres at a first start.
  typeInto(x, d.x + kWidthX, d.y + kWidthY, "15");
  typeInto(x, d.x + kHeightX, d.y + kHeightY, "20");
  s.Shot("size_typed");
  x.Key(XK_Return);
  for (int waited = 0; waited < 8000 && x.AwaitByName("New Page", 1); waited += 200) QvXInput::Pause(200);
  QvXInput::Pause(800);
  s.Shot("new_page");

  ASSERT_TRUE(s.SaveAs(saved)) << "the new page was not saved through the save dialog";
  {
    QVTestMain core;
    QVPageInfo info;
    QVPageDocument::ReadPageInfo(info, UCFilePath(saved.c_str()));
    EXPECT_NEAR(info.GetWidth().GetAs(2), 150, 0.1) << "the saved page is not as wide as typed";
    EXPECT_NEAR(info.GetHeight().GetAs(2), 200, 0.1) << "the saved page is not as high as typed";
  }

  s.Quit(f);
  s.DeclineKeepingTheStory();
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, NewPage, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
