// A ruler kept inside a raster layer, made from outside on a virtual X server: a page with one raster
// layer opened, the line tool chosen by its key and its ruler mode by its button, a line dragged across
// the page; the line becomes a ruler below the raster layer, no ink, shown over the page in the rulers'
// red. "Rulers hidden" in the layer view takes it off the page; "Rulers in a layer of their own" brings
// it back and shows it as a row of the layer palette below the layer. The pen dragged along the line
// with a mouse that wobbles across it leaves its ink on the ruler's row. Saved and opened again, the
// palette shows the ruler below the layer, the page shows the ruler, and the file holds the one ruler
// there with the ink along it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/journeypage.h"
#include "app/shell/testsupport/optionpalettescreen.h"
#include "app/shell/testsupport/propertypalettescreen.h"

namespace rasterruler_test {

constexpr int kWidth = 1200, kHeight = 1600;
// The line the person draws, page pixels: level, off the page's middle row and column, where the paper
// is looked for.
constexpr double kLeft = 200, kRight = 1000, kRow = 1100;

bool WritePage(const std::string &path) {
  return QvWriteJourneyPage(path, kWidth, kHeight, [](QVPageDocument &page) { return qvAddLayer(page, QVKIND_RASTER_V3, 8, "ink"); });
}

struct Saved {
  bool opened = false;
  int layerized = -1;
  // The rulers kept below the raster layer, their ends in page pixels.
  int rulerLayers = 0;
  std::vector<std::pair<UCPointD, UCPointD>> rulers;
  QvSavedLayer ink;
};

Saved ReadBack(const std::string &path) {
  Saved out;
  {
    QvSavedPage saved(path);
    out.opened = saved.opened;
    QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
    for (int i = 0; layers && i < layers->GetCount(); ++i) {
      QVLayer *l = layers->GetLayer(i);
      if (l->GetName() == UCString("ink")) out.layerized = l->GetLayerizeRuler();
      QVLayer *holder = layers->GetUpperIndentLayer(l);
      auto *rulers = dynamic_cast<QVRulerFunction *>(l);
      if (!rulers || l->IsRulerInLayer() != 1 || !holder || holder->GetName() != UCString("ink")) continue;
      ++out.rulerLayers;
      for (int k = 0; k < rulers->GetRulerCount(); ++k) {
        QVRulerObject *r = rulers->GetRulerObject(k);
        if (r->GetVertexCount() < 2) continue;
        const UCPointD a = r->GetPoint(0), b = r->GetPoint(r->GetVertexCount() - 1);
        out.rulers.emplace_back(UCPointD(a.x / 16, a.y / 16), UCPointD(b.x / 16, b.y / 16));
      }
    }
  }
  for (const QvSavedLayer &l : QvSavedLayers(path, true))
    if (l.name == "ink") out.ink = l;
  return out;
}

// The compact layer dialog's "Rulers in a layer of their own" and "Rulers hidden" boxes, in dialog
// units.
constexpr double kLayerizeX = 10, kLayerizeY = 70, kHiddenY = 83;

// The pixels of the box that show the rulers' red.
int RulerRed(const QImage &shot, const QvBox &b) {
  int n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) n += QvRulerRed(shot.pixel(x, y));
  return n;
}

// The current layer's row of the layer palette, blue, and whether the row below it shows a layer held
// by it: lighter blue, selected through its holder. -1 when no row is current.
int CurrentRow(const QImage &shot, const QvXWindow &layers) {
  for (int py = layers.y; py < layers.y + layers.height; ++py) {
    const QRgb c = shot.pixel(layers.x + layers.width / 2, py);
    if (qBlue(c) > qRed(c) + 40 && qBlue(c) > 200) return py + 6;
  }
  return -1;
}
bool HeldRowBelow(const QImage &shot, const QvXWindow &layers) {
  const int row = CurrentRow(shot, layers);
  if (row < 0) return false;
  for (int py = row + 18; py <= row + 28; ++py) {
    const QRgb c = shot.pixel(layers.x + layers.width / 2, py);
    if (qBlue(c) > qRed(c) + 20 && qBlue(c) > 200) return true;
  }
  return false;
}

class RasterRulerJourney : public QvProgramJourney {
 protected:
  RasterRulerJourney() : QvProgramJourney("rasterruler") {}

