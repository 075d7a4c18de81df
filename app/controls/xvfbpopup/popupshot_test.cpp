// A host window with a slider button in a control host, a popup-list button and an image slider on a
// virtual X server: both popups are opened with the injector and each is captured from the screen.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/imageslider.h"
#include "app/controls/sliderbutton.h"
#include "app/controls/testsupport/testhost.h"
#include "platform/win/testsupport/xserver.h"

namespace {

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Pumps until the screen shows the colour at the point; answers the last picture.
QImage grabWhen(POINT screen, COLORREF colour, bool &seen) {
  QImage shot;
  seen = false;
  for (int i = 0; i < 300 && !seen; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    seen = !shot.isNull() && shot.pixel(screen.x, screen.y) == rgbOf(colour);
  }
  return shot;
}

POINT onScreen(HWND w, int x, int y) {
  POINT p{x, y};
  ClientToScreen(w, &p);
  return p;
}

// Released at the first poll of a press loop, or as an ordinary message.
void click(HWND w, int x, int y, int vk) {
  const POINT at = onScreen(w, x, y);
  winInjectMouseMove(at);
  winInjectMouseButton(vk, true, at);
  winDriverQueuePolledInput([at, vk] { winInjectMouseButton(vk, false, at); });
  pump();
  winDriverClearPolledInput();
  if (GetAsyncKeyState(vk) & 0x8000) winInjectMouseButton(vk, false, at);
  pump();
}

TEST(PopupsOnScreen, TheSliderAndTheListOpenOverTheirButtons) {
  QvTestXServer x;
  if (!x.Start("640x400x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvTestHost host;
  const RECT place{40, 40, 240, 200};
  host.Create(nullptr, &place);
  ASSERT_TRUE(winDriverHasNativeWindow(host));

  CBaseControlWndObject sliderHost;
  CSliderButton *sliderButton = sliderHost.CreateSliderButton(host, 10, 10, 10, 14, 22, 0);
  sliderButton->GetSlider()->SetStyle(POPUPSLIDER_BUTTONS | POPUPSLIDER_VALUETEXT, 0);
  sliderButton->GetSlider()->SetRange(100, 0, 40);

  auto *list = new CPopupListButton(BB_HORIZONTAL);
  list->Create(&host, 11, RECT{40, 10, 64, 34});
  host.AddControl(list);
  const RECT parts[3] = {{0, 0, 16, 16}, {16, 0, 32, 16}, {32, 0, 48, 16}};
  for (const RECT &part : parts) {
    CBitmapButton::RESOURCEDESC d;
    d.flags = BBR_NORMAL | BBR_NORMAL_RECT;
    d.normal = CResourceID(9901, 1);
    d.normalRect = &part;
    ASSERT_EQ(list->AddResource(d), 1);
  }
  list->SetCurrent(1, 0);

  auto *image = new CImageSlider;
  image->SetRange(100, 0, 60);
  image->SetImages(CResourceID(1008, 1), CResourceID(1009, 1));
  image->SetBackColor(RGB(255, 255, 255));
  image->Create(&host, 12, RECT{150, 10, 180, 140});
  host.AddControl(image);
  host.ResetControls();
  UpdateWindow(host);

  // The knob's face and the host's first screen.
  const RECT knob = image->GetKnobRect();
  bool seen = false;
  QImage shot = grabWhen(onScreen(host, knob.left + 5, knob.top + 5), RGB(212, 208, 200), seen);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(shot.save("popup_host_screenshot.png"));

  click(sliderHost, 7, 11, VK_LBUTTON);
  CPopupSlider *slider = sliderButton->GetSlider();
  ASSERT_TRUE(slider->IsOpen());
  // The track's dark fill beside the thumb.
  shot = grabWhen(onScreen(*slider, 8, 10), GetSysColor(COLOR_3DDKSHADOW), seen);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(shot.save("popup_slider_screenshot.png"));
  SetFocus(host);
  pump();
  EXPECT_FALSE(slider->IsOpen());

  click(host, 52, 22, VK_RBUTTON);
  CPopupList *popup = list->GetList();
  ASSERT_TRUE(popup->IsOpen());
  // The list opens with the current item over the button.
  const UCRect &current = popup->GetControl(1)->GetRect();
  const POINT itemAt = onScreen(*popup, current.left, current.top), buttonAt = onScreen(host, 40, 10);
  EXPECT_EQ(itemAt.x, buttonAt.x);
  EXPECT_EQ(itemAt.y, buttonAt.y);
  shot = grabWhen(onScreen(*popup, current.right - 3, current.top + 3), GetSysColor(COLOR_BTNFACE), seen);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(shot.save("popup_list_screenshot.png"));
  SetFocus(host);
  pump();
  EXPECT_FALSE(popup->IsOpen());
  host.Destroy();
}

}  // namespace
