// A new user's first page, driven from outside as a person would on a virtual X server, without a window
// manager and under openbox: the start-up questions answered by clicks on their buttons, the start-up
// story found in the documents folder the first start made, the pen chosen
// by its key, a stroke dragged with the mouse, undone with Ctrl+Z and redone with Ctrl+Y, the view zoomed
// from the Window menu, the page saved through the save dialog with its name typed, the program quit
// through File, Quit and started again on the saved file. Each step's screen is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

class FirstPage : public QvProgramJourney {
 protected:
  FirstPage() : QvProgramJourney("firstpage") {}
};

TEST_P(FirstPage, DrawnWithTheMouseUndoneRedoneZoomedSavedAndReopened) {
  const std::string saved = Home().Tmp() + "/first/first.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvBox paper, stroke;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);

    // The first start's story lies in the person's documents folder, which it made, and nothing of it in
    // the home folder itself.
    std::vector<std::string> stories, homeEntries;
    std::error_code none;
    for (const auto &e : std::filesystem::directory_iterator(Home().Documents(), none))
      for (const auto &inner : std::filesystem::directory_iterator(e.path(), none))
        if (inner.path().extension() == ".qst") stories.push_back(inner.path().string());
    for (const auto &e : std::filesystem::directory_iterator(Home().Documents() + "/..", none))
      if (const std::string name = e.path().filename().string(); name[0] != '.' && name != "Documents")
        homeEntries.push_back(name);
    EXPECT_EQ(stories.size(), 1u) << "stories in " << Home().Documents();
    EXPECT_TRUE(homeEntries.empty()) << "the first start wrote into the home folder: " << homeEntries.front();

    // The pen, by its key over the page, and a stroke of 40 moves across it.
    const int cy = (paper.top + paper.bottom) / 2;
    x.Move((paper.left + paper.right) / 2, cy);
    x.Key(XK_p);
    const QImage blank = s.Shot("pen");
    std::vector<std::pair<int, int>> points;
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    for (int i = 0; i <= 40; ++i) points.emplace_back(x0 + (x1 - x0) * i / 40, cy - 20 + 40 * i / 40);
    stroke = QvBox{x0 - 8, cy - 28, x1 + 8, cy + 28};
    x.Drag(points, 20);
    const bool shown = s.AwaitChange(blank, stroke, 40);
    // The view draws a stroke in parts: the screen is read once the whole of it can show.
    s.AwaitShot("stroke", [&](const QImage &shot) { return QvNewInk(blank, shot, stroke) > (x1 - x0) / 2; });
    EXPECT_TRUE(shown) << "the stroke did not show";
    const int ink = QvNewInk(blank, s.Last(), stroke);
    EXPECT_GT(ink, (x1 - x0) / 2) << "too little of the stroke shows";

    x.Key(XK_z, {XK_Control_L});
    s.AwaitShot("undone", [&](const QImage &shot) { return QvNewInk(blank, shot, stroke) < ink / 10; });
    EXPECT_LT(QvNewInk(blank, s.Last(), stroke), ink / 10) << "the stroke stayed after Ctrl+Z";
    x.Key(XK_y, {XK_Control_L});
    s.AwaitShot("redone", [&](const QImage &shot) { return QvNewInk(blank, shot, stroke) > ink / 2; });
    EXPECT_GT(QvNewInk(blank, s.Last(), stroke), ink / 2) << "the stroke did not come back with Ctrl+Y";

    // Window, Zoom In: the third item, after New Window and Window Placement.
    // Zoomed in, the white area around a point above the stroke widens; a changed-pixel count would not
    // tell a zoom from the redraw passing by.
    const int px = (paper.left + paper.right) / 2, py = paper.top + paper.Height() / 4;
    const int before = QvPaperAround(s.Last(), px, py).Width();
    ASSERT_GT(before, 100);
    s.OpenMenu(f, QvPageScreen::kWindowTitleX, "window_menu");
    for (int i = 0; i < 3; ++i) x.Key(XK_Down);
    x.Key(XK_Return);
    bool zoomed = false;
    for (int waited = 0; waited <= 10000 && !zoomed; waited += 200) {
      zoomed = QvPaperAround(x.Screen(), px, py).Width() >= before * 7 / 5;
      if (!zoomed) QvSettle(x);
    }
    s.Shot("zoomed");
    EXPECT_TRUE(zoomed) << "the view was not zoomed in";

    // The first start's page belongs to a new story: Save As asks where to save it as a page of its own.
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";

    // The story the page came from was never saved: asked about it at Quit, the person answers No.
    s.QuitProgram(program, f);
  }
  int drawn = 0;
  for (const QvSavedLayer &layer : QvSavedLayers(saved)) drawn += layer.drawn;
  EXPECT_GT(drawn, 20) << "the saved page's layers hold no stroke";

  // Started again on the saved file: the stroke shows.
  QvProgram again;
  const QvXWindow f = StartProgram(again, {saved}, 8000);
  ASSERT_GT(f.width, 0);
  // The page's window, below its caption and left of the palettes; it renders after it shows.
  const QvBox window{f.x + 80, f.y + 105, f.x + 1150, f.y + 715};
  s.AwaitShot("reopened", [&](const QImage &shot) { return QvBlack(shot, window) > 40; });
  EXPECT_GT(QvBlack(s.Last(), window), 40) << "the reopened page shows no stroke";
  s.QuitProgram(again, f, QvPageScreen::AtQuit::kNothing, "the program started on the saved page");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FirstPage, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
