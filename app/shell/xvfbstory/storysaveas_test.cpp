// A story's page saved under a new name, driven from outside: a page of a two-page story of panel pages
// (both alike) opened from the story view, a new layer made there, Save As with a folder and name typed. The
// person is told where the copy went; the copy holds the new layer, the story's page file does not yet,
// and File, Quit asks about the page's change, whose Yes saves it into the story.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/testsupport/storypage.h"
#include "core/documents/qvstorydocument.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/panelwindow.h"

namespace storysaveas_test {

namespace {

// The layers a page file holds; -1 when it cannot be read.
int LayersIn(const std::string &pageFile) {
  QvSystemFontCore core;
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(pageFile.c_str());
  return page.OnOpenDocument(file) ? page.GetLayerCount() : -1;
}

// The layers all pages of the story hold in their files; -1 when one cannot be read.
int StoryLayers(const std::string &storyFile) {
  std::vector<std::string> pages;
  {
    QvSystemFontCore core;
    QVStoryDocument story;
    UCFilePath file(storyFile.c_str());
    if (!story.OnOpenDocument(file)) return -1;
    for (int i = 0; i < story.GetLayerCount(0); ++i) {
      UCFilePath page;
      story.GetLayer(i)->GetPageFilePath(page);
      pages.emplace_back(static_cast<const char *>(page));
    }
  }
  int all = 0;
  for (const std::string &page : pages) {
    const int n = LayersIn(page);
    if (n < 0) return -1;
    all += n;
  }
  return all;
}

class StorySaveAsJourney : public QvPanelWindowJourney<QvProgramJourney> {
 protected:
  StorySaveAsJourney() : QvPanelWindowJourney("storysaveas") {}
};

}  // namespace

TEST_P(StorySaveAsJourney, AStoryPageSavedAsACopyIsToldAndItsChangeIsAskedAboutAtQuit) {
  const std::string storyPath = Home().Tmp() + "/harbour/harbour.qst";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  ASSERT_TRUE(QvWriteStory(storyPath, 2, layout));
  const int before = StoryLayers(storyPath);
  ASSERT_GT(before, 0);
  // The copy goes into a folder of its own in one that is there.
  std::filesystem::create_directories(Home().Tmp() + "/copies");
  const std::string copy = Home().Tmp() + "/copies/copy/copy.qpg";
  int copyLayers = 0;
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {storyPath}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_GT(OpenFirstStoryPage(f, layout.width, layout.height).Width(), 0) << "the page did not open";
    ASSERT_TRUE(NewRasterLayer(f, 8));
    ASSERT_TRUE(s.SaveAs(copy)) << "the copy was not saved through the save dialog";
    EXPECT_TRUE(s.CopyNoted()) << "nothing was said of where the copy went";
    s.Settle();
    s.Shot("story_page_kept");
    // Each page alike: the copy holds the opened page with its new layer.
    copyLayers = LayersIn(copy);
    EXPECT_GT(copyLayers, before / 2) << "the copy lacks the new layer";
    EXPECT_EQ(StoryLayers(storyPath), before) << "the story's page files changed without being saved";

    s.Quit(f);
    const Window asked = QvAwaitProgramMessageBox(x, QvWaitMs(10000));
    ASSERT_TRUE(asked) << "File, Quit did not ask about the story page's change";
    s.Shot("quit_asks");
    static const QvStartupQuestion kYes{QvProgramName(), "Yes", 0, 0, RECT{}, 0, 3};
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{asked, &kYes}));
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
  EXPECT_EQ(StoryLayers(storyPath), before - before / 2 + copyLayers) << "the change did not reach the story";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StorySaveAsJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace storysaveas_test
