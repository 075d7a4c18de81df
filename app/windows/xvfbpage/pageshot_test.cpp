// The main frame on a virtual X server with a page window showing a page of a 1-bit and an 8-bit layer:
// the view fits the page and centres it, and the screen shows what the view composed. The picture is
// saved for the eye. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/mdiframe.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/render/qvbitmap.h"
#include "common/window/ucwenv.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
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

// The view's screen image at a client point, as red, green, blue.
uint32_t pixelOf(const QVBitmap &image, int x, int y) {
  const unsigned char *p = image.GetBaseAddress() + y * image.GetRowBytes() + x * 4;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Pixels of the view rectangle that the screen shows otherwise than the view composed them; what the
// overlay covers is left out.
int differences(const QImage &shot, const QVBitmap &image, const QVBitmap *overlay, POINT origin, const UCRect &shown) {
  int n = 0;
  for (int y = shown.top; y < shown.bottom; ++y)
    for (int x = shown.left; x < shown.right; ++x)
      if (overlay && overlay->GetBaseAddress() && x < overlay->GetWidth() && y < overlay->GetHeight() &&
          overlay->GetBaseAddress()[y * overlay->GetRowBytes() + x * 4 + 3] != 0)
        continue;
      else if (!shot.valid(origin.x + x, origin.y + y) ||
          (shot.pixel(origin.x + x, origin.y + y) & 0xFFFFFF) != pixelOf(image, x, y))
        ++n;
  return n;
}

void fill(QVLayer *layer, const UCRect &rect, uint32_t colour) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  ASSERT_TRUE(image);
  UCVOffscreenAutoLock lock(image, 1);
  image->RectFill(rect, 0, colour);
}

TEST(PageWindowOnScreen, TheViewShowsThePageRenderedAtItsResolution) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  HWND frame = QvTestMakeMdiFrame("QvPageShotFrame", 860, 640);
  ASSERT_TRUE(winDriverHasNativeWindow(frame));

  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(600, 0, 600), UCLength(400, 0, 600));
  auto *window = new CPageWindowObject;
  ASSERT_EQ(window->New(&info), 1);
  QVPageDocument *page = window->GetPageDocument();
  // The page's own raster layers make way for the two of the picture.
  while (page->GetLayerCount() > 2) page->DeleteLayer(page->GetLayer(page->GetLayerCount() - 1), 1);
  QVLayer *tone = page->CreateNewLayer(600, 400, 8, 600, "gray", QVKIND_RASTER_V3, 1);
  QVLayer *ink = page->CreateNewLayer(600, 400, 1, 600, "ink", QVKIND_RASTER_V3, 1);
  ASSERT_TRUE(tone && ink);
  // Shown as plain gray rather than as a screen tone.
  tone->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
  page->InsertLayer(tone, -1, 0);
  page->InsertLayer(ink, -1, 1);
  fill(tone, UCRect(40, 40, 560, 200), 0xFF404040);
  fill(tone, UCRect(300, 120, 520, 360), 0xFFB0B0B0);
  fill(ink, UCRect(80, 80, 280, 320), 0xFF000000);
  fill(ink, UCRect(0, 0, 600, 8), 0xFF000000);
  MoveWindow(*window, 10, 10, 720, 520, TRUE);
  window->GetPageDocHandler()->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);

  CPageEditView *view = window->GetPageView();
  RECT viewClient;
  GetClientRect(*view, &viewClient);
  UCRect shown;
  view->GetViewRect(shown, 1);
  UCRect whole;
  view->GetPageRect(whole);
  UCRect placed;
  view->PageToWindowRect(placed, whole);
  // Fitted and centred: one side fills the view, the other has equal margins.
  EXPECT_TRUE(std::abs(placed.Width() - shown.Width()) <= 1 || std::abs(placed.Height() - shown.Height()) <= 1);
  EXPECT_LE(std::abs((placed.left - shown.left) - (shown.right - placed.right)), 2);
  EXPECT_LE(std::abs((placed.top - shown.top) - (shown.bottom - placed.bottom)), 2);

  POINT origin{0, 0};
  ClientToScreen(*view, &origin);
  QImage shot;
  int wrong = -1;
  for (int i = 0; i < 300 && wrong != 0; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (view->GetPendingBlocks().GetSize() > 0 || !view->GetBaseImage()) continue;
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (!shot.isNull()) wrong = differences(shot, *view->GetBaseImage(), view->GetOverlayImage(), origin, shown);
  }
  RECT area;
  GetWindowRect(frame, &area);
  EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top).save("page_window_screenshot.png"));
  EXPECT_EQ(wrong, 0);
  // The ink and the gray both reach the screen.
  const QVBitmap &image = *view->GetBaseImage();
  EXPECT_EQ(pixelOf(image, placed.left + placed.Width() / 4, placed.top + placed.Height() / 2), 0u);
  EXPECT_NE(pixelOf(image, placed.left + placed.Width() * 3 / 4, placed.top + placed.Height() * 3 / 4), 0xFFFFFFu);

  window->DeleteWindow();
  ucwSetMainWnd(nullptr, nullptr);
  DestroyWindow(frame);
}

}  // namespace
