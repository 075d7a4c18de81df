// A page window on a virtual X server showing a tone layer (60 L, 30 %) masked over a rectangle, at
// 100 % and at 25 %: the screen's page area holds what the layer draws by itself at that scale. The
// pictures are saved for the eye. Runs in its own process, as the display is chosen before the first
// window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/mdiframe.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvbitmap.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

// Puts a masked tone layer on a page and checks at two zoom levels that the pixels on the virtual
// screen match the layer's own drawing. Each pass sets the scale, then dispatches waiting messages
// until the view has no pending blocks, since the window is painted only as its messages are
// handled. It grabs the screen until two pictures agree and renders the same layer into an
// offscreen of the page's placed size. Both are then compared pixel by pixel as grey values, and
// the darkness inside the mask is held against the tone's density.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// The plain mean of the three channels gives the same result if red and blue are swapped, so the
// offscreen's colour and Qt's can be compared whatever their channel order. Alpha is ignored.
int grayOf(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }

TEST(ToneLayerOnScreen, ThePageShowsTheLayerAsItDrawsAtThatScale) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  HWND frame = QvTestMakeMdiFrame("QvToneShotFrame", 860, 640);
  ASSERT_TRUE(winDriverHasNativeWindow(frame));

  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(600, 0, 600), UCLength(400, 0, 600));
  auto *window = new CPageWindowObject;
  ASSERT_EQ(window->New(&info), 1);
  QVPageDocument *page = window->GetPageDocument();
  while (page->GetLayerCount() > 2) page->DeleteLayer(page->GetLayer(page->GetLayerCount() - 1), 1);
  auto *tone = dynamic_cast<QVToneLayer *>(page->CreateNewLayer(600, 400, 1, 600, "tone", QVKIND_TONE, 1));
  ASSERT_NE(tone, nullptr);
  QVTone screen;
  screen.SetLine(60);
  screen.SetDensity(30);
  // The mask leaves a margin of 80 at the sides and 60 above and below on the 600 x 400 page, so
  // the comparison also covers bare page around the tone.
  const UCRect rect(80, 60, 520, 340);
  tone->SetToneAndMask(screen, 1, &rect);
  page->InsertLayer(tone, -1, 1);
  MoveWindow(*window, 10, 10, 760, 560, TRUE);
  CPageEditView *view = window->GetPageView();

  for (const double scale : {1.0, 0.25}) {
    view->SetScale(scale, 0, nullptr, 1);
    window->GetPageDocHandler()->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    // Waits at most 300 rounds of 10 ms. The condition can first end the loop at i = 21, so an
    // empty pending list in the first rounds, before any block has been asked for, is not taken
    // for a finished picture.
    for (int i = 0; i < 300; ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (i > 20 && view->GetPendingBlocks().GetSize() == 0 && view->GetBaseImage()) break;
    }
    UCRect whole, placed;
    view->GetPageRect(whole);
    // placed is relative to the view's client area. Adding the client origin in screen coordinates
    // lets a page pixel be looked up in the grab of the whole screen.
    view->PageToWindowRect(placed, whole);
    POINT origin{0, 0};
    ClientToScreen(*view, &origin);
    // The server shows the drawing a moment after it is sent: the screen once two reads agree.
    QImage shot, last;
    // last is null in the first round, so at least two grabs are taken. If no two agree within the
    // time, the newest grab is used.
    for (int i = 0; i < QvWaitMs(5000) / 20; ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
      if (!last.isNull() && shot == last) break;
      last = shot;
    }
    ASSERT_FALSE(shot.isNull());
    const std::string name = "tone_layer_" + std::to_string(static_cast<int>(scale * 100)) + ".png";
    RECT area;
    GetWindowRect(frame, &area);
    EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top).save(name.c_str()));

    // The layer alone at the view's resolution, over white.
    const int w = placed.Width(), h = placed.Height();
    ASSERT_GT(w, 10);
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> ref(UCVOffscreen::CreateOffscreen(32),
                                                                UCVOffscreen::DeleteOffscreen);
    // The resolution follows the zoom: 600 at full scale and 150 at 0.25, so the reference has to
    // draw its dots at the same size as the view does.
    ref->Create(ucGetVirtualMemory(), w, h, 600 * scale);
    ref->RectFill(UCRect(0, 0, w, h), 0, 0xFFFFFFFFu);
    _RENDERLAYERINFO one;
    one.targetRect = UCRect(0, 0, w, h);
    tone->Render(ref.get(), view, one);
    int equal = 0, total = 0;
    double ink = 0;
    // Drawn in by two pixels to keep the mask's rounded edges out of the ink measure. At 0.25 the
    // mask is 20, 15 to 130, 85 and the measured part 22, 17 to 128, 83.
    const UCRect inside(static_cast<int>(rect.left * scale) + 2, static_cast<int>(rect.top * scale) + 2,
                        static_cast<int>(rect.right * scale) - 2, static_cast<int>(rect.bottom * scale) - 2);
    UCVOffscreenAutoLock lock(ref.get(), 0);
    for (int y = 0; y < h; ++y)
      for (int px = 0; px < w; ++px) {
        const QPoint at(origin.x + placed.left + px, origin.y + placed.top + y);
        // Pixels of the page that fall off the screen are neither counted nor compared.
        if (!shot.valid(at)) continue;
        ref->MoveCursor(px, y);
        const int expected = grayOf(ref->Get32BitColor() | 0xFF000000u);
        const int seen = grayOf(shot.pixel(at));
        ++total;
        if (std::abs(seen - expected) <= 8) ++equal;
        // Black adds 1 and white 0; a grey of 127 adds 128 / 255, about 0.5. Smoothed dots at the
        // small scale therefore still sum to the tone's coverage.
        if (inside.PtInRect(UCPoint(px, y))) ink += (255 - seen) / 255.0;
      }
    ASSERT_GT(total, 0);
    EXPECT_GE(equal, total * 97 / 100) << scale << ": " << equal << " of " << total;
    // The divisor is the whole inner rectangle, so a pixel skipped above would count as white
    // here.
    EXPECT_NEAR(ink / (inside.Width() * inside.Height()), 0.30, 0.05) << scale;
  }

  window->DeleteWindow();
  ucwSetMainWnd(nullptr, nullptr);
  DestroyWindow(frame);
}

}  // namespace
