// A factory balloon put on a story page from outside on a virtual X server, as a letterer does: the
// oval found in the material palette's balloon folder is dragged onto the middle of the third panel.
// The saved page holds it with its middle where it was let go, inside that panel. Each step's screen
// is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/qvtextframev4layer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/storypage.h"

namespace balloondrop_test {

namespace {

struct SavedBalloon {
  std::string name;
  UCRect drawn;  // page pixels
};

std::vector<SavedBalloon> ReadBalloons(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<SavedBalloon> out;
  for (int i = 0; saved.opened && i < saved.page.GetLayerCount(); ++i) {
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(saved.page.GetLayer(i));
    if (!b) continue;
    RECT r{};
    b->GetExtentRect(r);
    out.push_back(SavedBalloon{b->GetName().GetStr(), UCRect(r.left, r.top, r.right, r.bottom)});
  }
  return out;
}

class BalloonDrop : public QvProgramJourney {
 protected:
  BalloonDrop() : QvProgramJourney("balloondrop") {}

  // The material palette raised and its balloon folder listed: Home, the tone root; Left folds it;
  // Down, the material root; Right opens it; Down, the factory's store; Right opens it; Down, its first
  // folder, the balloons. The cells once their pictures are drawn; no columns, recorded, otherwise.
  QvMaterialCells ListBalloons(QvXWindow &palette, int &cx, int &cy) {
    const Window shown = X().AwaitByName("Material", 8000);
    if (!shown) {
      ADD_FAILURE() << "no material palette at the first start";
      return {};
    }
    if (!QvRaiseMaterialPalette(X(), Screen(), shown, GetParam() == QvTestWm::kNone, palette, cx, cy)) return {};
    if (!QvWalkMaterialTree(X(), Screen(), cx, cy, {XK_Home, XK_Left, XK_Down, XK_Right, XK_Down, XK_Right, XK_Down},
                            "balloon_folder"))
      return {};
    const QImage listed = Screen().AwaitShot("balloons_listed", [&](const QImage &shot) {
      return QvCountMaterialColumns(shot, cx, cy, palette).columns >= 2;
    });
    const QvMaterialCells cells = QvCountMaterialColumns(listed, cx, cy, palette);
    if (cells.columns < 2) ADD_FAILURE() << "the balloon folder lists no balloons";
    return cells;
  }
};

TEST_P(BalloonDrop, AnOvalDraggedOntoAPanelLandsWhereItIsLetGoInsideThatPanel) {
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/dropped/dropped.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  ASSERT_TRUE(QvWriteStoryPage(start, layout));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {start}, 40000);
  ASSERT_GT(f.width, 0);
  QvSettle(x);
  // An A4 page fits the view narrower than the frame's middle column reaches, and its guides cross
  // some rows: the largest paper found from points left of the middle.
  QvBox paper;
  const QImage opened = s.Shot("opened");
  for (int k = 5; k <= 8; ++k)
    for (int row = 6; row <= 10; ++row) {
      const QvBox found = QvPaperOfPanels(opened, f.x + f.width * k / 16, f.y + f.height * row / 16);
      if (found.Width() * found.Height() > paper.Width() * paper.Height()) paper = found;
    }
  ASSERT_GT(paper.Width(), 200) << "no paper in the middle of the frame";
  const QvPaperMap screen(paper, layout.width);
  QvXWindow palette;
  int cx = 0, cy = 0;
  const QvMaterialCells cells = ListBalloons(palette, cx, cy);
  ASSERT_GE(cells.columns, 2);
  // By name: Cloud, Flash, Oval.
  constexpr int kOval = 2;
  x.Click(cells.Centre(kOval).x, cells.Centre(kOval).y);
  QvSettle(x);
  const QImage chosen = s.Shot("oval_chosen");

  const UCRect &panel = layout.panels[2];
  const auto drop = screen((panel.left + panel.right) / 2.0, (panel.top + panel.bottom) / 2.0);
  QvDragMaterialOnto(x, cells.Centre(kOval), drop.first, drop.second);
  EXPECT_TRUE(s.AwaitChange(chosen, QvBox{drop.first - 40, drop.second - 40, drop.first + 40, drop.second + 40}, 100))
      << "the dropped balloon did not show";
  QvSettle(x);
  s.Shot("oval_dropped");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, f);

  const std::vector<SavedBalloon> balloons = ReadBalloons(saved);
  ASSERT_EQ(balloons.size(), layout.balloons.size() + 1) << "balloons on the saved page";
  const auto named = std::find_if(balloons.begin(), balloons.end(), [](const SavedBalloon &b) { return b.name == "Oval balloon"; });
  ASSERT_NE(named, balloons.end()) << "no oval on the saved page";
  const SavedBalloon &oval = *named;
  // Where it was let go, to within what a screen pixel holds of the page.
  const double pixel = 1 / screen.scale;
  const double lx = (drop.first - paper.left) * pixel, ly = (drop.second - paper.top) * pixel;
  EXPECT_NEAR((oval.drawn.left + oval.drawn.right) / 2.0, lx, 2 * pixel);
  EXPECT_NEAR((oval.drawn.top + oval.drawn.bottom) / 2.0, ly, 2 * pixel);
  EXPECT_TRUE(oval.drawn.left > panel.left && oval.drawn.right < panel.right && oval.drawn.top > panel.top &&
              oval.drawn.bottom < panel.bottom)
      << "the balloon " << oval.drawn.left << ", " << oval.drawn.top << " - " << oval.drawn.right << ", "
      << oval.drawn.bottom << " outside its panel";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BalloonDrop, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace balloondrop_test