  // The pen chosen and dragged along the ruler's row between two page columns, wobbling 10 screen pixels
  // across it; false when the pen was not chosen or no stroke showed.
  template <class ToScreen>
  bool PenAlong(Window options, const ToScreen &screen, double from, double to, const std::string &step) {
    QvXInput &x = X();
    const auto [mx, my] = screen(kWidth / 2.0, kHeight / 2.0);
    if (!ChooseTool(options, "p", "Pen ", mx, my)) return false;
    std::vector<std::pair<int, int>> stroke;
    for (int i = 0; i <= 60; ++i) {
      const auto [px, py] = screen(from + (to - from) * i / 60.0, kRow);
      stroke.emplace_back(px, py + static_cast<int>(std::lround(10 * std::sin(i / 3.0))));
    }
    const auto [cx, cy] = screen((from + to) / 2, kRow);
    const QImage before = Screen().Shot("before_" + step);
    x.Drag(stroke, 12);
    const bool shown = Screen().AwaitChange(before, QvBox{cx - 30, cy - 15, cx + 30, cy + 15}, 20);
    QvSettle(x);
    Screen().Shot(step);
    return shown;
  }
};

TEST_P(RasterRulerJourney, ALineInRulerModeBecomesTheRasterLayersRulerAndThePenFollowsIt) {
  const std::string start = Home().Tmp() + "/ink.qpg", saved = Home().Tmp() + "/ruled/ruled.qpg";
  ASSERT_TRUE(WritePage(start));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper, {start});
    const QvPaperMap screen(paper, kWidth);
    const Window options = x.AwaitByName("options");
    ASSERT_TRUE(options) << "no tool option palette";
    const auto [mx, my] = screen(kWidth / 2.0, kHeight / 2.0);

    // The line tool, and its ruler mode: the second of the creation buttons, which lie above the width
    // edit, the pane's first (at 36, 20 of 50 x 12 dialog units; the button's middle at 27, 10).
    ASSERT_TRUE(ChooseTool(options, "u", "Line", mx, my)) << x.Name(options);
    const QvXWindow pane = x.Geometry(options);
    std::vector<QvBox> edits;
    s.AwaitShot("line_tool", [&](const QImage &shot) {
      const int below = FindTabs(shot, pane).edge + 2;
      edits = QvEditBoxes(shot, QvBox{pane.x + 20, below, pane.x + pane.width - 60, pane.y + pane.height - 4});
      return !edits.empty();
    });
    ASSERT_FALSE(edits.empty()) << "no width edit in the line tool's pane";
    const QvBox width = edits[0];
    const POINT rulerMode{width.left - static_cast<int>(std::lround(9 * width.Width() / 50.0)),
                          width.top - static_cast<int>(std::lround(10 * width.Height() / 12.0))};
    const QImage unpressed = s.Last();
    x.Click(rulerMode.x, rulerMode.y);
    EXPECT_TRUE(s.AwaitChange(unpressed, QvBox{rulerMode.x - 8, rulerMode.y - 8, rulerMode.x + 8, rulerMode.y + 8}, 3))
        << "the ruler mode button did not go down";
    s.Shot("ruler_mode");

    // The line dragged level across the page: a ruler, no ink.
    const auto [ax, ay] = screen(kLeft, kRow);
    const auto [bx, by] = screen(kRight, kRow);
    const QvBox along{ax + 20, ay - 4, bx - 20, ay + 4};
    const QImage before = s.Shot("before_line");
    DragLine(ax, ay, bx, by);
    const QImage ruled = s.Shot("ruler");
    EXPECT_EQ(QvBlack(ruled, along), QvBlack(before, along)) << "the line was drawn as ink";
    const auto shown = [&](const QImage &shot) { return RulerRed(shot, along) > along.Width() / 2; };
    EXPECT_TRUE(shown(ruled)) << "the ruler does not show on the page";

    // The layer view's "Rulers in a layer of their own": the ruler shows as a row below the raster
    // layer's.
    const Window layersWindow = x.AwaitByName("Layers");
    ASSERT_TRUE(layersWindow) << "no layer palette";
    const QvXWindow layers = x.Geometry(layersWindow);
    const Window property = QvShowPropertyPalette(x);
    ASSERT_TRUE(property);
    x.Move(f.x + 20, f.y + f.height - 20);
    QvSettle(x);
    const QImage folded = s.Shot("layer_view");
    EXPECT_FALSE(HeldRowBelow(folded, layers)) << "the raster layer shows its rulers before it is asked to";
    const QvPropertyDialogPlace place{x.Geometry(property)};
    const POINT hidden = place.At(kLayerizeX, kHiddenY);
    x.Click(hidden.x, hidden.y);
    EXPECT_FALSE(shown(s.AwaitShot("rulers_hidden", [&](const QImage &shot) { return !shown(shot); })))
        << "\"Rulers hidden\" left the ruler on the page";
    x.Move(f.x + 20, f.y + f.height - 20);
    QvSettle(x);
    // Rulers in a layer of their own are never hidden.
    const POINT box = place.At(kLayerizeX, kLayerizeY);
    x.Click(box.x, box.y);
    EXPECT_TRUE(HeldRowBelow(s.AwaitShot("ruler_row", [&](const QImage &shot) { return HeldRowBelow(shot, layers); }), layers))
        << "no row showed below the raster layer";
    EXPECT_TRUE(shown(s.AwaitShot("rulers_shown", shown))) << "the ruler did not come back with its row";

    ASSERT_TRUE(PenAlong(options, screen, kLeft + 100, kRight - 100, "stroke"));
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    s.QuitProgram(program, f);
  }
  {
    // Opened again, the palette shows the ruler below the raster layer.
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnPaper(program, f, {saved});
    ASSERT_GT(paper.Width(), 0);
    const Window layersWindow = x.AwaitByName("Layers");
    ASSERT_TRUE(layersWindow) << "no layer palette";
    const QvXWindow layers = x.Geometry(layersWindow);
    EXPECT_TRUE(HeldRowBelow(s.AwaitShot("reopened", [&](const QImage &shot) { return HeldRowBelow(shot, layers); }), layers))
        << "the reopened page shows no ruler below the raster layer";
    // The ruler on the page, clear of the stroke along its middle.
    const double scale = double(paper.Width() + 1) / kWidth;
    const auto sx = [&](double px) { return paper.left + static_cast<int>(std::lround(px * scale)); };
    const int y = paper.top + static_cast<int>(std::lround(kRow * scale));
    const QvBox end{sx(kLeft) + 4, y - 4, sx(kLeft + 100) - 4, y + 4};
    const auto endShown = [&](const QImage &shot) { return RulerRed(shot, end) > end.Width() / 2; };
    EXPECT_TRUE(endShown(s.AwaitShot("reopened_ruler", endShown))) << "the reopened page does not show the ruler";
    s.QuitProgram(program, f);
  }

  const Saved back = ReadBack(saved);
  ASSERT_TRUE(back.opened);
  EXPECT_EQ(back.layerized, 1) << "the raster layer does not show its rulers as a layer";
  EXPECT_EQ(back.rulerLayers, 1) << "no ruler layer kept inside the raster layer";
  ASSERT_EQ(back.rulers.size(), 1u) << "the raster layer should hold the one ruler";
  const auto &[a, b] = back.rulers[0];
  EXPECT_NEAR(std::min(a.x, b.x), kLeft, 8);
  EXPECT_NEAR(std::max(a.x, b.x), kRight, 8);
  EXPECT_NEAR(a.y, kRow, 4);
  EXPECT_NEAR(b.y, kRow, 4);
  // Every ink pixel lies on the ruler's row within the pen's half width and 2 pixels, though the mouse
  // wandered 10 screen pixels off it.
  ASSERT_GE(back.ink.width, kWidth) << "no ink layer on the saved page";
  const double row = (a.y + b.y) / 2;
  int inked = 0, width = 0;
  double farthest = 0;
  for (int py = 0; py < back.ink.height; ++py)
    for (int px = 0; px < back.ink.width; ++px) {
      if (back.ink.Ink(px, py) <= 128) continue;
      ++inked;
      farthest = std::max(farthest, std::fabs(py + 0.5 - row));
    }
  for (int py = static_cast<int>(row) - 40; py <= row + 40; ++py) width += back.ink.Ink(kWidth / 2, py) > 128;
  ASSERT_GT(inked, 200) << "the stroke left no ink";
  ASSERT_GT(width, 0) << "no ink at the line's middle";
  EXPECT_LE(farthest, width / 2.0 + 2) << "ink off the ruler; the pen is " << width << " pixels wide";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RasterRulerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace rasterruler_test
