// A curve ruler made and followed from outside on a virtual X server: a page with an empty raster layer
// and an empty ruler layer opened; the ruler layer made current in the layer palette, the curve tool
// chosen by its key, a curve dragged and bent with a click, which makes it a curve ruler and turns
// snapping on; the export dialog's preview shows the page without the ruler until it is cancelled; the raster layer made current again, the pen chosen and a stroke dragged along the curve with a mouse that wobbles
// across it. Read back, the page holds the curve ruler, and the stroke's ink lies on the ruler's curve,
// from near its start to past its top, and nowhere near the curve's control point. Then Filter, Render
// Vanishing Point: greyed on the raster layer, with the status bar telling what it needs; on the ruler
// layer its dialog opens, two clicks on the page place two vanishing points, "Draw into the layer" and OK
// keep them: the page holds a perspective ruler with the two points where they were clicked, its sub-lines
// drawn into the ruler layer; one Ctrl+Z then takes back that step alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/testsupport/rulerpage.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace rulercurve_test {

constexpr int kWidth = 1200, kHeight = 1600;
// The curve the person draws, page pixels: from A to B, bent by a click at C. The paper is looked for
// about the page's middle, which the curve leaves clear.
constexpr double kAx = 200, kAy = 1100, kBx = 1000, kBy = 1100, kCx = 600, kCy = 300;

bool WritePage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, kWidth, kHeight);
  QVLayer *ink = qvAddLayer(page, QVKIND_RASTER_V3, 8, "ink");
  QVLayer *rulers = qvAddLayer(page, QVKIND_RULER, 8, "Rulers");
  if (!ink || !rulers) return false;
  page.GetLayerArray()->SetCurrentLayer(ink, 0, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file) != 0;
}

UCPointD Quad(const UCPointD &a, const UCPointD &c, const UCPointD &b, double t) {
  const double u = 1 - t;
  return UCPointD(u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y);
}

struct Saved {
  int curveRulers = 0;
  std::vector<UCPointD> vertices;  // page pixels
  int perspectiveRulers = 0;
  std::vector<UCPointD> vanishing;  // page pixels
  QvSavedLayer ink;
  long rulerInk = 0;  // drawn pixels of the ruler layer's own image
};

Saved ReadBack(const std::string &path) {
  Saved out;
  {
    QvSavedPage saved(path);
    for (QVRulerObject *r : QvRulerObjects(saved.opened ? saved.page.GetLayerArray() : nullptr)) {
      if (auto *v = r->GetType() == 6 ? dynamic_cast<QVRulerVanishV3 *>(r) : nullptr) {
        ++out.perspectiveRulers;
        for (int i = 0; i < v->GetVanishCount(); ++i)
          out.vanishing.emplace_back(v->GetVanishPointInfoDirect(i)->position.x / 16,
                                     v->GetVanishPointInfoDirect(i)->position.y / 16);
      }
      if (r->GetType() != 1) continue;
      ++out.curveRulers;
      for (int v = 0; v < r->GetVertexCount(); ++v) out.vertices.emplace_back(r->GetPoint(v).x / 16, r->GetPoint(v).y / 16);
    }
  }
  for (const QvSavedLayer &l : QvSavedLayers(path, true)) {
    if (l.name == "ink") out.ink = l;
    if (l.name == "Rulers") out.rulerInk = l.drawn;
  }
  return out;
}

// The vanishing points the person places, page pixels, above the curve.
const std::pair<double, double> kVanish[2] = {{250, 150}, {950, 150}};
// The Filter menu's title, and the vanishing-point dialog's OK (200 x 132 dialog units).
constexpr int kFilterTitleX = 322;
const QvStartupQuestion kVanishOk{"Vanishing Point", "OK", 200, 132, RECT{88, 111, 138, 125}};
const QvStartupQuestion kDrawLines{"Vanishing Point", "", 200, 132, RECT{100, 61, 195, 73}};
// The export dialog (430 x 248): its Preview box, and Cancel.
const QvStartupQuestion kExportPreview{"Export Image", "", 430, 248, RECT{258, 142, 338, 152}};
const QvStartupQuestion kExportCancel{"Export Image", "Cancel", 430, 248, RECT{373, 226, 423, 240}};

