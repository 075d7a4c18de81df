// A window of flat buttons and a length edit with its slider on a virtual X server: the popup slider,
// the popup list and the colour picker are opened with the injector and each is captured from the
// screen. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <functional>
#include <thread>

#include "app/controls/buttonpopuplist.h"
#include "app/controls/colorpicker.h"
#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/testsupport/buttonparent.h"
#include "platform/win/testsupport/xserver.h"

namespace {

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Pumps until the screen shows the colour at the point; answers the last picture.
QImage grabWhen(POINT screen, COLORREF colour, bool &seen) {
  QImage shot;
  seen = false;
  for (int i = 0; i < 300 && !seen; ++i) {
    QvButtonParent::Pump();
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

void click(HWND w, int vk) {
  RECT r;
  GetClientRect(w, &r);
  const POINT at = onScreen(w, r.right / 2, r.bottom / 2);
  winInjectMouseMove(at);
  winInjectMouseButton(vk, true, at);
  // Released at the first poll of a press loop, or as an ordinary message.
  winDriverQueuePolledInput([at, vk] { winInjectMouseButton(vk, false, at); });
  QvButtonParent::Pump();
  winDriverClearPolledInput();
  if (GetAsyncKeyState(vk) & 0x8000) winInjectMouseButton(vk, false, at);
  QvButtonParent::Pump();
}

TEST(FlatButtonsOnScreen, PopupsOpenAndAreCaptured) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvButtonParent window;
  ASSERT_TRUE(window.Open(40, 40, 360, 160));
  ASSERT_TRUE(winDriverHasNativeWindow(window));

  UCWFlatButton toggle(UCWFB_TOGGLE), colour(UCWFB_COLOR), arrow, list(UCWFB_POPUPLIST);
  ASSERT_TRUE(toggle.Create(window, 10, 10, 60, 24, WS_CHILD | WS_VISIBLE, 0, 11, ""));
  toggle.SetText("Toggle", 0);
  SendMessageA(toggle, BM_SETCHECK, 1, 0);
  ASSERT_TRUE(colour.Create(window, 80, 10, 40, 24, WS_CHILD | WS_VISIBLE, 0, 12, ""));
  colour.SetColor(RGB(255, 0, 0), 1);
  ASSERT_TRUE(list.Create(window, 130, 10, 60, 24, WS_CHILD | WS_VISIBLE, 0, 13, ""));
  for (int i = 0; i < 3; ++i) {
    const char *names[] = {"Fine", "Medium", "Bold"};
    list.SetText(names[i], i);
    list.SetToolTip(names[i], i);
  }
  list.SetValue(1, 1);
  HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 50, 100, 20, window,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(14)), nullptr, nullptr);
  CLengthEdit length;
  length.Attach(e);
  UCWPopupSlider slider;
  length.Init(2, UCLength(100, 2), UCLength(0, 2), UCLength(10, 2), &slider, 0, 0);
  length.SetLength(UCLength(25.4, 2));
  ASSERT_TRUE(arrow.Create(window, 112, 50, 16, 20, WS_CHILD | WS_VISIBLE, 0, 15, ""));
  arrow.SetPopup(&slider);
  UpdateWindow(window);

  bool seen = false;
  click(arrow, VK_LBUTTON);
  ASSERT_TRUE(slider.IsOpen());
  QImage shot = grabWhen(onScreen(reinterpret_cast<UCWindow &>(slider), 30, 80), GetSysColor(COLOR_BTNFACE), seen);
  EXPECT_TRUE(seen);
  // The line-up arrow's tip.
  shot = grabWhen(onScreen(slider.GetArrowButton(100), 7, 6), RGB(0, 0, 0), seen);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(shot.save("popup_slider_screenshot.png"));
  SetFocus(window);
  QvButtonParent::Pump();
  EXPECT_FALSE(slider.IsOpen());

  click(list, VK_RBUTTON);
  ASSERT_NE(list.GetPopupList(), nullptr);
  HWND popup = reinterpret_cast<UCWindow &>(*list.GetPopupList());
  ASSERT_TRUE(IsWindow(popup));
  RECT item;
  GetClientRect(*list.GetPopupList()->GetItem(0), &item);
  shot = grabWhen(onScreen(*list.GetPopupList()->GetItem(0), item.right - 4, 4), GetSysColor(COLOR_BTNFACE), seen);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(shot.save("popup_list_screenshot.png"));
  SetFocus(window);
  QvButtonParent::Pump();
  EXPECT_FALSE(IsWindow(popup));

  click(colour, VK_LBUTTON);
  ASSERT_NE(colour.GetColorPicker(), nullptr);
  HWND picker = reinterpret_cast<UCWindow &>(*colour.GetColorPicker());
  ASSERT_TRUE(IsWindow(picker));
  // The first cell's swatch.
  shot = grabWhen(onScreen(picker, 9, 9), RGB(255, 128, 255), seen);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(shot.save("colour_picker_screenshot.png"));
  SetFocus(window);
  QvButtonParent::Pump();
  EXPECT_FALSE(IsWindow(picker));
}

}  // namespace
