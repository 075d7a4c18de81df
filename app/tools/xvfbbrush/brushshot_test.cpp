// The custom brush in a page window on a virtual X server: an injected tablet stroke of stamp dabs is
// painted into the layer and onto the screen, and the page area of the screenshot shows the layer as the
// view scales it. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <memory>

#include "app/history/domanager.h"
#include "app/tools/penop.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/testsupport/strokeshot.h"
#include "platform/win/testsupport/xserver.h"

namespace {

TEST(CustomBrushOnScreen, AStampStrokeShowsAsTheLayerHoldsIt) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  StrokeShotCore core;

  CToolManager tools;
  auto *brush = new CCustombrushTool;
  CCustombrushToolParam param;
  param.m_general.m_size = UCLength(30, 0, 600);
  param.m_general.m_hardness = 100;
  param.m_brushStyle = CRasterbrushToolParam::kStyleStamp;
  param.m_interval.m_intervalPercent = 25;
  param.Activate();
  brush->SetParam(&param);
  brush->Initialize();
  tools.AddTool(brush);
  tools.SelectTool(brush);

  StrokeShotPage shot;
  ASSERT_TRUE(shot.Open(tools, "QvBrushShotFrame"));
  std::vector<UCPointD> points;
  std::vector<double> pressures;
  for (int i = 0; i <= 30; ++i) {
    const double t = i / 30.0;
    points.push_back(UCPointD(60 + 280 * t, 300 - 160 * t * t));
    pressures.push_back(0.3 + 0.7 * t);
  }
  shot.Stroke(points, pressures);
  // The outline rests away from the stroke.
  const POINT rest = shot.ScreenOf(300, 360);
  winInjectMouseMove(rest);
  shot.Settle(10);
  EXPECT_EQ(shot.view->GetGestureState(), GESTURE_IDLE);
  ASSERT_GT(StrokeShotInk(shot.layer, 200, 260), 0) << "the stroke reached the layer";
  CDoManager *history = shot.handler->GetDoManager();
  history->FlushDelayed();
  EXPECT_EQ(history->GetCount(), 1) << "one undo step for the stroke";

  const StrokeShotCounts n = shot.Compare(rest, "custombrush_stroke_on_screen.png");
  EXPECT_GT(n.inkPixels, 500);
  EXPECT_LE(n.inkWrong, n.inkPixels / 100) << "inked layer pixels shown dark";
  EXPECT_GT(n.blankPixels, 10000);
  EXPECT_LE(n.blankWrong, n.blankPixels / 100) << "blank layer pixels shown as paper";

  brush->SetParam(nullptr);
  shot.Close();
}

}  // namespace