class RulerCurveJourney : public QvProgramJourney {
 protected:
  RulerCurveJourney() : QvProgramJourney("rulercurve") {}
};

TEST_P(RulerCurveJourney, AStrokeSnappedToADrawnCurveRulerLiesOnTheCurve) {
  const std::string start = Home().Tmp() + "/blank.qpg", saved = Home().Tmp() + "/curve/curve.qpg",
                    undone = Home().Tmp() + "/undone/undone.qpg";
  ASSERT_TRUE(WritePage(start));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper, {start});
    const QvPaperMap screen(paper, kWidth);
    const Window options = x.AwaitByName("options");
    ASSERT_TRUE(options) << "no tool option palette";
    const auto [mx, my] = screen(kWidth / 2.0, kHeight / 2.0);

    // The layer palette: the current layer's row is the blue one; the ruler layer's row lies two rows
    // below the raster layer's, past the selection's category.
    const Window layersWindow = x.AwaitByName("Layers");
    ASSERT_TRUE(layersWindow) << "no layer palette";
    const QvXWindow layers = x.Geometry(layersWindow);
    const QImage first = s.Shot("layers");
    int inkRow = -1;
    for (int py = layers.y; py < layers.y + layers.height && inkRow < 0; ++py) {
      const QRgb c = first.pixel(layers.x + layers.width / 2, py);
      if (qBlue(c) > qRed(c) + 40 && qBlue(c) > 200) inkRow = py + 6;
    }
    ASSERT_GT(inkRow, 0) << "the layer palette shows no current layer";
    const int rulerRow = inkRow + 48, rowX = layers.x + layers.width / 2;
    x.Click(rowX, rulerRow);
    EXPECT_TRUE(s.AwaitChange(first, QvBox{rowX - 5, inkRow - 4, rowX + 5, inkRow + 4}, 3, 3000))
        << "the ruler layer did not become current";
    s.Shot("ruler_layer");

    // The curve tool: on a ruler layer its shape becomes a ruler.
    ASSERT_TRUE(ChooseTool(options, "u", "Curve", mx, my)) << x.Name(options);

    // The curve: dragged from A to B, then bent by a click at C.
    const auto [ax, ay] = screen(kAx, kAy);
    const auto [bx, by] = screen(kBx, kBy);
    const auto [cx, cy] = screen(kCx, kCy);
    std::vector<std::pair<int, int>> line;
    for (int i = 0; i <= 20; ++i) line.emplace_back(ax + (bx - ax) * i / 20, ay + (by - ay) * i / 20);
    x.Drag(line, 20);
    QvSettle(x);
    s.Shot("curve_line");
    const QImage straight = s.Last();
    x.Move(cx, cy);
    QvSettle(x);
    x.Click(cx, cy);
    const auto [tx, ty] = screen(kCx, (kAy + kCy) / 2);
    EXPECT_TRUE(s.AwaitChange(straight, QvBox{tx - 20, ty - 20, tx + 20, ty + 20}, 5)) << "no curve ruler showed";
    QvSettle(x);
    s.Shot("curve_ruler");

    // File, Export, Export Image with its Preview ticked: the page view shows the output, which holds no
    // ruler; Cancel brings the ruler back.
    s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu_export");
    for (int i = 0; i < 11; ++i) x.Key(XK_Down);
    x.Key(XK_Right);
    QvSettle(x);
    x.Key(XK_Down);
    x.Key(XK_Return);
    const Window exporting = x.AwaitByName(kExportPreview.name, 10000);
    ASSERT_TRUE(exporting) << "no export dialog";
    QvSettle(x);
    const QvXWindow shown = x.Geometry(exporting);
    // The ruler's red where the curve runs clear of the dialog.
    const auto rulerRed = [&](const QImage &shot) {
      long n = 0;
      for (int k = 0; k <= 100; ++k) {
        const UCPointD q = Quad(UCPointD(kAx, kAy), UCPointD(kCx, kCy), UCPointD(kBx, kBy), k / 100.0);
        const auto [qx, qy] = screen(q.x, q.y);
        if (qx > shown.x - 10 && qx < shown.x + shown.width + 10 && qy > shown.y - 10 && qy < shown.y + shown.height + 10)
          continue;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) n += QvRulerRed(shot.pixel(qx + dx, qy + dy));
      }
      return n;
    };
    EXPECT_GT(rulerRed(s.Shot("export_dialog")), 0) << "the ruler does not show beside the dialog";
    const POINT tick = QvQuestionButtonCentre(x, QvShownQuestion{exporting, &kExportPreview});
    x.Click(tick.x, tick.y);
    EXPECT_EQ(rulerRed(s.AwaitShot("export_preview", [&](const QImage &shot) { return rulerRed(shot) == 0; })), 0)
        << "the output preview shows the ruler";
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{exporting, &kExportCancel})) << "the export dialog stayed";
    EXPECT_GT(rulerRed(s.AwaitShot("export_cancelled", [&](const QImage &shot) { return rulerRed(shot) > 0; })), 0)
        << "the ruler did not come back after the preview";

    // The raster layer current again, and the pen dragged along the curve from near A to past its top, wobbling 10 screen pixels across.
    x.Click(rowX, inkRow);
    QvSettle(x);
    s.Shot("ink_layer");
    ASSERT_TRUE(ChooseTool(options, "p", "Pen ", mx, my)) << x.Name(options);
    std::vector<std::pair<int, int>> stroke;
    for (int i = 0; i <= 90; ++i) {
      const UCPointD q = Quad(UCPointD(kAx, kAy), UCPointD(kCx, kCy), UCPointD(kBx, kBy), 0.05 + 0.6 * i / 90);
      const auto [px, py] = screen(q.x, q.y);
      stroke.emplace_back(px + static_cast<int>(std::lround(10 * std::sin(i / 3.0))),
                          py + static_cast<int>(std::lround(10 * std::cos(i / 3.0))));
    }
    const QImage before = s.Shot("before_stroke");
    x.Drag(stroke, 12);
    EXPECT_TRUE(s.AwaitChange(before, QvBox{tx - 30, ty - 30, tx + 30, ty + 30}, 20)) << "no stroke showed";
    QvSettle(x);
    s.Shot("stroke");
    // Filter, Render Vanishing Point: greyed on the raster layer, whose status text then says what it
    // needs; on the ruler layer it opens its dialog, where clicks on the page place vanishing points.
    const QImage beforeMenu = s.Shot("before_filter_menu");
    const QvBox status{f.x + 140, f.y + f.height - 18, f.x + f.width / 2, f.y + f.height - 2};
    s.OpenMenu(f, kFilterTitleX, "filter_menu");
    const Window menu = x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    ASSERT_TRUE(menu) << "the Filter menu did not open";
    const QvXWindow items = x.Geometry(menu);
    x.Move(items.x + 40, items.y + 11);
    EXPECT_TRUE(s.AwaitChange(beforeMenu, status, 20)) << "the status bar told nothing over the greyed item";
    s.Shot("vanishing_point_greyed");
    x.Key(XK_Escape);
    QvXWait::Poll([&] { return !x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU", 1); }, 3000);
    QvSettle(x);
    x.Click(rowX, rulerRow);
    QvSettle(x);
    s.Shot("ruler_layer_again");
    s.OpenMenu(f, kFilterTitleX, "filter_menu_rulers");
    x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName("Vanishing Point", 10000);
    ASSERT_TRUE(dialog) << "Render Vanishing Point opened no dialog on the ruler layer";
    QvSettle(x);
    const QImage open = s.Shot("vanishing_dialog");
    for (const auto &[vx, vy] : kVanish) {
      const auto [px, py] = screen(vx, vy);
      x.Click(px, py);
      QvSettle(x);
    }
    const auto [v0x, v0y] = screen(kVanish[0].first, kVanish[0].second);
    EXPECT_TRUE(s.AwaitChange(open, QvBox{v0x - 10, v0y - 10, v0x + 10, v0y + 10}, 3)) << "no vanishing point showed";
    s.Shot("vanishing_points");
    // Drawn into the layer: the ruler layer holds no pixels of its own to draw on, so its ruler draws
    // the sub-lines.
    const POINT draw = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kDrawLines});
    x.Click(draw.x, draw.y);
    QvSettle(x);
    s.Shot("vanishing_draw_lines");
    EXPECT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kVanishOk})) << "the dialog stayed";
    QvSettle(x);
    s.Shot("perspective_ruler");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    // One Ctrl+Z takes the vanishing point back, and only it.
    x.Key(XK_z, {XK_Control_L});
    QvSettle(x);
    s.Shot("vanishing_undone");
    ASSERT_TRUE(s.SaveAs(undone)) << "the page was not saved after the undo";
    s.QuitProgram(program, f);
  }

  const Saved undoneBack = ReadBack(undone);
  EXPECT_EQ(undoneBack.perspectiveRulers, 0) << "the undo left the perspective ruler";
  EXPECT_EQ(undoneBack.curveRulers, 1) << "the undo took the curve ruler too";
  EXPECT_GT(undoneBack.ink.drawn, 0) << "the undo took the stroke too";
  EXPECT_EQ(undoneBack.rulerInk, 0) << "the undo left the sub-lines";
  const Saved back = ReadBack(saved);
  // The sub-lines radiate from both points across the page.
  EXPECT_GT(back.rulerInk, 1000) << "the sub-lines were not drawn into the layer";
  // The perspective ruler holds the two points where they were clicked.
  EXPECT_EQ(back.perspectiveRulers, 1) << "the page holds no perspective ruler";
  ASSERT_EQ(back.vanishing.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(back.vanishing[i].x, kVanish[i].first, 6) << "vanishing point " << i;
    EXPECT_NEAR(back.vanishing[i].y, kVanish[i].second, 6) << "vanishing point " << i;
  }
  ASSERT_EQ(back.curveRulers, 1) << "the page holds no curve ruler";
  ASSERT_EQ(back.vertices.size(), 3u);
  ASSERT_GE(back.ink.width, kWidth) << "no ink layer on the saved page";
  // The ruler's curve: its ends and its bend as the person placed them, within the screen's pixels.
  std::vector<UCPointD> curve;
  for (int k = 0; k <= 8000; ++k) curve.push_back(Quad(back.vertices[0], back.vertices[1], back.vertices[2], k / 8000.0));
  EXPECT_NEAR(back.vertices[1].x, kCx, 10);
  EXPECT_NEAR(back.vertices[1].y, kCy, 10);
  const auto nearest = [&](double px, double py) {
    double best = 1e300;
    for (const UCPointD &q : curve) best = std::min(best, std::hypot(q.x - px, q.y - py));
    return best;
  };
  // At the curve's top, where it runs level, the column across the stroke gives the pen's width, and
  // the middle of its ink lies on the curve.
  const int top = static_cast<int>(std::lround(Quad(back.vertices[0], back.vertices[1], back.vertices[2], 0.5).y));
  const int middle = static_cast<int>(std::lround(back.vertices[0].x + back.vertices[2].x) / 2);
  double sum = 0;
  int width = 0;
  for (int py = top - 40; py <= top + 40; ++py)
    if (back.ink.Ink(middle, py) > 128) sum += py + 0.5, ++width;
  ASSERT_GT(width, 0) << "no ink at the curve's top";
  EXPECT_NEAR(sum / width, top + 0.5, 2.0) << "the ink's middle at the curve's top";
  // Every ink pixel lies on the curve: within 2 pixels of it beyond the pen's half width.
  int inked = 0;
  double farthest = 0;
  for (int py = 0; py < back.ink.height; ++py)
    for (int px = 0; px < back.ink.width; ++px) {
      if (back.ink.Ink(px, py) <= 128) continue;
      ++inked;
      farthest = std::max(farthest, nearest(px + 0.5, py + 0.5));
    }
  ASSERT_GT(inked, 200) << "the stroke left no ink";
  EXPECT_LE(farthest, width / 2.0 + 2) << "ink off the curve; the pen is " << width << " pixels wide";
  // Nothing went to the control point, far off the curve.
  EXPECT_GT(nearest(back.vertices[1].x, back.vertices[1].y), 300);
  for (int py = static_cast<int>(back.vertices[1].y) - 20; py <= back.vertices[1].y + 20; ++py)
    EXPECT_LE(back.ink.Ink(static_cast<int>(back.vertices[1].x), py), 128) << "ink at the control point";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RulerCurveJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace rulercurve_test
