// The start of the layer commands' screen tests: on a virtual X server, a main frame with the main menu
// and a page window showing a 364 x 257 mm spread at 150 dpi, into which the new frame folder command,
// chosen from the new-layer menu through the driver's menu chooser, puts one panel on each page.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/commands/commandtable.h"
#include "app/commands/hiddenmenus.h"
#include "app/shell/appmenumap.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/mdiframe.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/menu/winmenu.h"
#include "platform/win/windriver.h"

inline void QvSpreadPump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Whether the menu or one of its submenus holds the command.
inline bool QvMenuHolds(HMENU menu, UINT id) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuItemID(menu, i) == id) return true;
    if (HMENU sub = GetSubMenu(menu, i); sub && QvMenuHolds(sub, id)) return true;
  }
  return false;
}

// The screen once the view has rendered everything it shows.
inline QImage QvSettledScreen(CPageEditView *view) {
  for (int i = 0; i < 300; ++i) {
    QvSpreadPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (view->GetPendingBlocks().GetSize() > 0 || !view->GetBaseImage()) continue;
    if (i > 20) break;
  }
  // A loaded X server shows the view's last drawing late: wait until two grabs apart agree.
  QImage shot;
  for (int i = 0; i < 60; ++i) {
    QvSpreadPump();
    QImage next = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (next == shot) break;
    shot = next;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return shot;
}

// Pixels of the screen area that are neither white nor the paper's surround: the panel lines.
inline int QvInkIn(const QImage &shot, const RECT &area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (shot.valid(x, y) && qGray(shot.pixel(x, y)) < 100) ++n;
  return n;
}

inline int QvFrameFolderCount(QVPageDocument *page) {
  int folders = 0;
  for (int i = 0; i < page->GetLayerCount(); ++i)
    if (page->GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER) ++folders;
  return folders;
}

struct QvSpreadOnScreen {
  const CAppMenuMap menus;
  CCommandTable table{menus};
  HMENU bar = nullptr;
  HMENU layerMenu = nullptr;
  HWND frame = nullptr;
  CPageWindowObject *window = nullptr;
  QVPageDocument *page = nullptr;
  CPageEditView *view = nullptr;
  RECT area{};
  QImage before, panels;
  int inkBefore = 0;

  ~QvSpreadOnScreen() {
    if (window) window->DeleteWindow();
    ucwSetMainWnd(nullptr, nullptr);
    if (layerMenu) DestroyMenu(layerMenu);
    if (frame) DestroyWindow(frame);
  }
  COMMAND_CONTEXT Context() const { return COMMAND_CONTEXT{const_cast<CCommandTable *>(&table), nullptr, window, window}; }
  void Save(const QImage &shot, const char *name) const {
    EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top).save(name));
  }

  // The frame and the spread's window; the caller checks HasFatalFailure.
  void Open(const char *frameClass) {
    frame = QvTestMakeMdiFrame(frameClass, 860, 640);
    bar = menus.CreateMenuBar();
    ASSERT_NE(bar, nullptr);
    SetMenu(frame, bar);
    ASSERT_TRUE(winDriverHasNativeWindow(frame));
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(150);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(364, 2), UCLength(257, 2));
    // The size is the whole spread's.
    info.pageInfo.SetStructure(0, 0);
    info.structure = 0;
    window = new CPageWindowObject;
    ASSERT_EQ(window->New(&info), 1);
    page = window->GetPageDocument();
    MoveWindow(*window, 10, 10, 760, 520, TRUE);
    view = window->GetPageView();
    view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
    GetWindowRect(*view, &area);
    before = QvSettledScreen(view);
    inkBefore = QvInkIn(before, area);
  }

  // The new frame folder command through the new-layer menu: a panel on each page of the spread.
  void AddPanels(const char *screenshot) {
    const CLayerNewBitmapMenuMap newLayers;
    layerMenu = newLayers.CreatePopupMenu();
    ASSERT_TRUE(layerMenu && QvMenuHolds(layerMenu, 40544)) << "the new-layer menu lists no new frame folder";
    winDriverSetMenuChooser([](HMENU menu, POINT, UINT) -> UINT { return QvMenuHolds(menu, 40544) ? 40544 : 0; });
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(layerMenu, TPM_RETURNCMD, 100, 40, 0, frame, nullptr));
    winDriverSetMenuChooser(nullptr);
    ASSERT_EQ(chosen, 40544u);
    ASSERT_EQ(table.Execute(Context(), static_cast<int>(chosen)), COMMAND_DONE);
    EXPECT_EQ(QvFrameFolderCount(page), 2);
    view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
    panels = QvSettledScreen(view);
    Save(panels, screenshot);
    EXPECT_GT(QvInkIn(panels, area), inkBefore + 200) << "the panels' lines do not show";
    // One panel on each page: ink in both halves.
    const RECT left{area.left, area.top, (area.left + area.right) / 2, area.bottom};
    const RECT right{(area.left + area.right) / 2, area.top, area.right, area.bottom};
    EXPECT_GT(QvInkIn(panels, left), QvInkIn(before, left) + 100);
    EXPECT_GT(QvInkIn(panels, right), QvInkIn(before, right) + 100);
  }
};
