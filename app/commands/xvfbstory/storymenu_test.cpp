// A story window on a virtual X server: "Page Insert" and then "View Spread" chosen from the main menu's
// Story menu through the driver's menu chooser, each run through the command table, with a screenshot
// after each for the eye. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/commands/commandtable.h"
#include "app/controls/menu.h"
#include "app/shell/appmenumap.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storyview.h"
#include "app/windows/testsupport/storytest.h"
#include "app/windows/testsupport/mdiframe.h"
#include "common/window/ucwenv.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/menu/winmenu.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

void settle() {
  for (int i = 0; i < 30; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void saveShot(HWND frame, const char *name) {
  settle();
  QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  RECT area;
  GetWindowRect(frame, &area);
  EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top).save(name)) << name;
}

// The command the chooser picks from the popup of the menu bar's item with the text, as a user would.
UINT choose(HMENU bar, unsigned menuText, unsigned subText, UINT id, HWND frame) {
  HMENU menu = CMenu::FindSubMenuWithText(bar, menuText);
  if (menu && subText) menu = CMenu::FindSubMenuWithText(menu, subText);
  if (!menu) return 0;
  winDriverSetMenuChooser([id](HMENU, POINT, UINT) -> UINT { return id; });
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 40, 40, 0, frame, nullptr));
  winDriverSetMenuChooser(nullptr);
  return chosen;
}

TEST(StoryMenuOnScreen, InsertAPageThenSwitchToTheImpositionView) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvTestStory story({1, 1, 1});
  for (int i = 0; i < 3; ++i) story.Page(story.doc->GetLayer(i));
  const UCFilePath path = story.Save();
  qvTestProgramTexts();

  CAppMenuMap map;
  HMENU bar = map.CreateMenuBar();
  HWND frame = QvTestMakeMdiFrame("QvStoryMenuFrame", 860, 640, 20, 20, bar);
  ASSERT_TRUE(winDriverHasNativeWindow(frame));

  auto *window = new CPageWindowObject;
  ASSERT_EQ(window->OpenStory(path), 1);
  MoveWindow(*window, 10, 10, 720, 480, TRUE);
  QVStoryDocument *doc = window->GetStoryDocHandler()->GetStoryDocument();
  doc->GetLayer(0)->Select(1);

  CCommandTable table;
  COMMAND_CONTEXT context{&table, nullptr, window, nullptr};
  const UINT insert = choose(bar, 30200, 0, 40206, frame);
  ASSERT_EQ(insert, 40206u);
  EXPECT_EQ(table.Execute(context, static_cast<int>(insert)), 1);
  EXPECT_EQ(doc->GetLayerCount(0), 4);
  saveShot(frame, "story_menu_insert_screenshot.png");

  const UINT forme = choose(bar, 30200, 30211, 40219, frame);
  ASSERT_EQ(forme, 40219u);
  winDriverAnswerDialog("#540", IDOK);
  EXPECT_EQ(table.Execute(context, static_cast<int>(forme)), 1);
  EXPECT_EQ(doc->GetPageView(), 1);
  saveShot(frame, "story_menu_imposition_screenshot.png");

  window->PresetCloseAnswer(0);
  window->DeleteWindow();
  ucwSetMainWnd(nullptr, nullptr);
  DestroyWindow(frame);
}

}  // namespace
