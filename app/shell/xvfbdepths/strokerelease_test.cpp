// Drags that leave the page before they are let go, driven from outside on a virtual X server: a pen
// stroke from the paper let go over the Layers palette, a straight line let go over the Material palette
// (where it lies over the page window: the line's tool scrolls the page for a pointer beyond the window),
// and a pen stroke ended by Escape while the button is still held. Each ends where it was let go as one step: the next drag starts
// a stroke of its own (no line joins the two), and one Ctrl+Z takes only that next one away.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace strokerelease_test {

class StrokeRelease : public QvProgramJourney {
 protected:
  StrokeRelease() : QvProgramJourney("strokerelease") {}

  // How the first drag ends: let go over the palette (its centre, or its left part that lies over the
  // page window), or by Escape.
  enum class End { kOverPalette, kOverPaletteOnPage, kEscape };

  // 40 moves from one point to another, the button pressed at the first; when escape, Escape is pressed
  // halfway with the button held and the drag goes on to the end. Released at the last point.
  void Drag(int x0, int y0, int x1, int y1, bool escape) {
    QvXInput &x = X();
    x.Move(x0, y0);
    QvXInput::Pause(30);
    x.Button(1, true);
    for (int k = 1; k <= 40; ++k) {
      QvXInput::Pause(20);
      x.Move(x0 + (x1 - x0) * k / 40, y0 + (y1 - y0) * k / 40);
      if (escape && k == 20) {
        Screen().Taken();
        x.Key(XK_Escape);
        Screen().Taken();
      }
    }
    QvXInput::Pause(20);
    x.Button(1, false);
    Screen().Settle();
  }

  // The tool chosen by its key, a first drag ended as given, a second drag below it, and Ctrl+Z: the
  // first one's ink stays, the second's goes, and nothing was ever drawn between the two.
  void Journey(const char *key, const std::string &tool, End end, const char *paletteName = "Layers") {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    QV_START_ON_PAPER(program, f, paper);
    ASSERT_TRUE(ChooseToolOnPaper(paper, key, tool));
    const int cx = (paper.left + paper.right) / 2;
    const Window over = x.AwaitByName(paletteName);
    ASSERT_TRUE(over) << "no " << paletteName << " palette";
    const QvXWindow palette = x.Geometry(over);

    const QImage blank = s.Shot("blank");
    const int x0 = paper.left + paper.Width() / 6, y1 = paper.top + paper.Height() / 4;
    const int y2 = paper.top + paper.Height() * 3 / 4;
    // The first drag's own part: its first sixth lies on the paper whatever way it leaves.
    int x1 = cx, ye = y1;
    if (end == End::kOverPalette) x1 = palette.x + palette.width / 2, ye = palette.y + palette.height / 2;
    if (end == End::kOverPaletteOnPage) x1 = palette.x + 30, ye = palette.y + palette.height / 2;
    const QvBox first{x0 + 4, y1 - 8 + (ye - y1) / 40, x0 + (x1 - x0) / 6, y1 + 8 + (ye - y1) / 6};
    Drag(x0, y1, x1, ye, end == End::kEscape);
    const QImage drawn = s.AwaitShot("first", [&](const QImage &shot) { return QvNewInk(blank, shot, first) > 10; });
    ASSERT_GT(QvNewInk(blank, drawn, first), 10) << "the first drag drew nothing";
    if (end == End::kEscape) {
      // Escape ended the stroke halfway: its second half stays blank.
      const QvBox after{x0 + (x1 - x0) * 3 / 4, y1 - 8, x1 - 4, y1 + 8};
      EXPECT_LT(QvNewInk(blank, drawn, after), 4) << "the stroke went on after Escape";
    }

    const QvBox second{x0 + 4, y2 - 8, cx - 4, y2 + 8};
    // A line that joined the two would cross the band between them.
    const QvBox between{paper.left + 4, y1 + paper.Height() / 10, paper.right - 4, y2 - paper.Height() / 10};
    Drag(x0, y2, cx, y2, false);
    const QImage both = s.AwaitShot("second", [&](const QImage &shot) { return QvNewInk(drawn, shot, second) > 10; });
    ASSERT_GT(QvNewInk(drawn, both, second), 10) << "the second drag drew nothing";
    EXPECT_LT(QvNewInk(drawn, both, between), 4) << "the second drag went on from the first";

    x.Key(XK_z, {XK_Control_L});
    const QImage undone = s.AwaitShot("undone", [&](const QImage &shot) { return QvNewInk(drawn, shot, second) < 4; });
    EXPECT_LT(QvNewInk(drawn, undone, second), 4) << "Ctrl+Z left the second drag";
    EXPECT_GT(QvNewInk(blank, undone, first), QvNewInk(blank, drawn, first) / 2) << "Ctrl+Z took the first drag too";
    EXPECT_TRUE(program.Running()) << "the program ended";
    s.QuitProgram(program, f);
  }
};

TEST_P(StrokeRelease, APenStrokeLetGoOverTheLayersPaletteEndsThere) { Journey("p", "Pen ", End::kOverPalette); }

TEST_P(StrokeRelease, AStraightLineLetGoOverTheMaterialPaletteEndsThere) {
  Journey("u", "Line", End::kOverPaletteOnPage, "Material");
}

TEST_P(StrokeRelease, EscapeWithTheButtonHeldEndsThePenStrokeWhereItIs) { Journey("p", "Pen ", End::kEscape); }

INSTANTIATE_TEST_SUITE_P(WindowManagers, StrokeRelease, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace strokerelease_test
