// A page window on a virtual X server: a drawn rectangle is cut and pasted back through the page's
// context menu, each command chosen by the driver's menu chooser. The pictures are saved for the eye.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <memory>

#include "app/commands/clipboard.h"
#include "app/commands/testsupport/spreadscreen.h"
#include "app/view/pagemenumaps.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/testsupport/xserver.h"

namespace {

// The command the driver's chooser picks from the page's context menu, as the view builds that menu.
UINT chooseFromContextMenu(QvSpreadOnScreen &s, UINT id) {
  std::unique_ptr<CMenuMap> map;
  if (s.view->HasSelection())
    map = std::make_unique<CPageMenuMap>();
  else
    map = std::make_unique<CPageNoSelectMenuMap>();
  HMENU menu = map->CreatePopupMenu();
  if (!menu || !QvMenuHolds(menu, id)) {
    if (menu) DestroyMenu(menu);
    return 0;
  }
  winDriverSetMenuChooser([id](HMENU m, POINT, UINT) -> UINT { return QvMenuHolds(m, id) ? id : 0; });
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, s.frame, nullptr));
  winDriverSetMenuChooser(nullptr);
  DestroyMenu(menu);
  return chosen;
}

TEST(EditOnScreen, ContextMenuCutsADrawingAndPastesItBack) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvEditCutPasteShot");
  if (HasFatalFailure()) return;
  CClipboard::GetInstance()->Reset(s.page);

  // A black block on a 1-bit raster layer of its own, selected with a rectangle around it.
  QVLayer *layer = s.page->CreateNewLayer(0, 0, 1, 150, "drawing", QVKIND_RASTER_V3, 0);
  ASSERT_NE(layer, nullptr);
  s.page->InsertLayer(layer, -1, 0);
  QVLayerArray *layers = s.page->GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) layers->GetLayer(i)->Select(0);
  layer->Select(1);
  layers->SetCurrentLayer(layer, 1, 1);
  {
    UCVOffscreen *img = layer->GetOffscreenImage();
    ASSERT_NE(img, nullptr);
    UCVOffscreenAutoLock lock(img, 1);
    for (int y = 300; y < 700; ++y)
      for (int x = 400; x < 1000; ++x) {
        img->MoveCursor(x, y);
        img->Set32BitColor(0xFF000000u);
      }
  }
  CSelectArea *selection = s.window->GetPageDocHandler()->GetSelectArea();
  if (!selection->GetOffscreen(0)) selection->CreateMaskLayers(1);
  selection->SelectRect(s.view, UCRect(350, 250, 1050, 750), 0, 0, 0);
  ASSERT_TRUE(s.view->HasSelection());
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage drawn = QvSettledScreen(s.view);
  s.Save(drawn, "edit_cutpaste_drawn_screenshot.png");
  const int inkDrawn = QvInkIn(drawn, s.area);
  ASSERT_GT(inkDrawn, s.inkBefore + 500) << "the drawing does not show";

  const UINT cut = chooseFromContextMenu(s, 40102);
  ASSERT_EQ(cut, 40102u) << "the context menu offers no cut";
  ASSERT_EQ(s.table.Execute(s.Context(), static_cast<int>(cut)), COMMAND_DONE);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage afterCut = QvSettledScreen(s.view);
  s.Save(afterCut, "edit_cutpaste_cut_screenshot.png");
  EXPECT_LT(QvInkIn(afterCut, s.area), s.inkBefore + (inkDrawn - s.inkBefore) / 10) << "the cut left the drawing";

  const int count = s.page->GetLayerCount();
  const UINT paste = chooseFromContextMenu(s, 40104);
  ASSERT_EQ(paste, 40104u) << "the context menu offers no paste";
  ASSERT_EQ(s.table.Execute(s.Context(), static_cast<int>(paste)), COMMAND_DONE);
  EXPECT_EQ(s.page->GetLayerCount(), count + 2) << "the drawing and the empty ruler its layer keeps";
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage pasted = QvSettledScreen(s.view);
  s.Save(pasted, "edit_cutpaste_pasted_screenshot.png");
  EXPECT_GT(QvInkIn(pasted, s.area), s.inkBefore + (inkDrawn - s.inkBefore) / 2) << "the paste does not show";
}

}  // namespace
