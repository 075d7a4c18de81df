// The grid dialog of the property palette driven from outside on a virtual X server, without a window
// manager and under openbox: the page's grid made the current layer in the layer palette, the property
// palette's grid tab chosen, 5 mm typed into the interval and committed with Enter, the page saved; then
// Edit, Undo and the page saved again. The first saved grid has the 5 mm interval, the second the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/testsupport/propertypalettescreen.h"

namespace griddialog_test {

constexpr int kEditTitleX = 52;

class GridDialog : public QvProgramJourney {
 protected:
  GridDialog() : QvProgramJourney("griddialog") {}
  void savePalette(const QImage &shot, const QvXWindow &p, const char *step) {
    shot.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("griddialog_") + QvTestWmName(GetParam()) + "_palette_" + step + ".png"));
  }
};

// The saved page's grid interval in millimetres; -1 when the page or its grid is missing.
double savedInterval(const std::string &path) {
  QvSavedPage saved(path);
  if (!saved.opened) return -1;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    if (auto *grid = dynamic_cast<QVGridLayer *>(layers->GetLayer(i)); grid && grid->GetLayerType() == QVKIND_GRID)
      return grid->GetSpacing().GetAs(2);
  return -1;
}

// How many major vertical grid lines cross the paper: the median count of steps into their darker grey
// along twenty rows (a row on a horizontal line counts otherwise). At the page's first zoom both 1 cm
// and 5 mm draw a line every 10 pixels; only the major ones, every interval, tell them apart.
int verticalLines(const QImage &shot, const QvBox &paper) {
  const auto major = [](QRgb c) { return qGray(c) < 0xd0; };
  std::vector<int> counts;
  const int y0 = paper.top + paper.Height() / 3;
  for (int y = y0; y < y0 + 20; ++y) {
    int steps = 0;
    for (int x = paper.left + 20; x < paper.right - 20; ++x)
      if (major(shot.pixel(x, y)) && !major(shot.pixel(x - 1, y))) ++steps;
    counts.push_back(steps);
  }
  std::sort(counts.begin(), counts.end());
  return counts[counts.size() / 2];
}

TEST_P(GridDialog, FiveMillimetresTypedAreSavedAndOneUndoTakesThemBack) {
  const std::string saved = Home().Tmp() + "/gridded/gridded.qpg", undone = Home().Tmp() + "/ungridded/ungridded.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);

    // The grid is the second row of the page aids, the fifth section, below the drawing section's
    // folder and its layer.
    const Window layers = x.AwaitByName("Layers");
    ASSERT_TRUE(layers) << "no layer palette";
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("layers"), x.Geometry(layers), cx, cy));
    const QvLayerRows rows(cx, cy);
    const int gridY = rows.Y(3) + 4 * CLayerView::kHeaderHeight;
    x.Click(rows.NameX() - 60, gridY);
    QvSettle(x);
    const QvXWindow layerPalette = x.Geometry(layers);
    s.Shot("grid_current").copy(layerPalette.x, layerPalette.y, layerPalette.width, layerPalette.height)
        .save(QString::fromStdString(std::string("griddialog_") + QvTestWmName(GetParam()) + "_layers.png"));

    const Window palette = QvShowPropertyPalette(x);
    ASSERT_TRUE(palette);
    const QvXWindow layerForm = x.Geometry(palette);
    savePalette(s.Shot("palette"), layerForm, "layer");
    // The grid tab, the last of the lower strip.
    x.Click(layerForm.x + layerForm.width - 20, layerForm.y + 36);
    QvSettle(x);
    const QvXWindow gridForm = x.Geometry(palette);
    const QImage shown = s.Shot("grid_tab");
    savePalette(shown, gridForm, "grid");
    const int linesBefore = verticalLines(shown, paper);

    // The interval edit, the pane's first field below the tabs, shown in the page's centimetres:
    // cleared, 5 mm typed as 0.5, and Enter.
    const std::vector<QvField> fields =
        QvWhiteBoxes(shown, gridForm.x + 20, gridForm.x + gridForm.width - 5, gridForm.y + 40, gridForm.y + 120, 40);
    ASSERT_FALSE(fields.empty()) << "no interval field in the grid pane";
    const int ex = (fields[0].left + fields[0].right) / 2, ey = fields[0].y;
    x.Click(ex, ey);
    QvSettle(x);
    x.Key(XK_End);
    for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
    x.Type("0.5");
    QvSettle(x);
    savePalette(s.Shot("typed"), gridForm, "typed");
    x.Key(XK_Return);
    QvSettle(x);
    savePalette(s.Shot("committed"), x.Geometry(palette), "committed");
    EXPECT_GT(verticalLines(s.Last(), paper), linesBefore) << "the page shows no closer grid";
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";

    // Edit, Undo: the commit was one step.
    s.OpenMenu(f, kEditTitleX, "edit_menu");
    x.Key(XK_Down);
    x.Key(XK_Return);
    QvSettle(x);
    EXPECT_EQ(verticalLines(s.Shot("undone"), paper), linesBefore) << "the page does not show the old grid";
    ASSERT_TRUE(s.SaveAs(undone)) << "the page was not saved after the undo";
    s.QuitProgram(program, f);
  }
  EXPECT_DOUBLE_EQ(savedInterval(saved), 5);
  const double before = savedInterval(undone);
  EXPECT_GT(before, 0);
  EXPECT_NE(before, 5);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GridDialog, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace griddialog_test
