// A page window on a virtual X server: a panel on the page is deleted by the layer delete command,
// chosen from the main menu through the driver's menu chooser with its question answered Yes, and undo
// brings it back. The pictures are saved for the eye. Runs in its own process, as the display is
// chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <string>
#include <thread>

#include "app/commands/commandtable.h"
#include "app/commands/hiddenmenus.h"
#include "app/history/domanager.h"
#include "app/shell/appmenumap.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/menu/winmenu.h"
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

LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProcA(h, ucwGetClientWnd(), m, w, l); }

// Whether the menu or one of its submenus holds the command.
bool holds(HMENU menu, UINT id) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuItemID(menu, i) == id) return true;
    if (HMENU sub = GetSubMenu(menu, i); sub && holds(sub, id)) return true;
  }
  return false;
}


// The screen once the view has rendered everything it shows.
QImage settled(CPageEditView *view) {
  QImage shot;
  for (int i = 0; i < 300; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (view->GetPendingBlocks().GetSize() > 0 || !view->GetBaseImage()) continue;
    if (i > 20) break;
  }
  pump();
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the screen area that are neither white nor the paper's surround: the panel lines.
int inkIn(const QImage &shot, const RECT &area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (shot.valid(x, y) && qGray(shot.pixel(x, y)) < 100) ++n;
  return n;
}

TEST(LayerDeleteOnScreen, APanelDeletedFromTheMainMenuComesBackWithUndo) {
  QvTestXServer x;
  if (!x.Start("900x700x24", 640)) GTEST_SKIP() << "no virtual X server here";
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = frameProc;
  wc.lpszClassName = "QvLayerDeleteShot";
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, "QvLayerDeleteShot", "Sprig", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 860, 640,
                               nullptr, nullptr, nullptr, nullptr);
  const CAppMenuMap menus;
  HMENU bar = menus.CreateMenuBar();
  ASSERT_NE(bar, nullptr);
  SetMenu(frame, bar);
  CLIENTCREATESTRUCT ccs{nullptr, 61000};
  RECT inside;
  GetClientRect(frame, &inside);
  HWND client = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, inside.right,
                                inside.bottom, frame, nullptr, nullptr, &ccs);
  ucwSetMainWnd(frame, client);
  ASSERT_TRUE(winDriverHasNativeWindow(frame));

  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(150);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(364, 2), UCLength(257, 2));
  info.pageInfo.SetStructure(0, 0);
  auto *window = new CPageWindowObject;
  ASSERT_EQ(window->New(&info), 1);
  QVPageDocument *page = window->GetPageDocument();
  page->GetPageInfo()->SetStructure(0, 0);
  MoveWindow(*window, 10, 10, 760, 520, TRUE);
  CPageEditView *view = window->GetPageView();
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  RECT area;
  GetWindowRect(*view, &area);

  const QImage before = settled(view);
  const int inkBefore = inkIn(before, area);

  // The new-layer menu of the raster kinds, answered by the chooser with the new frame folder.
  const CLayerNewBitmapMenuMap newLayers;
  HMENU layerMenu = newLayers.CreatePopupMenu();
  ASSERT_TRUE(layerMenu && holds(layerMenu, 40544)) << "the new-layer menu lists no new frame folder";
  winDriverSetMenuChooser([](HMENU menu, POINT, UINT) -> UINT {
    return holds(menu, 40544) ? 40544 : 0;
  });
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(layerMenu, TPM_RETURNCMD, 100, 40, 0, frame, nullptr));
  winDriverSetMenuChooser(nullptr);
  ASSERT_EQ(chosen, 40544u);

  CCommandTable table(menus);
  const COMMAND_CONTEXT context{&table, nullptr, window, window};
  ASSERT_EQ(table.Execute(context, static_cast<int>(chosen)), COMMAND_DONE);
  int folders = 0;
  for (int i = 0; i < page->GetLayerCount(); ++i)
    if (page->GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER) ++folders;
  EXPECT_EQ(folders, 2);
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage panels = settled(view);
  EXPECT_TRUE(panels.copy(area.left, area.top, area.right - area.left, area.bottom - area.top)
                  .save("layer_delete_before_screenshot.png"));
  const int inkPanels = inkIn(panels, area);
  EXPECT_GT(inkPanels, inkBefore + 200) << "the panels' lines do not show";
  // One panel on each page: ink in both halves.
  const RECT left{area.left, area.top, (area.left + area.right) / 2, area.bottom};
  const RECT right{(area.left + area.right) / 2, area.top, area.right, area.bottom};
  EXPECT_GT(inkIn(panels, left), inkIn(before, left) + 100);
  EXPECT_GT(inkIn(panels, right), inkIn(before, right) + 100);


  // Select the panels only, then choose "LAYER_DELETE" from the main menu.
  QVLayerArray *layers = page->GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    layers->GetLayer(i)->Select(layers->GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER);
  ASSERT_TRUE(holds(bar, 40502)) << "the main menu lists no layer delete";
  winDriverSetMenuChooser([](HMENU menu, POINT, UINT) -> UINT { return holds(menu, 40502) ? 40502 : 0; });
  const UINT remove = static_cast<UINT>(TrackPopupMenu(bar, TPM_RETURNCMD, 100, 10, 0, frame, nullptr));
  winDriverSetMenuChooser(nullptr);
  ASSERT_EQ(remove, 40502u);
  winDriverClearMessageBoxes();
  winDriverAnswerMessageBox("", IDYES);
  ASSERT_EQ(table.Execute(context, static_cast<int>(remove)), COMMAND_DONE);
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u) << "the delete question was not asked";
  int remaining = 0;
  for (int i = 0; i < page->GetLayerCount(); ++i)
    if (page->GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER) ++remaining;
  EXPECT_EQ(remaining, 0);
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage deleted = settled(view);
  EXPECT_TRUE(deleted.copy(area.left, area.top, area.right - area.left, area.bottom - area.top)
                  .save("layer_delete_deleted_screenshot.png"));
  EXPECT_EQ(inkIn(deleted, area), inkBefore) << "the panels' lines still show";

  window->GetPageDocHandler()->GetDoManager()->Undo(view, 1);
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage undone = settled(view);
  EXPECT_TRUE(undone.copy(area.left, area.top, area.right - area.left, area.bottom - area.top)
                  .save("layer_delete_undone_screenshot.png"));
  // The panels are back; which of them the view outlines as selected may differ.
  EXPECT_GT(inkIn(undone, area), inkBefore + 200) << "undo did not bring the panels back";

  window->DeleteWindow();
  ucwSetMainWnd(nullptr, nullptr);
  DestroyMenu(layerMenu);
  DestroyWindow(frame);
}

}  // namespace
