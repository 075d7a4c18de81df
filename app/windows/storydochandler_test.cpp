/*
 * Checks the story handler against real story files in test folders, with alerts recorded instead
 * of answered by a person. Most tests build a Handled, which gives the story document to a fresh
 * handler, then drive the handler and compare entry structures, page counts, answers and alert
 * texts. The loader test listens for posted messages through a window of its own. The last test
 * covers the free functions that find or read a page document, including who has to delete it.
 */
#include "app/windows/storydochandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/pagedochandler.h"
#include "app/windows/testsupport/storytest.h"
#include "common/base/ucmessagebox.h"
#include "platform/win/windows.h"

namespace {

using Alerts = QvAlertRecorder;

std::vector<std::string> &Shown() { return QvAlertRecorder::Shown(); }

// The story's entries as 1 single, 0 spread.
std::vector<int> structures(QVStoryDocument &doc) {
  std::vector<int> out;
  for (int i = 0; i < doc.GetLayerCount(0); ++i) out.push_back(doc.GetLayer(i)->GetStructure());
  return out;
}

// The handler owns the document after Release, while the story object still serves its folder and
// helpers. The destructor body lets the handler go first; the story member is destroyed after it.
struct Handled {
  QvTestStory story;
  CStoryDocHandler *handler = new CStoryDocHandler;
  explicit Handled(const std::vector<int> &entries, int thumbnails = 0) : story(entries, thumbnails) {
    handler->SetDocument(story.Release());
  }
  ~Handled() { handler->Release(); }
  QVStoryDocument &doc() { return *handler->GetStoryDocument(); }
};

TEST(StoryDocHandler, InsertNewPageRefusesWithItsAlertsAndPairsInFrontOfASpread) {
  struct Case {
    const char *what;
    std::vector<int> entries;
    int index;
    int readOnly, imposition;
    int answer;
    std::vector<int> after;
    const char *alert;
  } cases[] = {
      {"plain", {1, 1}, 1, 0, 0, 1, {1, 1, 1}, nullptr},
      {"before a spread", {1, 0, 1}, 1, 0, 0, 1, {1, 1, 1, 0, 1}, nullptr},
      {"after the spread", {1, 0, 1}, 2, 0, 0, 1, {1, 0, 1, 1}, nullptr},
      {"read-only", {1, 1}, 1, 1, 0, 3, {1, 1}, "read-only"},
      {"imposition", {1, 1}, 1, 0, 1, 3, {1, 1}, "imposition"},
      {"limit", std::vector<int>(99, 1), 99, 0, 0, 3, std::vector<int>(99, 1), "99"},
      {"a pair over the limit", [] {
         // 97 singles and a spread make 99 pages. Index 0 lies in front of the spread, so a pair
         // would be needed, giving 101.
         std::vector<int> v(97, 1);
         v.push_back(0);
         return v;
       }(), 0, 0, 0, 3, {}, "99"},
  };
  for (Case &c : cases) {
    Handled h(c.entries);
    if (c.readOnly) h.doc().SetReadOnly(1);
    if (c.imposition) h.doc().SetPageView(1);
    // A recorder for each case: the check below expects exactly one alert, so none may be left
    // from the case before.
    Alerts alerts;
    EXPECT_EQ(h.handler->InsertNewPage(c.index), c.answer) << c.what;
    if (c.alert) {
      ASSERT_EQ(Shown().size(), 1u) << c.what;
      EXPECT_NE(Shown()[0].find(c.alert), std::string::npos) << Shown()[0];
      // Refused cases compare the number of entries only, which is why the last one can leave its
      // expected structures empty.
      EXPECT_EQ(h.doc().GetLayerCount(0), static_cast<int>(c.entries.size())) << c.what;
    } else {
      EXPECT_TRUE(Shown().empty()) << c.what;
      EXPECT_EQ(structures(h.doc()), c.after) << c.what;
    }
  }
}

TEST(StoryDocHandler, ImportPageFileCopiesThePageInAfterTheSelection) {
  // The source is a separate story with one spread, so the import has to copy between two folders.
  QvTestStory source({0});
  source.Page(source.doc->GetLayer(0));
  UCFilePath page;
  source.doc->GetLayer(0)->GetPageFilePath(page);
  UCFilePath layerFolder;
  page.GetFolderPath(layerFolder);
  layerFolder.CatSubPath("layer");
  layerFolder.CreateFolder();
  UCFilePath marker(layerFolder);
  marker.CatSubPath("0001.qra");
  // A file in the layer folder shows later whether the folder was copied along with the page file.
  std::ofstream(std::filesystem::path(source.dir.Path()) / "page0001" / "layer" / "0001.qra") << "x";

  Handled h({1, 1, 1});
  h.doc().GetLayer(0)->Select(1);
  Alerts alerts;
  ASSERT_EQ(h.handler->ImportPageFile(page), 1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(structures(h.doc()), (std::vector<int>{1, 0, 1, 1}));
  // Three singles plus a spread of two pages.
  EXPECT_EQ(h.doc().GetPageCount(), 5);
  QVStoryLayer *in = h.doc().GetLayer(1);
  EXPECT_TRUE(in->IsExistencePage());
  UCFilePath copied;
  in->GetPageFolderPath(copied);
  UCString folder;
  copied.GetFullPath(folder);
  EXPECT_TRUE(std::filesystem::exists(std::string(folder.GetStr()) + "/layer/0001.qra"));
  // The import saves the story itself; nothing in this test asks for a save.
  EXPECT_TRUE(std::filesystem::exists(h.story.dir.Native("story.qst")));

  // Without a selection the page goes to the end.
  h.doc().GetLayer(0)->Select(0);
  ASSERT_EQ(h.handler->ImportPageFile(page), 1);
  EXPECT_EQ(structures(h.doc()), (std::vector<int>{1, 0, 1, 1, 0}));
}

TEST(StoryDocHandler, ImportPageFileRefusesOtherFilesAndTheLimit) {
  QvTestStory source({0});
  source.Page(source.doc->GetLayer(0));
  UCFilePath spread;
  source.doc->GetLayer(0)->GetPageFilePath(spread);
  // The name ends like a page file but the content is none, so the refusal must come from reading
  // the head.
  std::ofstream(source.dir.Native("notes.qpg")) << "not a page at all";

  Handled h({1});
  Alerts alerts;
  EXPECT_EQ(h.handler->ImportPageFile(source.dir.PathOf("notes.qpg")), 3);
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(h.doc().GetLayerCount(0), 1);

  // 98 pages leave room for one more, yet the spread needs two and would make 100.
  Handled full(std::vector<int>(98, 1));
  // The recorder from above is still in use, so the alert about the notes file is dropped before
  // counting again.
  Shown().clear();
  EXPECT_EQ(full.handler->ImportPageFile(spread), 3);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("99"), std::string::npos);
  EXPECT_EQ(full.doc().GetLayerCount(0), 98);
}

TEST(StoryDocHandler, UniformPagesCompareOnlyEntriesThatHoldAPage) {
  Handled h({1, 0, 1});
  for (int i = 0; i < 3; ++i) h.story.Page(h.doc().GetLayer(i));
  EXPECT_EQ(h.handler->HasUniformPages(), 1);

  // A page-less entry of another size does not count.
  QVStoryLayer *loose = h.story.Add(1, 0);
  loose->SetPageInfo(qvStoryGeometry(50, 40));
  EXPECT_EQ(h.handler->HasUniformPages(), 1);

  struct Case {
    // Each case replaces the third entry's geometry. 30.05 lies within the tolerance of 0.1 around
    // 30, 31 and 41 lie outside, and the last case differs in resolution alone.
    QVPageInfo info;
    int uniform;
  } cases[] = {{qvStoryGeometry(30.05, 40), 1}, {qvStoryGeometry(31, 40), 0}, {qvStoryGeometry(30, 41), 0},
               {qvStoryGeometry(30, 40, 300), 0}};
  for (Case &c : cases) {
    h.doc().GetLayer(2)->SetPageInfo(c.info);
    EXPECT_EQ(h.handler->HasUniformPages(), c.uniform);
  }
}

TEST(StoryDocHandler, OpenPagesAreFoundByEntryUntilTheyClose) {
  Handled h({1, 1});
  QVStoryLayer *a = h.doc().GetLayer(0), *b = h.doc().GetLayer(1);
  // Page handlers stand in by address: the record never calls them.
  int first = 0, second = 0;
  auto *pa = reinterpret_cast<CPageDocHandler *>(&first), *pb = reinterpret_cast<CPageDocHandler *>(&second);
  EXPECT_EQ(h.handler->IsAnyPageOpen(), 0);
  h.handler->AddOpenPage(a, pa);
  h.handler->AddOpenPage(b, pb);
  h.handler->AddOpenPage(b, pb);  // a second window on the page
  EXPECT_EQ(h.handler->FindOpenPage(a), pa);
  EXPECT_EQ(h.handler->FindOpenPage(b), pb);
  EXPECT_EQ(h.handler->FindOpenEntry(pb), b);
  h.handler->RemoveOpenPage(pa);
  EXPECT_EQ(h.handler->FindOpenPage(a), nullptr);
  EXPECT_EQ(h.handler->IsAnyPageOpen(), 1);
  // Two records were added for this page handler, so the first removal must leave the page open
  // and the second must clear it.
  h.handler->RemoveOpenPage(pb);
  EXPECT_EQ(h.handler->FindOpenPage(b), pb);
  h.handler->RemoveOpenPage(pb);
  EXPECT_EQ(h.handler->IsAnyPageOpen(), 0);
}

TEST(StoryDocHandler, TheLoaderRunsOverInsertedEntriesAndIsJoinedWithTheHandler) {
  // A window that is never shown, made on this thread because PeekMessage only sees messages for
  // the calling thread's windows.
  HWND inbox = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Takes and counts the waiting thumbnail messages; the equal lower and upper filter leaves other
  // messages alone.
  auto take = [inbox] {
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, inbox, QV_STORY_THUMBNAIL_READY, QV_STORY_THUMBNAIL_READY, PM_REMOVE)) ++n;
    return n;
  };
  {
    Handled h({1, 1}, 1);
    h.handler->AddStoryView(inbox);
    h.handler->InsertNewPage(2);  // stops and restarts the worker around the change
    // The new entry gets a thumbnail file only after the insert, so the loader is started once
    // more to find it.
    h.story.Thumbnail(h.doc().GetLayer(2));
    h.handler->RestartThumbnailLoader();
    // Joining first means the thumbnail is checked after the worker has finished, not while it may
    // still be loading.
    h.handler->GetThumbnailLoader()->Join();
    EXPECT_TRUE(h.doc().GetLayer(2)->GetThumbnail());
    // Empties the queue so that the count further down belongs to the second handler alone.
    take();
  }
  // Deleting the handler while a pass runs waits for the worker: what it posted is there at once.
  QvTestStory many(std::vector<int>(24, 1));
  auto *handler = new CStoryDocHandler;
  handler->SetDocument(many.Release());
  handler->AddStoryView(inbox);
  handler->RestartThumbnailLoader();
  handler->Release();
  const int posted = take();
  // Only an upper bound can be tested, since the worker may be stopped at any point of its pass.
  EXPECT_LE(posted, 24);
  // A worker that outlived its handler would have time to post here, and the next count would not
  // be 0.
  Sleep(20);
  EXPECT_EQ(take(), 0);
  DestroyWindow(inbox);
}

}  // namespace

