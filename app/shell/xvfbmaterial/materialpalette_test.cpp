#include <gtest/gtest.h>

#include <string>

#include "app/shell/testsupport/programjourney.h"

namespace {

class MaterialPaletteJourney : public QvProgramJourney {
 protected:
  MaterialPaletteJourney() : QvProgramJourney("material") {}
};

// Window, Material: the seventeenth item (after the zoom, palette and bar items and the other palettes).
constexpr int kMaterialItem = 17;

TEST_P(MaterialPaletteJourney, TheWindowMenuOpensThePaletteOverTheToneLibraryAndF8HidesIt) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  QvXInput::Pause(500);
  // A first start shows the palette; the menu item hides it and shows it again.
  EXPECT_TRUE(x.AwaitByName("Material", 5000)) << "no material palette at the first start";
  for (int round = 0; round < 2; ++round) {
    s.OpenMenu(f, QvPageScreen::kWindowTitleX, "window_menu");
    for (int i = 0; i < kMaterialItem; ++i) x.Key(XK_Down);
    s.Shot("material_item");
    x.Key(XK_Return);
    QvXInput::Pause(800);
    if (round == 0) {
      EXPECT_FALSE(x.FindByName("Material")) << "Window, Material left the palette shown";
    }
  }
  const Window palette = x.AwaitByName("Material");
  ASSERT_TRUE(palette) << "the Window menu showed no material palette";
  QvXInput::Pause(1500);
  const QImage &shot = s.Shot("palette");
  const QvXWindow p = x.Geometry(palette);
  ASSERT_GT(p.width, 300);
  // The item list (right of the tree, below the path box) holds the tone root's stores: its cells are
  // framed in the highlight colour, so the area is not one flat face colour.
  const QvBox list{p.x + p.width / 2, p.y + p.height / 3, p.x + p.width - 30, p.y + p.height - 40};
  int lighter = 0;
  const QRgb face = shot.pixel(list.right - 2, list.bottom - 2);
  for (int yy = list.top; yy < list.bottom; ++yy)
    for (int xx = list.left; xx < list.right; ++xx) lighter += shot.pixel(xx, yy) != face;
  EXPECT_GT(lighter, 50) << "the item list shows nothing";

  // F8 hides it again and shows it once more.
  x.Key(XK_F8);
  QvXInput::Pause(800);
  EXPECT_FALSE(x.FindByName("Material")) << "F8 left the palette shown";
  x.Key(XK_F8);
  QvXInput::Pause(800);
  s.Shot("shown_again");
  EXPECT_TRUE(x.FindByName("Material"));

  s.Quit(f);
  s.DeclineKeepingTheStory();
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, MaterialPaletteJourney,
                         ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
