// A page window on a virtual X server with a selection and a panel: the launcher's row stands under the
// selection and the panel's frame shows its handles. Injected input hovers and presses a button and
// drags the frame's bottom-right handle into the panel, where it stops at the panel's bounds; the saved
// page keeps the dragged frame area. Runs in its own process, as the display is chosen before the first
// window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/canvas/launchercontrol.h"
#include "app/canvas/pageresizecontrol.h"
#include "app/commands/testsupport/spreadscreen.h"
#include "app/view/selectarea.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "platform/ulw/ulmath.h"
#include "platform/win/testsupport/xserver.h"

namespace controlsshot_test {

void Settle() {
  for (int i = 0; i < 30; ++i) {
    QvSpreadPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

QVLayer *FirstFolder(QVPageDocument *page) {
  for (int i = 0; i < page->GetLayerCount(); ++i)
    if (page->GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER) return page->GetLayer(i);
  return nullptr;
}

TEST(ControlsOnScreen, TheLauncherRowAndTheFrameHandlesTakeThePointer) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvControlsShot");
  if (HasFatalFailure()) return;
  s.AddPanels("controls_panels_screenshot.png");
  if (HasFatalFailure()) return;
  CPageEditView *view = s.view;
  auto *folder = dynamic_cast<QVBitmapLayer *>(FirstFolder(s.page));
  ASSERT_NE(folder, nullptr);
  s.page->GetLayerArray()->SetCurrentLayer(folder, 0, 0);
  view->UpdateLayerControls(1);
  ASSERT_EQ(view->IsShowFrameControl(), 1);
  auto *resize = static_cast<CPageResizeControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_PAGE_RESIZE));
  auto *launcher = static_cast<CLauncherControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_LAUNCHER));

  // A selection in the upper part of the left page.
  CSelectArea *area = s.window->GetPageDocHandler()->GetSelectArea();
  ASSERT_TRUE(area->GetLayer(0) || area->CreateMaskLayers(1));
  UCRect selection;
  view->WindowToPageRect(selection, UCRect(120, 60, 320, 160));
  area->SelectRect(view, selection, SELECT_NEW, 0, 0);
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage before = QvSettledScreen(view);
  ASSERT_EQ(launcher->IsActive(view), 1) << "the launcher does not take part";

  auto screen = [&](int cx, int cy) {
    POINT p{cx, cy};
    ClientToScreen(*view, &p);
    return p;
  };
  // The row is drawn: each button's frame is darker than the page around it.
  for (int i = 0; i < launcher->GetCount(); ++i) {
    const CLauncherControl::Button &b = launcher->GetButton(i);
    const POINT edge = screen(b.x - 15, b.y);
    EXPECT_LT(qGray(before.pixel(edge.x, edge.y)), 170) << "button " << i;
  }

  // Hover lights button 3 and shows its label; a press and release on it goes through its states.
  const CLauncherControl::Button &clear = launcher->GetButton(3);
  winInjectMouseMove(screen(clear.x, clear.y));
  Settle();
  EXPECT_EQ(clear.state, CLauncherControl::STATE_HOT);
  view->Update(PAGEVIEW_OVERLAY, nullptr);
  const QImage hovered = QvSettledScreen(view);
  s.Save(hovered, "controls_launcher_screenshot.png");
  winInjectMouseButton(VK_LBUTTON, true, screen(clear.x, clear.y));
  Settle();
  EXPECT_EQ(clear.state, CLauncherControl::STATE_PRESSED);
  winInjectMouseButton(VK_LBUTTON, false, screen(clear.x, clear.y));
  Settle();
  EXPECT_EQ(clear.state, CLauncherControl::STATE_HOT);  // the pointer is still on it

  // Handle 4 dragged 40 by 28 window pixels into the page.
  const UCPointD h4 = resize->GetHandle(4).pos;
  UCPointD w;
  view->PageToWindowPointD(w, h4.x, h4.y);
  const int hx = static_cast<int>(w.x), hy = static_cast<int>(w.y);
  winInjectMouseMove(screen(hx, hy));
  Settle();
  ASSERT_EQ(resize->IsActive(view), 1) << "the frame control does not take part";
  winInjectMouseButton(VK_LBUTTON, true, screen(hx, hy));
  Settle();
  EXPECT_EQ(view->GetCapturedControl(), PAGEVIEW_CONTROL_PAGE_RESIZE) << hx << "," << hy;
  for (int step = 1; step <= 4; ++step) {
    winInjectMouseMove(screen(hx - 10 * step, hy - 7 * step));
    Settle();
  }
  winInjectMouseButton(VK_LBUTTON, false, screen(hx - 40, hy - 28));
  Settle();
  UCRectD dragged;
  resize->GetRect(dragged);
  UCPoint end;
  view->WindowToPagePoint(end, hx - 40, hy - 28);
  // Pulled into the panel, the corner stops at the panel's bounds: the frame area keeps it whole.
  auto *frames = dynamic_cast<QVFrameFolderLayer *>(folder);
  ASSERT_NE(frames, nullptr);
  const UCRect panels = frames->GetPanelsPageRect();
  EXPECT_NEAR(dragged.right, std::max<double>(end.x, panels.right), 1.0);
  EXPECT_NEAR(dragged.bottom, std::max<double>(end.y, panels.bottom), 1.0);
  EXPECT_LT(dragged.right, h4.x);
  const UCRectD layer = folder->PageToLayer(dragged);
  const UCRect expected(ulDouble2Int(layer.left), ulDouble2Int(layer.top), ulDouble2Int(layer.right),
                        ulDouble2Int(layer.bottom));
  EXPECT_EQ(folder->GetFrameArea(), expected);
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  s.Save(QvSettledScreen(view), "controls_frame_screenshot.png");

  // The saved page keeps the dragged frame area.
  const std::string path = (std::filesystem::temp_directory_path() / "qv_controls_shot.qpg").string();
  UCFilePath file(path.c_str());
  ASSERT_TRUE(s.page->OnSaveDocument(&file));
  QVPageDocument read;
  ASSERT_TRUE(read.OnOpenDocument(file));
  QVLayer *again = FirstFolder(&read);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetFrameArea(), expected);
  std::filesystem::remove(path);
}

}  // namespace controlsshot_test
