// The transform, panel frame and object selection tools on a page in a real window on a virtual X
// server: a layer turned by a drag from just outside the transform frame's corner and applied, then a
// panel frame dragged with the frame tool. Once the view has rendered, the screen's page area outside
// the panel shows the turned layer's own ink at the view's scale, and the panel's border shows dark along
// its four sides as it lies in the folder's frame image. The panel's top side then dragged down with the
// object selection tool shows in the view's page image where it now lies and no longer where it lay,
// and a plain click on it leaves no step.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <thread>

#include "app/history/domanager.h"
#include "app/tools/frametool.h"
#include "app/tools/selectobjecttool.h"
#include "app/tools/transformtool.h"
#include "app/view/testsupport/renderpage.h"
#include "app/view/transform.h"
#include "common/window/uccursor.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/testsupport/xserver.h"

namespace toolshot_test {

constexpr double kPi = 3.14159265358979323846;

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

TOOL_EVENT At(CPageView &view, double wx, double wy) {
  TOOL_EVENT e;
  e.view = &view;
  e.window = UCPoint(static_cast<int>(std::lround(wx)), static_cast<int>(std::lround(wy)));
  view.WindowToPagePoint(e.page, e.window.x, e.window.y);
  return e;
}

// 1 where the layer's pixel at the page point is dark and opaque.
int InkAt(QVLayer *layer, int x, int y) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  const UCPoint p = layer->PageToLayer(UCPoint(x, y));
  if (!image || p.x < 0 || p.y < 0 || p.x >= image->GetWidth() || p.y >= image->GetHeight()) return 0;
  UCVOffscreenAutoLock lock(image, p.x, p.y, 0);
  image->MoveCursor(p.x, p.y);
  const unsigned char *q = image->GetCurrentAddress();
  uint32_t v = 0;
  if (q) std::memcpy(&v, q, 4);
  return (v >> 24) >= 128 && qGray(static_cast<QRgb>(v | 0xFF000000u)) < 128;
}

// 1 where the image's pixel, of any depth, is dark and opaque.
int DarkAt(UCVOffscreen *image, int x, int y) {
  if (!image || x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) return 0;
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  if (!image->GetCurrentAddress()) return 0;
  const uint32_t v = image->Get32BitColor();
  return (v >> 24) >= 128 && qGray(static_cast<QRgb>(v | 0xFF000000u)) < 128;
}

