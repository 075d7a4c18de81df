#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/materials/materialview.h"
#include "app/shell/testsupport/programjourney.h"

namespace {

class MaterialPaletteJourney : public QvProgramJourney {
 protected:
  MaterialPaletteJourney() : QvProgramJourney("material") {}
};

// Window, Material: the seventeenth item (after the zoom, palette and bar items and the other palettes).
constexpr int kMaterialItem = 17;

// The user's tone folder the program made at its first start; empty when there is none.
std::string UserToneFolder(const std::string &data) {
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(data + "/Quillvessel", error))
    if (entry.path().filename().string().rfind("Quillvessel Ver4", 0) == 0 &&
        std::filesystem::is_directory(entry.path() / "Tone"))
      return (entry.path() / "Tone").string();
  return {};
}

// The palette's client origin: the path box's white inside starts at the client's (127, 26) past its
// one-pixel edge; it is the first white run of 100 pixels (the view-mode box above it is 60 wide).
bool PaletteClient(const QImage &shot, const QvXWindow &palette, int &x, int &y) {
  for (int row = palette.y; row < palette.y + 80 && row < shot.height(); ++row) {
    int run = 0;
    for (int col = palette.x + 100; col < palette.x + palette.width && col < shot.width(); ++col) {
      run = QvWhite(shot.pixel(col, row)) ? run + 1 : 0;
      if (run == 100) {
        x = col - 99 - 128;
        y = row - 27;
        return true;
      }
    }
  }
  return false;
}

TEST_P(MaterialPaletteJourney, TheWindowMenuShowsThePaletteAndATonesDraggedFromTheUsersFolderOntoThePage) {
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

  // A tone of the person's own, in the tone folder the program made for them.
  const std::string tones = UserToneFolder(Home().Data());
  ASSERT_FALSE(tones.empty()) << "no user tone folder after the first start";
  const char *source = std::getenv("QV_SOURCE_DIR");
  ASSERT_TRUE(source);
  // The tone reader's fuzz seed: a mode byte, then the file.
  const std::string seed = ShellHome::ReadFile(std::string(source) + "/fuzz/seeds/tonefile/current_halftone");
  ASSERT_GT(seed.size(), 1u);
  ShellHome::WriteFile(tones + "/dots.tne", seed.substr(1));

  // The palette raised by a click on its caption, then the user's tone folder opened from the list of
  // the tone stores by a double click: the stores come in name order, the factory tones first.
  // Without a window manager the colour palette lies over its path box: a click on its caption raises it.
  if (GetParam() == QvTestWm::kNone) {
    const QvXWindow shown = x.Geometry(palette);
    x.Click(shown.x + shown.width - 60, shown.y + 6);
    QvXInput::Pause(800);
  }
  const QvXWindow q = x.Geometry(palette);
  int cx = 0, cy = 0;
  ASSERT_TRUE(PaletteClient(s.Shot("raised"), q, cx, cy)) << "no path box on the palette";
  const POINT items{cx + 127 + 1, cy + 50 + 1};
  const int cellW = CMaterialView::MetricsOf(2).cellWidth, cellH = CMaterialView::MetricsOf(2).cellHeight;
  const int userX = items.x + cellW - 1 + cellW / 2, userY = items.y + cellH / 2;
  x.Move(userX, userY);
  QvXInput::Pause(200);
  x.Click(userX, userY);
  x.Click(userX, userY);
  QvXInput::Pause(1500);
  const QImage listed = s.Shot("user_tones");
  // The tone's picture: its grey fills the first cell's picture, where the folder list showed none.
  const QvBox picture{items.x + 10, items.y + 8, items.x + cellW - 12, items.y + 36};
  int grey = 0;
  for (int yy = picture.top; yy <= picture.bottom; ++yy)
    for (int xx = picture.left; xx <= picture.right; ++xx) {
      const QRgb c = listed.pixel(xx, yy);
      grey += qGray(c) > 100 && qGray(c) < 200 && std::abs(qRed(c) - qBlue(c)) < 60;
    }
  EXPECT_GT(grey, 100) << "the user's tone folder does not show the tone";

  // The tone dragged onto the upper part of the page, clear of the palettes: a tone layer of its dots
  // shows where it was dropped.
  const QvBox paper = FindPaper(f);
  ASSERT_GT(paper.Width(), 0);
  const int tx = (paper.left + paper.right) / 2, ty = paper.top + paper.Height() / 4;
  const QvBox around{tx - 40, ty - 40, tx + 40, ty + 40};
  const QImage before = s.Shot("before_drop");
  const int toneX = items.x + cellW / 2, toneY = items.y + 20;
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i <= 30; ++i) points.emplace_back(toneX + (tx - toneX) * i / 30, toneY + (ty - toneY) * i / 30);
  x.Drag(points, 30);
  const bool toned = s.AwaitChange(before, around, 400);
  s.Shot("dropped");
  EXPECT_TRUE(toned) << "the dropped tone did not show on the page";
  EXPECT_TRUE(x.FindByName("Material")) << "the palette went away";
  EXPECT_EQ(x.Geometry(palette).x, q.x) << "the drag moved the palette instead of the tone";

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
