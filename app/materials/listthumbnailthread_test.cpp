#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/listthumbnailthread.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/materials/testsupport/postbox.h"
#include "app/fileio/thumbnailcache.h"
#include "app/tools/qvfpimanager.h"
#include "common/image/ucvoffscreen.h"
#include "common/thread/uccriticalsection.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/windows.h"

namespace listthumbnailthread_test {

// Reads ".png" files as grey pictures; at the read named by stopAt it raises the worker's stop flag
// while its picture is being made.
class StoppingReader : public QVFPITestModule {
 public:
  StoppingReader() : QVFPITestModule(QVFPI_TYPE_READ, {"png"}, 60, 40) {}
  UCVOffscreen *ReadImage(const QVFPIREADREQUEST &request) override {
    UCVOffscreen *image = QVFPITestModule::ReadImage(request);
    if (worker && reads == stopAt) worker->RaiseStop();
    if (onRead) onRead(reads);
    return image;
  }
  CListThumbnailThread *worker = nullptr;
  int stopAt = 0;
  std::function<void(int)> onRead;
};

// A list of items over a small tree, with its lock and a window that keeps the indexes posted to it.
struct List : IListThumbnailOwner {
  static inline std::vector<int> posted;
  QVTestMain main;
  MaterialTree tree;
  QVFPIManager plugins;
  StoppingReader *reader = new StoppingReader;
  std::vector<std::unique_ptr<CBrowseItem>> items;
  UCCriticalSection lock;
  // The count the list shows; lowered while the worker runs, as a list refilled meanwhile would.
  int limit = 1 << 20;
  PostBox box{LISTTHUMBNAIL_MESSAGE, LISTTHUMBNAIL_MESSAGE, [](UINT, WPARAM w, LPARAM l) {
                EXPECT_EQ(w, 0u);
                posted.push_back(static_cast<int>(l));
              }};

