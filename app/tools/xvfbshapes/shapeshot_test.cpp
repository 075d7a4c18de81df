// The feedback of a shape on a virtual X server, without and with a window manager: a large ellipse band
// over a page window shows as its golden picture, and drawing it once more gives back the screen as it
// was. Runs in its own process on one server, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "app/shell/toolmanager.h"
#include "app/tools/shapeop.h"
#include "app/tools/testsupport/strokeshot.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/testsupport/xsession.h"

namespace {

QImage ViewArea(StrokeShotPage &shot) {
  StrokeShotPump();
  const QImage screen =
      QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  RECT area;
  GetClientRect(*shot.view, &area);
  POINT origin{0, 0};
  ClientToScreen(*shot.view, &origin);
  return screen.copy(origin.x, origin.y, area.right, area.bottom);
}

// One server for the process; the window manager, when asked, for one test.
QvTestXServer *Server() {
  // A static, not a leaked one: its destructor at the process's end is what stops the server.
  static QvTestXServer server;
  static const bool started = server.Start("900x700x24");
  return started ? &server : nullptr;
}

class ShapesOnScreen : public ::testing::TestWithParam<QvTestWm> {};

TEST_P(ShapesOnScreen, EllipseBandShowsAndDrawnAgainLeavesTheScreenAsItWas) {
  if (!Server()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvTestWindowManager wm;
  if (!wm.Start(GetParam())) QV_SCREEN_UNAVAILABLE() << "openbox framed no window";
  StrokeShotCore core;
  CToolManager tools;
  StrokeShotPage shot;
  ASSERT_TRUE(shot.Open(tools, "QvShapeShotFrame"));
  shot.Settle(10);
  const QImage before = ViewArea(shot);

  // Centred in the view, long and flat, reaching past its sides: the outline takes all 255 vertices it
  // has room for.
  RECT area;
  GetClientRect(*shot.view, &area);
  const UCPoint centreWindow(area.right / 2, area.bottom / 2), endWindow(centreWindow.x + 600, centreWindow.y + 60);
  UCPoint centre;
  shot.view->WindowToPagePoint(centre, centreWindow.x, centreWindow.y);
  CShapeFaceOp face;
  face.kind = 1;
  face.fromCentre = 1;
  face.SetPreviewWidth(2);
  face.Begin(shot.view, centre, 0, shot.layer, 0, 0);
  UCPoint start;
  shot.view->PageToWindowPoint(start, centre.x, centre.y);
  UCPointD outline[256];
  UCPoint mirrored, end;
  shot.view->WindowToPagePoint(end, endWindow.x, endWindow.y);
  mirrored = UCPoint(2 * centre.x - end.x, 2 * centre.y - end.y);
  EXPECT_EQ(256, MakeShapeOutlineInWindow(shot.view, 1, mirrored, end, outline, 256, 0, 1, 0, 8, 0));

  face.DrawRubberBand(shot.view, endWindow.x, endWindow.y, 0);
  const QImage drawn = ViewArea(shot);
  EXPECT_NE(before, drawn) << "the band shows";
  qvExpectGoldenImage(drawn, "shapeband.png");
  EXPECT_TRUE(drawn.save((std::string("shape_band_on_screen_") + QvTestWmName(GetParam()) + ".png").c_str()));

  face.DrawRubberBand(shot.view, 0, 0, 1);
  EXPECT_EQ(0, face.IsDrawn());
  const QImage after = ViewArea(shot);
  EXPECT_TRUE(after.save((std::string("shape_band_removed_") + QvTestWmName(GetParam()) + ".png").c_str()));
  int differ = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) differ += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_EQ(0, differ) << "drawing the band again removes it";
  shot.Close();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ShapesOnScreen, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         [](const ::testing::TestParamInfo<QvTestWm> &i) { return std::string(QvTestWmName(i.param)); });

}  // namespace
