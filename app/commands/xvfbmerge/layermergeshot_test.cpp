// A page window on a virtual X server: two inked layers are merged by the layer merge command, chosen
// from the main menu through the driver's menu chooser with the new-layer dialog answered by script,
// and undo brings the two back. The pictures are saved for the eye. Runs in its own process, as the
// display is chosen before the first window.
#include <gtest/gtest.h>

#include "app/commands/testsupport/spreadscreen.h"
#include "app/dialogs/testsupport/newlayeranswer.h"
#include "app/history/domanager.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/xserver.h"

namespace {

TEST(LayerMergeOnScreen, TwoInkedLayersMergedFromTheMainMenuComeBackWithUndo) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvLayerMergeShot");
  if (HasFatalFailure()) return;
  QVLayerArray *layers = s.page->GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) layers->GetLayer(i)->Select(0);
  const struct {
    const char *name;
    UCRect ink;
  } inked[] = {{"lower", UCRect(200, 200, 900, 700)}, {"upper", UCRect(1200, 400, 1900, 1100)}};
  for (const auto &l : inked) {
    QVLayer *made = qvAddLayer(*s.page, QVKIND_RASTER_V3, 2, l.name);
    ASSERT_NE(made, nullptr);
    made->GetOffscreenImage()->RectFill(l.ink, 0, 0xFF000000);
    made->Select(1);
  }
  layers->SetCurrentIndex(layers->GetCount() - 1, 1, 1);
  layers->RefreshLowerStatus();
  const int count = layers->GetCount();
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage before = QvSettledScreen(s.view);
  s.Save(before, "layer_merge_before_screenshot.png");
  const int ink = QvInkIn(before, s.area);
  EXPECT_GT(ink, s.inkBefore + 1000) << "the inked layers do not show";

  ASSERT_TRUE(QvMenuHolds(s.bar, 40507)) << "the main menu lists no layer merge";
  winDriverSetMenuChooser([](HMENU menu, POINT, UINT) -> UINT { return QvMenuHolds(menu, 40507) ? 40507 : 0; });
  const UINT merge = static_cast<UINT>(TrackPopupMenu(s.bar, TPM_RETURNCMD, 100, 10, 0, s.frame, nullptr));
  winDriverSetMenuChooser(nullptr);
  ASSERT_EQ(merge, 40507u);
  int asked = 0;
  winDriverOnDialog("#314", [&](HWND d) {
    ++asked;
    qvAnswerNewLayer(d, 269, "merged", 1, 2, 0);
  });
  ASSERT_EQ(s.table.Execute(s.Context(), static_cast<int>(merge)), COMMAND_DONE);
  winDriverClearDialogScripts();
  EXPECT_EQ(asked, 1) << "the new-layer dialog was not shown";
  EXPECT_EQ(layers->GetCount(), count - 1);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage merged = QvSettledScreen(s.view);
  s.Save(merged, "layer_merge_merged_screenshot.png");
  EXPECT_NEAR(QvInkIn(merged, s.area), ink, ink / 10) << "the merged layer does not show both inks";

  s.window->GetPageDocHandler()->GetDoManager()->Undo(s.view, 1);
  EXPECT_EQ(layers->GetCount(), count);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage undone = QvSettledScreen(s.view);
  s.Save(undone, "layer_merge_undone_screenshot.png");
  EXPECT_NEAR(QvInkIn(undone, s.area), ink, ink / 10) << "undo did not bring the layers back";
}

}  // namespace
