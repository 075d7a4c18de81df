// A bound page view in a real top-level window on a virtual X server: once the render timer is done the
// screen shows the fixture page as its golden picture, and after a second window was dragged across it
// by injected input the view shows it again from the render cache. Runs in its own process, as the
// display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/view/testsupport/imagepage.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/testsupport/xserver.h"

namespace {

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// A plain window that follows the pointer while its button is held.
LRESULT coverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  static POINT grab;
  switch (m) {
    case WM_LBUTTONDOWN:
      SetCapture(h);
      grab = POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == h) {
        POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
        ClientToScreen(h, &p);
        RECT r;
        GetWindowRect(h, &r);
        MoveWindow(h, p.x - grab.x, p.y - grab.y, r.right - r.left, r.bottom - r.top, TRUE);
      }
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      HBRUSH red = CreateSolidBrush(RGB(220, 30, 30));
      FillRect(dc, &ps.rcPaint, red);
      DeleteObject(red);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcA(h, m, w, l);
}

QImage viewOnScreen(RenderView &view) {
  UCRect v;
  view.GetViewRect(v, 1);
  POINT origin{v.left, v.top};
  ClientToScreen(view, &origin);
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  return shot.copy(origin.x, origin.y, v.Width(), v.Height());
}

// Waits until the view has nothing left to render and the screen shows the picture.
bool settlesOn(RenderView &view, const QImage &want, QImage &got) {
  for (int i = 0; i < 400; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (view.GetPendingBlocks().GetSize() > 0) continue;
    got = viewOnScreen(view);
    if (got == want) return true;
  }
  return false;
}

TEST(PageViewOnScreen, TheRenderedPageShowsAndARepaintAfterADragComesFromTheCache) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  ImagePage t;
  ASSERT_TRUE(winDriverHasNativeWindow(t.view));
  int fresh = 0;
  t.view.onBlock = [&] {
    const RECT r = t.view.rendered.back();
    fresh += !t.view.Cache()->IsFlag(t.view.CacheImage()->GetBlockIndex(r.left, r.top), UCVOffscreenCache::kCached);
  };
  t.Place(4096, 4096);
  t.view.InvalidateAll();
  const QImage want = QImage(QString::fromStdString(qvGoldenPath("../pageviewimage_1.png")))
                          .convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(want.isNull());
  QImage got;
  const bool shown = settlesOn(t.view, want, got);
  EXPECT_TRUE(got.save("page_view_screenshot.png"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(fresh, 4) << "each block rendered once";

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = coverProc;
  wc.lpszClassName = "QvViewShotCover";
  RegisterClassExA(&wc);
  HWND cover = CreateWindowExA(0, "QvViewShotCover", "", WS_POPUP | WS_VISIBLE, 600, 60, 160, 120, nullptr, nullptr,
                               nullptr, nullptr);
  pump();
  POINT at{610, 70};
  winInjectMouseMove(at);
  winInjectMouseButton(VK_LBUTTON, true, at);
  pump();
  for (int step = 0; step < 12; ++step) {
    at = POINT{at.x - 45, at.y + 30};
    winInjectMouseMove(at);
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  RECT crossed;
  GetWindowRect(cover, &crossed);
  EXPECT_LT(crossed.left, 300) << "the window went across the view";
  bool covered = false;
  for (int i = 0; i < 100 && !covered; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    covered = shot.pixel(crossed.left + 20, crossed.top + 20) == qRgb(220, 30, 30);
  }
  EXPECT_TRUE(covered) << "the screen showed it over the view";
  for (int step = 0; step < 12; ++step) {
    at = POINT{at.x + 60, at.y};
    winInjectMouseMove(at);
    pump();
  }
  winInjectMouseButton(VK_LBUTTON, false, at);
  pump();
  RECT away;
  GetWindowRect(cover, &away);
  RECT view;
  GetWindowRect(t.view, &view);
  ASSERT_GE(away.left, view.right) << "and off it again";
  const bool again = settlesOn(t.view, want, got);
  EXPECT_TRUE(got.save("page_view_after_drag.png"));
  EXPECT_TRUE(again);
  EXPECT_EQ(fresh, 4) << "nothing was rendered again";
  DestroyWindow(cover);
}

}  // namespace
