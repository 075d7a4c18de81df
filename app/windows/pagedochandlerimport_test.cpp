#include "app/windows/pagedochandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/history/domanager.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/testsupport/rendertestimage.h"
#include "platform/win/dialog/windialog.h"

namespace {

using pagedialogtest::runIn;

QVPageInfo smallPage() {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(2);
  info.SetPageSize(UCLength(400, 0, 600), UCLength(300, 0, 600));
  info.SetAlignPageSize();
  return info;
}

// A frame folder at the top of the page with one raster inside; ink in the raster when drawn.
QVLayer *addFrame(QVPageDocument &page, const char *name, int drawn) {
  QVLayer *inside = page.CreateNewLayer(0, 0, 8, 600, "inside", QVKIND_RASTER_V3, 1);
  page.InsertLayer(inside, -1, 1);
  inside->SetPaletteIndent(1);
  if (drawn) {
    rendertest::SetRaw(inside->GetOffscreenImage(), 10, 10, 0xFF);
    inside->RefreshExtentBlock();
  }
  QVLayer *folder = page.CreateNewLayer(0, 0, 8, 600, name, QVKIND_FRAME_FOLDER, 1);
  page.InsertLayer(folder, -1, 1);
  folder->SetPaletteIndent(0);
  page.GetLayerArray()->RefreshLowerStatus();
  return folder;
}

std::vector<std::string> names(QVPageDocument &page) {
  std::vector<std::string> out;
  QVLayerArray *a = page.GetLayerArray();
  for (int i = 0; i < a->GetCount(); ++i) out.push_back(a->GetLayer(i)->GetName().GetStr());
  return out;
}

TEST(PageFramesPaste, OldFramesGiveWayInOneUndoStepAndDrawnOnesAreAskedAbout) {
  runIn([](HostApp &) {
    rendertest::EnsureMemory();
    struct Case {
      const char *what;
      int drawn;
      int answer;  // of the frame change question; -1 when none may come
      int result;
      std::vector<std::string> after;
    } cases[] = {
        {"empty old frames go unasked", 0, -1, 1, {"inside", "new"}},
        {"drawn frames, replace", 1, 0, 1, {"inside", "new"}},
        {"drawn frames, keep", 1, 1, 1, {"inside", "old", "inside", "new"}},
        {"drawn frames, paste abandoned", 1, 2, 0, {"inside", "old"}},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      CPageDocHandler handler;
      auto *page = new QVPageDocument;
      handler.SetDocument(page);
      page->CreateNewPage(smallPage(), 0);
      while (page->GetLayerCount()) page->DeleteLayer(page->GetLayerArray()->GetLayer(0), 1);
      addFrame(*page, "old", c.drawn);
      QVPageDocument material;
      material.CreateNewPage(smallPage(), 0);
      while (material.GetLayerCount()) material.DeleteLayer(material.GetLayerArray()->GetLayer(0), 1);
      addFrame(material, "new", 0);
      const std::vector<std::string> before = names(*page);
      int asked = 0;
      winDriverOnDialog("#1173", [&](HWND d) {
        ++asked;
        const int button = c.answer == 0 ? 2321 : c.answer == 1 ? 3 : 2570;
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      });
      EXPECT_EQ(handler.InsertPageFrames(nullptr, &material, 0), c.result);
      winDriverClearDialogScripts();
      EXPECT_EQ(asked, c.answer < 0 ? 0 : 1);
      EXPECT_EQ(names(*page), c.after);
      if (c.result) {
        handler.GetDoManager()->Undo(nullptr, 0);
        EXPECT_EQ(names(*page), before) << "one undo brings the old frames back";
        handler.GetDoManager()->Redo(nullptr, 0);
        EXPECT_EQ(names(*page), c.after);
      }
    }
  });
}

TEST(LayersAtPoint, GoInAboveTheTargetInOrderWithNamesOfTheirOwnAsOneUndoStep) {
  runIn([](HostApp &) {
    rendertest::EnsureMemory();
    CPageDocHandler handler;
    auto *page = new QVPageDocument;
    handler.SetDocument(page);
    page->CreateNewPage(smallPage(), 0);
    while (page->GetLayerCount()) page->DeleteLayer(page->GetLayerArray()->GetLayer(0), 1);
    for (const char *name : {"low", "top"})
      page->InsertLayer(page->CreateNewLayer(0, 0, 8, 600, name, QVKIND_RASTER_V3, 1), -1, 1);
    QVLayerPtrArray handed;
    for (const char *name : {"a", "top"}) handed.Add(page->CreateNewLayer(0, 0, 8, 600, name, QVKIND_RASTER_V3, 1));
    const std::vector<std::string> before = names(*page);
    EXPECT_EQ(handler.InsertLayersAtPoint(nullptr, handed, page->GetLayerArray()->GetLayer(0), 1, UCPoint()), 1);
    EXPECT_EQ(handed.GetSize(), 0);
    const std::vector<std::string> after = names(*page);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], "low");
    EXPECT_EQ(after[1], "a");
    EXPECT_NE(after[2], "top") << "a name the page holds is made its own";
    EXPECT_EQ(after[3], "top");
    handler.GetDoManager()->Undo(nullptr, 0);
    EXPECT_EQ(names(*page), before);
  });
}

}  // namespace