  List() {
    plugins.AddModule(reader);
    main->m_fpiManager = &plugins;
    lock.Initialize();
    posted.clear();
  }
  ~List() { main->m_fpiManager = nullptr; }
  void Add(const std::string &relative) { items.push_back(std::make_unique<CBrowseItem>(tree.Path(relative))); }
  int GetThumbnailItemCount() override { return std::min(static_cast<int>(items.size()), limit); }
  CBrowseItem *GetThumbnailItem(int index) override { return items[static_cast<size_t>(index)].get(); }
  UCCriticalSection &GetThumbnailLock() override { return lock; }
  HWND GetThumbnailWindow() override { return box.hwnd; }
  // Runs the worker to its end and takes what it posted.
  void RunOnce(CListThumbnailThread &worker) {
    posted.clear();
    ASSERT_TRUE(worker.Restart(this));
    worker.WaitForSignal();
    worker.Stop();
    PostBox::Pump();
  }
};

TEST(ListThumbnails, PicturesComeInListOrderAndOnlyForItemsThatHaveOne) {
  List list;
  list.tree.File("a/story.qst");
  list.tree.File("a/one.png");
  list.tree.File("a/kept.png");
  list.tree.File("a/notes.txt");
  list.tree.File("a/two.png");
  list.tree.Material("a/pic", MATERIAL_KIND_IMAGE, "Pic", "pic.png");
  list.tree.File("a/pic/pic.png");
  list.tree.Tone("a/dots.tne", "Dots");
  for (const char *p : {"a/story.qst", "a/one.png", "a/kept.png", "a/notes.txt", "a/two.png", "a/pic", "a/dots.tne"})
    list.Add(p);
  // An item that already has its picture is passed over.
  UCVOffscreen *old = UCVOffscreen::CreateOffscreen(8);
  old->Create(ucGetVirtualMemory(), 4, 4, 144);
  ASSERT_TRUE(list.items[2]->SetThumbnail(old, BROWSEITEM_THUMBNAIL_IMAGE));
  CListThumbnailThread worker;
  list.RunOnce(worker);
  EXPECT_EQ(List::posted, (std::vector<int>{1, 4, 5, 6}));
  EXPECT_EQ(list.items[2]->GetThumbnail(), old);
  for (int i : {0, 3}) EXPECT_FALSE(list.items[static_cast<size_t>(i)]->HasThumbnail()) << i;
  for (int i : {1, 4, 5}) {
    SCOPED_TRACE(i);
    CBrowseItem &item = *list.items[static_cast<size_t>(i)];
    ASSERT_TRUE(item.HasThumbnail());
    EXPECT_LE(item.GetThumbnail()->GetWidth(), LISTTHUMBNAIL_WIDTH);
    EXPECT_LE(item.GetThumbnail()->GetHeight(), LISTTHUMBNAIL_HEIGHT);
    EXPECT_EQ(item.GetThumbnail()->GetResolution(), 144.0);
    ASSERT_NE(item.GetImageInfo(), nullptr);
    EXPECT_EQ(item.GetImageInfo()->width, 60);
    EXPECT_EQ(item.GetImageInfo()->height, 40);
  }
  // A tone's picture fills the box exactly.
  ASSERT_TRUE(list.items[6]->HasThumbnail());
  EXPECT_EQ(list.items[6]->GetThumbnail()->GetWidth(), LISTTHUMBNAIL_WIDTH);
  EXPECT_EQ(list.items[6]->GetThumbnail()->GetHeight(), LISTTHUMBNAIL_HEIGHT);

  // Run again, nothing is left to do.
  list.RunOnce(worker);
  EXPECT_TRUE(List::posted.empty());
}

TEST(ListThumbnails, AStopWhileAPictureIsMadeDropsItUntilTheNextRun) {
  List list;
  for (const char *p : {"b/one.png", "b/two.png", "b/three.png"}) {
    list.tree.File(p);
    list.Add(p);
  }
  CListThumbnailThread worker;
  list.reader->worker = &worker;
  list.reader->stopAt = 2;
  list.RunOnce(worker);
  EXPECT_EQ(List::posted, std::vector<int>{0});
  EXPECT_FALSE(list.items[1]->HasThumbnail());
  EXPECT_FALSE(list.items[2]->HasThumbnail());
  list.reader->worker = nullptr;
  list.RunOnce(worker);
  EXPECT_EQ(List::posted, (std::vector<int>{1, 2}));
  // Stopping without a thread answers 0.
  EXPECT_EQ(worker.Stop(), 0);
}

TEST(ListThumbnails, ACachedPictureComesWithItsImageSizeWithoutReadingTheFileAgain) {
  ClearThumbnailCaches();
  List list;
  for (const char *p : {"w/0.png", "w/1.png"}) {
    list.tree.File(p);
    list.Add(p);
  }
  CListThumbnailThread worker;
  list.RunOnce(worker);
  const int reads = list.reader->reads;
  EXPECT_EQ(reads, 2);
  // The list filled again with new items: the pictures and sizes come from the cache.
  list.items.clear();
  for (const char *p : {"w/0.png", "w/1.png"}) list.Add(p);
  list.RunOnce(worker);
  EXPECT_EQ(List::posted, (std::vector<int>{0, 1}));
  EXPECT_EQ(list.reader->reads, reads);
  for (auto &item : list.items) {
    ASSERT_NE(item->GetImageInfo(), nullptr);
    EXPECT_EQ(item->GetImageInfo()->width, 60);
    EXPECT_EQ(item->GetImageInfo()->height, 40);
  }
  ClearThumbnailCaches();
}

TEST(ListThumbnails, AListCutShortMeanwhileGetsNoPicturePastItsNewEnd) {
  List list;
  for (const char *p : {"c/0.png", "c/1.png", "c/2.png", "c/3.png"}) {
    list.tree.File(p);
    list.Add(p);
  }
  // While the second picture is made the list keeps only two items.
  list.reader->onRead = [&](int reads) {
    if (reads != 2) return;
    UCCriticalSectionAutoLeave hold(&list.lock);
    list.limit = 2;
  };
  CListThumbnailThread worker;
  list.RunOnce(worker);
  EXPECT_EQ(List::posted, (std::vector<int>{0, 1}));
  EXPECT_FALSE(list.items[2]->HasThumbnail());
  EXPECT_FALSE(list.items[3]->HasThumbnail());
}

// The view draws the listed items under the list's lock while the worker gives them pictures; run
// under the thread checker this shows the two share nothing else.
TEST(ListThumbnails, AViewDrawsTheItemsWhileTheWorkerMakesTheirPictures) {
  List list;
  for (int i = 0; i < 24; ++i) {
    const std::string p = "d/" + std::to_string(i) + (i % 3 == 0 ? ".tne" : ".png");
    if (i % 3 == 0) list.tree.Tone(p, "T");
    else list.tree.File(p);
    list.Add(p);
  }
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 128, 96);
  HGDIOBJ old = SelectObject(dc, canvas);
  CListThumbnailThread worker;
  ASSERT_TRUE(worker.Restart(&list));
  int rounds = 0;
  do {
    ++rounds;
    {
      UCCriticalSectionAutoLeave hold(&list.lock);
      for (auto &item : list.items) {
        const uint32_t flags = BROWSEITEM_DRAW_THUMBNAIL | (item->HasThumbnail() ? BROWSEITEM_DRAW_IMAGE : 0u);
        item->Draw(dc, RECT{0, 0, 128, 96}, flags);
        item->GetDisplayName();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (worker.IsRunning() && rounds < 2000);
  worker.WaitForSignal();
  worker.Stop();
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  PostBox::Pump();
  int pictured = 0;
  for (auto &item : list.items) pictured += item->HasThumbnail();
  EXPECT_EQ(pictured, 24);
}

}  // namespace listthumbnailthread_test
