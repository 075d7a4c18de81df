// A palette on a virtual X server with its own buttons, a label, a rule and a size grip: one button is
// hot under the injected pointer, one checked, and the grip is dragged with the injector. The picture is
// saved for the eye. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/controls/bitmapbutton.h"
#include "app/windows/palettewindow.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

constexpr int kGrip = 14;

class ShotPalette : public CPaletteWindow {
 public:
  ShotPalette() : CPaletteWindow(PALETTE_TOOL, "ToolPalette") {}
  void GetWndClassName(UCString &name) override { name = "QvShotPalette"; }
  CBitmapButton *pen = nullptr;
  CBitmapButton *eraser = nullptr;
  HWND grip = nullptr;

  void ResetControls() override {
    if (!pen) {
      const RECT first{0, 0, 16, 16}, second{16, 0, 32, 16};
      BUTTONRESINFO image;
      image.flags = BBR_NORMAL | BBR_NORMAL_RECT | BBR_CURRENT;
      image.normal = CResourceID(9901, 1);
      image.normalRect = &first;
      pen = AddBitmapButton(1, 8, 8, 24, 24, 0, image, BB_TOGGLE);
      image.normalRect = &second;
      eraser = AddBitmapButton(2, 36, 8, 24, 24, 0, image, BB_TOGGLE);
      AddStatic(3, 70, 12, 110, 16, "Brush size");
      AddSeparator(4, 8, 40, 172, 2, 0);
      RECT client;
      GetClientRect(&client);
      grip = CreateScrollBar(RECT{client.right - kGrip, client.bottom - kGrip, client.right, client.bottom}, 5, 2);
    }
    CPaletteWindow::ResetControls();
  }

 protected:
  // The grip stays in the corner as the palette grows.
  void OnSize(int width, int height) override {
    if (grip) ::MoveWindow(grip, width - kGrip, height - kGrip, kGrip, kGrip, TRUE);
  }
};

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

POINT onScreen(HWND w, int x, int y) {
  POINT p{x, y};
  ClientToScreen(w, &p);
  return p;
}

TEST(PaletteOnScreen, ButtonsLabelRuleAndADraggedSizeGrip) {
  QvTestXServer x;
  if (!x.Start("640x400x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
  winDriverUseTestClock(true);

  ShotPalette palette;
  const RECT place{60, 40, 260, 160};
  palette.Create(nullptr, &place);
  SetWindowTextA(palette, "Tools");
  ASSERT_TRUE(winDriverHasNativeWindow(palette));
  ASSERT_TRUE(palette.grip);
  palette.SetControlCheck(2, 1, 1);
  EXPECT_TRUE(palette.eraser->IsChecked());

  // The grip dragged 60 right and 40 down grows the palette by as much.
  RECT before, g;
  GetWindowRect(palette, &before);
  GetWindowRect(palette.grip, &g);
  const POINT at{g.right - 4, g.bottom - 4};
  const POINT to{at.x + 60, at.y + 40};
  winInjectMouseMove(at);
  winInjectMouseButton(VK_LBUTTON, true, at);
  winDriverQueuePolledInput([to] { winInjectMouseMove(to); });
  winDriverQueuePolledInput([to] { winInjectMouseButton(VK_LBUTTON, false, to); });
  pump();
  winDriverClearPolledInput();
  RECT after;
  GetWindowRect(palette, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left + 60);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 40);
  RECT client;
  GetClientRect(palette, &client);
  GetWindowRect(palette.grip, &g);
  MapWindowPoints(nullptr, palette, reinterpret_cast<POINT *>(&g), 2);
  EXPECT_EQ(g.right, client.right);
  EXPECT_EQ(g.bottom, client.bottom);

  // The pointer rests on the pen.
  winInjectMouseMove(onScreen(palette, 20, 20));
  pump();
  EXPECT_TRUE(palette.pen->IsHot());
  EXPECT_FALSE(palette.eraser->IsHot());

  // Wait until the screen shows the rule's shadow, then take the palette's area.
  RECT area;
  GetWindowRect(palette, &area);
  const POINT rule = onScreen(palette, 90, 41);  // the middle of the rule
  QImage shot;
  bool seen = false;
  for (int i = 0; i < 300 && !seen; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    seen = !shot.isNull() && shot.pixel(rule.x, rule.y) == rgbOf(GetSysColor(COLOR_BTNSHADOW));
  }
  const QImage got = shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top);
  EXPECT_TRUE(got.save("palette_screenshot.png"));
  ASSERT_TRUE(seen);
  // The grip's corner is drawn, not left as the face.
  const POINT corner = onScreen(palette, client.right - 4, client.bottom - 4);
  bool drawn = false;
  for (int dy = 0; dy < 4 && !drawn; ++dy)
    for (int dx = 0; dx < 4 && !drawn; ++dx)
      drawn = shot.pixel(corner.x - dx, corner.y - dy) != rgbOf(GetSysColor(COLOR_BTNFACE));
  EXPECT_TRUE(drawn);

  palette.Destroy();
  winDriverUseTestClock(false);
}

}  // namespace
