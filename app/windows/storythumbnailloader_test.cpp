/*
 * Runs the loader over small stories with real thumbnail files and a hidden window that receives
 * its messages. Loading bundles what the loader refers to, and the tests declare it before the
 * loader, so that the loader is destroyed, and its worker stopped, first. The tests compare the
 * posted indexes with the cache contents after Join or Stop, when the worker can no longer change
 * either.
 */
#include "app/windows/storythumbnailloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/testsupport/storytest.h"
#include "common/image/ucvoffscreen.h"
#include "common/thread/uccriticalsection.h"
#include "jpegutility/codec/testsupport/jpegstreams.h"
#include "platform/win/windows.h"

namespace {

// A hidden window that only collects what the loader posts to it.
struct Inbox {
  HWND hwnd;
  Inbox() : hwnd(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
  ~Inbox() { DestroyWindow(hwnd); }
  std::vector<int> Take() {
    std::vector<int> got;
    MSG m;
    // The message number is given as both ends of the filter, so other messages of the window are
    // left in the queue.
    while (PeekMessageA(&m, hwnd, QV_STORY_THUMBNAIL_READY, QV_STORY_THUMBNAIL_READY, PM_REMOVE))
      got.push_back(static_cast<int>(m.lParam));
    return got;
  }
};

struct Loading {
  QvTestStory story;
  UCCriticalSection lock;
  Inbox inbox;
  std::vector<HWND> views;
  explicit Loading(const std::vector<int> &structures) : story(structures) {
    // Done before any loader is built on this lock, since the worker enters it as its first step.
    lock.Initialize();
    views.push_back(inbox.hwnd);
  }
};

int cached(QVStoryDocument &doc) {
  int n = 0;
  for (int i = 0; i < doc.GetLayerCount(0); ++i) n += doc.GetLayer(i)->GetThumbnail() ? 1 : 0;
  return n;
}

TEST(StoryThumbnailLoader, PostsOncePerEntryAndCachesEach) {
  Loading l({1, 1, 0, 1, 1, 1});
  {
    CStoryThumbnailLoader loader(*l.story.doc, l.lock, l.views);
    loader.Start();
    loader.Join();
    EXPECT_FALSE(loader.IsRunning());
  }
  std::vector<int> got = l.inbox.Take();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(cached(*l.story.doc), 6);
}

TEST(StoryThumbnailLoader, NothingArrivesAfterStopReturns) {
  Loading l({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  CStoryThumbnailLoader loader(*l.story.doc, l.lock, l.views);
  loader.Start();
  loader.Stop();
  // Messages posted before the stop may still be waiting; taking them here makes the second Take
  // show only later ones. How far the worker got depends on timing, so just the upper bound of one
  // message per entry is checked.
  const size_t first = l.inbox.Take().size();
  EXPECT_LE(first, 12u);
  // The worker has been joined: no message can follow.
  Sleep(20);
  EXPECT_TRUE(l.inbox.Take().empty());
}

TEST(StoryThumbnailLoader, ARestartLoadsOnlyWhatIsNewAndSkipsBlanksAndMissingFiles) {
  Loading l({1, -1, 1});
  l.story.Add(1, 0);  // no thumbnail file
  CStoryThumbnailLoader loader(*l.story.doc, l.lock, l.views);
  loader.Start();
  loader.Join();
  std::vector<int> got = l.inbox.Take();
  std::sort(got.begin(), got.end());
  // Entry 1 is blank and entry 3 has no file to load, so neither posts a message.
  EXPECT_EQ(got, (std::vector<int>{0, 2}));

  QVStoryLayer *inserted = new QVStoryLayer(l.story.dir.PathOf(), 1);
  // Join has ended the worker, so the list may change here. The new entry takes index 1 and moves
  // the blank to 2, the cached single page to 3 and the one without a file to 4.
  l.story.doc->GetLayerArray().InsertAt(1, inserted);
  l.story.Thumbnail(inserted);
  loader.Start();
  loader.Join();
  // Entries 0 and 3 are still cached and fresh, and entry 4 fails again without a message, which
  // leaves just the inserted one.
  EXPECT_EQ(l.inbox.Take(), (std::vector<int>{1}));
  EXPECT_TRUE(inserted->GetThumbnail());
}

TEST(StoryThumbnailLoader, ADialogGetsACopyOfTheCachedThumbnailOrReadsItWithinThePreviewLimit) {
  Loading l({1, -1, 1});
  CStoryThumbnailLoader loader(*l.story.doc, l.lock, l.views);
  loader.Start();
  loader.Join();
  QVStoryLayer *first = l.story.doc->GetLayer(0);
  ASSERT_TRUE(first->GetThumbnail());
  std::unique_ptr<UCVOffscreen> copy(CopyStoryThumbnail(l.lock, first));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), first->GetThumbnail());
  EXPECT_EQ(copy->GetWidth(), first->GetThumbnail()->GetWidth());
  // Emptying the cache proves that the copy has its own pixels and sends the next call down the
  // path that reads the file.
  first->ClearThumbnail();
  EXPECT_EQ(copy->GetHeight(), 12) << "the copy outlives the cache";
  std::unique_ptr<UCVOffscreen> read(CopyStoryThumbnail(l.lock, first));
  ASSERT_TRUE(read) << "nothing cached: read from the file";
  EXPECT_EQ(read->GetWidth(), 8);
  EXPECT_EQ(CopyStoryThumbnail(l.lock, l.story.doc->GetLayer(1)), nullptr) << "a blank entry";

  // A thumbnail file declaring 30000 x 30000 in a few hundred bytes.
  QVStoryLayer *last = l.story.doc->GetLayer(2);
  // Without this the cached picture would be copied and the altered file never opened.
  last->ClearThumbnail();
  UCFilePath path;
  last->GetThumbnailFilePath(path);
  std::string bytes;
  {
    std::ifstream in(static_cast<const char *>(path), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The real file's bytes are kept and just the declared size is changed, so the reader meets a
  // picture of 900 million pixels and has to give up with null.
  const std::vector<unsigned char> huge =
      qvJpegDeclaring(std::vector<unsigned char>(bytes.begin(), bytes.end()), 30000, 30000);
  std::ofstream(static_cast<const char *>(path), std::ios::binary)
      .write(reinterpret_cast<const char *>(huge.data()), std::streamsize(huge.size()));
  EXPECT_EQ(CopyStoryThumbnail(l.lock, last), nullptr);
}

}  // namespace
