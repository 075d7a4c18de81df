// The pen in a page window on a virtual X server: an injected tablet stroke with rising pressure is drawn
// into the layer and onto the screen, the brush outline then rests beside it, and the page area of the
// screenshot shows the layer as the view scales it. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>

#include <memory>

#include "app/tools/penop.h"
#include "app/tools/pentool.h"
#include "app/tools/testsupport/strokeshot.h"
#include "platform/win/testsupport/xserver.h"

namespace {

TEST(PenOnScreen, APressureStrokeShowsAsTheLayerHoldsIt) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  StrokeShotCore core;

  CToolManager tools;
  CPenToolParam param;
  StrokeShotInkPen *pen = StrokeShotSelectPen(tools, param, 30, 1);

  StrokeShotPage shot;
  ASSERT_TRUE(shot.Open(tools, "QvPenShotFrame"));
  std::vector<UCPointD> points;
  std::vector<double> pressures;
  for (int i = 0; i <= 30; ++i) {
    const double t = i / 30.0;
    points.push_back(UCPointD(60 + 280 * t, 120 + 120 * t * t));
    pressures.push_back(0.2 + 0.8 * t);
  }
  shot.Stroke(points, pressures);
  // The outline rests away from the stroke.
  const POINT rest = shot.ScreenOf(100, 330);
  winInjectMouseMove(rest);
  shot.Settle(10);
  EXPECT_EQ(shot.view->GetGestureState(), GESTURE_IDLE);
  ASSERT_GT(StrokeShotInk(shot.layer, 200, 150), 0) << "the stroke reached the layer";

  const StrokeShotCounts n = shot.Compare(rest, "pen_stroke_on_screen.png");
  EXPECT_GT(n.inkPixels, 500);
  EXPECT_LE(n.inkWrong, n.inkPixels / 100) << "inked layer pixels shown dark";
  EXPECT_GT(n.blankPixels, 10000);
  EXPECT_LE(n.blankWrong, n.blankPixels / 100) << "blank layer pixels shown as paper";

  pen->SetParam(nullptr);
  shot.Close();
}

}  // namespace
