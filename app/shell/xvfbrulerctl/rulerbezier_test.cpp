// A curved ruler dragged on a story page from outside on a virtual X server: the page opens with a ruler
// layer current that holds a curve of two anchors bent by their control points, in the wide top panel. O
// picks the object selection tool; a rectangle round the curve chooses it, and its first anchor dragged
// takes the whole curve along; a click on the empty paper lets it go, and the first anchor's control point
// dragged alone bends the curve. Saved and read back, the curve moved whole by the first drag, its
// control points with it, and only that control point moved by the second.
// Then the ruler bars (Ctrl+R) and a guide pulled from the top bar down onto the page: Ctrl+Z takes that
// guide back (not the bend before it) and Ctrl+Y brings it again; a second guide pulled after Save As is
// kept by Ctrl+S. Read back, the page holds both guides where they were let go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/testsupport/rulerpage.h"
#include "app/shell/testsupport/storypage.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace rulerbezier_test {

using V = QVRulerCubicBezier::CUBIC_VERTEX;

// Page pixels (600 dpi) inside the top panel, left of its balloon: the anchors and the controls that
// bend the curve up between them.
const UCPointD kStart(900, 1900), kEnd(2400, 1900), kStartControl(1200, 1000), kEndControl(2100, 1000);
// The drags in page pixels: the whole curve, then the first anchor's control point.
constexpr double kMoveX = 400, kMoveY = 200, kBendX = 300, kBendY = -150;
// Where the two guides come down, in page pixels: right of the curve and left of the balloons, then
// through the curve.
constexpr double kGuideX = 3600, kSecondGuideX = 2000;

UCPointD Units(const UCPointD &p) { return UCPointD(p.x * 16, p.y * 16); }

bool WritePage(const std::string &path, const QvStoryPageLayout &layout) {
  return QvWriteStoryPage(path, layout, [](QvStoryPageLayers &l) -> QVLayer * {
    QVPageDocument *page = l.inks.front()->GetPageDocument();
    auto *rulers = page ? dynamic_cast<QVRulerLayer *>(qvAddLayer(*page, QVKIND_RULER, 8, "Rulers")) : nullptr;
    if (!rulers) return nullptr;
    auto *curve = new QVRulerCubicBezier;
    curve->AddVertex(Units(kStart), Units(kStart), Units(kStartControl), 0);
    curve->AddVertex(Units(kEnd), Units(kEndControl), Units(kEnd), 0);
    rulers->AddRulerObject(curve);
    return rulers;
  });
}

// The curve's anchors and controls in page pixels as the saved page holds them; empty when it holds no
// single curve.
std::vector<V> SavedCurve(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<V> out;
  int curves = 0;
  for (QVRulerObject *r : QvRulerObjects(saved.opened ? saved.page.GetLayerArray() : nullptr)) {
    auto *c = dynamic_cast<QVRulerCubicBezier *>(r);
    if (!c) continue;
    ++curves;
    for (int v = 0; v < c->GetVertexCount(); ++v) {
      V p = c->GetVertex(v);
      for (UCPointD *q : {&p.point, &p.ctrlPrev, &p.ctrlNext}) *q = UCPointD(q->x / 16, q->y / 16);
      out.push_back(p);
    }
  }
  return curves == 1 ? out : std::vector<V>{};
}

// The vertical guides of the saved page's guide layers, in page pixels.
std::vector<double> SavedGuides(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<double> out;
  for (int i = 0; saved.opened && i < saved.page.GetLayerCount(); ++i) {
    auto *guides = dynamic_cast<QVGuideLayer *>(saved.page.GetLayer(i));
    for (int k = 0; guides && k < guides->GetGuideCount(); ++k) {
      QVGuideLayer::_tagGUIDEDATA g;
      guides->GetGuideData(g, k);
      if (g.orientation == 1) out.push_back(g.position.GetAsPixelD(600));
    }
  }
  return out;
}

class RulerBezierJourney : public QvProgramJourney {
 protected:
  RulerBezierJourney() : QvProgramJourney("rulerbezier") {}
};

