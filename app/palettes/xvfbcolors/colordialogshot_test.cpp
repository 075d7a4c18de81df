// The colour controls and the colour dialog on a virtual X server, driven by the injector: the hue
// circle dragged out past its rim and a hue slider pressed left of its track, then the colour dialog with
// a hue typed into its edit and its field dragged to a corner before OK. Each picture is compared with
// its golden image, drawn with the fixture face. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "app/controls/testsupport/testhost.h"
#include "app/dialogs/colorsettingsdlg.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/palettes/testsupport/screenstroke.h"
#include "platform/ulw/ulmath.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/testsupport/xserver.h"

namespace {

using palettetest::click;
using palettetest::pump;

POINT onScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(window, &p);
  return p;
}

// A press, moves and a release through the points, each step given to the message loop.
void drag(const std::vector<POINT> &points) {
  winInjectMouseMove(points.front());
  pump(2);
  winInjectMouseButton(VK_LBUTTON, true, points.front());
  pump(2);
  for (const POINT &p : points) {
    winInjectMouseMove(p);
    pump(1);
  }
  winInjectMouseButton(VK_LBUTTON, false, points.back());
  pump(3);
}

// The window as the screen shows it once two grabs in a row agree.
QImage shotOf(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  QImage last;
  for (int i = 0; i < 100; ++i) {
    pump(2);
    QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(r.left, r.top, r.right - r.left,
                                                                                  r.bottom - r.top);
    if (!last.isNull() && now == last) return now;
    last = now;
  }
  return last;
}

TEST(ColourDialogOnScreen, TheCircleSliderAndDialogFollowTheInjectedPointer) {
  QvTestXServer x;
  if (!x.Start("900x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  palettetest::useFixtureFace();

  QvTestHost host;
  const RECT place{20, 20, 360, 300};
  host.Create(nullptr, &place);
  ASSERT_TRUE(winDriverHasNativeWindow(host));
  CWColorDlgSquareCtrl circle(COLORFIELD_CIRCLE);
  circle.SetMode(205);
  ASSERT_TRUE(circle.Create(host, 10, 10, 10));
  circle.SetChannels(0, 0, 65535);
  circle.RenderField();
  CWColorSliderCtrl slider;
  slider.SetMode(4);
  ASSERT_TRUE(slider.Create(host, 11, 10, 240));
  slider.SetColor(20000, 65535, 65535);
  pump();

  // From the centre out to the right and on past the rim below: the knob stays on the rim.
  const int r = circle.m_size / 2;
  std::vector<POINT> path;
  for (int i = 0; i <= 8; ++i) path.push_back(onScreen(circle, 5 + r + i * r / 16, 5 + r + i * r / 4));
  drag(path);
  EXPECT_EQ(circle.GetHsvColor().saturation, 65535) << "the drag left the rim";
  EXPECT_EQ(circle.IsPressed(), 0);
  click(onScreen(slider, 1, 9));
  EXPECT_EQ(slider.GetKnob(), 0);
  EXPECT_EQ(slider.GetHsvColor().hue, 0);
  qvExpectGoldenImage(shotOf(host), "colour_controls.png");
  EXPECT_TRUE(shotOf(host).save("colour_controls.png"));

  CWColorSettingsDlg dialog(0, UCColor(0xFF2040C0u));
  int hueShown = -1;
  winDriverOnDialog("#920", [&](HWND d) {
    pump();
    HWND hue = ::GetDlgItem(d, 1476);
    RECT edit;
    ::GetClientRect(hue, &edit);
    click(onScreen(hue, edit.right / 2, edit.bottom / 2));
    winInjectKey(VK_END, true);
    winInjectKey(VK_END, false);
    for (int k = 0; k < 6; ++k) {
      winInjectKey(VK_BACK, true);
      winInjectKey(VK_BACK, false);
    }
    winInjectChars("120");
    pump();
    char text[16] = {};
    ::GetWindowTextA(hue, text, sizeof text);
    hueShown = std::atoi(text);
    // The field from its middle to past its top-right corner.
    CWColorDlgSquareCtrl &field = dialog.GetField();
    const int size = field.m_size;
    std::vector<POINT> toCorner;
    for (int i = 0; i <= 10; ++i) toCorner.push_back(onScreen(field, 5 + size / 2 + i * size / 16, 5 + size / 2 - i * size / 16));
    drag(toCorner);
    ::SetFocus(::GetDlgItem(d, IDOK));
    qvExpectGoldenImage(shotOf(d), "colour_dialog.png");
    EXPECT_TRUE(shotOf(d).save("colour_dialog.png"));
    RECT ok;
    ::GetClientRect(::GetDlgItem(d, IDOK), &ok);
    click(onScreen(::GetDlgItem(d, IDOK), ok.right / 2, ok.bottom / 2));
  });
  EXPECT_EQ(dialog.DoModal(host), IDOK);
  EXPECT_EQ(hueShown, 120);
  UCHsvColor green;
  green.SetColor(0xFFFF, static_cast<uint16_t>(ulDouble2Int(120 * 65535.0 / 359)), 65535, 65535);
  EXPECT_EQ(dialog.GetColor().GetColor(), static_cast<DWORD>(green)) << std::hex << dialog.GetColor().GetColor();
  host.Destroy();
}

}  // namespace
