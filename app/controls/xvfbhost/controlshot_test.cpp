// A host window full of windowless controls on a virtual X server: hovered and pressed with the injector
// until a tool tip shows, and compared with a golden screenshot drawn with the fixture font. Runs in its
// own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/controls/bitmapbutton.h"
#include "app/controls/captionctrl.h"
#include "app/controls/staticctrl.h"
#include "app/controls/testsupport/testhost.h"
#include "app/controls/toolhint.h"
#include "app/shell/ucwmessageloop.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

// The pictures share one bitmap resource, and `part` picks the cell: the pen passes {0, 0, 16, 16}
// and the eraser {16, 0, 32, 16}, two 16-pixel cells side by side.
CBitmapButton *button(QvTestHost &host, int id, RECT rect, const RECT &part) {
  auto *b = new CBitmapButton(BB_TOGGLE);
  b->Create(&host, id, rect);
  host.AddControl(b);
  CBitmapButton::RESOURCEDESC d;
  d.flags = BBR_NORMAL | BBR_NORMAL_RECT;
  d.normal = CResourceID(9901, 1);
  d.normalRect = &part;
  b->AddResource(d);
  return b;
}

// Returns once the queue is empty rather than waiting for input, so messages posted by a handler
// are still served in the same call. The loop sees each message first, and one it takes is neither
// translated nor dispatched.
void pump(UCWMessageLoop &loop) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!loop.PreTranslateMessage(&m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

TEST(ControlHostOnScreen, ButtonsHoverPressAndShowTheirToolTip) {
  QvTestXServer x;
  if (!x.Start("640x400x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  // Every text in the fixture font, so the picture is the same on every machine.
  HFONT tipFont = qvTestFixtureFont(-11);
  ASSERT_TRUE(tipFont);
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
  // From here the tip's delay is passed by winDriverAdvanceClock, so the test need not sleep
  // through it.
  winDriverUseTestClock(true);

  UCWMessageLoop loop;
  CBaseWindow::SetMessageLoop(&loop);
  QvTestHost host;
  const RECT place{40, 30, 300, 130};
  host.Create(nullptr, &place);
  auto *caption = new CCaptionCtrl(CAPTION_FOLDBOX | CAPTION_CLOSEBOX);
  caption->Create(&host, 1, RECT{0, 0, 260, 20});
  host.AddControl(caption);
  caption->SetTitle("Tools", 0);
  CBitmapButton *pen = button(host, 2, RECT{8, 28, 32, 52}, RECT{0, 0, 16, 16});
  CBitmapButton *eraser = button(host, 3, RECT{36, 28, 60, 52}, RECT{16, 0, 32, 16});
  // Disabled so that the picture also covers a greyed button beside a live one.
  eraser->Enable(0, 0);
  pen->SetToolTipText("Draws a line\nPen", 0, "");
  auto *label = new CStatic(0);
  label->Create(&host, 4, RECT{70, 32, 250, 50});
  host.AddControl(label);
  label->SetText("Brush size", 0);
  auto *rule = new CSeparator(SEPARATOR_HORIZONTAL);
  rule->Create(&host, 5, RECT{8, 60, 252, 66});
  host.AddControl(rule);
  // The tip keeps using this font without owning it, so tipFont is deleted only after the host is
  // destroyed.
  SendMessageA(host.GetToolHints()->GetToolTip(), WM_SETFONT, reinterpret_cast<WPARAM>(tipFont), 0);
  host.ResetControls();
  ASSERT_TRUE(winDriverHasNativeWindow(host));

  // The injector takes screen positions; this turns the host's client coordinates into them.
  const auto screen = [&](int cx, int cy) {
    POINT p{cx, cy};
    ClientToScreen(host, &p);
    return p;
  };
  // A click on the pen checks it; the tip waits until the pointer rests on the button again.
  winInjectMouseMove(screen(20, 40));
  pump(loop);
  // Queued before the press, because a control may poll for the release inside its own press loop,
  // and pump would then not return until the button goes up.
  winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, false, screen(20, 40)); });
  winInjectMouseButton(VK_LBUTTON, true, screen(20, 40));
  pump(loop);
  EXPECT_TRUE(pen->IsChecked());
  HWND tip = host.GetToolHints()->GetToolTip();
  winDriverAdvanceClock(600);
  pump(loop);
  EXPECT_FALSE(IsWindowVisible(tip));
  // Below all the controls, which end at y = 66, yet still over the host. The pointer has to leave
  // the pen before a new rest on it can count.
  winInjectMouseMove(screen(150, 90));
  pump(loop);
  // One pixel off the clicked point and still inside the pen's rectangle (8 to 32, 28 to 52).
  winInjectMouseMove(screen(21, 41));
  pump(loop);
  winDriverAdvanceClock(600);
  pump(loop);
  ASSERT_TRUE(IsWindowVisible(tip));

  // Wait until the screen shows both windows, then take the area they cover.
  RECT hostRect, tipRect, area;
  GetWindowRect(host, &hostRect);
  GetWindowRect(tip, &tipRect);
  // The tip can reach past the host's edge, so the picture covers the union of both.
  UnionRect(&area, &hostRect, &tipRect);
  // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are repacked one
  // by one.
  const QRgb infoBack = qRgb(GetRValue(GetSysColor(COLOR_INFOBK)), GetGValue(GetSysColor(COLOR_INFOBK)),
                             GetBValue(GetSysColor(COLOR_INFOBK)));
  QImage shot;
  bool seen = false;
  // At most 300 rounds of 10 ms, about three seconds of real time; the server paints on its own
  // schedule, so a single grab could come too early.
  for (int i = 0; i < 300 && !seen; ++i) {
    pump(loop);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    // The null check comes first because pixel() needs a valid image. One probe lies just inside
    // the tip's corner, the other at y = 63, halfway down the separator's 60 to 66, where its
    // shadow line runs.
    seen = !shot.isNull() && shot.pixel(tipRect.left + 2, tipRect.top + 2) == infoBack &&
           shot.pixel(hostRect.left + 150, hostRect.top + 63) ==
               qRgb(GetRValue(GetSysColor(COLOR_BTNSHADOW)), GetGValue(GetSysColor(COLOR_BTNSHADOW)),
                    GetBValue(GetSysColor(COLOR_BTNSHADOW)));
  }
  ASSERT_TRUE(seen);
  const QImage got = shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top);
  // Saved before the comparison, so the picture is there to look at when the comparison fails.
  EXPECT_TRUE(got.save("control_host_screenshot.png"));
  const std::string golden = std::string(std::getenv("QV_TEST_SOURCE_DIR") ? std::getenv("QV_TEST_SOURCE_DIR") : ".") +
                             "/control_host_golden.png";
  // With this variable set the run replaces the golden picture and compares nothing.
  if (std::getenv("QV_WRITE_GOLDEN")) {
    ASSERT_TRUE(got.save(golden.c_str()));
  } else {
    QImage want(golden.c_str());
    ASSERT_FALSE(want.isNull()) << golden;
    // QImage equality also looks at the pixel format, so the loaded file is brought to the format
    // of the grab.
    EXPECT_EQ(got, want.convertToFormat(QImage::Format_RGB32));
  }

  // The windows were given the address of a local loop, so it is withdrawn before that local goes
  // out of scope.
  CBaseWindow::SetMessageLoop(nullptr);
  host.Destroy();
  DeleteObject(tipFont);
  winDriverUseTestClock(false);
}

}  // namespace
