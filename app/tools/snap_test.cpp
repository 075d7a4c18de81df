/*
 * Checks pen snapping by pressing, dragging and releasing at chosen page positions and comparing
 * what comes back with coordinates worked out by hand or from separately computed curves. A
 * gesture runs through Begin, which may move the press point and picks the mode, then Track, which
 * fills the output list, then End, which moves the release point. Vanishing-point rulers add
 * CachePoint calls in between until a direction is fixed. The snapping cases share a fixture with
 * one page, one view and one CSnap; several rebuild the page for each row so that a ruler from the
 * row before can't interfere. The symmetry case works on the application-wide CSnapSymmetry and
 * resets it before and after.
 */
#include "app/tools/snap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4sampling.h"
#include "platform/win/windriver.h"

namespace {

// A 600 dpi page shown at scale 1, so 16 window pixels are 16 page pixels.
class SnapTest : public ::testing::Test {
 protected:
  void SetUp() override { NewPage(); }
  void NewPage() {
    // This comes before the page is replaced because CSnap keeps raw pointers to the view, a layer
    // and the ruler it holds.
    snap.Reset();
    pagePtr = std::make_unique<QVPageDocument>();
    qvTestGeometry(page(), 2000, 2000);
    viewPtr = std::make_unique<QVFakePageView>(pagePtr.get());
    // Aids other than the line magnet need the view's own snapping switched on, whatever flags
    // Begin is given.
    view().SetSnap(1);
  }
  QVPageDocument &page() { return *pagePtr; }
  QVFakePageView &view() { return *viewPtr; }
  void AddGuides(std::initializer_list<std::pair<int, int>> lines) {  // (pixel, vertical)
    std::vector<QVGuideLayer::_tagGUIDEDATA> v;
    for (auto [p, vertical] : lines) {
      QVGuideLayer::_tagGUIDEDATA g;
      // The position is stored as a length at 600 dpi, which on this page is the pixel number
      // itself.
      g.position = UCLength(p, 0, 600);
      g.orientation = vertical;
      v.push_back(g);
    }
    auto *guides = new QVGuideLayer;
    guides->SetPageDocument(pagePtr.get());
    guides->Create(v.data(), int(v.size()), "guides");
    page().GetLayerArray()->SimpleInsert(guides, -1);
  }
  // A ruler layer holding the object, made current so that it is the page's target ruler.
  void AddRuler(QVRulerObject *ruler) {
    QVLayer *layer = qvAddLayer(page(), QVKIND_RULER, 0, "ruler");
    // A failed ASSERT here leaves only this helper; the calling test goes on without the ruler.
    ASSERT_TRUE(layer);
    ruler->SetSnapThis(1);
    static_cast<QVRulerLayer *>(layer)->AddRulerObject(ruler);
    page().GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  }
  // Pairs each produced point with its break mark. Track replaces the list, so this shows the
  // latest step and not the whole gesture.
  std::vector<std::pair<UCPoint, int>> Output() const {
    std::vector<std::pair<UCPoint, int>> out;
    for (int i = 0; i < snap.GetOutputCount(); ++i) out.emplace_back(snap.GetOutput(i), snap.GetOutputBreak(i));
    return out;
  }
  // Declared first so that it is built before the page, view and snap and destroyed after them.
  QVTestMain main;
  std::unique_ptr<QVPageDocument> pagePtr;
  std::unique_ptr<QVFakePageView> viewPtr;
  // Declared last so that it goes first, while the view and page it points to still exist.
  CSnap snap;
};

TEST_F(SnapTest, GuidesHoldRowPlusOneAndColumn) {
  AddGuides({{500, 0}, {800, 1}});
  view().SetSnapMode(QVSNAP_GUIDE);
  // The two axes are held independently. The press (805, 510) is 5 from column 800 and 10 from row
  // 500, so both coordinates move; (100, 495) is near the row only and keeps its x.
  struct Case {
    UCPoint press, want;
    int mode;
  } cases[] = {
      {{100, 495}, {100, 501}, CSnap::kGuide},  // horizontal at row 500 gives row 501
      {{805, 100}, {800, 100}, CSnap::kGuide},  // vertical at column 800
      {{805, 510}, {800, 501}, CSnap::kGuide},  // both
      {{100, 100}, {100, 100}, CSnap::kNone},   // nothing within 16 pixels
  };
  for (const Case &c : cases) {
    // Begin moves its argument in place, so the press is copied to keep the original for the
    // failure message.
    UCPoint p = c.press;
    // 0x31 asks for guides, rulers and special rulers together (0x01 + 0x10 + 0x20); here the
    // view's snap mode leaves only the guides in play.
    EXPECT_EQ(snap.Begin(&view(), 0x31, p, nullptr, 0, 1), c.mode) << c.press.x << "," << c.press.y;
    EXPECT_EQ(p, c.want);
    snap.Reset();
  }
}

TEST_F(SnapTest, CrossingFromHorizontalToVerticalGuideAddsCorner) {
  AddGuides({{500, 0}, {800, 1}});
  view().SetSnapMode(QVSNAP_GUIDE);
  UCPoint p(700, 497);
  ASSERT_EQ(snap.Begin(&view(), 0x01, p, nullptr, 0, 1), CSnap::kGuide);
  ASSERT_TRUE(snap.Track(UCPoint(760, 498)));
  EXPECT_EQ(Output(), (std::vector<std::pair<UCPoint, int>>{{{760, 501}, 0}}));
  // Off the horizontal guide's reach, onto the vertical one.
  ASSERT_TRUE(snap.Track(UCPoint(803, 540)));
  // The corner joins the new column 800 to the old row 501 and carries mark 1, so the stroke turns
  // at a right angle instead of cutting across from (760, 501) to (800, 540).
  EXPECT_EQ(Output(), (std::vector<std::pair<UCPoint, int>>{{{800, 501}, 1}, {{800, 540}, 0}}));
  // And back: the corner keeps the previous x.
  ASSERT_TRUE(snap.Track(UCPoint(900, 503)));
  EXPECT_EQ(Output(), (std::vector<std::pair<UCPoint, int>>{{{800, 501}, 1}, {{900, 501}, 0}}));
  UCPoint end(950, 490);
  snap.End(end);
  // End snaps the release by itself: row 490 is 10 from the guide at 500, so y becomes 501 while x
  // stays 950. It also ends the mode.
  EXPECT_EQ(end, UCPoint(950, 501));
  EXPECT_EQ(snap.GetMode(), CSnap::kNone);
}

TEST_F(SnapTest, GuideSnappingShutsOutSpecialRulers) {
  auto *ruler = new QVRulerParallelV3;
  AddRuler(ruler);
  // Shutting out takes both halves: the guide flag in Begin and grid or guide snapping in the
  // view. With 0x31 but only the parallel mode set in the view, as in the projection cases below,
  // the parallel ruler is used.
  view().SetSnapMode(QVSNAP_GRID | QVSNAP_RULER_PARALLEL);
  UCPoint p(100, 100);
  EXPECT_EQ(snap.Begin(&view(), 0x31, p, nullptr, 0, 1), CSnap::kNone);
  // Without guides asked for, the parallel ruler is used.
  EXPECT_EQ(snap.Begin(&view(), 0x30, p, nullptr, 0, 1), CSnap::kParallel);
  // Nor without the view's snapping.
  view().SetSnap(0);
  EXPECT_EQ(snap.Begin(&view(), 0x30, p, nullptr, 0, 1), CSnap::kNone);
}

TEST_F(SnapTest, ParallelAndConcentratedProjections) {
  // Each drag is dropped at a right angle onto a line through the press (100, 100). At 45 degrees
  // the drag (200, 100) is 100 to the right; half of that falls on each axis, giving (150, 150).
  // The line runs both ways, so a drag behind the press is projected as well.
  struct Case {
    const char *name;
    int concentrate;
    double degree;
    UCPoint drag, want;
  } cases[] = {
      {"parallel 0 keeps x", 0, 0, {200, 130}, {200, 100}},
      {"parallel 0 backwards", 0, 0, {10, 120}, {10, 100}},
      {"parallel 90", 0, 90, {120, 300}, {100, 300}},
      {"parallel 45 shortens", 0, 45, {200, 100}, {150, 150}},
      // The centre lies at page (1100, 100): the line through the press is horizontal.
      {"toward the centre", 1, 0, {300, 140}, {300, 100}},
      {"away from the centre", 1, 0, {0, 80}, {0, 100}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NewPage();
    if (c.concentrate) {
      auto *ruler = new QVRulerConcentrateV3;
      // Ruler coordinates are 1/9600 inch and the page has 600 pixels to the inch, hence the
      // factor 16 used for ruler points throughout.
      ruler->SetPoint(0, UCPointD(1100 * 16, 100 * 16));  // 1/9600 inch at 600 dpi
      AddRuler(ruler);
      view().SetSnapMode(QVSNAP_RULER_CONCENTRATE);
    } else {
      auto *ruler = new QVRulerParallelV3;
      ruler->SetAngle(c.degree);
      AddRuler(ruler);
      view().SetSnapMode(QVSNAP_RULER_PARALLEL);
    }
    UCPoint p(100, 100);
    ASSERT_EQ(snap.Begin(&view(), 0x31, p, nullptr, 0, 1), c.concentrate ? CSnap::kConcentrate : CSnap::kParallel);
    ASSERT_TRUE(snap.Track(c.drag));
    EXPECT_EQ(snap.GetOutput(0), c.want);
    // The fallback (-1, -1) can't be mistaken for a wanted position, so an empty output would show
    // up here.
    EXPECT_EQ(snap.GetLastPoint(UCPoint(-1, -1)), c.want);
    UCPoint end = c.drag;
    // Releasing at the position just tracked must give the same point, or the stroke would end
    // with a small hook.
    snap.End(end);
    EXPECT_EQ(end, c.want);
  }
}

TEST_F(SnapTest, VanishingDirectionIsChosenByDistanceOrTime) {
  auto *ruler = new QVRulerVanishV3;
  while (ruler->GetVanishCount() > 0) ruler->DeleteVanishPoint(0);
  // From the press at (100, 100) one point lies straight right and the other straight down, so the
  // chosen direction shows in which coordinate stays at 100.
  for (UCPointD p : {UCPointD(1000, 100), UCPointD(100, 1000)})
    ruler->AddVanishPoint(UCPointD(p.x * 16, p.y * 16), UCPointD(0, 0), 0, 5.0, 0xFFC0C0C0u);
  AddRuler(ruler);
  view().SetSnapMode(QVSNAP_RULER_VANISH);
  // With the test clock the 200 ms wait is stepped by hand, so the result doesn't depend on the
  // machine's speed.
  winDriverUseTestClock(true);
  // The first position (103, 140) is about 40 pixels away, mostly downwards, and settles the
  // vertical line at once. (110, 101) is only about 10 away, so the choice waits for the clock and
  // then falls on the horizontal line.
  struct Case {
    const char *name;
    UCPoint first;
    DWORD wait;
    UCPoint drag, want;
  } cases[] = {
      {"far enough at once", {103, 140}, 0, {130, 300}, {100, 300}},
      {"near, chosen after 200 ms", {110, 101}, 201, {300, 130}, {300, 100}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UCPoint p(100, 100);
    ASSERT_EQ(snap.Begin(&view(), 0x31, p, nullptr, 0, 1), CSnap::kVanish);
    // State 2 means that no direction has been chosen yet; the switch to 1 below marks it as
    // fixed.
    EXPECT_EQ(snap.GetSubState(), 2);
    EXPECT_EQ(1, snap.IsPerspectivePending());
    const int chosen = snap.CachePoint(c.first, 1, 0, 1, 0);
    EXPECT_EQ(chosen, c.wait == 0);
    if (!chosen) {
      winDriverAdvanceClock(c.wait);
      // The position is the same as before, so only the elapsed time can bring about the choice.
      ASSERT_EQ(snap.CachePoint(c.first, 1, 0, 1, 0), 1);
    }
    EXPECT_EQ(snap.GetSubState(), 1);
    EXPECT_EQ(0, snap.IsPerspectivePending()) << "the direction is fixed";
    // Positions that came in before the choice went to the cache and not to the output. Once the
    // line is known they are run through Track, with replaying switched on just for them.
    snap.SetReplaying(1);
    ASSERT_TRUE(snap.Track(c.first));
    snap.SetReplaying(0);
    ASSERT_TRUE(snap.Track(c.drag));
    EXPECT_EQ(snap.GetOutput(0), c.want);
    EXPECT_EQ(snap.GetLastPoint(UCPoint(-1, -1)), c.want);
    UCPoint end = c.drag;
    snap.End(end);
    EXPECT_EQ(end, c.want);
  }
  winDriverUseTestClock(false);
}

// The vector flags work on the strokes of the layer handed to Begin, not on page guides or rulers,
// which is why this mode doesn't depend on the view's snapping.
TEST_F(SnapTest, MagnetHoldsTheNearestLineAlsoWithoutSnapping) {
  QVLayer *layer = qvAddLayer(page(), QVKIND_VECTOR_V4, 8, "lines");
  ASSERT_TRUE(layer);
  auto *vector = static_cast<QVVectorV4Layer *>(layer);
  QVVec4Sampling sampler(1);
  sampler.SetLayer(vector, 0, 0);
  PEN_HEAD_STRUCT tip{1.0f, 0, 0, 0, {}};
  UCRect rect;
  // A horizontal line from (100, 200) to (500, 200), in 1/16 pixel.
  ASSERT_TRUE(sampler.DrawStraightLine(0x1, &tip, 16, 0xFF000000u, UCPoint(1600, 3200), 0, 1, UCPoint(8000, 3200), 0, 1, rect));
  sampler.ProtectSampledStroke();
  view().SetSnap(0);
  struct Case {
    int flags;
    UCPoint press, want;
  } cases[] = {
      {0x1000, {300, 208}, {300, 200}},  // within 12 pixels
      {0x1000, {300, 230}, {300, 230}},  // beyond: the mode stays, nothing held
      {0x2000, {108, 205}, {100, 200}},  // end points first
      {0x2000, {113, 205}, {113, 200}},  // no end near: the line itself
  };
  for (const Case &c : cases) {
    UCPoint p = c.press;
    // The mode is kVector even when no line is in reach; whether one is held shows only in the
    // moved point.
    EXPECT_EQ(snap.Begin(&view(), c.flags, p, layer, 12, 1), CSnap::kVector);
    EXPECT_EQ(p, c.want) << p.x << "," << p.y << " from " << c.press.x << "," << c.press.y;
  }
  // Dragging near the held line stays on it; a raster layer takes no magnet.
  UCPoint p(300, 205);
  snap.Begin(&view(), 0x1000, p, layer, 12, 1);
  ASSERT_TRUE(snap.Track(UCPoint(350, 210)));
  EXPECT_EQ(snap.GetOutput(0), UCPoint(350, 200));
  QVLayer *raster = qvAddLayer(page(), QVKIND_BITMAP, 8, "raster");
  EXPECT_EQ(snap.Begin(&view(), 0x1000, p, raster, 12, 1), CSnap::kNone);
}

TEST_F(SnapTest, ConcentricCirclesFollowTheCircleThroughThePress) {
  // The press fixes the size of the ellipse. With flatness 2 and no rotation the half axes are 100
  // and 50, so straight below the centre lies (500, 550). Turned by 90 degrees the long axis is
  // vertical, the press sits on the short one, and the drag to the right comes back to (600, 500).
  struct Case {
    double rotation, flatness;
    UCPoint drag, want;  // about the centre (500, 500), pressed at (600, 500)
  } cases[] = {
      {0, 1, {500, 640}, {500, 600}},
      {0, 2, {500, 640}, {500, 550}},  // the first axis twice the second
      {90, 2, {640, 500}, {600, 500}},
  };
  for (const Case &c : cases) {
    NewPage();
    auto *circles = new QVRulerCircles;
    circles->SetPoint(0, UCPointD(500 * 16, 500 * 16));
    circles->SetRotation(c.rotation);
    circles->SetFlatness(c.flatness);
    AddRuler(circles);
    view().SetSnapMode(QVSNAP_RULER_CIRCLES);
    UCPoint p(600, 500);
    ASSERT_EQ(snap.Begin(&view(), 0x31, p, nullptr, 0, 1), CSnap::kCircles);
    ASSERT_TRUE(snap.Track(c.drag));
    // One Track may produce several points along the arc, so the last one is compared with the
    // target.
    const UCPoint got = snap.GetOutput(snap.GetOutputCount() - 1);
    EXPECT_NEAR(got.x, c.want.x, 2);
    EXPECT_NEAR(got.y, c.want.y, 2);
    for (int i = 0; i < snap.GetOutputCount(); ++i) EXPECT_EQ(snap.GetOutputBreak(i), 0);
    snap.Reset();
  }
}

TEST_F(SnapTest, FreeEmitTurnsTheLineThroughThePress) {
  // In both rows the line through the press runs back to the vertex (100, 100). In the second it
  // has slope 1: the drag is (100, 120) from the press, averaging 110 along each axis, which gives
  // (410, 410).
  struct Case {
    UCPoint press, drag, want;
  } cases[] = {
      {{100, 300}, {130, 400}, {100, 400}},
      {{300, 300}, {400, 420}, {410, 410}},
  };
  for (const Case &c : cases) {
    NewPage();
    auto *emitter = new QVRulerFreeEmit;
    emitter->AddVertex(UCPointD(100 * 16, 100 * 16));
    emitter->AddVertex(UCPointD(200 * 16, 100 * 16));
    AddRuler(emitter);
    view().SetSnapMode(QVSNAP_RULER_FREEEMIT);
    UCPoint p = c.press;
    ASSERT_EQ(snap.Begin(&view(), 0x31, p, nullptr, 0, 1), CSnap::kFreeEmit);
    ASSERT_TRUE(snap.Track(c.drag));
    const UCPoint got = snap.GetOutput(snap.GetOutputCount() - 1);
    EXPECT_NEAR(got.x, c.want.x, 1);
    EXPECT_NEAR(got.y, c.want.y, 1);
    snap.Reset();
  }
}

// Ruler vertices given in page pixels of the 600 dpi page.
QVRulerObject *Ruler(std::vector<UCPointD> pixels, int closed = 0) {
  // Kind 0 joins the vertices with straight sides; CurveRuler below passes 1 for a spline.
  auto *ruler = new QVRulerObject(0);
  for (const auto &p : pixels) ruler->AddVertex(UCPointD(p.x * 16, p.y * 16));
  ruler->SetClosed(closed);
  return ruler;
}

TEST_F(SnapTest, PressMovesOntoTheNearestRulerAndTheFirstWinsATie) {
  QVLayer *layer = qvAddLayer(page(), QVKIND_RULER, 0, "ruler");
  auto *rulers = static_cast<QVRulerLayer *>(layer);
  // The press at row 100 is 10 from both lines, so the order of adding decides. At row 103 the
  // distances are 13 and 7 and the lower line wins.
  QVRulerObject *above = Ruler({{0, 90}, {1000, 90}}), *below = Ruler({{0, 110}, {1000, 110}});
  rulers->AddRulerObject(above);
  rulers->AddRulerObject(below);
  rulers->AddRulerObject(Ruler({{0, 500}, {1000, 500}}));
  page().GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  view().SetSnapMode(QVSNAP_RULER_LAYER | QVSNAP_GUIDE);
  UCPoint p(300, 100);
  ASSERT_EQ(snap.Begin(&view(), 0x31, p, nullptr, 0, 1), CSnap::kRuler);
  EXPECT_EQ(p, UCPoint(300, 90));
  EXPECT_EQ(snap.GetRulerHit().ruler, above);
  UCPoint nearer(300, 103);
  ASSERT_EQ(snap.Begin(&view(), 0x31, nearer, nullptr, 0, 1), CSnap::kRuler);
  EXPECT_EQ(snap.GetRulerHit().ruler, below);
  // A press right on a ruler keeps it, though later rulers lie within reach.
  UCPoint on(300, 90);
  ASSERT_EQ(snap.Begin(&view(), 0x31, on, nullptr, 0, 1), CSnap::kRuler);
  EXPECT_EQ(snap.GetRulerHit().ruler, above);
  EXPECT_EQ(on, UCPoint(300, 90));
  UCPoint far(300, 300);  // beyond 32 window pixels of any ruler
  EXPECT_EQ(snap.Begin(&view(), 0x31, far, nullptr, 0, 1), CSnap::kNone);
  // Rulers are not asked for.
  EXPECT_EQ(snap.Begin(&view(), 0x21, p, nullptr, 0, 1), CSnap::kNone);
}

TEST_F(SnapTest, FollowingARulerAroundItsCornerMarksTheVertex) {
  QVLayer *layer = qvAddLayer(page(), QVKIND_RULER, 0, "ruler");
  static_cast<QVRulerLayer *>(layer)->AddRulerObject(Ruler({{100, 100}, {200, 100}, {200, 300}}));
  page().GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  view().SetSnapMode(QVSNAP_RULER_LAYER);
  UCPoint p(150, 104);
  ASSERT_EQ(snap.Begin(&view(), 0x10, p, nullptr, 0, 1), CSnap::kRuler);
  EXPECT_EQ(p, UCPoint(150, 100));
  // (190, 150) is 10 from the vertical side and 50 from the horizontal one, so the step ends at
  // (200, 150) and has to pass the vertex on its way.
  ASSERT_TRUE(snap.Track(UCPoint(190, 150)));
  auto out = Output();
  ASSERT_GE(out.size(), 3u);
  int corners = 0;
  for (auto &[q, mark] : out) {
    EXPECT_TRUE(q.y == 100 || q.x == 200) << q.x << "," << q.y;
    if (mark) {
      EXPECT_EQ(q, UCPoint(200, 100));
      ++corners;
    }
  }
  EXPECT_EQ(corners, 1);
  EXPECT_EQ(out.back().first, UCPoint(200, 150));
  // Going back along the ruler works too, and the release lands on it.
  ASSERT_TRUE(snap.Track(UCPoint(120, 90)));
  EXPECT_EQ(Output().back().first, UCPoint(120, 100));
  UCPoint end(130, 60);
  snap.End(end);
  // The release is 40 pixels from the ruler and still lands on it: the 32 pixel reach limits the
  // press, not a gesture that already holds a ruler.
  EXPECT_EQ(end, UCPoint(130, 100));
}

// Points along a curve ruler, worked out here from its control points (page pixels): a quadratic
// through its ends with its middle vertex as control, the closed spline through the midpoints of its
// sides, or one cubic of anchors and controls.
struct CurveCase {
  const char *name;
  int kind;  // 1 spline, 10 Bezier
  int closed;
  std::vector<UCPointD> points;  // the spline's vertices; the Bezier's anchor, control, control, anchor
  UCPoint press;
  std::vector<UCPoint> drag;
};

// Weighs the ends by u² and t² and the control by 2ut, so t runs from a at 0 to b at 1. For the
// open spline in the test below, t = 0.5 gives (400, 300), well short of the control at (400,
// 100).
UCPointD Quad(const UCPointD &a, const UCPointD &c, const UCPointD &b, double t) {
  const double u = 1 - t;
  return UCPointD(u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y);
}

std::vector<UCPointD> CurveSamples(const CurveCase &c) {
  std::vector<UCPointD> out;
  const auto mid = [](const UCPointD &a, const UCPointD &b) { return UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2); };
  const std::vector<UCPointD> &v = c.points;
  // Along a piece, neighbouring samples are at most about a third of a pixel apart for the curves
  // used here, so the nearest sample can stand for the nearest curve point within the 1 pixel
  // tolerance.
  for (int k = 0; k <= 4000; ++k) {
    const double t = k / 4000.0;
    if (c.kind == 10) {
      const double u = 1 - t;
      out.emplace_back(u * u * u * v[0].x + 3 * u * u * t * v[1].x + 3 * u * t * t * v[2].x + t * t * t * v[3].x,
                       u * u * u * v[0].y + 3 * u * u * t * v[1].y + 3 * u * t * t * v[2].y + t * t * t * v[3].y);
    } else if (!c.closed) {
      out.push_back(Quad(v[0], v[1], v[2], t));
    } else {
      const size_t n = v.size();
      // Each piece runs from the midpoint of one side to the midpoint of the next with their
      // shared vertex as control. The first goes from (400, 200) by (500, 200) to (500, 300); the
      // indices wrap, so the last one ends where the first began.
      for (size_t i = 0; i < n; ++i)
        out.push_back(Quad(mid(v[i], v[(i + 1) % n]), v[(i + 1) % n], mid(v[(i + 1) % n], v[(i + 2) % n]), t));
    }
  }
  return out;
}

double DistanceToCurve(const std::vector<UCPointD> &curve, const UCPoint &p) {
  double best = 1e300;
  for (const UCPointD &q : curve) best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
  return best;
}

QVRulerObject *CurveRuler(const CurveCase &c) {
  if (c.kind == 10) {
    auto *bezier = new QVRulerCubicBezier;
    const auto r = [](const UCPointD &p) { return UCPointD(p.x * 16, p.y * 16); };
    // The arguments are the anchor, its incoming control and its outgoing control. At the two ends
    // of the curve the unused control is set to the anchor itself.
    bezier->AddVertex(r(c.points[0]), r(c.points[0]), r(c.points[1]), 1);
    bezier->AddVertex(r(c.points[3]), r(c.points[2]), r(c.points[3]), 1);
    return bezier;
  }
  auto *spline = new QVRulerObject(1);
  for (const UCPointD &p : c.points) spline->AddVertex(UCPointD(p.x * 16, p.y * 16));
  spline->SetClosed(c.closed);
  return spline;
}

TEST_F(SnapTest, AStrokeNearACurveRulerFollowsTheCurveNotItsControlPolygon) {
  const CurveCase cases[] = {
      // The control point (400, 100) lies 200 pixels off the curve's top at (400, 300).
      {"open spline", 1, 0, {{100, 500}, {400, 100}, {700, 500}}, {110, 478}, {}},
      {"closed spline", 1, 1, {{300, 200}, {500, 200}, {500, 400}, {300, 400}}, {308, 300}, {}},
      {"Bezier", 10, 0, {{100, 600}, {200, 200}, {600, 200}, {700, 600}}, {108, 580}, {}},
  };
  // Taken by value because the table is constant and the drag is filled in below.
  for (CurveCase c : cases) {
    SCOPED_TRACE(c.name);
    NewPage();
    AddRuler(CurveRuler(c));
    view().SetSnapMode(QVSNAP_RULER_LAYER);
    const std::vector<UCPointD> curve = CurveSamples(c);
    // The drag wobbles up to 12 pixels either side of the curve, from its start to past its middle.
    for (int k = 1; k <= 60; ++k) {
      // Multiplying before dividing keeps the whole-number index fine enough. With the 4001
      // samples of an open curve, k = 1 gives 44 and k = 60 gives 2666, two thirds of the way
      // along.
      const UCPointD &q = curve[size_t(k) * (curve.size() - 1) * 2 / 3 / 60];
      c.drag.emplace_back(int(std::lround(q.x + 12 * std::sin(k))), int(std::lround(q.y + 12 * std::cos(k))));
    }
    UCPoint p = c.press;
    ASSERT_EQ(snap.Begin(&view(), 0x31, p, nullptr, 0, 1), CSnap::kRuler);
    EXPECT_LE(DistanceToCurve(curve, p), 1.0) << p.x << "," << p.y;
    // Carried over from one Track to the next, starting at the moved press, so gaps between steps
    // count towards the longest jump as well as those within a step.
    UCPoint last = p;
    double longest = 0;
    int produced = 0;
    for (const UCPoint &d : c.drag) {
      ASSERT_TRUE(snap.Track(d));
      for (auto &[q, mark] : Output()) {
        ++produced;
        EXPECT_LE(DistanceToCurve(curve, q), 1.0) << q.x << "," << q.y << " for the mouse at " << d.x << "," << d.y;
        EXPECT_EQ(mark, 0) << "a curve has no corners";
        longest = std::max(longest, std::hypot(q.x - last.x, q.y - last.y));
        last = q;
      }
      // Each step ends at the curve's point nearest the mouse.
      double nearest = 1e300;
      // Found by going through all samples, independently of the ruler's own search, and compared
      // with the last point of the step.
      UCPointD foot;
      for (const UCPointD &s : curve)
        if (std::hypot(s.x - d.x, s.y - d.y) < nearest) nearest = std::hypot(s.x - d.x, s.y - d.y), foot = s;
      EXPECT_NEAR(last.x, foot.x, 2.0);
      EXPECT_NEAR(last.y, foot.y, 2.0);
    }
    // Continuous: no jump longer than the sampling step of 32 pixels.
    EXPECT_LE(longest, 33.0);
    EXPECT_GE(produced, int(c.drag.size()));
    UCPoint end = c.drag.back();
    // The release is shifted off the last drag so that End has to find a curve point of its own.
    end.x += 9;
    snap.End(end);
    EXPECT_LE(DistanceToCurve(curve, end), 1.0);
  }
}

// A symmetry ruler about page (100, 100) whose mirror line (mode 0) or first ray (mode 1) runs at the
// angle from straight up, laid out by the ruler itself.
QVRulerSymmetry *Symmetry(QVFakePageView &view, int count, int mode, double angle) {
  auto *r = new QVRulerSymmetry;
  r->ResetPosition(&view, mode, count);
  r->SelectVertex(0, 1);
  // The offset is relative, so the present position is subtracted from the target. The centre is
  // moved and deselected first; only then is the ray's end read and moved, so that the second
  // offset acts on that end alone.
  r->SelectOffset(&view, UCPointD(100 * 16, 100 * 16) - r->GetPoint(0), 0, nullptr, 0);
  r->SelectVertex(0, 0);
  const UCPointD c = r->GetPoint(0), from = r->GetPoint(1);
  const double a = angle * 3.14159265358979323846 / 180;
  r->SelectVertex(1, 1);
  // Page y grows downwards, so straight up is minus the cosine: angle 0 puts the end above the
  // centre and angle 90 to its right. The 1000 units are 62.5 pixels.
  r->SelectOffset(&view, UCPointD(c.x + 1000 * std::sin(a), c.y - 1000 * std::cos(a)) - from, 0, nullptr, 0);
  r->SelectVertex(1, 0);
  r->SetSnapThis(1);
  return r;
}

TEST(SnapSymmetryTest, LineAndPointCopies) {
  CSnapSymmetry &s = CSnapSymmetry::Get();
  s.Reset();
  // Without a ruler there is still one copy, the stroke itself, so callers can loop over the
  // copies without a special case; IsCopy(1) needs a count of at least 2.
  EXPECT_EQ(s.GetCopyCount(), 1);
  EXPECT_FALSE(s.IsCopy(1));

  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 1000, 1000);
  QVFakePageView view(&page);
  QVLayer *layer = qvAddLayer(page, QVKIND_RULER, 0, "ruler");
  page.GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  auto *ruler = Symmetry(view, 2, 0, 0);
  static_cast<QVRulerLayer *>(layer)->AddRulerObject(ruler);
  s.Update(&view);
  EXPECT_EQ(s.GetCount(), 0) << "the view's snapping is off";
  view.SetSnap(1);

  // Copy 0 is the point itself. Mirrored in the vertical line, x = 130 becomes 70; with the line
  // at 90 degrees y = 110 becomes 90 instead. Turning by 120 degrees gives about (77.5, 121.3),
  // which rounds to (78, 121).
  struct Case {
    int count, point;
    double angle;
    std::vector<UCPoint> copies;  // of (130, 110) about (100, 100)
  } cases[] = {
      {2, 0, 0, {{130, 110}, {70, 110}}},
      {2, 0, 90, {{130, 110}, {130, 90}}},
      {4, 0, 0, {{130, 110}, {70, 110}, {70, 90}, {130, 90}}},
      // About (100.5, 100.5): (29.5, 9.5) turned by 120 and 240 degrees.
      {3, 1, 0, {{130, 110}, {78, 121}, {94, 70}}},
  };
  for (const Case &c : cases) {
    QVPageDocument casePage;
    qvTestGeometry(casePage, 1000, 1000);
    QVFakePageView caseView(&casePage);
    caseView.SetSnap(1);
    QVLayer *caseLayer = qvAddLayer(casePage, QVKIND_RULER, 0, "ruler");
    casePage.GetLayerArray()->SetCurrentLayer(caseLayer, 0, 1);
    auto *r = Symmetry(caseView, c.count, c.point, c.angle);
    static_cast<QVRulerLayer *>(caseLayer)->AddRulerObject(r);
    // Update reads the ruler into the shared object, so it has to follow the adding of the ruler
    // and precede the transforms.
    s.Update(&caseView);
    ASSERT_EQ(s.GetCopyCount(), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(s.TransformPoint(UCPoint(130, 110), i), c.copies[size_t(i)]) << c.count << " copy " << i;
  }
  // The shared object outlives this test; otherwise the last row's three copies would still be set
  // for whatever uses it next.
  s.Reset();
}

}  // namespace
