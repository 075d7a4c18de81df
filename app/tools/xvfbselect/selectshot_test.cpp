// The selection, shape and bucket tools in a page window on a virtual X server, without and with a window
// manager, driven by mouse input injected into the window system: a rectangle selection, a polyline
// selection closed on its first point, a filled ellipse and a bucket fill inside a ring. After each step
// the view's area of the screen shows the layer at the view's scale, and the selections their outline.
// Runs in its own process on one server, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <memory>
#include <string>
#include <vector>

#include "app/history/domanager.h"
#include "app/shell/toolmanager.h"
#include "app/tools/buckettool.h"
#include "app/tools/selecttool.h"
#include "app/tools/shapetool.h"
#include "app/tools/testsupport/strokeshot.h"
#include "app/view/selectarea.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/testsupport/xsession.h"
#include "platform/win/winmsg.h"

namespace {

// Without the program's colour slots the view hands no drawing colour over: these draw in black.
template <class Tool>
class Inked : public Tool {
 public:
  void OnLButtonDown(const TOOL_EVENT &e) override { Tool::OnLButtonDown(Black(e)); }
  void OnLButtonDrag(const TOOL_EVENT &e) override { Tool::OnLButtonDrag(Black(e)); }
  void OnLButtonUp(const TOOL_EVENT &e) override { Tool::OnLButtonUp(Black(e)); }
  void OnDoubleClick(const TOOL_EVENT &e) override { Tool::OnDoubleClick(Black(e)); }

