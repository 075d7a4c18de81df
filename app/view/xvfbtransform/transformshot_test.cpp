// A page view in a real window on a virtual X server, with the transform tool fed by injected pointer
// moves: they drag corner 2 of a rectangle frame in scale mode, then turn the frame from just outside
// its corner; every move renders the floating preview again. The screen shows the frame, its handles
// and the resampled image.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "app/tools/transformtool.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/view/testsupport/transformshot.h"
#include "app/view/transform.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// The view hands the moves to the transform tool as the drags of a held button.
class ShotView : public TestPageView {
 public:
  CTransform *t = nullptr;
  CTransformTool tool;
  int moves = 0;

  TOOL_EVENT Event(POINT pt) {
    TOOL_EVENT e;
    e.view = this;
    e.window = UCPoint(pt.x, pt.y);
    WindowToPagePoint(e.page, pt.x, pt.y);
    return e;
  }
  // Hover and press at a page point.
  void Press(double px, double py) {
    UCPointD w;
    PageToWindowPointD(w, px, py);
    const POINT pt{static_cast<int>(w.x), static_cast<int>(w.y)};
    UCCursor cursor(m_hWnd);
    tool.SetCursor(this, pt.x, pt.y, cursor);
    tool.OnLButtonDown(Event(pt));
  }
  void Release() {
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    tool.OnLButtonUp(Event(pt));
  }
  void OnMouseMove(POINT pt) override {
    // Only a held button drags.
    if (!t || tool.IsIdle()) return;
    ++moves;
    tool.OnLButtonDrag(Event(pt));
    t->TransformLayer(t->GetFloatingLayer(), nullptr, nullptr, nullptr, 1, nullptr);
    for (int i = 0; i < 100 && t->GetProgressiveState().pending; ++i) t->ContinuePreview(t->GetProgressiveState());
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  void OnPaint() override {
    QVLayer *floatingLayer = t ? t->GetFloatingLayer() : nullptr;
    UCVOffscreen *floating = floatingLayer ? floatingLayer->GetOffscreenImage() : nullptr;
    const UCPoint at = floating ? floatingLayer->GetRealOffset() : UCPoint(0, 0);
    QvPaintUnderFrame(*this, m_hWnd, floating, [&](const UCPointD &p) { return UCPointD(p.x - at.x, p.y - at.y); }, t);
  }
  void EndShot(CPageDocHandler *) {
    t = nullptr;
    tool.SetTransform(nullptr);
  }
};

TEST(TransformOnScreen, InjectedDragsScaleAndTurnTheFloatingPreview) {
  QvTestXServer x;
  if (!x.Start("960x740x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  QvTransformShotPage<ShotView> s;
  ASSERT_TRUE(winDriverHasNativeWindow(s.view));
  // At half size the page's quarter of margin on the right and below holds the whole page.
  s.view.SetScaleValue(2048);
  s.view.RecalcLayout();

  // A frame over the art with a margin: the turned art stays on the floating image.
  QVLayer *layer = s.page->CreateNewLayer(0, 0, 32, 600, "art", QVKIND_BITMAP, 0);
  ASSERT_TRUE(layer && layer->GetOffscreenImage());
  s.page->InsertLayer(layer, -1, 0);
  layer->GetOffscreenImage()->RectFill(UCRect(60, 50, 160, 120), 0, 0xFFC04020u);
  layer->GetOffscreenImage()->RectFill(UCRect(60, 50, 160, 60), 0, 0xFF20A040u);

  CTransform t(&s.view);
  t.SetMode(TRANSFORM_MODE_SCALE);
  t.SetFloatingPreview(1);
  t.SetAntiAlias(1);
  t.AddTarget(layer);
  t.SetFrameFromRect(UCRect(20, 20, 220, 170));
  ASSERT_EQ(t.CreateFloatingImage(UCRect(20, 20, 220, 170)), 1);
  s.view.t = &t;
  s.view.tool.SetTransform(&t);

  // Corner 2 from (220, 170) to (260, 200) in steps: 120 % both ways.
  winInjectMouseMove(QvScreenOf(s.view, 220, 170));
  pump();
  s.view.moves = 0;
  s.view.Press(220, 170);
  ASSERT_EQ(TRANSFORM_HANDLE_CORNER0 + 2, s.view.tool.GetHandle());
  for (int i = 1; i <= 8; ++i) {
    winInjectMouseMove(QvScreenOf(s.view, 220 + 5 * i, 170 + 3.75 * i));
    pump();
  }
  for (int i = 0; i < 400 && s.view.moves < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pump();
  }
  EXPECT_NEAR(t.GetCorners()[2].x, 260, 2);
  EXPECT_NEAR(t.GetCorners()[2].y, 200, 2);
  // The release completes the step.
  s.view.Release();

  // A turn of 20 degrees about the reference point, from 12 window pixels outside corner 2.
  const UCPointD c = t.GetCentre();
  UCPointD corner;
  s.view.PageToWindowPointD(corner, t.GetCorners()[2].x, t.GetCorners()[2].y);
  UCPointD start;
  s.view.WindowToPagePointD(start, corner.x + 12, corner.y + 12);
  const double r = std::hypot(start.x - c.x, start.y - c.y), a0 = std::atan2(start.y - c.y, start.x - c.x);
  winInjectMouseMove(QvScreenOf(s.view, start.x, start.y));
  pump();
  s.view.Press(start.x, start.y);
  ASSERT_EQ(1, s.view.tool.IsRotateZone()) << "just outside the corner the frame turns";
  const int before = s.view.moves;
  for (int i = 1; i <= 4; ++i) {
    const double a = a0 + 5.0 * i * M_PI / 180;
    winInjectMouseMove(QvScreenOf(s.view, c.x + r * std::cos(a), c.y + r * std::sin(a)));
    pump();
  }
  for (int i = 0; i < 400 && s.view.moves < before + 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pump();
  }
  s.view.Release();
  const UCPointD *k = t.GetCorners();
  EXPECT_NEAR(std::atan2(k[3].y - k[0].y, k[3].x - k[0].x) * 180 / M_PI, 20, 1.5);

  // A place of the begin frame (fractions along edges 0-3 and 0-1) in the frame shown now.
  auto place = [&](double u, double v) {
    return QvScreenOf(s.view, k[0].x + u * (k[3].x - k[0].x) + v * (k[1].x - k[0].x),
                    k[0].y + u * (k[3].y - k[0].y) + v * (k[1].y - k[0].y));
  };
  const POINT art = place(0.45, 0.5), band = place(0.45, 0.233), empty = place(0.1, 0.5);
  const POINT handle = QvScreenOf(s.view, k[0].x, k[0].y);
  QImage shot;
  bool ready = false;
  for (int i = 0; i < 300 && !ready; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ready = !shot.isNull() && shot.pixel(art.x, art.y) == qRgb(0x20, 0x40, 0xC0) &&
            shot.pixel(handle.x, handle.y) == qRgb(255, 255, 255);
  }
  EXPECT_TRUE(shot.save("transform_screenshot.png"));
  EXPECT_TRUE(ready);
  // The green band turned and grew with the frame; the frame's margin shows the page.
  EXPECT_EQ(shot.pixel(band.x, band.y), qRgb(0x40, 0xA0, 0x20));
  EXPECT_EQ(shot.pixel(empty.x, empty.y), qRgb(255, 255, 255));
}

}  // namespace
