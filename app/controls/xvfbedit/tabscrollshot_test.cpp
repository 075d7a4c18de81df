// A scrolling tab strip too narrow for its tabs on a virtual X server: each shown title's ink spans its
// text's extent, and the injector's clicks on the scroll button and wheel over the strip bring the hidden
// tab in whole and back out. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/controls/tabctrl.h"
#include "app/controls/testsupport/testhost.h"
#include "app/windows/basewindow.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace tabscrollshot_test {

namespace {

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

constexpr int kLeft = 10, kTop = 40;

int textExtent(const char *text, int bold) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetSharedUIFont(bold));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::string(text).size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

// The columns of dark ink in a tab's caption area on the host's surface, 0 when none.
int inkWidth(HWND host, const CTabCtrl::TABINFO &t) {
  InvalidateRect(host, nullptr, TRUE);
  UpdateWindow(host);
  pump();
  WinSurfacePixels s{};
  if (!winDriverSurface(host, &s)) return -1;
  int from = INT32_MAX, to = -1;
  for (int y = kTop + 4; y < kTop + 18; ++y)
    for (int x = kLeft + t.left + 3; x < kLeft + t.textEdge; ++x) {
      const uint32_t p = s.pixels[y * s.stride + x];
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 110) from = std::min(from, x), to = std::max(to, x);
    }
  return to < 0 ? 0 : to - from + 1;
}

TEST(TabScrollOnScreen, WholeTitlesAndAHiddenTabScrolledInByClickAndWheel) {
  QvTestXServer x;
  if (!x.Start("640x300x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));

  QvTestHost host;
  const RECT place{40, 30, 440, 200};
  host.Create(nullptr, &place);
  auto *tabs = new CTabCtrl(TABCTRL_LEFT | TABCTRL_SCROLL);
  tabs->Create(&host, 2, RECT{kLeft, kTop, kLeft + 200, kTop + 22});
  host.AddControl(tabs);
  const char *titles[] = {"Selection", "Material", "Layer", "Tone"};
  for (const char *t : titles) tabs->AddTab(t, 0);
  host.ResetControls();
  ASSERT_TRUE(winDriverHasNativeWindow(host));
  pump();
  tabs->CalcWidth();
  ASSERT_TRUE(tabs->IsScrolling());

  // Ink a little narrower than the extent (the glyphs' side bearings), never a cut title.
  const auto whole = [&](int i) {
    const CTabCtrl::TABINFO &t = tabs->GetTab(i);
    const int extent = textExtent(titles[i], tabs->GetCurSel() == i), ink = inkWidth(host, t);
    EXPECT_LE(ink, extent) << titles[i];
    EXPECT_GE(ink, extent - 4) << titles[i];
  };
  const auto shown = [&](int i) {
    const CTabCtrl::TABINFO &t = tabs->GetTab(i);
    return t.left >= 0 && t.textEdge <= tabs->GetScrollRect(0).left;
  };
  whole(0);
  whole(1);
  ASSERT_FALSE(shown(3));
  winDriverSaveSurface(host, "tabscroll_start.png");

  const auto screen = [&](POINT p) {
    p.x += kLeft, p.y += kTop;
    ClientToScreen(host, &p);
    return p;
  };
  const UCRect button = tabs->GetScrollRect(1);
  const POINT onButton = screen(POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  for (int i = 0; i < 3 && !shown(3); ++i) {
    winInjectMouseMove(onButton);
    pump();
    winInjectMouseButton(VK_LBUTTON, true, onButton);
    pump();
    winInjectMouseButton(VK_LBUTTON, false, onButton);
    pump();
    tabs->CalcWidth();
  }
  ASSERT_TRUE(shown(3)) << "the scroll button did not bring the last tab in";
  whole(3);
  EXPECT_EQ(tabs->GetCurSel(), 0) << "scrolling chose a tab";
  winDriverSaveSurface(host, "tabscroll_clicked.png");

  // The wheel turned away over the strip brings the first tab back.
  const POINT onStrip = screen(POINT{60, 11});
  winInjectMouseMove(onStrip);
  pump();
  for (int i = 0; i < 3 && tabs->GetScroll() > 0; ++i) {
    winInjectMouseWheel(120, onStrip, false);
    pump();
  }
  tabs->CalcWidth();
  EXPECT_EQ(tabs->GetScroll(), 0);
  whole(0);
  winDriverSaveSurface(host, "tabscroll_wheeled.png");
  host.Destroy();
}

}  // namespace

}  // namespace tabscrollshot_test
