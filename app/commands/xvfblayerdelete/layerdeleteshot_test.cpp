// A page window on a virtual X server: a panel on the page is deleted by the layer delete command,
// chosen from the main menu through the driver's menu chooser with its question answered Yes, and undo
// brings it back. The pictures are saved for the eye. Runs in its own process, as the display is
// chosen before the first window.
#include <gtest/gtest.h>

#include "app/commands/testsupport/spreadscreen.h"
#include "app/history/domanager.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/xserver.h"

namespace {

TEST(LayerDeleteOnScreen, APanelDeletedFromTheMainMenuComesBackWithUndo) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvLayerDeleteShot");
  if (HasFatalFailure()) return;
  s.AddPanels("layer_delete_before_screenshot.png");
  if (HasFatalFailure()) return;

  // Select the panels only, then choose "LAYER_DELETE" from the main menu.
  QVLayerArray *layers = s.page->GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    layers->GetLayer(i)->Select(layers->GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER);
  ASSERT_TRUE(QvMenuHolds(s.bar, 40502)) << "the main menu lists no layer delete";
  winDriverSetMenuChooser([](HMENU menu, POINT, UINT) -> UINT { return QvMenuHolds(menu, 40502) ? 40502 : 0; });
  const UINT remove = static_cast<UINT>(TrackPopupMenu(s.bar, TPM_RETURNCMD, 100, 10, 0, s.frame, nullptr));
  winDriverSetMenuChooser(nullptr);
  ASSERT_EQ(remove, 40502u);
  winDriverClearMessageBoxes();
  winDriverAnswerMessageBox("", IDYES);
  ASSERT_EQ(s.table.Execute(s.Context(), static_cast<int>(remove)), COMMAND_DONE);
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u) << "the delete question was not asked";
  EXPECT_EQ(QvFrameFolderCount(s.page), 0);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage deleted = QvSettledScreen(s.view);
  s.Save(deleted, "layer_delete_deleted_screenshot.png");
  EXPECT_EQ(QvInkIn(deleted, s.area), s.inkBefore) << "the panels' lines still show";

  s.window->GetPageDocHandler()->GetDoManager()->Undo(s.view, 1);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage undone = QvSettledScreen(s.view);
  s.Save(undone, "layer_delete_undone_screenshot.png");
  // The panels are back; which of them the view outlines as selected may differ.
  EXPECT_GT(QvInkIn(undone, s.area), s.inkBefore + 200) << "undo did not bring the panels back";
}

}  // namespace