namespace {

TEST(StoryPageDocuments, OpenPagesAreSharedOthersReadAndMissingFilesGiveNone) {
  Handled h({1, 0, 1});
  // The third entry gets no page file, so page 4 exists in the story but has nothing to read.
  for (int i = 0; i < 2; ++i) h.story.Page(h.doc().GetLayer(i));
  auto *open = new CPageDocHandler;
  open->SetDocument(new QVPageDocument);
  h.handler->AddOpenPage(h.doc().GetLayer(1), open);

  struct Case {
    int page;  // from 1
    // Pages 2 and 3 are the two sides of the open spread and give the same shared document; page 5
    // lies past the end.
    int shared, read;
  } cases[] = {{1, 0, 1}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}, {5, 0, 0}};
  for (const Case &c : cases) {
    for (int which = 0; which < 2; ++which) {
      // Starts at -1 to prove that the call writes the flag even when it finds no document.
      int flag = -1;
      QVPageDocument *doc = which == 0 ? GetOutputPageDocument(h.handler, nullptr, c.page, 0, flag)
                                       : GetStoryPageDocument(h.handler, nullptr, c.page, 1, flag, nullptr);
      EXPECT_EQ(flag, c.read) << c.page;
      EXPECT_EQ(doc == open->GetPageDocument(), c.shared == 1) << c.page;
      EXPECT_EQ(doc != nullptr, c.shared || c.read) << c.page;
      // Only a document read from disk belongs to the caller; the shared one is still the open
      // handler's.
      if (flag) delete doc;
    }
  }

