// The five editing controls in one host on a virtual X server, each clicked or dragged with the
// injector as a user would, and the host's picture saved. Runs in its own process, as the display is
// chosen before the first window.
#include <gtest/gtest.h>

#include <string>

#include "app/controls/curvegraph.h"
#include "app/controls/dropdownbox.h"
#include "app/controls/levelslider.h"
#include "app/controls/polygonedit.h"
#include "app/controls/tabctrl.h"
#include "app/controls/testsupport/testhost.h"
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

TEST(EditControlsOnScreen, FiveControlsClickedAndDraggedInOneHost) {
  QvTestXServer x;
  if (!x.Start("800x500x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));

  QvTestHost host;
  const RECT place{40, 30, 640, 430};
  host.Create(nullptr, &place);
  auto *drop = new CDropDownBox(0);
  drop->Create(&host, 1, RECT{10, 10, 170, 30});
  host.AddControl(drop);
  for (const char *s : {"Soft", "Normal", "Hard"}) drop->AddString(s);
  auto *tabs = new CTabCtrl(TABCTRL_LEFT);
  tabs->Create(&host, 2, RECT{10, 40, 300, 62});
  host.AddControl(tabs);
  for (const char *s : {"Pen", "Brush", "Eraser"}) tabs->AddTab(s, 0);
  auto *polygon = new CPolygonEditCtrl;
  polygon->Create(&host, 3, RECT{330, 10, 430, 110});
  host.AddControl(polygon);
  CWLevelSliderCtrl slider;
  ASSERT_EQ(slider.Create(host, 4, RECT{10, 90, 276, 110}, 1), 1);
  CWCurveGraph curve;
  ASSERT_EQ(curve.Create(host, 5, RECT{10, 130, 268, 388}), 1);
  curve.GetGraph()->m_maxPoints = 8;
  host.ResetControls();
  ASSERT_TRUE(winDriverHasNativeWindow(host));
  pump();

  const auto screen = [&](int cx, int cy) {
    POINT p{cx, cy};
    ClientToScreen(host, &p);
    return p;
  };
  // A press whose handling polls the input: the moves and the release arrive while it runs.
  const auto pollingDrag = [&](POINT from, POINT to) {
    winInjectMouseMove(screen(from.x, from.y));
    pump();
    winDriverQueuePolledInput([&, to] { winInjectMouseMove(screen(to.x, to.y)); });
    winDriverQueuePolledInput([] {});
    winDriverQueuePolledInput([&, to] { winInjectMouseButton(VK_LBUTTON, false, screen(to.x, to.y)); });
    winInjectMouseButton(VK_LBUTTON, true, screen(from.x, from.y));
    pump();
    winDriverClearPolledInput();
    pump();
  };

  pollingDrag(POINT{160, 20}, POINT{160, 20});  // the right step arrow
  EXPECT_EQ(drop->GetCurSel(), 1);
  const CTabCtrl::TABINFO &third = tabs->GetTab(2);
  const POINT tab{10 + (third.left + third.textEdge) / 2, 51};
  pollingDrag(tab, tab);
  EXPECT_EQ(tabs->GetCurSel(), 2);
  pollingDrag(POINT{10 + 260, 92}, POINT{10 + 200, 92});  // the white point
  EXPECT_EQ(slider.GetSlider()->m_whiteX, 200);
  pollingDrag(POINT{10 + 129, 130 + 129}, POINT{10 + 129, 130 + 60});  // a new point, dragged up
  EXPECT_EQ(curve.GetGraph()->GetPointCount(), 3);

  // The polygon follows the captured mouse: the apex (0, -30) to (10, -20).
  winInjectMouseMove(screen(380, 30));
  pump();
  winInjectMouseButton(VK_LBUTTON, true, screen(380, 30));
  pump();
  winInjectMouseMove(screen(390, 40));
  pump();
  winInjectMouseButton(VK_LBUTTON, false, screen(390, 40));
  pump();
  EXPECT_EQ(polygon->GetPoint(0), (POINT{10, -20}));

  InvalidateRect(host, nullptr, TRUE);
  UpdateWindow(host);
  pump();
  EXPECT_TRUE(winDriverSaveSurface(host, "edit_controls_screenshot.png"));
  WinSurfacePixels surface{};
  ASSERT_TRUE(winDriverSurface(host, &surface));
  // The curve graph's black frame and the polygon's white field are on the host's picture.
  EXPECT_EQ(surface.pixels[130 * surface.stride + 10] & 0xFFFFFF, 0u);
  EXPECT_EQ(surface.pixels[12 * surface.stride + 332] & 0xFFFFFF, 0xFFFFFFu);
  host.Destroy();
}

}  // namespace
