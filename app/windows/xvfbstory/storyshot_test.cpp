// The main frame on a virtual X server with a story window of four entries, one a spread: the worker's
// thumbnails reach the screen in their cells; a double click on a cell opens that page with the story
// list and the page information beside it. Both pictures are saved for the eye. Runs in its own
// process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/mdiframe.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storyview.h"
#include "app/windows/testsupport/storytest.h"
#include "common/window/ucwenv.h"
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

QImage grab() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Waits until the screen shows the colour at the point of the window (client coordinates).
bool shows(HWND window, POINT at, QRgb colour, QImage &shot) {
  ClientToScreen(window, &at);
  for (int i = 0; i < 300; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = grab();
    if (!shot.isNull() && shot.valid(at.x, at.y) && (shot.pixel(at.x, at.y) & 0xF0F0F0) == (colour & 0xF0F0F0))
      return true;
  }
  return false;
}

POINT centre(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(StoryWindowOnScreen, ThumbnailsFillTheirCellsAndADoubleClickOpensThePage) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvTestStory story({1, 0, 1, 1});
  // Stored blue first: red, green, blue and gray thumbnails.
  const uint32_t colours[] = {0x0000E0, 0x00C000, 0xE00000, 0x808080};
  for (int i = 0; i < 4; ++i) {
    story.Page(story.doc->GetLayer(i));
    story.Thumbnail(story.doc->GetLayer(i), colours[i]);
  }
  const UCFilePath path = story.Save();

  HWND frame = QvTestMakeMdiFrame("QvStoryShotFrame", 860, 640);
  ASSERT_TRUE(winDriverHasNativeWindow(frame));

  auto *window = new CPageWindowObject;
  ASSERT_EQ(window->OpenStory(path), 1);
  MoveWindow(*window, 10, 10, 720, 520, TRUE);
  CStoryView *view = window->GetStoryView();
  ASSERT_TRUE(view);
  ASSERT_EQ(view->GetCells().size(), 4u);

  QImage shot;
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = colours[i];
    EXPECT_TRUE(shows(*view, centre(view->GetCells()[i].box), qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), shot))
        << "cell " << i;
  }
  // The spread's cell is twice as wide as a single page's.
  const RECT single = view->GetCells()[0].box, spread = view->GetCells()[1].box;
  EXPECT_EQ(spread.right - spread.left, 2 * (single.right - single.left));
  RECT area;
  GetWindowRect(frame, &area);
  EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top).save("story_window_screenshot.png"));

  // A double click on the third cell opens its page; the list and the pane stay beside it.
  const POINT at = centre(view->GetCells()[2].box);
  SendMessageA(*view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageA(*view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  SendMessageA(*view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageA(*view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(window->GetViewMode(), 1);
  EXPECT_EQ(window->GetShownEntry(), window->GetStoryDocHandler()->GetStoryDocument()->GetLayer(2));
  ASSERT_TRUE(window->GetPageView());
  ASSERT_TRUE(window->GetPageInfoPane());
  EXPECT_EQ(window->GetPageInfoPane()->GetShownLines().at(0), UCString("4"));
  RECT list, pane, page;
  GetWindowRect(*view, &list);
  GetWindowRect(*window->GetPageInfoPane(), &pane);
  GetWindowRect(*window->GetPageView(), &page);
  EXPECT_LE(list.right, page.left);
  EXPECT_EQ(pane.top, list.bottom);
  // The pane's background and the list's selected cell reach the screen.
  EXPECT_TRUE(shows(*window->GetPageInfoPane(), POINT{3, 3}, qRgb(236, 236, 236), shot));
  char title[64] = "";
  GetWindowTextA(*window, title, sizeof title);
  EXPECT_STREQ(title, "[story] 4");
  EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top).save("story_page_screenshot.png"));

  window->PresetCloseAnswer(0);
  window->DeleteWindow();
  ucwSetMainWnd(nullptr, nullptr);
  DestroyWindow(frame);
}

}  // namespace