TEST(ToolsOnScreen, ATurnedLayerAndADraggedPanelShowAsThePageIs) {
  QvTestXServer x;
  if (!x.Start("800x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  RenderPage t(512, 512, 560 + GetSystemMetrics(SM_CXVSCROLL), 560 + GetSystemMetrics(SM_CYHSCROLL));
  ASSERT_TRUE(winDriverHasNativeWindow(t.view));
  t.view.pattern = 0;
  QVLayer *ink = t.page->CreateNewLayer(0, 0, 32, 600, "ink", QVKIND_RASTER_V3, 0);
  ASSERT_TRUE(ink && ink->GetOffscreenImage());
  ink->GetOffscreenImage()->RectFill(UCRect(200, 120, 320, 200), 0, 0xFF000000u);
  t.page->InsertLayer(ink, -1, 1);
  t.page->SetCurrentLayer(ink);
  ink->Select(1);
  t.view.Show(4096, 4096);
  t.ScrollToPage();
  t.Settle();

  // The frame lies over the whole page; from 10 window pixels outside its bottom right corner an arc of
  // 30 degrees about the reference point turns it.
  ASSERT_EQ(1, t.handler->StartTransform(&t.view, TRANSFORM_MODE_SCALE, 1, 1, 0, nullptr, 1, nullptr, nullptr));
  CTransform *transform = t.handler->GetTransform();
  CTransformTool tool;
  tool.SetTransform(transform);
  UCPointD corner, centre;
  t.view.PageToWindowPointD(corner, transform->GetCorners()[2].x, transform->GetCorners()[2].y);
  t.view.PageToWindowPointD(centre, transform->GetCentre().x, transform->GetCentre().y);
  const double sx = corner.x + 10 - centre.x, sy = corner.y + 10 - centre.y;
  UCCursor cursor(static_cast<HWND>(t.view));
  tool.SetCursor(&t.view, static_cast<int>(centre.x + sx), static_cast<int>(centre.y + sy), cursor);
  ASSERT_EQ(1, tool.IsRotateZone());
  tool.OnLButtonDown(At(t.view, centre.x + sx, centre.y + sy));
  for (int i = 1; i <= 6; ++i) {
    const double a = 5.0 * i * kPi / 180, r = 0.6;
    tool.OnLButtonDrag(At(t.view, centre.x + r * (sx * std::cos(a) - sy * std::sin(a)),
                          centre.y + r * (sx * std::sin(a) + sy * std::cos(a))));
  }
  const UCPointD *k = transform->GetCorners();
  EXPECT_NEAR(std::atan2(k[3].y - k[0].y, k[3].x - k[0].x) * 180 / kPi, 30, 1);
  tool.OnLButtonUp(At(t.view, centre.x, centre.y));
  CTransformTool::EndThroughPane(&t.view, 1);
  ASSERT_EQ(nullptr, t.handler->GetTransform());

  // A panel frame below the turned block, 10 mm high at least.
  CFrameTool frames;
  CFrameToolParam param;
  frames.SetParam(&param);
  frames.Initialize();
  UCPoint a, b;
  t.view.PageToWindowPoint(a, 40, 262);
  t.view.PageToWindowPoint(b, 470, 505);
  frames.OnLButtonDown(At(t.view, a.x, a.y));
  frames.OnLButtonDrag(At(t.view, (a.x + b.x) / 2, (a.y + b.y) / 2));
  frames.OnLButtonDrag(At(t.view, b.x, b.y));
  frames.OnLButtonUp(At(t.view, b.x, b.y));
  frames.Terminate();
  QVFrameFolderLayer *folder = nullptr;
  for (int i = 0; i < t.page->GetLayerArray()->GetCount(); ++i)
    if (auto *f = dynamic_cast<QVFrameFolderLayer *>(t.page->GetLayerArray()->GetLayer(i))) folder = f;
  ASSERT_NE(nullptr, folder);
  const UCRect panel = folder->LayerToPage(folder->GetFrameArea());
  t.view.InvalidateAll();
  QImage shot;
  for (int i = 0; i < 400; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (t.view.GetPendingBlocks().GetSize() == 0 && i > 20) break;
  }
  shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  POINT origin{0, 0};
  ClientToScreen(t.view, &origin);
  EXPECT_TRUE(shot.copy(origin.x, origin.y, 512, 512).save("toolshot_page.png"));

  // Outside the panel the screen is the turned layer's own ink at the view's scale.
  int inked = 0, differ = 0;
  for (int y = 0; y < 512; ++y)
    for (int px = 0; px < 512; ++px) {
      if (px > panel.left - 20 && px < panel.right + 20 && y > panel.top - 20 && y < panel.bottom + 20) continue;
      UCPoint w;
      t.view.PageToWindowPoint(w, px, y);
      const bool dark = qGray(shot.pixel(origin.x + w.x, origin.y + w.y)) < 128;
      const bool want = InkAt(ink, px, y);
      inked += want;
      differ += want != dark;
    }
  EXPECT_GT(inked, 5000) << "the block's ink";
  EXPECT_LE(differ, inked / 20) << differ << " of " << inked;

  // The border, just inside each side of the panel: inked in the frame image and dark on the screen.
  UCVOffscreen *frameImage = folder->GetFrameImage();
  ASSERT_NE(nullptr, frameImage);
  int sides = 0, shown = 0;
  for (int k = 0; k <= 40; ++k) {
    const int x = panel.left + 3 + k * (panel.Width() - 6) / 40, y = panel.top + 3 + k * (panel.Height() - 6) / 40;
    for (const UCPoint p : {UCPoint(x, panel.top + 2), UCPoint(x, panel.bottom - 3), UCPoint(panel.left + 2, y),
                            UCPoint(panel.right - 3, y)}) {
      UCPoint w;
      t.view.PageToWindowPoint(w, p.x, p.y);
      sides += DarkAt(frameImage, p.x, p.y);
      shown += qGray(shot.pixel(origin.x + w.x, origin.y + w.y)) < 128;
    }
  }
  EXPECT_EQ(sides, 4 * 41) << "the frame image's border";
  EXPECT_EQ(shown, 4 * 41) << "the border on the screen";

  // The view's page image, at this scale one pixel a page pixel: dark at the page point.
  auto shownDark = [&](int px, int py) { return DarkAt(t.view.CacheImage(), px, py); };
  auto render = [&] {
    for (int i = 0; i < 400; ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (t.view.GetPendingBlocks().GetSize() == 0 && i > 20) break;
    }
  };
  const int mid = (panel.left + panel.right) / 2;
  ASSERT_TRUE(shownDark(mid, panel.top + 2)) << "the top side is not in the view's page image";
  CSelectObjectTool objects;
  CSelectObjectToolParam objectParam;
  objects.SetParam(&objectParam);
  auto drag = [&](int x0, int y0, int x1, int y1) {
    UCPoint w0, w1;
    t.view.PageToWindowPoint(w0, x0, y0);
    t.view.PageToWindowPoint(w1, x1, y1);
    objects.OnLButtonDown(At(t.view, w0.x, w0.y));
    objects.OnLButtonDrag(At(t.view, (w0.x + w1.x) / 2.0, (w0.y + w1.y) / 2.0));
    objects.OnLButtonDrag(At(t.view, w1.x, w1.y));
    objects.OnLButtonUp(At(t.view, w1.x, w1.y));
    render();
  };
  // A rectangle round the top side's corners, then a corner dragged 40 pixels down.
  drag(panel.left - 15, panel.top - 15, panel.right + 15, panel.top + 15);
  const int steps = t.handler->GetDoManager()->GetCount();
  drag(panel.left + 1, panel.top + 1, panel.left + 1, panel.top + 41);
  EXPECT_EQ(t.handler->GetDoManager()->GetCount(), steps + 1) << "the move is one step";
  EXPECT_TRUE(shownDark(mid, panel.top + 42)) << "the moved side does not show where it now lies";
  EXPECT_FALSE(shownDark(mid, panel.top + 2)) << "the moved side still shows where it lay";
  drag(panel.left + 1, panel.top + 41, panel.left + 1, panel.top + 41);
  EXPECT_EQ(t.handler->GetDoManager()->GetCount(), steps + 1) << "a plain click on the side recorded a step";
  objects.SetParam(nullptr);
}

}  // namespace toolshot_test
