// A three-point perspective ruler in a page window on a virtual X server, shown as its layer draws it,
// and the pen while the view snaps to it: an injected tablet stroke that wavers on its way up lands on
// the line from its start toward the first vanishing point. Runs in its own process, as the display is
// chosen before the first window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/tools/penop.h"
#include "app/tools/pentool.h"
#include "app/tools/testsupport/strokeshot.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvrulerlayer.h"
#include "platform/win/testsupport/xserver.h"

namespace vanishshot_test {
namespace {

TEST(PerspectiveOnScreen, APenStrokeSnapsTowardTheVanishingPoint) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  StrokeShotCore core;

  CToolManager tools;
  CPenToolParam param;
  StrokeShotInkPen *pen = StrokeShotSelectPen(tools, param, 6, 1);

  StrokeShotPage shot;
  ASSERT_TRUE(shot.Open(tools, "QvVanishShotFrame"));
  // A ruler layer whose rulers serve every layer, with a three-point ruler laid out over the page: the
  // first point at the middle of the top edge, page pixel (200, 0).
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_RULER, 0xFFFFFFFFu, shot.page, 0));
  auto *rulers = dynamic_cast<QVRulerLayer *>(made.get());
  ASSERT_TRUE(rulers);
  rulers->Create(UCString("perspective"));
  rulers->SetCommonLayer(1);
  auto *ruler = new QVRulerVanishV3;
  ruler->ResetPosition(shot.view);
  ruler->SetSnapThis(1);
  rulers->AddRulerObject(ruler);
  shot.page->InsertLayer(made.release(), -1, 0);
  shot.page->SetCurrentLayer(shot.layer);
  ASSERT_EQ(ruler->GetVanishPointInfoDirect(0)->position, UCPointD(3200, 0));
  shot.view->SetSnap(1);
  shot.view->SetSnapMode(QVSNAP_RULER_VANISH);
  const StrokeShotOverlayCounts shown = shot.CompareOverlay(rulers, "vanish_on_screen.png");
  EXPECT_GT(shown.marked, 2000);
  EXPECT_LE(shown.wrong, shown.marked / 50) << "of " << shown.marked << " ruler pixels";

  // From (260, 320) upward, wavering by up to 8 pixels.
  std::vector<UCPointD> points;
  std::vector<double> pressures;
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    points.push_back(UCPointD(260 - 10 * t + 8 * std::sin(t * 9), 320 - 200 * t));
    pressures.push_back(0.8);
  }
  shot.Stroke(points, pressures);
  winInjectMouseMove(shot.ScreenOf(60, 380));
  shot.Settle(10);
  EXPECT_EQ(shot.view->GetGestureState(), GESTURE_IDLE);

  // Row by row the ink's middle lies on the line from the start to (200, 0).
  int rows = 0;
  for (int y = 150; y <= 300; y += 10) {
    double sum = 0, weight = 0;
    for (int px = 150; px < 320; ++px) {
      const int v = StrokeShotInk(shot.layer, px, y);
      sum += v * (px + 0.5);
      weight += v;
    }
    if (weight == 0) continue;
    ++rows;
    const double want = 200 + 60.0 * y / 320;
    EXPECT_NEAR(sum / weight, want, 1.0) << "row " << y;
  }
  EXPECT_GE(rows, 14) << "the stroke reached the layer along its length";
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).toImage().save("vanish_stroke_on_screen.png"));

  pen->SetParam(nullptr);
  shot.Close();
}

}  // namespace
}  // namespace vanishshot_test
