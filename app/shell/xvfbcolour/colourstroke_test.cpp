// A stroke in a colour chosen in the colour palette, driven from outside on a virtual X server: a new
// 32-bit layer, the palette's view menu turned to the RGB sliders, the red slider dragged to its end, a
// pen stroke over the page; the page saved and read back holds the stroke in pure red. Then the view
// menu turned to the colour area with the hue fixed, a point of its field dragged to: the saved stroke
// has the colour the field showed there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/palettes/testsupport/strokecolour.h"
#include "core/layers/qvlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace colourstroke_test {

class ColourStroke : public QvProgramJourney {
 protected:
  ColourStroke() : QvProgramJourney("colourstroke") {}
};

// The colour of the saved page's 32-bit layer and how many pixels hold it.
uint32_t SavedStrokeColour(const std::string &path, int &inked) {
  QvSavedPage saved(path);
  inked = 0;
  uint32_t colour = 0;
  for (int i = 0; saved.opened && i < saved.page.GetLayerCount(); ++i)
    if (QVLayer *layer = saved.page.GetLayer(i); layer->GetBitCount() == 32 && layer->DecodeStoredImage() == 0) {
      int n = 0;
      const uint32_t c = QvStrokeColour(layer, n);
      if (n > inked) inked = n, colour = c;
    }
  return colour;
}

TEST_P(ColourStroke, ARedChosenOnTheRgbSliderDrawsTheStrokeInRed) {
  const std::string saved = Home().Tmp() + "/red/red.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    ASSERT_TRUE(NewRasterLayer(f, 32));
    QvSettle(x);

    // The view menu's button, by its picture right of the palette's slider row; its menu lists the
    // gray, RGB and HSV sliders first.
    const Window palette = x.AwaitByName("Colour");
    ASSERT_TRUE(palette) << "no colour palette";
    const QvXWindow p = x.Geometry(palette);
    const QvBox client{p.x, p.y + 20, p.x + p.width, p.y + p.height};
    const POINT menu = QvFindPicture(s.Shot("colour_palette"), client, "menu");
    ASSERT_GE(menu.x, 0) << "no view menu button in the colour palette";
    x.Click(menu.x, menu.y);
    // Keys go to the menu only once it shows.
    x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    QvSettle(x);
    x.Move(f.x + 20, f.y + f.height - 20);
    QvSettle(x);
    x.Key(XK_Down);
    x.Key(XK_Down);
    s.Shot("view_menu");
    x.Key(XK_Return);

    // With black current, the red slider runs from black to pure red: the longest such run on a row of
    // the palette (the current chip's red frame is short). It is pressed near its left end and dragged
    // past its right.
    int row = -1, left = 0, right = 0;
    const auto findRedSlider = [&](const QImage &rgb) {
      // The palette takes the size of its new view.
      const QvXWindow grown = x.Geometry(palette);
      const QvBox area{grown.x, grown.y + 20, grown.x + grown.width, grown.y + grown.height};
      row = -1, left = right = 0;
      for (int y = area.top; y < area.bottom; ++y) {
        int start = -1, bright = -1;
        for (int xx = area.left; xx <= area.right; ++xx) {
          const QRgb c = xx < area.right ? rgb.pixel(xx, y) : qRgb(255, 255, 255);
          const bool reddish = qGreen(c) < 45 && qBlue(c) < 45;
          if (reddish && start < 0) start = xx;
          if (reddish && qRed(c) > 230) bright = xx;
          if (!reddish && start >= 0) {
            if (bright > start && bright - start > right - left) row = y, left = start, right = bright;
            start = bright = -1;
          }
        }
      }
      return right - left > 50;
    };
    findRedSlider(s.AwaitShot("rgb_view", findRedSlider));
    ASSERT_GT(right - left, 50) << "no red slider in the colour palette";
    std::vector<std::pair<int, int>> slide;
    for (int k = 0; k <= 12; ++k) slide.emplace_back(left + 3 + (right + 12 - left - 3) * k / 12, row);
    x.Drag(slide, 30);
    QvSettle(x);
    s.Shot("red_chosen");

    // The pen, the tool at a first start, and a stroke across the page's middle.
    const int cy = (paper.top + paper.bottom) / 2;
    x.Move((paper.left + paper.right) / 2, cy);
    const QImage blank = s.Shot("before_stroke");
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    std::vector<std::pair<int, int>> points;
    for (int k = 0; k <= 40; ++k) points.emplace_back(x0 + (x1 - x0) * k / 40, cy);
    x.Drag(points, 20);
    EXPECT_TRUE(s.AwaitChange(blank, QvBox{x0 - 8, cy - 10, x1 + 8, cy + 10}, 40)) << "the stroke did not show";
    s.Shot("stroke");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  int inked = 0;
  const uint32_t colour = SavedStrokeColour(saved, inked);
  EXPECT_GT(inked, 100) << "the saved 32-bit layer holds no stroke";
  EXPECT_EQ(colour, 0xFF0000u) << std::hex << colour;
}

