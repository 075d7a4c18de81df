// The white cell of the assistant's colour set picked with real clicks, driven from outside on a virtual
// X server: on a new 2-bit layer the sub colour takes it, the colour palette shows it current at 100 %
// and a pen stroke draws white; on a new 1-bit layer, which draws black ink and transparency only, the
// drawing colour takes it as no ink at all (0 %), and a stroke leaves the layer empty. The page is saved
// and each layer's pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/assistantpanel.h"

namespace colourcells_test {

class ColourCells : public QvProgramJourney {
 protected:
  ColourCells() : QvProgramJourney("colourcells") {}
};

// What the colour palette shows: which chip has the red frame of the current slot (-1 none), how light
// that chip is inside (0 black to 255 white, the checkerboard of no ink in between), and where the gray
// slider's knob sits along its bar (0 left end, 1 right end; -1 when no knob was found).
struct ColourPaletteState {
  int current = -1;
  int inside = -1;
  double knob = -1;
};

ColourPaletteState ReadColourPalette(const QImage &shot, const QvXWindow &p) {
  ColourPaletteState out;
  const int right = std::min(shot.width(), p.x + p.width), bottom = std::min(shot.height(), p.y + p.height);
  const auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 60; };
  const auto light = [&](int x, int y) { return qGray(shot.pixel(x, y)) > 200; };
  // The chips' row: the red frame's box.
  QvBox red{right, bottom, -1, -1};
  for (int y = p.y; y < std::min(bottom, p.y + 70); ++y)
    for (int x = p.x; x < right; ++x)
      if (const QRgb c = shot.pixel(x, y); qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60)
        red = QvBox{std::min(red.left, x), std::min(red.top, y), std::max(red.right, x), std::max(red.bottom, y)};
  if (red.right > red.left + 10 && red.bottom > red.top + 10) {
    // Chips at 4, 36 and 71 of the drawing colour view, 30 wide, a few pixels in from the palette's edge.
    const int at = red.left - p.x;
    out.current = at < 35 ? 0 : at < 68 ? 1 : 2;
    long sum = 0, n = 0;
    for (int y = red.top + 4; y <= red.bottom - 4; ++y)
      for (int x = red.left + 4; x <= red.right - 4; ++x) sum += qGray(shot.pixel(x, y)), ++n;
    out.inside = static_cast<int>(sum / n);
  }
  // The slider's bar: framed by a long dark row above and below; its knob is the columns light from top
  // to bottom inside the frame (the checkerboard and the black end are never light all the way down).
  for (int top = std::max(p.y, red.bottom + 1); top < bottom; ++top) {
    int first = -1, last = -1;
    for (int x = p.x; x < right; ++x)
      if (dark(x, top)) last = x, first = first < 0 ? x : first;
    if (last - first < 100) continue;
    int low = top + 1;
    while (low < bottom && !dark((first + last) / 2, low)) ++low;
    if (low - top < 8) continue;
    std::vector<int> knob;
    for (int x = first; x <= last; ++x) {
      int n = 0;
      for (int y = top + 1; y < low; ++y) n += light(x, y);
      if (n * 10 >= (low - top - 1) * 9) knob.push_back(x);
    }
    if (!knob.empty()) out.knob = (knob[knob.size() / 2] - first) / static_cast<double>(last - first);
    break;
  }
  return out;
}