  // A list of kinds reads only those layers.
  int loaded = 0;
  std::unique_ptr<QVPageDocument> all(GetStoryPageDocument(h.handler, nullptr, 1, 1, loaded, nullptr));
  ASSERT_TRUE(all);
  // Filtering by the last layer's kind gives fewer layers only if the page holds other kinds too,
  // which the comparison below relies on.
  const uint32_t kind = all->GetLayer(all->GetLayerCount() - 1)->GetLayerType();
  UCTArray<uint32_t> kinds;
  kinds.Add(kind);
  std::unique_ptr<QVPageDocument> some(GetStoryPageDocument(h.handler, nullptr, 1, 1, loaded, &kinds));
  ASSERT_TRUE(some);
  EXPECT_EQ(loaded, 1);
  EXPECT_LT(some->GetLayerCount(), all->GetLayerCount());
  for (int i = 0; i < some->GetLayerCount(); ++i) EXPECT_EQ(some->GetLayer(i)->GetLayerType(), kind);

  // The record goes before the page handler does, so the story never lists a handler that is gone.
  h.handler->RemoveOpenPage(open);
  open->Release();
  int flag = -1;
  EXPECT_EQ(GetOutputPageDocument(nullptr, nullptr, 1, 0, flag), nullptr);
  EXPECT_EQ(flag, 0);
}

}  // namespace
