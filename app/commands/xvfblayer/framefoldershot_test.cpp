// A page window on a virtual X server showing a spread: the new frame folder command, chosen from the
// new-layer menu through the driver's menu chooser, puts one panel on each page, and undo takes them
// away. Both pictures are saved for the eye. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>

#include "app/commands/testsupport/spreadscreen.h"
#include "app/history/domanager.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/testsupport/xserver.h"

namespace {

TEST(FrameFolderOnScreen, ASpreadGetsTwoPanelsThatUndoTakesAway) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) GTEST_SKIP() << "no virtual X server here";
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvFrameFolderShot");
  if (HasFatalFailure()) return;
  s.AddPanels("frame_folders_screenshot.png");
  if (HasFatalFailure()) return;

  s.window->GetPageDocHandler()->GetDoManager()->Undo(s.view, 1);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage undone = QvSettledScreen(s.view);
  s.Save(undone, "frame_folders_undone_screenshot.png");
  EXPECT_EQ(QvInkIn(undone, s.area), s.inkBefore) << "the panels stayed after undo";
}

}  // namespace
