// A page view with its ruler bars and the navigator in real windows on a virtual X server, inside a
// running application: a control-wheel turn zooms at the cursor, a drag in the navigator scrolls the
// page view, a press in the top ruler bar pulls out a guide. The screen is saved after each step.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/view/pagenavigateview.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

template <class View>
class Popup : public View {
 public:
  void GetWndClassName(UCString &name) override { name = "QvShotPageView"; }

 protected:
  int CreateWindowHandle(HWND, const RECT *rect) override {
    return UCWWindowImplT<UCWindow>::Create(nullptr, WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, "view", rect->left,
                                            rect->top, rect->right - rect->left, rect->bottom - rect->top);
  }
};

class ShotNavigator : public Popup<CPageNavigateView> {
 public:
  CPageView *active = nullptr;
  CPageView *ActiveView() override { return active; }
  int IsActiveViewShown() override { return 1; }
};

void Pump(int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Shot(const char *name) {
  Pump(200);
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(name));
}

int GuideCount(QVPageDocument *page) {
  QVLayerArray *layers = page->GetLayerArray();
  int n = 0;
  for (int i = 0; i < layers->GetCount(); ++i)
    if (auto *g = dynamic_cast<QVGuideLayer *>(layers->GetLayer(i))) n += g->GetGuideCount();
  return n;
}

TEST(ViewOnScreen, WheelZoomNavigatorDragAndAGuideFromTheRuler) {
  QvTestXServer x;
  if (!x.Start("1024x768x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  ShellHome home;
  HostApp app;
  app.body = [](HostApp &a) {
    auto *page = new QVPageDocument;
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(2);
    info.SetPageSize(UCLength(600, 0, 600), UCLength(800, 0, 600));
    page->CreateNewPage(info, 0);
    CPageDocHandler handler;
    handler.SetDocument(page);

    Popup<CPageView> view;
    const RECT vr{40, 40, 560, 460};
    view.Create(nullptr, &vr);
    view.AttachDocHandler(&handler);
    view.SetShowRuler(1);
    view.ApplyLayout();
    view.FitToWindow(1);
    ShotNavigator navigator;
    const RECT nr{600, 40, 840, 240};
    navigator.Create(nullptr, &nr);
    navigator.AttachDocHandler(&handler);
    navigator.ApplyLayout();
    navigator.active = &view;
    navigator.FitPage();
    navigator.Update(0, nullptr);
    ASSERT_TRUE(winDriverHasNativeWindow(view));
    Shot("view_start_screenshot.png");

    // Control and the wheel over the page: the page point under the cursor stays.
    const POINT cursor{300, 260};
    POINT client = cursor;
    ScreenToClient(view, &client);
    UCPointD before;
    view.WindowToPagePointD(before, client.x, client.y);
    const int scale = view.GetScaleValue();
    winInjectMouseMove(cursor);
    // The wheel goes to the window with the keyboard.
    SetFocus(view);
    winInjectKey(VK_CONTROL, true);
    winInjectMouseWheel(120, cursor, false);
    Pump(100);
    winInjectKey(VK_CONTROL, false);
    EXPECT_GT(view.GetScaleValue(), scale);
    UCPointD after;
    view.WindowToPagePointD(after, client.x, client.y);
    EXPECT_NEAR(after.x, before.x, 2);
    EXPECT_NEAR(after.y, before.y, 2);
    navigator.Repaint();
    Shot("view_wheel_zoom_screenshot.png");

    // A drag inside the navigator's frame scrolls the page view.
    UCPoint frame[4];
    ASSERT_EQ(navigator.GetViewFrame(frame), 1);
    POINT grab{(frame[0].x + frame[2].x) / 2, (frame[0].y + frame[2].y) / 2};
    ClientToScreen(navigator, &grab);
    const int h = view.GetHScrollPos(), v = view.GetVScrollPos();
    winInjectMouseMove(grab);
    winInjectMouseButton(VK_LBUTTON, true, grab);
    Pump(50);
    winInjectMouseMove(POINT{grab.x + 12, grab.y + 9});
    Pump(50);
    winInjectMouseButton(VK_LBUTTON, false, POINT{grab.x + 12, grab.y + 9});
    Pump(100);
    EXPECT_GT(view.GetHScrollPos(), h);
    EXPECT_GT(view.GetVScrollPos(), v);
    navigator.Repaint();
    Shot("view_navigator_drag_screenshot.png");

    // A press in the top ruler bar with object selection pulls a vertical guide out onto the page.
    constexpr uint32_t kSLOB = 0x534C4F42u;
    CTool *tool = a.GetToolManager()->FindTool(kSLOB);
    if (!tool) {
      tool = new CTool(kSLOB, 0);
      a.GetToolManager()->AddTool(tool);
    }
    a.GetToolManager()->SelectTool(tool);
    POINT bar{200, 10};
    ClientToScreen(view, &bar);
    const POINT drop{bar.x + 60, bar.y + 150};
    winInjectMouseMove(bar);
    winDriverQueuePolledInput([drop] { winInjectMouseMove(drop); });
    winDriverQueuePolledInput([drop] { winInjectMouseButton(VK_LBUTTON, false, drop); });
    winInjectMouseButton(VK_LBUTTON, true, bar);
    Pump(200);
    winDriverClearPolledInput();
    EXPECT_EQ(GuideCount(page), 1);
    view.Update(0, nullptr);
    Shot("view_ruler_guide_screenshot.png");

    navigator.DetachDocHandler();
    navigator.Close();
    view.DetachDocHandler();
    view.Close();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