TEST_P(ColourCells, TheWhiteCellIsWhiteInkAtFullOnATwoBitLayerAndNoInkOnAOneBitLayer) {
  const std::string saved = Home().Tmp() + "/cells/cells.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    QvXWindow f;
    const QvBox first = StartOnPaper(program, f);
    ASSERT_GT(first.Width(), 0);
    const Window palette = x.AwaitByName("Colour"), history = x.AwaitByName("History");
    ASSERT_TRUE(palette && history) << "no colour or history palette";

    // The assistant at the frame's left, its colour set below the drawing tab's tools.
    POINT a{};
    ASSERT_TRUE(QvShowAssistant(x, s, f, a)) << "Window, Assistant showed no panel";
    // The panel pushes the page window right by its width and the palettes cover most of the paper:
    // the strokes go into the first tall white run right of the panel.
    const QImage beside = s.Shot("paper_beside_panel");
    QvBox paper{};
    const int row = first.top + first.Height() * 5 / 8;
    for (int px = a.x + kQvAssistantWidth; px < f.x + f.width && paper.Width() < 40; ++px) {
      const QvBox run = QvPaperAround(beside, px, row);
      if (run.Width() >= 40 && run.Height() >= first.Height() / 2) paper = run;
      else if (run.Width() > 0) px = run.right;
    }
    ASSERT_GE(paper.Width(), 40) << "no paper beside the assistant";
    // The colour set's second cell, white, of 12-pixel cells 13 apart.
    const POINT white{a.x + 13 + 6, a.y + kQvAssistantTabTop + 240 + 51 + 6};

    // A stroke across the page at the row's height; the History's new row tells it was taken.
    const auto stroke = [&](int eighth, const std::string &step) {
      const QvXWindow h = x.Geometry(history);
      const QvBox rows{h.x, h.y, h.x + h.width - 1, h.y + h.height - 1};
      const QImage before = s.Shot(step + "_before");
      const int y = paper.top + paper.Height() * eighth / 8;
      DragLine(paper.left + paper.Width() / 4, y, paper.right - paper.Width() / 4, y);
      EXPECT_TRUE(s.AwaitChange(before, rows, 20)) << step << ": the History did not take the stroke";
      s.Shot(step);
    };

    ASSERT_TRUE(NewRasterLayer(f, 2));
    QvSettle(x);
    x.Click(white.x, white.y);
    QvSettle(x);
    ColourPaletteState shown = ReadColourPalette(s.Shot("white_on_2_bits"), x.Geometry(palette));
    EXPECT_EQ(shown.current, 1) << "2 bits: the sub colour is not current";
    EXPECT_GT(shown.inside, 240) << "2 bits: the current chip is not white";
    EXPECT_GT(shown.knob, 0.9) << "2 bits: the field does not show 100 %";
    stroke(3, "stroke_2_bits");

    // A 1-bit layer has no sub colour: the drawing colour becomes current, then takes the white cell.
    ASSERT_TRUE(NewRasterLayer(f, 1));
    QvSettle(x);
    shown = ReadColourPalette(s.Shot("on_1_bit"), x.Geometry(palette));
    EXPECT_EQ(shown.current, 0) << "1 bit: the drawing colour is not current";
    x.Click(white.x, white.y);
    QvSettle(x);
    shown = ReadColourPalette(s.Shot("white_on_1_bit"), x.Geometry(palette));
    EXPECT_EQ(shown.current, 0) << "1 bit: the drawing colour is not current";
    EXPECT_GT(shown.inside, 100) << "1 bit: the drawing colour still shows black ink";
    EXPECT_GE(shown.knob, 0);
    EXPECT_LT(shown.knob, 0.1) << "1 bit: the field does not show 0 %";
    stroke(5, "stroke_1_bit");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  // Each pixel's distance from the empty layer: on 2 bits white (2) lies 170 from transparent (0) and
  // black (3) 255; on 1 bit black (1) 255.
  const auto count = [](const QvSavedLayer &layer, int ink) { return std::count(layer.ink.begin(), layer.ink.end(), ink); };
  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved, true);
  const auto two = std::find_if(layers.begin(), layers.end(), [](const QvSavedLayer &l) { return l.name == "Layer 2"; });
  const auto one = std::find_if(layers.begin(), layers.end(), [](const QvSavedLayer &l) { return l.name == "Layer 3"; });
  ASSERT_TRUE(two != layers.end() && one != layers.end()) << "the new layers were not saved";
  EXPECT_EQ(two->bits, 2);
  EXPECT_GT(count(*two, 170), 1000) << "the 2-bit layer holds no white stroke";
  EXPECT_EQ(count(*two, 255), 0) << "the 2-bit layer holds black";
  EXPECT_EQ(one->bits, 1);
  EXPECT_EQ(one->drawn, 0) << "the 1-bit layer holds ink";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ColourCells, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace colourcells_test
