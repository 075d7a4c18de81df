// A panel cut and moved from outside on a virtual X server: a new frame border layer's panel cut in two
// by a line dragged with the ruler cut tool, the left half selected with a rectangle of the object
// selection tool and dragged down by its corner, and the page saved. Read back, the page holds two
// panels with the gutter between them, the left one lower by the drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/xvfbframes/framepanels.h"

namespace objectcut_test {

std::vector<std::pair<int, int>> Line(int x0, int y0, int x1, int y1, int steps) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i <= steps; ++i) out.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  return out;
}

class ObjectCutJourney : public QvProgramJourney {
 protected:
  ObjectCutJourney() : QvProgramJourney("objectcut") {}
};

TEST_P(ObjectCutJourney, APanelIsCutInTwoAndOneHalfDraggedDown) {
  const std::string saved = Home().Tmp() + "/cut/cut.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  int screenHeight = 0, screenGap = 0;
  const int dragDown = 40;
  {
    QV_START_ON_PAPER(program, f, paper);
    ASSERT_TRUE(QvNewFrameBorderLayer(x, s, f));
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
    x.Move(paper.right - 5, paper.bottom - 5);
    QvSettle(x);
    const QImage framed = s.Shot("frame_layer");
    // The white inside of the new layer's panel, within the page.
    const QvBox panel = QvPaperAround(framed, cx, cy);
    ASSERT_GT(panel.Width(), 100) << "the new layer's panel does not show";

    // The ruler cut tool: F picks the frame tool, F again the cut tool. A line down the middle.
    x.Key(XK_f);
    QvSettle(x);
    x.Key(XK_f);
    QvSettle(x);
    x.Drag(Line(cx, panel.top - 30, cx, panel.bottom + 30, 30), 20);
    EXPECT_TRUE(s.AwaitChange(framed, QvBox{cx - 40, cy - 5, cx + 40, cy + 5}, 4)) << "the cut did not show";
    // The cut shows first where the drag passed; both panels once it is drawn whole.
    const QImage cut = s.AwaitShot("cut", [&](const QImage &shot) {
      return QvPaperAround(shot, (panel.left + cx) / 2, cy).right < cx &&
             QvPaperAround(shot, (cx + panel.right) / 2, cy).left > cx;
    });
    const QvBox left = QvPaperAround(cut, (panel.left + cx) / 2, cy), right = QvPaperAround(cut, (cx + panel.right) / 2, cy);
    ASSERT_LT(left.right, cx) << "no left panel";
    ASSERT_GT(right.left, cx) << "no right panel";
    screenHeight = left.Height();
    screenGap = right.left - left.right;

    // The object selection tool: a rectangle from empty paper round the left panel selects it, and its
    // top-left corner dragged down moves the whole panel.
    x.Key(XK_o);
    QvSettle(x);
    x.Drag(Line(left.left - 25, left.top - 25, cx, left.bottom + 25, 20), 20);
    QvSettle(x);
    const QImage selected = s.Shot("selected");
    x.Drag(Line(left.left - 1, left.top - 1, left.left - 1, left.top - 1 + dragDown, 20), 25);
    EXPECT_TRUE(s.AwaitChange(selected, QvBox{left.left - 5, left.bottom, left.right + 5, left.bottom + dragDown + 5}, 20))
        << "the move did not show";
    QvSettle(x);
    s.Shot("moved");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    s.QuitProgram(program, f);
  }
  const std::vector<UCRectD> panels = QvSavedPanels(saved);
  ASSERT_EQ(panels.size(), 2u) << "panels in the saved page";
  const UCRectD &left = panels[0], &right = panels[1];
  // Screen pixels to ruler units by the left panel's height, which the move kept.
  const double unit = left.Height() / screenHeight;
  EXPECT_NEAR(left.top - right.top, dragDown * unit, 3 * unit) << "the left panel moved down by the drag";
  EXPECT_NEAR(left.bottom - right.bottom, dragDown * unit, 3 * unit);
  // The gutter of a vertical cut is the preferences' horizontal one, 2 mm unless changed; on screen it
  // lies inside the blank between the panels' insides.
  EXPECT_NEAR(right.left - left.right, 2 / 25.4 * 9600, 5) << "the gutter between the panels";
  EXPECT_LT(right.left - left.right, screenGap * unit);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ObjectCutJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace objectcut_test
