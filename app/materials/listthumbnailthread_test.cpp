#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/listthumbnailthread.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/materials/testsupport/postbox.h"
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
    return image;
  }
  CListThumbnailThread *worker = nullptr;
  int stopAt = 0;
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
  int GetThumbnailItemCount() override { return static_cast<int>(items.size()); }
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

}  // namespace listthumbnailthread_test