// Opens the palette's view menu and takes its row'th entry (gray, RGB, HSV, then the areas of red,
// green, blue, hue, saturation and value).
void ChooseColourView(QvXInput &x, QvPageScreen &s, const QvXWindow &f, Window palette, int row) {
  const QvXWindow p = x.Geometry(palette);
  const QvBox client{p.x, p.y + 20, p.x + p.width, p.y + p.height};
  const POINT menu = QvFindPicture(s.Shot("colour_palette"), client, "menu");
  ASSERT_GE(menu.x, 0) << "no view menu button in the colour palette";
  x.Click(menu.x, menu.y);
  x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
  QvSettle(x);
  x.Move(f.x + 20, f.y + f.height - 20);
  QvSettle(x);
  for (int k = 0; k < row; ++k) x.Key(XK_Down);
  s.Shot("view_menu");
  x.Key(XK_Return);
}

TEST_P(ColourStroke, APointOfTheColourAreaDrawsTheStrokeInItsColour) {
  const std::string saved = Home().Tmp() + "/area/area.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QRgb shown = 0;
  {
    QV_START_ON_PAPER(program, f, paper);
    ASSERT_TRUE(NewRasterLayer(f, 32));
    QvSettle(x);
    const Window palette = x.AwaitByName("Colour");
    ASSERT_TRUE(palette) << "no colour palette";
    ChooseColourView(x, s, f, palette, 7);

    // With black current the field of hue 0 runs from grey at its left to red at its right, dark at
    // its bottom: its top rows end in the palette's longest run of strong red. Down that run's right
    // end the field ends where the palette's light face begins.
    int top = -1, right = 0, bottom = 0;
    const auto findField = [&](const QImage &rgb) {
      // The palette grows with its view and may run past the screen's bottom: only what shows counts.
      const QvXWindow grown = x.Geometry(palette);
      const QvBox area{std::max(0, grown.x), grown.y + 20, std::min(rgb.width(), grown.x + grown.width),
                       std::min(rgb.height(), grown.y + grown.height)};
      int longest = 0;
      top = -1;
      for (int y = area.top; y < area.bottom; ++y) {
        int start = -1;
        for (int xx = area.left; xx <= area.right; ++xx) {
          const QRgb c = xx < area.right ? rgb.pixel(xx, y) : qRgb(255, 255, 255);
          const bool red = qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
          if (red && start < 0) start = xx;
          if (!red && start >= 0) {
            if (xx - start > longest) longest = xx - start, top = y, right = xx - 1;
            start = -1;
          }
        }
      }
      if (top < 0 || longest < 12) return false;
      bottom = top;
      while (bottom + 1 < area.bottom) {
        const QRgb c = rgb.pixel(right - 2, bottom + 1);
        if (qRed(c) > 200 && qGreen(c) > 200) break;
        ++bottom;
      }
      return bottom - top > 30;
    };
    const QImage area = s.AwaitShot("area_view", findField);
    ASSERT_TRUE(findField(area)) << "no colour area in the colour palette";
    // Near the right edge, a third of the way down: saturated, two thirds of the value.
    const int px = right - 6, py = top + (bottom - top) / 3;
    shown = area.pixel(px, py);
    std::vector<std::pair<int, int>> path;
    for (int k = 0; k <= 10; ++k) path.emplace_back(px - 30 + 3 * k, bottom - 10 - (bottom - 10 - py) * k / 10);
    x.Drag(path, 30);
    QvSettle(x);
    s.Shot("area_chosen");

    const int cy = (paper.top + paper.bottom) / 2;
    x.Move((paper.left + paper.right) / 2, cy);
    const QImage blank = s.Shot("before_stroke");
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    std::vector<std::pair<int, int>> points;
    for (int k = 0; k <= 40; ++k) points.emplace_back(x0 + (x1 - x0) * k / 40, cy);
    x.Drag(points, 20);
    EXPECT_TRUE(s.AwaitChange(blank, QvBox{x0 - 8, cy - 10, x1 + 8, cy + 10}, 40)) << "the stroke did not show";
    s.Shot("stroke");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  int inked = 0;
  const uint32_t colour = SavedStrokeColour(saved, inked);
  EXPECT_GT(inked, 100) << "the saved 32-bit layer holds no stroke";
  // The field's pixel and the colour taken from the knob round apart by a step at most.
  const int channels[3][2] = {{int(colour >> 16 & 0xFF), qRed(shown)},
                              {int(colour >> 8 & 0xFF), qGreen(shown)},
                              {int(colour & 0xFF), qBlue(shown)}};
  for (const auto &c : channels) EXPECT_LE(std::abs(c[0] - c[1]), 3) << std::hex << colour << " saved, " << shown << " shown";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ColourStroke, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace colourstroke_test