 private:
  static TOOL_EVENT Black(const TOOL_EVENT &e) {
    TOOL_EVENT b = e;
    b.color = 0xFF000000u;
    return b;
  }
};

QvTestXServer *Server() {
  // A static, not a leaked one: its destructor at the process's end is what stops the server.
  static QvTestXServer server;
  static const bool started = server.Start("900x700x24");
  return started ? &server : nullptr;
}

struct Mouse {
  StrokeShotPage &shot;
  void Press(double x, double y) {
    const POINT p = shot.ScreenOf(x, y);
    winInjectMouseMove(p);
    StrokeShotPump();
    winInjectMouseButton(VK_LBUTTON, true, p);
    StrokeShotPump();
  }
  void MoveTo(double x, double y) {
    winInjectMouseMove(shot.ScreenOf(x, y));
    StrokeShotPump();
  }
  void Release(double x, double y) {
    const POINT p = shot.ScreenOf(x, y);
    winInjectMouseMove(p);
    StrokeShotPump();
    winInjectMouseButton(VK_LBUTTON, false, p);
    StrokeShotPump();
  }
  void Drag(double x0, double y0, double x1, double y1) {
    Press(x0, y0);
    for (int i = 1; i <= 8; ++i) MoveTo(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
    Release(x1, y1);
  }
  void Click(double x, double y) {
    Press(x, y);
    Release(x, y);
  }
};

// Pixels of the screen along the window-space border of a page rectangle that differ from the paper.
int OutlinePixels(StrokeShotPage &shot, const QImage &screen, const UCRect &page, int &inside) {
  POINT a = shot.ScreenOf(page.left, page.top), b = shot.ScreenOf(page.right, page.bottom);
  int marked = 0;
  inside = 0;
  for (int x = a.x + 4; x < b.x - 4; ++x) {
    for (int dy = -1; dy <= 1; ++dy) marked += qGray(screen.pixel(x, a.y + dy)) < 160 ? 1 : 0;
    inside += qGray(screen.pixel(x, (a.y + b.y) / 2)) < 160 ? 1 : 0;
  }
  return marked;
}

QImage Grab(StrokeShotPage &shot) {
  shot.Settle(10);
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

class ToolsOnScreen : public ::testing::TestWithParam<QvTestWm> {};

TEST_P(ToolsOnScreen, SelectionsShapesAndTheBucketShowAsTheLayerAndTheOutlineHoldThem) {
  if (!Server()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvTestWindowManager wm;
  if (!wm.Start(GetParam())) QV_SCREEN_UNAVAILABLE() << "openbox framed no window";
  const std::string suffix = std::string("_") + QvTestWmName(GetParam()) + ".png";
  StrokeShotCore core;
  CToolManager tools;
  auto *rect = new CSelectRectTool;
  auto *polyline = new CSelectPolylineTool;
  auto *ellipse = new Inked<CShapeEllipseTool>;
  auto *bucket = new Inked<CBucketTool>;
  std::vector<std::unique_ptr<CToolParam>> params;
  for (CTool *t : std::initializer_list<CTool *>{rect, polyline, ellipse, bucket}) {
    params.emplace_back(t->CreateParam());
    t->SetParam(params.back().get());
    t->Initialize();
    tools.AddTool(t);
  }
  StrokeShotPage shot;
  ASSERT_TRUE(shot.Open(tools, "QvSelectShotFrame"));
  CSelectArea *area = shot.handler->GetSelectArea();
  Mouse mouse{shot};

  // A rectangle selection: its outline runs along its border, not through it.
  tools.SelectTool(rect);
  mouse.Drag(60, 60, 200, 160);
  EXPECT_TRUE(area->IsSelectedAt(shot.view, 100, 100));
  EXPECT_FALSE(area->IsSelectedAt(shot.view, 250, 250));
  QImage screen = Grab(shot);
  int inside = 0;
  EXPECT_GT(OutlinePixels(shot, screen, UCRect(60, 60, 200, 160), inside), 40) << "the outline shows";
  EXPECT_LT(inside, 4);
  screen.save(("select_rect" + suffix).c_str());

  // A polyline selection closed by a click on its first point.
  tools.SelectTool(polyline);
  mouse.Click(220, 220);
  mouse.Click(360, 220);
  mouse.Click(360, 360);
  mouse.Click(222, 221);
  EXPECT_FALSE(polyline->IsCollecting()) << "closed on its first point";
  EXPECT_TRUE(area->IsSelectedAt(shot.view, 330, 260));
  EXPECT_FALSE(area->IsSelectedAt(shot.view, 240, 340));
  EXPECT_FALSE(area->IsSelectedAt(shot.view, 100, 100)) << "a new selection replaced the rectangle";
  screen = Grab(shot);
  screen.save(("select_polyline" + suffix).c_str());

  // A click of the rectangle tool clears the selection; a filled ellipse then shows as the layer holds it.
  tools.SelectTool(rect);
  mouse.Click(20, 380);
  EXPECT_EQ(area->GetState(), 0u);
  auto *shape = ellipse->GetShapeParam();
  shape->m_fillClose = 1;
  shape->m_general.m_size = UCLength(4, 0, 600);
  tools.SelectTool(ellipse);
  mouse.Drag(60, 220, 180, 340);
  EXPECT_GT(StrokeShotInk(shot.layer, 120, 280), 250) << "the ellipse is filled";
  EXPECT_EQ(StrokeShotInk(shot.layer, 62, 222), 0) << "its box's corner is not";

  // A ring, and the bucket inside it.
  shape->m_fillClose = 0;
  shape->m_general.m_size = UCLength(6, 0, 600);
  mouse.Drag(230, 40, 370, 180);
  EXPECT_EQ(StrokeShotInk(shot.layer, 300, 110), 0);
  tools.SelectTool(bucket);
  mouse.Click(300, 110);
  EXPECT_GT(StrokeShotInk(shot.layer, 300, 110), 250) << "the bucket filled the ring";
  EXPECT_EQ(StrokeShotInk(shot.layer, 235, 45), 0) << "not outside it";
  EXPECT_EQ(shot.handler->GetDoManager()->GetCount(), 6) << "two selections, a deselection, two shapes, a fill";

  const StrokeShotCounts n = shot.Compare(shot.ScreenOf(300, 110), ("shapes_and_fill" + suffix).c_str());
  EXPECT_GT(n.inkPixels, 3000);
  EXPECT_LE(n.inkWrong, n.inkPixels / 50);
  EXPECT_LE(n.blankWrong, n.blankPixels / 100);
  for (CTool *t : std::initializer_list<CTool *>{rect, polyline, ellipse, bucket}) t->SetParam(nullptr);
  shot.Close();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToolsOnScreen, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         [](const ::testing::TestParamInfo<QvTestWm> &i) { return std::string(QvTestWmName(i.param)); });

}  // namespace