TEST_P(RulerBezierJourney, ADraggedCurveKeepsItsShapeAndADraggedControlPointBendsIt) {
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  const std::string start = Home().Tmp() + "/curve.qpg", saved = Home().Tmp() + "/dragged/dragged.qpg";
  ASSERT_TRUE(WritePage(start, layout));
  ASSERT_EQ(SavedCurve(start).size(), 2u);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  double scale = 0, guideScale = 1;
  UCPointD moved, bent;  // the drags as the screen gave them, in page pixels
  {
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnStoryPaper(program, f, {start});
    ASSERT_GT(paper.Width(), 0);
    const QvPaperMap map(paper, layout.width);
    scale = map.scale;
    ASSERT_TRUE(ChooseToolOnPaper(paper, "o", "Object Selection"));
    const auto at = [&](const UCPointD &p) { return map(p.x, p.y); };

    // A rectangle from the panel's empty paper round the curve and its controls.
    const auto [bx0, by0] = map(kStart.x - 150, kStartControl.y - 150);
    const auto [bx1, by1] = map(kEnd.x + 150, kStart.y + 150);
    DragLine(bx0, by0, bx1, by1);
    s.Shot("chosen");

    const auto [ax, ay] = at(kStart);
    const int mx = static_cast<int>(std::lround(kMoveX * scale)), my = static_cast<int>(std::lround(kMoveY * scale));
    DragLine(ax, ay, ax + mx, ay + my, 25);
    s.Shot("moved");
    moved = UCPointD(mx / scale, my / scale);

    // Let go on the empty paper right of the curve, then drag the first anchor's control point.
    const auto [ex, ey] = map(3200, 1500);
    x.Click(ex, ey);
    QvSettle(x);
    const auto [cx, cy] = at(UCPointD(kStartControl.x + moved.x, kStartControl.y + moved.y));
    const int kx = static_cast<int>(std::lround(kBendX * scale)), ky = static_cast<int>(std::lround(kBendY * scale));
    DragLine(cx, cy, cx + kx, cy + ky, 25);
    s.Shot("bent");
    bent = UCPointD(kx / scale, ky / scale);

    // The ruler bars take room from the view: the page is found again.
    x.Key(XK_r, {XK_Control_L});
    QvSettle(x);
    const QvBox ruled = FindStoryPaper(f);
    ASSERT_GT(ruled.Width(), 0);
    const QvPaperMap ruledMap(ruled, layout.width);
    guideScale = ruledMap.scale;
    const auto [restX, restY] = ruledMap(3200, 1500);
    const int guideX = ruledMap(kGuideX, 0).first, secondX = ruledMap(kSecondGuideX, 0).first;
    x.Move(restX, restY);
    const QImage bars = s.Shot("ruler_bars");
    // The top bar: the first row above the paper that is not the view's desk, and a few rows into it.
    int barY = ruled.top - 1;
    while (barY > f.y && (bars.pixel(guideX, barY) & 0xFFFFFF) == 0xC8C8C8) --barY;
    barY -= 8;
    const QvBox column{guideX - 1, ruled.top + 10, guideX + 1, ruled.bottom - 10};
    const auto guideShows = [&](const QImage &shot) {
      return QvChanged(bars, shot, column) > (column.bottom - column.top) / 2;
    };
    const auto pullGuide = [&](int at) {
      DragLine(at, barY, at, (ruled.top + ruled.bottom) / 2, 25);
      x.Move(restX, restY);
    };
    pullGuide(guideX);
    EXPECT_TRUE(guideShows(s.AwaitShot("guide_pulled", guideShows))) << "no guide came down from the ruler bar";
    x.Key(XK_z, {XK_Control_L});
    EXPECT_FALSE(guideShows(s.AwaitShot("guide_undone", [&](const QImage &shot) { return !guideShows(shot); })))
        << "Ctrl+Z did not take the guide back";
    x.Key(XK_y, {XK_Control_L});
    EXPECT_TRUE(guideShows(s.AwaitShot("guide_redone", guideShows))) << "Ctrl+Y did not bring the guide back";

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    // A guide pulled after the save changes the page: Ctrl+S writes it.
    pullGuide(secondX);
    s.Shot("second_guide");
    x.Key(XK_s, {XK_Control_L});
    EXPECT_TRUE(QvXWait::Poll([&] { return SavedGuides(saved).size() == 2; }, 10000))
        << "Ctrl+S did not keep the second guide";
    s.Shot("second_saved");
    QuitProgram(program, f);
  }
  const std::vector<double> guides = SavedGuides(saved);
  ASSERT_EQ(guides.size(), 2u) << "guides in the saved page";
  EXPECT_NEAR(guides[0], kGuideX, 2 / guideScale) << "the first guide";
  EXPECT_NEAR(guides[1], kSecondGuideX, 2 / guideScale) << "the second guide";
  const std::vector<V> curve = SavedCurve(saved);
  ASSERT_EQ(curve.size(), 2u) << "the saved page holds no single curve";
  const double tolerance = 3 / scale;
  const auto expectAt = [&](const UCPointD &got, const UCPointD &from, const UCPointD &by, const char *what) {
    EXPECT_NEAR(got.x, from.x + by.x, tolerance) << what;
    EXPECT_NEAR(got.y, from.y + by.y, tolerance) << what;
  };
  expectAt(curve[0].point, kStart, moved, "the first anchor");
  expectAt(curve[1].point, kEnd, moved, "the second anchor");
  expectAt(curve[1].ctrlPrev, kEndControl, moved, "the second anchor's control point");
  expectAt(curve[0].ctrlNext, kStartControl, UCPointD(moved.x + bent.x, moved.y + bent.y),
           "the dragged control point");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RulerBezierJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace rulerbezier_test
