// A page window on a virtual X server with two panels: the frame open command, chosen from the main
// menu through the driver's menu chooser, opens a second page window editing the current panel's
// folder; choosing it again brings that window forward instead of opening a third; closing it ends the
// folder's edit. The picture of both windows is saved for the eye. Runs in its own process, as the
// display is chosen before the first window.
#include <gtest/gtest.h>

#include "app/commands/testsupport/spreadscreen.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/render/qvbitmap.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/testsupport/xserver.h"

namespace {

constexpr int kFrameOpen = 40509;

int PageWindowsOf(CPageDocHandler *handler) {
  int n = 0;
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) n += w->GetPageDocHandler() == handler;
  return n;
}

// The menu of the bar that holds the command, chosen through the driver's chooser.
UINT ChooseFromBar(HMENU bar, HWND frame, int id) {
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    HMENU sub = GetSubMenu(bar, i);
    if (!sub || !QvMenuHolds(sub, static_cast<UINT>(id))) continue;
    static UINT wanted;
    wanted = static_cast<UINT>(id);
    winDriverSetMenuChooser([](HMENU menu, POINT, UINT) -> UINT { return QvMenuHolds(menu, wanted) ? wanted : 0; });
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(sub, TPM_RETURNCMD, 100, 40, 0, frame, nullptr));
    winDriverSetMenuChooser(nullptr);
    return chosen;
  }
  return 0;
}

// Pixels of the view's shown rectangle that the screen shows otherwise than the view composed them;
// what its overlay covers is left out; -1 before the view has an image.
int Differences(const QImage &shot, CPageEditView *view) {
  const QVBitmap *image = view->GetBaseImage();
  const QVBitmap *overlay = view->GetOverlayImage();
  if (!image || !image->GetBaseAddress() || shot.isNull()) return -1;
  UCRect shown;
  view->GetViewRect(shown, 1);
  POINT origin{0, 0};
  ClientToScreen(*view, &origin);
  int n = 0;
  for (int y = shown.top; y < shown.bottom; ++y)
    for (int x = shown.left; x < shown.right; ++x) {
      if (overlay && overlay->GetBaseAddress() && x < overlay->GetWidth() && y < overlay->GetHeight() &&
          overlay->GetBaseAddress()[y * overlay->GetRowBytes() + x * 4 + 3] != 0)
        continue;
      const unsigned char *p = image->GetBaseAddress() + y * image->GetRowBytes() + x * 4;
      const uint32_t composed = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      if (!shot.valid(origin.x + x, origin.y + y) || (shot.pixel(origin.x + x, origin.y + y) & 0xFFFFFF) != composed)
        ++n;
    }
  return n;
}

// The screen once it shows what the view composed, or after three seconds.
QImage ScreenShowing(CPageEditView *view) {
  QImage shot;
  for (int i = 0; i < 300; ++i) {
    QvSpreadPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (view->GetPendingBlocks().GetSize() > 0) continue;
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (Differences(shot, view) == 0) break;
  }
  return shot;
}

int StateOf(QvSpreadOnScreen &s, CPageWindow *active) {
  intptr_t state = 0;
  const COMMAND_CONTEXT context{&s.table, nullptr, active, active};
  s.table.GetState(context, kFrameOpen, state);
  return static_cast<int>(state);
}

TEST(FrameOpenOnScreen, APanelOpensInOneWindowOfItsOwnThatEndsItsEditWhenClosed) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvFrameOpenShot");
  if (HasFatalFailure()) return;
  s.AddPanels("frame_open_panels_screenshot.png");
  if (HasFatalFailure()) return;
  CPageDocHandler *handler = s.window->GetPageDocHandler();
  QVLayerArray *layers = s.page->GetLayerArray();
  QVLayer *folder = nullptr;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    l->Select(0);
    if (!folder && l->GetLayerType() == QVKIND_FRAME_FOLDER) folder = l;
  }
  ASSERT_NE(folder, nullptr);
  layers->SetCurrentLayer(folder, 0, 1);
  folder->Select(1);
  ASSERT_EQ(StateOf(s, s.window), APPCMD_ENABLED);

  ASSERT_EQ(ChooseFromBar(s.bar, s.frame, kFrameOpen), static_cast<UINT>(kFrameOpen));
  ASSERT_EQ(s.table.Execute(s.Context(), kFrameOpen), COMMAND_DONE);
  UCTArray<CPageWindow *> editing;
  handler->CollectWindowsOfFrameFolder(folder, editing);
  ASSERT_EQ(editing.GetSize(), 1);
  CPageWindow *opened = editing[0];
  EXPECT_NE(opened, s.window);
  EXPECT_EQ(PageWindowsOf(handler), 2);
  EXPECT_EQ(folder->IsEdit(), 1);
  EXPECT_EQ(GetActivePageWindow(), opened);
  ASSERT_NE(opened->GetPageView(), nullptr);
  EXPECT_EQ(opened->GetPageView()->GetDocHandler(), handler);
  // The opened window shows the panel's area; the first window still shows the whole page.
  EXPECT_EQ(opened->GetPageView()->GetTargetLayer(), folder);
  EXPECT_EQ(s.window->GetPageView()->GetTargetLayer(), nullptr);
  UCSize panelSize, pageSize;
  opened->GetPageView()->GetPageSize(panelSize);
  s.window->GetPageView()->GetPageSize(pageSize);
  EXPECT_LT(panelSize.cx, pageSize.cx);
  EXPECT_LT(panelSize.cy, pageSize.cy);
  // Already being edited: the menu shows it disabled.
  EXPECT_EQ(StateOf(s, s.window), APPCMD_DISABLED);

  // The screen shows what the opened window's view composed, on top of the first window.
  CPageEditView *view = opened->GetPageView();
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage both = ScreenShowing(view);
  RECT frameArea;
  GetWindowRect(s.frame, &frameArea);
  EXPECT_TRUE(both.copy(frameArea.left, frameArea.top, frameArea.right - frameArea.left,
                        frameArea.bottom - frameArea.top)
                  .save("frame_open_screenshot.png"));
  EXPECT_EQ(Differences(both, view), 0) << "the opened window does not reach the screen";
  RECT openedArea;
  GetWindowRect(*view, &openedArea);
  EXPECT_GT(QvInkIn(both, openedArea), 100) << "the opened window shows no panel lines";

  // Chosen again from the page's first window: the open one comes forward, no third is made.
  SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*s.window)), 0);
  ASSERT_EQ(GetActivePageWindow(), s.window);
  EXPECT_EQ(s.table.Execute(s.Context(), kFrameOpen), COMMAND_DONE);
  EXPECT_EQ(PageWindowsOf(handler), 2);
  EXPECT_EQ(GetActivePageWindow(), opened);

  // Closed through its close box: the folder leaves its edit and can be opened again.
  SendMessageA(*opened, WM_CLOSE, 0, 0);
  QvSpreadPump();
  UCTArray<CPageWindow *> left;
  handler->CollectWindowsOfFrameFolder(folder, left);
  EXPECT_EQ(left.GetSize(), 0);
  EXPECT_EQ(PageWindowsOf(handler), 1);
  EXPECT_EQ(folder->IsEdit(), 0);
  EXPECT_EQ(StateOf(s, s.window), APPCMD_ENABLED);
}

}  // namespace
