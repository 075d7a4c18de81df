// Strokes on raster layers of each depth a person can add to the first page, driven from outside on a
// virtual X server, without a window manager and under openbox: Layer, New with the depth chosen in the
// new-layer dialog, a mouse stroke seen as it is drawn, undone and redone by keys, the page saved and
// the program started again on it. Each step's screen is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

class LayerDepths : public QvProgramJourney {
 protected:
  LayerDepths() : QvProgramJourney("layerdepths") {}
};

TEST_P(LayerDepths, StrokesOnNew8And32BitLayersShowAsDrawnAndComeBackFromTheSavedPage) {
  const std::string saved = Home().Tmp() + "/depths/depths.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const int depths[] = {8, 32};
  {
    QV_START_ON_PAPER(program, f, paper);

    for (size_t i = 0; i < std::size(depths); ++i) {
      const std::string depth = std::to_string(depths[i]);
      SCOPED_TRACE(depth + "-bit layer");
      ASSERT_TRUE(NewRasterLayer(f, depths[i]));

      // The pen, chosen once by its key over the page (again it would pass to the next pen), and a stroke
      // of 40 moves across the layer's own third of the page.
      const int cy = paper.top + paper.Height() * static_cast<int>(i + 1) / 3;
      x.Move((paper.left + paper.right) / 2, cy);
      if (i == 0) x.Key(XK_p);
      const QImage blank = s.Shot("layer_" + depth);
      const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
      std::vector<std::pair<int, int>> points;
      for (int k = 0; k <= 40; ++k) points.emplace_back(x0 + (x1 - x0) * k / 40, cy - 10 + 20 * k / 40);
      const QvBox stroke{x0 - 8, cy - 18, x1 + 8, cy + 18};
      x.Drag(points, 20);
      const bool shown = s.AwaitChange(blank, stroke, 40);
      // The view draws a stroke in parts: the screen is read once the whole of it can show.
      const auto inkIs = [&](auto test) {
        return [&, test](const QImage &shot) { return test(QvNewInk(blank, shot, stroke)); };
      };
      s.AwaitShot("stroke_" + depth, inkIs([&](int n) { return n > (x1 - x0) / 2; }));
      EXPECT_TRUE(shown) << "the stroke did not show as it was drawn";
      const int ink = QvNewInk(blank, s.Last(), stroke);
      EXPECT_GT(ink, (x1 - x0) / 2) << "too little of the stroke shows";

      x.Key(XK_z, {XK_Control_L});
      s.AwaitShot("undone_" + depth, inkIs([&](int n) { return n < ink / 10; }));
      EXPECT_LT(QvNewInk(blank, s.Last(), stroke), ink / 10) << "the stroke stayed after Ctrl+Z";
      x.Key(XK_y, {XK_Control_L});
      s.AwaitShot("redone_" + depth, inkIs([&](int n) { return n > ink / 2; }));
      EXPECT_GT(QvNewInk(blank, s.Last(), stroke), ink / 2) << "the stroke did not come back with Ctrl+Y";
    }

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved);
  for (int depth : depths) {
    int drawn = -1;
    for (const QvSavedLayer &layer : layers)
      if (layer.bits == depth) drawn = std::max(drawn, layer.drawn);
    EXPECT_GT(drawn, 20) << "the saved " << depth << "-bit layer holds no stroke";
  }

  QvProgram again;
  const QvXWindow f = StartProgram(again, {saved}, 8000);
  ASSERT_GT(f.width, 0);
  // The page fills the height of its window, below the window's caption and left of the palettes: the
  // 8-bit stroke lies in its upper half, the 32-bit one in the lower. It renders after the window shows.
  const int top = f.y + 105, bottom = f.y + 715, middle = (top + bottom) / 2;
  s.AwaitShot("reopened", [&](const QImage &shot) {
    return QvBlack(shot, QvBox{f.x + 80, top, f.x + 1150, middle}) > 60 &&
           QvBlack(shot, QvBox{f.x + 80, middle, f.x + 1150, bottom}) > 60;
  });
  EXPECT_GT(QvBlack(s.Last(), QvBox{f.x + 80, top, f.x + 1150, middle}), 60) << "the reopened 8-bit stroke is missing";
  EXPECT_GT(QvBlack(s.Last(), QvBox{f.x + 80, middle, f.x + 1150, bottom}), 60) << "the reopened 32-bit stroke is missing";
  s.QuitProgram(again, f, QvPageScreen::AtQuit::kNothing, "the program started on the saved page");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayerDepths, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
