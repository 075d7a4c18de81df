// A page window on a virtual X server showing a spread: the new frame folder command, chosen from the
// new-layer menu through the driver's menu chooser, puts one panel on each page, and undo takes them
// away; the page saved with its panels reads back with the same panels as ruler objects. Both pictures are
// saved for the eye. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/testsupport/spreadscreen.h"
#include "app/history/domanager.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/qvpageinfo.h"
#include "core/frames/qvrulerobject.h"
#include "platform/win/testsupport/xserver.h"

namespace {

// Each frame folder's panels: kind, closed flag and vertices, folder after folder.
std::vector<std::string> Panels(QVPageDocument &page) {
  std::vector<std::string> out;
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    QVLayer *layer = page.GetLayer(i);
    if (layer->GetLayerType() != QVKIND_FRAME_FOLDER) continue;
    std::string folder;
    for (int r = 0; r < layer->GetRulerCount(); ++r) {
      const QVRulerObject *o = layer->GetRulerObject(r);
      folder += "kind " + std::to_string(o->GetType()) + (o->IsClosed() ? " closed:" : " open:");
      for (int v = 0; v < o->GetVertexCount(); ++v)
        folder += " " + std::to_string(o->GetPoint(v).x) + "," + std::to_string(o->GetPoint(v).y);
      folder += ";";
    }
    out.push_back(folder);
  }
  return out;
}

TEST(FrameFolderOnScreen, ASpreadGetsTwoPanelsThatUndoTakesAway) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvFrameFolderShot");
  if (HasFatalFailure()) return;
  s.AddPanels("frame_folders_screenshot.png");
  if (HasFatalFailure()) return;

  const std::vector<std::string> panels = Panels(*s.page);
  ASSERT_EQ(panels.size(), 2u);
  for (const std::string &folder : panels) EXPECT_EQ(folder.rfind("kind 0 closed:", 0), 0u) << folder;
  // Each panel inside its own page of the spread, in ruler units of 1/9600 inch.
  const double half = s.page->GetPageInfo()->GetWidth().GetAs(2) / 25.4 * 9600 / 2;
  int onLeft = 0, onRight = 0;
  for (int i = 0; i < s.page->GetLayerCount(); ++i) {
    QVLayer *layer = s.page->GetLayer(i);
    if (layer->GetLayerType() != QVKIND_FRAME_FOLDER || layer->GetRulerCount() != 1) continue;
    const QVRulerObject *o = layer->GetRulerObject(0);
    double left = 1e9, right = -1e9;
    for (int v = 0; v < o->GetVertexCount(); ++v) {
      left = std::min(left, o->GetPoint(v).x);
      right = std::max(right, o->GetPoint(v).x);
    }
    onLeft += left > 0 && right < half;
    onRight += left > half && right < 2 * half;
  }
  EXPECT_EQ(onLeft, 1);
  EXPECT_EQ(onRight, 1);
  const std::string file = (std::filesystem::temp_directory_path() / "qv_frame_folder_spread.qpg").string();
  {
    UCFilePath path(file.c_str());
    QVPageDocument copy;
    copy.ShowProgress(0);
    s.page->ShowProgress(0);
    ASSERT_TRUE(s.page->OnSaveDocument(&path));
    ASSERT_TRUE(copy.OnOpenDocument(path));
    EXPECT_EQ(Panels(copy), panels) << "the saved spread's panels";
  }
  std::filesystem::remove(file);

  s.window->GetPageDocHandler()->GetDoManager()->Undo(s.view, 1);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage undone = QvSettledScreen(s.view);
  s.Save(undone, "frame_folders_undone_screenshot.png");
  EXPECT_EQ(QvInkIn(undone, s.area), s.inkBefore) << "the panels stayed after undo";
}

}  // namespace
