// A story page that still holds layers of an older generation, saved under a new name from outside on a
// virtual X server, without a window manager and under openbox: an older group holding an older group
// and an older balloon keeping a second group in its own file list their members as files of their own,
// and the copy in its new folder must carry every one of them. Each step's screen is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell/testsupport/storypage.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/text/qvtextgrouplayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace olderpage_test {

namespace {

// Inked rasters reached from a layer through the older groups, the layers they stand for, and the group
// an older balloon keeps.
int InkedRasters(QVLayer *layer) {
  if (!layer) return 0;
  if (layer->GetLayerType() == QVKIND_RASTER_V3) {
    tagRECT extent{};
    return layer->GetOffscreenImage() && layer->GetOffscreenImage()->GetExtentBlock(extent) ? 1 : 0;
  }
  int n = 0;
  if (auto *held = dynamic_cast<QVUnknownLayer *>(layer)) n += InkedRasters(held->GetOrgLayer());
  if (layer->IsGroupLayer())
    for (int i = 0; i < layer->GetLayerArray()->GetCount(); ++i) n += InkedRasters(layer->GetLayerArray()->GetLayer(i));
  if (auto *balloon = dynamic_cast<QVTextGroupLayer *>(layer)) n += InkedRasters(balloon->GetBackupTextFrame());
  return n;
}

int InkedRastersOfOlderLayers(const std::string &path) {
  QvSystemFontCore core;
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(path.c_str());
  if (!page.OnOpenDocument(file)) return -1;
  int n = 0;
  for (int i = 0; i < page.GetLayerCount(); ++i)
    if (page.GetLayer(i)->GetLayerType() == QVKIND_UNKNOWN) n += InkedRasters(page.GetLayer(i));
  return n;
}

// The story page with, on top, an older group holding an older group over the fourth panel and an older
// balloon over the fifth whose kept group holds ink of its own.
bool WriteOlderStoryPage(const std::string &path, const QvStoryPageLayout &l) {
  QvSystemFontCore core;
  QVPageDocument page;
  qvTestGeometry(page, l.width, l.height);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return QvSaveStoryPage(page, UCFilePath(path.c_str()), l, [&](QvStoryPageLayers &layers) -> QVLayer * {
    auto ink = [&](const char *name, const UCRect &panel) {
      QVLayer *raster = page.CreateNewLayer(0, 0, 8, 600, name, QVKIND_RASTER_V3, 1);
      if (raster) QvInkPanel(raster, panel);
      return raster;
    };
    auto group = [&](uint32_t kind) {
      auto *made = static_cast<QVGroupLayer *>(QVLayer::CreateLayer(kind, 0xFFFFFFFFu, &page, 0));
      made->SetName(kind == 0x4001 ? "older balloon" : "older group");
      return made;
    };
    QVGroupLayer *outer = group(0x1001), *inner = group(0x1001);
    inner->AddLayer(ink("deep ink", l.panels[3]));
    outer->AddLayer(inner);
    page.GetLayerArray()->SimpleInsert(outer, -1);
    auto *balloon = static_cast<QVTextGroupLayer *>(group(0x4001));
    balloon->AddLayer(ink("balloon ink", l.panels[4]));
    auto *kept = new QVTextGroupLayer;
    kept->SetPageDocument(&page);
    kept->AddLayer(ink("kept ink", l.panels[4]));
    balloon->SetBackupTextFrame(kept);
    page.GetLayerArray()->SimpleInsert(balloon, -1);
    return layers.inks.front();
  });
}

class OlderPage : public QvProgramJourney {
 protected:
  OlderPage() : QvProgramJourney("olderpage") {}
};

TEST_P(OlderPage, AStoryPageWithOlderGroupsSavedUnderANewNameKeepsEveryLayerTheyHold) {
  const std::string start = Home().Tmp() + "/older/page.qpg", saved = Home().Tmp() + "/copied/copied.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width / 2, kQvA4Height / 2);
  ASSERT_TRUE(WriteOlderStoryPage(start, layout));
  ASSERT_EQ(InkedRastersOfOlderLayers(start), 3) << "the page written holds the older layers' ink";
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {start}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(X());
    s.Shot("opened");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }
  EXPECT_EQ(InkedRastersOfOlderLayers(saved), 3) << "the copy lost layers its older groups hold";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OlderPage, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace

}  // namespace olderpage_test
