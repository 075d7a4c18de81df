// Rulers in a page window on a virtual X server: a graduated polyline, concentric circles and a symmetry
// ruler show on the screen as the ruler layer draws them at the view's scale; the pen then draws with
// injected tablet input while the view snaps to the symmetry ruler, and the mirrored copy reaches the
// layer. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <memory>

#include "app/tools/penop.h"
#include "app/tools/pentool.h"
#include "app/tools/testsupport/strokeshot.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulerlayer.h"
#include "core/render/qvbitmap.h"
#include "platform/win/testsupport/xserver.h"

namespace {

TEST(RulersOnScreen, RulersShowAsTheLayerDrawsThemAndThePenMirrorsStrokes) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  StrokeShotCore core;
  CToolManager tools;
  CPenToolParam param;
  StrokeShotInkPen *pen = StrokeShotSelectPen(tools, param, 8, 0);

  StrokeShotPage shot;
  ASSERT_TRUE(shot.Open(tools, "QvRulerShotFrame"));
  auto *rulers = dynamic_cast<QVRulerLayer *>(shot.page->CreateNewLayer(0, 0, 0, 600, "rulers", QVKIND_RULER, 1));
  ASSERT_TRUE(rulers);
  shot.page->InsertLayer(rulers, -1, 0);
  QVRulerObject *line = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : {UCPointD(40, 40), UCPointD(360, 40), UCPointD(360, 120)})
    line->AddVertex(UCPointD(p.x * 16, p.y * 16));
  rulers->AddRulerObject(line);
  // Only a straight ruler is graduated: a polyline never is.
  QVRulerObject *straight = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : {UCPointD(230, 330), UCPointD(380, 330)}) straight->AddVertex(UCPointD(p.x * 16, p.y * 16));
  straight->SetDrawDivision(1);
  rulers->AddRulerObject(straight);
  auto *circles = new QVRulerCircles;
  circles->SetPoint(0, UCPointD(120 * 16, 280 * 16));
  circles->SetRadius(60 * 16);
  rulers->AddRulerObject(circles);
  auto *symmetry = new QVRulerSymmetry;
  symmetry->ResetPosition(shot.view, 0, 2);  // a mirror through the page's middle, straight up
  symmetry->SetSnapThis(1);
  rulers->AddRulerObject(symmetry);
  shot.page->SetCurrentLayer(shot.layer);

  // The page without the rulers, then with them, against what the layer draws over the first.
  const StrokeShotOverlayCounts shown = shot.CompareOverlay(rulers, "rulers_on_screen.png");
  EXPECT_GT(shown.marked, 2000);
  EXPECT_LE(shown.wrong, shown.marked / 50) << "of " << shown.marked << " ruler pixels";

  // A stroke on the left half; its mirror image lands on the right.
  shot.view->SetSnap(1);
  shot.view->SetSnapMode(QVSNAP_RULER_SYMMETRY);
  std::vector<UCPointD> points;
  std::vector<double> pressures;
  for (int i = 0; i <= 20; ++i) {
    points.push_back(UCPointD(100 + 4 * i, 150 + 6 * i));
    pressures.push_back(0.8);
  }
  shot.Stroke(points, pressures);
  shot.Settle(10);
  EXPECT_GT(StrokeShotInk(shot.layer, 140, 210), 0) << "the stroke itself";
  EXPECT_GT(StrokeShotInk(shot.layer, 260, 210), 0) << "its mirror image";
  EXPECT_EQ(StrokeShotInk(shot.layer, 200, 380), 0);

  pen->SetParam(nullptr);
  shot.Close();
}

}  // namespace
