// A page view in a real top-level window on a virtual X server: presses and moves of the pointer reach an
// on-canvas control through the capture until the release, and a rubber band drawn twice in XOR leaves
// the window's pixels as they were. The picture with one band is saved for the eye. Runs in its own
// process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/bitmapcontrol.h"
#include "app/controls/resourceid.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

void Pump() {
  for (int i = 0; i < 20; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

struct HandleControl : CBitmapControl {
  std::vector<std::string> calls;
  UCRect handle{40, 40, 60, 60};  // window pixels
  static std::string Text(const char *what, const UCPoint &pt) {
    return std::string(what) + " " + std::to_string(pt.x) + "," + std::to_string(pt.y);
  }
  int OnPress(const UCPoint &pt, CPageView *view) override {
    calls.push_back(Text("press", pt));
    UCPoint w;
    view->PageToWindowPoint(w, pt.x, pt.y);
    return handle.PtInRect(w) ? 1 : 0;
  }
  int OnDrag(const UCPoint &pt, CPageView *) override {
    calls.push_back(Text("drag", pt));
    return 1;
  }
  int OnRelease(const UCPoint &pt, CPageView *) override {
    calls.push_back(Text("release", pt));
    return 1;
  }
};

// The pointer handling of the edit view, as far as the control layers go.
class ShotView : public CPageView {
 public:
  void GetWndClassName(UCString &name) override { name = "QvShotPageView"; }

 protected:
  int OnLButtonDown(POINT pt, int doubleClick) override {
    if (ControlsPress(UCPoint(pt.x, pt.y))) {
      ::SetCapture(m_hWnd);
      return 1;
    }
    return CPageView::OnLButtonDown(pt, doubleClick);
  }
  void OnMouseMove(POINT pt) override {
    if (GetCapturedControl() >= 0) {
      OnCapturedControlMove(UCPoint(pt.x, pt.y));
      return;
    }
    CResourceID cursor;
    ControlsMove(UCPoint(pt.x, pt.y), 0, cursor);
  }
  int OnLButtonUp(POINT pt) override {
    if (GetCapturedControl() < 0) return 0;
    OnCapturedControlRelease(UCPoint(pt.x, pt.y));
    ::ReleaseCapture();
    return 1;
  }
};

std::vector<uint32_t> SurfaceBytes(HWND top) {
  WinSurfacePixels s{};
  if (!winDriverSurface(top, &s)) return {};
  std::vector<uint32_t> out;
  for (int y = 0; y < s.height; ++y) out.insert(out.end(), s.pixels + y * s.stride, s.pixels + y * s.stride + s.width);
  return out;
}

void Band(CPageView &view, HDC dc, const RECT &r) {
  UCGdi gdi(dc);
  view.BeginXorDraw(&gdi);
  gdi.DrawLine(r.left, r.top, r.right, r.top, 1, RGB(255, 255, 255));
  gdi.DrawLine(r.right, r.top, r.right, r.bottom, 1, RGB(255, 255, 255));
  gdi.DrawLine(r.right, r.bottom, r.left, r.bottom, 1, RGB(255, 255, 255));
  gdi.DrawLine(r.left, r.bottom, r.left, r.top, 1, RGB(255, 255, 255));
  view.EndXorDraw(&gdi);
  gdi.Detach();
}

TEST(PageViewOnScreen, ThePointerReachesTheCapturingControlAndBandsLeaveNoTrace) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = CreateSolidBrush(RGB(90, 120, 160));
  wc.lpszClassName = "QvPageViewShotFrame";
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, "QvPageViewShotFrame", "view", WS_POPUP | WS_VISIBLE, 30, 30, 500, 400, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(winDriverHasNativeWindow(frame));

  auto *handler = new CPageDocHandler;
  auto *page = new QVPageDocument;
  qvTestGeometry(*page, 600, 400);
  handler->SetDocument(page);
  ShotView view;
  view.SetDocHandler(handler, frame);
  handler->Release();
  MoveWindow(view, 20, 20, 400, 300, TRUE);
  auto *control = new HandleControl;
  view.SetControlLayer(PAGEVIEW_CONTROL_BITMAP, control);
  Pump();

  auto screen = [&](int cx, int cy) {
    POINT p{cx, cy};
    ClientToScreen(view, &p);
    return p;
  };
  winInjectMouseMove(screen(50, 50));
  winInjectMouseButton(VK_LBUTTON, true, screen(50, 50));
  Pump();
  winInjectMouseMove(screen(70, 80));
  winInjectMouseMove(screen(-15, 350));  // outside the view: the capture still brings it
  Pump();
  winInjectMouseButton(VK_LBUTTON, false, screen(-15, 350));
  Pump();
  winInjectMouseMove(screen(90, 90));  // after the release nobody holds the pointer
  Pump();
  auto pageAt = [&](int x, int y) { return view.ControlPoint(UCPoint(x, y)); };
  const std::vector<std::string> expected{HandleControl::Text("press", pageAt(50, 50)),
                                          HandleControl::Text("drag", pageAt(70, 80)),
                                          HandleControl::Text("drag", pageAt(-15, 350)),
                                          HandleControl::Text("release", pageAt(-15, 350))};
  std::vector<std::string> got;
  for (const std::string &c : control->calls)
    if (got.empty() || got.back() != c) got.push_back(c);  // moves may come twice
  EXPECT_EQ(got, expected);
  EXPECT_EQ(view.GetCapturedControl(), -1);
  EXPECT_EQ(GetCapture(), nullptr);

  // Bands over a known background, the second one reaching past the view rectangle into the bars.
  HDC dc = GetDC(view);
  {
    UCGdi gdi(dc);
    RECT client;
    GetClientRect(view, &client);
    gdi.RectFill(client, RGB(200, 60, 30));
    gdi.RectFill(RECT{100, 100, 200, 160}, RGB(20, 180, 90));
    gdi.Detach();
  }
  Pump();
  const std::vector<uint32_t> before = SurfaceBytes(frame);
  ASSERT_FALSE(before.empty());
  const RECT bands[] = {{60, 70, 260, 200}, {150, 120, 395, 295}};
  for (const RECT &b : bands) Band(view, dc, b);
  const std::vector<uint32_t> once = SurfaceBytes(frame);
  EXPECT_NE(once, before);
  // Nothing is drawn outside the view rectangle: the band's far corner lies under the bars.
  UCRect inside;
  view.GetViewRect(inside, 1);
  POINT corner{395, 295};
  ClientToScreen(view, &corner);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  WinSurfacePixels s{};
  ASSERT_TRUE(winDriverSurface(frame, &s));
  const size_t at = static_cast<size_t>(corner.y - origin.y) * s.width + (corner.x - origin.x);
  EXPECT_EQ(once[at], before[at]);

  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  RECT area;
  GetWindowRect(frame, &area);
  EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top)
                  .save("page_view_xor_band.png"));

  for (const RECT &b : bands) Band(view, dc, b);
  EXPECT_EQ(SurfaceBytes(frame), before);
  ReleaseDC(view, dc);

  view.DetachDocHandler();
  view.Close();
  DestroyWindow(frame);
}

}  // namespace
