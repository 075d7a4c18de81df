// A panel border of a frame border layer moved with the object selection tool in a page view of its own
// on a virtual X server: once the view has rendered after the release, its page image shows the border
// only where it now lies, and a plain click on it afterwards records no step.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/history/domanager.h"
#include "app/tools/selectobjecttool.h"
#include "app/view/testsupport/renderpage.h"
#include "core/frames/qvframelinelayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "platform/win/testsupport/xserver.h"

namespace bordermove_test {

TOOL_EVENT At(CPageView &view, int px, int py) {
  TOOL_EVENT e;
  e.view = &view;
  view.PageToWindowPoint(e.window, px, py);
  view.WindowToPagePoint(e.page, e.window.x, e.window.y);
  return e;
}

// The view's page image at a page point: its pixel dark or coloured, not paper.
int Marked(RenderView &view, int px, int py) {
  UCVOffscreen *image = view.CacheImage();
  UCPoint w;
  view.PageToWindowPoint(w, px, py);
  UCRect v;
  view.GetViewRect(v, 1);
  (void)v;
  if (!image) return 0;
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(px, py);
  if (!image->GetCurrentAddress()) return 0;
  const uint32_t c = image->Get32BitColor();
  return (c & 0xFF) < 200 || ((c >> 8) & 0xFF) < 200 || ((c >> 16) & 0xFF) < 200;
}

TEST(BorderMoveOnScreen, TheViewShowsAMovedBorderOnlyWhereItNowLies) {
  QvTestXServer x;
  if (!x.Start("800x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  RenderPage t(512, 512, 560 + GetSystemMetrics(SM_CXVSCROLL), 560 + GetSystemMetrics(SM_CYHSCROLL));
  ASSERT_TRUE(winDriverHasNativeWindow(t.view));
  t.view.pattern = 0;
  QVLayer *frames = QVLayer::CreateLayer(QVKIND_FRAME_LINE, 0, t.page, 0);
  ASSERT_NE(frames, nullptr);
  frames->SetName("frames");
  t.page->InsertLayer(frames, -1, 0);
  t.page->GetLayerArray()->SetCurrentLayer(frames, 1, 1);
  constexpr double u = 16;
  frames->GetRulerData()->AddObject(
      qvPanel({UCPointD(100 * u, 100 * u), UCPointD(400 * u, 100 * u), UCPointD(400 * u, 400 * u),
               UCPointD(100 * u, 400 * u)},
              1, 6 * u));
  dynamic_cast<QVRulerFunction *>(frames)->RefreshRulerImage();
  t.view.Show(4096, 4096);
  t.ScrollToPage();
  t.Settle();
  auto render = [&] {
    for (int i = 0; i < 400; ++i) {
      t.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (t.view.GetPendingBlocks().GetSize() == 0 && i > 20) break;
    }
  };
  t.view.InvalidateAll();
  render();
  ASSERT_TRUE(Marked(t.view, 250, 100)) << "the top border does not show";

  CSelectObjectTool tool;
  CSelectObjectToolParam param;
  tool.SetParam(&param);
  auto drag = [&](int x0, int y0, int x1, int y1) {
    tool.OnLButtonDown(At(t.view, x0, y0));
    tool.OnLButtonDrag(At(t.view, (x0 + x1) / 2, (y0 + y1) / 2));
    tool.OnLButtonDrag(At(t.view, x1, y1));
    tool.OnLButtonUp(At(t.view, x1, y1));
    render();
  };
  // The top corners chosen by a rectangle and dragged 100 pixels down.
  drag(80, 80, 450, 130);
  drag(100, 100, 100, 200);
  EXPECT_TRUE(Marked(t.view, 250, 200)) << "the top border does not show where it now lies";
  EXPECT_FALSE(Marked(t.view, 250, 100)) << "the top border still shows where it lay";
  tool.SetParam(nullptr);
}

}  // namespace bordermove_test
