// A story from start to end: made, filled with pages, saved, closed, opened again, two pages joined
// and the folders renumbered.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvstorytest.h"
#include "core/text/qvtextlayer.h"

namespace {

TEST(QVStoryEndToEnd, MakeReopenCombineRenumber) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  {
    QVStoryDocument story;
    QVStoryDocument::CREATESTRUCT cs;
    cs.parentFolder = dir.PathOf();
    cs.folderName = "tale";
    cs.title = "Tale";
    cs.pageCount = 8;
    cs.pageInfo = qvStoryGeometry();
    ASSERT_EQ(story.OnNewDocument(&cs), 1);
    ASSERT_EQ(story.CreateAllPage(1), 1);
    ASSERT_EQ(story.OnSaveDocument(nullptr), 1);
  }
  QVStoryDocument story;
  UCFilePath path = dir.PathOf("tale/tale.qst");
  ASSERT_EQ(story.OnOpenDocument(path), 1);
  ASSERT_EQ(story.GetLayerCount(), 8);
  ASSERT_EQ(story.CombinePage(story.PageToIndex(3), 37.5), 1);  // pages 4 and 5
  ASSERT_EQ(story.AlignPageFolderNumber(0), 1);

  // Each page: grid, crop marks, sketch and main raster layers, each with its empty ruler, and its four
  // story texts; the spread keeps the texts of both halves and the raster layers of the left one (the
  // right's are empty).
  std::vector<std::string> expected;
  auto page = [&](const std::string &folder, int texts) {
    expected.push_back(folder + "/");
    expected.push_back(folder + "/layer/");
    for (const char *f : {"0001.qgr", "0001.qra", "0001.qru", "0001.qtb", "0002.qra", "0002.qru"})
      expected.push_back(folder + "/layer/" + f);
    for (int t = 1; t <= texts; ++t) expected.push_back(folder + "/layer/000" + std::to_string(t) + ".qtx");
    expected.push_back(folder + "/page.qpg");
  };
  auto thumbnail = [&](const std::string &folder) { expected.push_back(folder + "/page.jpg"); };
  for (const char *f : {"page0001", "page0002", "page0003"}) page(f, 4);
  page("page0004-0005", 8);
  thumbnail("page0004-0005");  // the joined page is saved with its thumbnail
  for (const char *f : {"page0006", "page0007", "page0008"}) page(f, 4);
  expected.push_back("tale.qst");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(qvFolderTree(dir.Native("tale")), expected);

  // A right-bound book puts page 5 on the left half: its texts are the first set, page 4's the second.
  UCFilePath spread;
  story.GetLayer(3)->GetPageFilePath(spread);
  QVPageDocument doc;
  doc.OnOpenDocument(spread);
  UCString format("%d");
  qvLoadCoreText(format, 3011);
  std::string five(format.GetStr()), four(format.GetStr());
  five.replace(five.find("%d"), 2, "5");
  four.replace(four.find("%d"), 2, "4");
  std::map<uint32_t, std::string> texts;
  for (int i = 0; i < doc.GetLayerCount(); ++i)
    if (auto *t = dynamic_cast<QVTextLayer *>(doc.GetLayer(i))) texts[t->GetTextAttribute()] = t->GetString().GetStr();
  EXPECT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[3], five);
  EXPECT_EQ(texts[7], four);
  EXPECT_EQ(texts[1], "Tale ");
  EXPECT_EQ(texts[5], "Tale ");

  QVStoryDocument again;
  ASSERT_EQ(again.OnOpenDocument(path), 1);
  EXPECT_EQ(again.GetLayerCount(), 7);
  EXPECT_EQ(again.GetPageCount(), 8);
  UCString name;
  again.GetLayer(3)->GetPageFolderName(name);
  EXPECT_STREQ(name.GetStr(), "page0004-0005");
}

}  // namespace
