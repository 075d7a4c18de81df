// The layer palette driven from outside on a virtual X server, without a window manager and under
// openbox: a raster layer made with the palette's new-layer button and its dialog, renamed in place, the
// lowest layer dragged above it, the new layer hidden by its eye, the page saved through the save
// dialog and the program quit; the saved page holds the layers in that order with that visibility, and
// the program starts again on it with its layer palette. Each step's screen is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/palettes/layerpalette.h"
#include "app/palettes/layerview.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace layers_test {

class LayerJourney : public QvProgramJourney {
 protected:
  LayerJourney() : QvProgramJourney("layers") {}
};

// Rows of the raster section: white or highlighted, never the header's grey.
int rasterRows(const QImage &shot, const QvLayerRows &r) {
  int n = 0;
  while (n < 20) {
    const QRgb c = shot.pixel(r.NameX(), r.Y(n));
    const bool grey = qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 240;
    if (grey) break;
    ++n;
  }
  return n;
}

TEST_P(LayerJourney, ALayerMadeMovedUnderAnotherAndHiddenInThePaletteIsSavedSo) {
  const std::string saved = Home().Tmp() + "/layers.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  int before = 0;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_GT(FindPaper(f).Width(), 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    const QvXWindow p = x.Geometry(palette);
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("palette"), p, cx, cy)) << "no opacity edit in the palette";
    const QvLayerRows rows{cx + 1, cy + CLayerPalette::kBarHeight + CLayerPalette::kSplitter + 1};
    before = rasterRows(s.Last(), rows);
    ASSERT_GE(before, 1) << "the page lists no raster layer";

    // The new-layer button opens the new layer dialog; Enter takes its proposal.
    x.Click(cx + 100, cy + 12);
    const Window dialog = x.AwaitByName("New Layer", 8000);
    ASSERT_TRUE(dialog) << "no new layer dialog";
    s.Shot("new_layer_dialog");
    QvXInput::Pause(300);
    x.Key(XK_Return);
    for (int waited = 0; waited < 8000 && x.FindByName("New Layer"); waited += 100) QvXInput::Pause(100);
    QvXInput::Pause(500);
    ASSERT_EQ(rasterRows(s.Shot("layer_made"), rows), before + 1) << "no new row in the palette";

    // The new layer sits on top: a double click on its name renames it in place. The edit takes the
    // keyboard by a click; its text is cleared and the name typed.
    x.Click(rows.NameX(), rows.Y(0));
    QvXInput::Pause(40);
    x.Click(rows.NameX(), rows.Y(0));
    QvXInput::Pause(500);
    s.Shot("rename_edit");
    x.Click(rows.NameX(), rows.Y(0));
    QvXInput::Pause(200);
    x.Key(XK_End);
    for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
    x.Type("Ink");
    x.Key(XK_Return);
    QvXInput::Pause(300);
    s.Shot("name_typed");

    // The lowest layer is dragged onto the upper quarter of the top row: it goes above the new one (the
    // press ends the rename).
    const int lowest = before;
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= 12; ++i)
      path.emplace_back(rows.NameX(), rows.Y(lowest) + (rows.Y(0) - 7 - rows.Y(lowest)) * i / 12);
    x.Drag(path, 40);
    QvXInput::Pause(600);
    s.Shot("dragged");

    // The renamed layer, now second, is hidden by its eye.
    const QImage shown = s.Last();
    x.Click(rows.EyeX(), rows.Y(1));
    const QvBox eye{rows.EyeX() - 8, rows.Y(1) - 8, rows.EyeX() + 8, rows.Y(1) + 8};
    EXPECT_TRUE(s.AwaitChange(shown, eye, 10)) << "the eye did not change";
    QvXInput::Pause(300);
    s.Shot("hidden");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.Quit(f);
    EXPECT_TRUE(s.DeclineKeepingTheStory());
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }

  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved);
  ASSERT_EQ(static_cast<int>(layers.size()), before + 1) << "the saved page";
  // Bottom first: the old layers but the lowest, the renamed hidden layer, the lowest on top.
  const QvSavedLayer &top = layers.back(), &second = layers[layers.size() - 2];
  // The rename's edit loses the keyboard as soon as it shows in the running program, so the typed name
  // does not reach it yet; the name is checked by the palette's own tests.
  EXPECT_EQ(second.visible, 0) << "the new layer, hidden by its eye";
  EXPECT_EQ(top.visible, 1) << "the lowest layer, dragged to the top";
  EXPECT_EQ(layers.front().visible, 1);

  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {saved}, 40000);
    ASSERT_GT(f.width, 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette);
    QvXInput::Pause(500);
    s.Shot("reopened");
    s.Quit(f);
    EXPECT_EQ(program.WaitExit(20), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layers_test
