/*
 * Drives the thumbnail worker with a hidden window and a test plug-in that claims png files and
 * reports 64 x 48 pixels. Each test starts runs, takes the posted message from the window's queue
 * and checks the record it points to. The BeforeRead hook holds a run at a known point, so that
 * stopping and overlapping can be tested without relying on timing. The hook is static and
 * outlives a test, which is why it is cleared again.
 */
#include "app/fileio/fpithumbnailthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "common/thread/ucabort.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpibuiltin.h"
#include "core/plugins/qvfpimanager.h"

namespace fpithumbnailthread_test {

namespace {

// Polls until done() holds and gives up after 20 seconds, so a run that never answers fails the
// test instead of hanging it.
template <typename F>
bool Await(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct Worker : ::testing::Test {
  QVTestMain main;
  QVFPIManager plugins;
  UCTestFolder dir;
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CFPIThumbnailThread worker;

  void SetUp() override {
    // The virtual memory is shared by the whole process, so only the first test to get here
    // creates it.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}, 64, 48));
    main->m_fpiManager = &plugins;
    // One byte is enough content: the sizes expected below are the test module's, not the file's.
    for (const char *name : {"a.png", "b.bmp"}) std::ofstream(dir.Native(name)) << "x";
  }
  void TearDown() override {
    // The worker goes first, since a run still going may use the hook, the plug-in manager and the
    // window released after it.
    worker.Stop();
    CFPIThumbnailThread::BeforeRead() = nullptr;
    main->m_fpiManager = nullptr;
    DestroyWindow(window);
  }
  UCFilePath Path(const char *name) { return dir.PathOf(name); }
  // The record the run posted, or null when nothing came.
  const FPITHUMBNAIL_RESULT *Posted(uint32_t run) {
    MSG m{};
    if (!Await([&] { return PeekMessageA(&m, window, FPITHUMBNAIL_MESSAGE, FPITHUMBNAIL_MESSAGE, PM_REMOVE) != 0; }))
      return nullptr;
    // The run number tells this run's message from one left in the queue by an earlier run.
    EXPECT_EQ(m.wParam, run);
    return reinterpret_cast<const FPITHUMBNAIL_RESULT *>(m.lParam);
  }
  // Looks once without waiting, so the answer is final only after Stop has waited for the worker.
  bool NothingPosted() {
    MSG m{};
    return !PeekMessageA(&m, window, FPITHUMBNAIL_MESSAGE, FPITHUMBNAIL_MESSAGE, PM_REMOVE);
  }
};

TEST_F(Worker, ReadsTheSizeOrTheImageWithAThumbnailFittedAndCentredInTheBox) {
  struct Case {
    const char *file;
    int mode;
    UCRect box;
    int valid, width, height;
    UCRect thumbnail;  // empty: none
  } cases[] = {
      {"b.bmp", 0, UCRect(0, 0, 32, 32), 0, 0, 0, UCRect()},  // no plug-in claims it
      {"gone.png", 0, UCRect(0, 0, 32, 32), 0, 0, 0, UCRect()},
      {"a.png", 1, UCRect(0, 0, 32, 32), 1, 64, 48, UCRect()},
      {"a.png", 0, UCRect(0, 0, 32, 32), 1, 64, 48, UCRect(0, 4, 32, 28)},
      {"a.png", 0, UCRect(10, 10, 210, 110), 1, 64, 48, UCRect(78, 36, 142, 84)},  // never enlarged
  };
  // In the fourth case 64 x 48 shrinks to 32 x 24 in a box of 32 x 32, so it stands (32 - 24) / 2
  // = 4 from the top and ends at 28.
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.file) + " mode " + std::to_string(k.mode));
    worker.SetPreviewBox(k.box);
    const FPITHUMBNAIL_RESULT *r = Posted(worker.Start(window, Path(k.file), k.mode));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->valid, k.valid);
    EXPECT_EQ(r->width, k.width);
    EXPECT_EQ(r->height, k.height);
    const bool thumbnail = k.thumbnail.Width() > 0;
    EXPECT_EQ(r->thumbnail != nullptr, thumbnail);
    EXPECT_EQ(r->image != nullptr, thumbnail);
    if (!thumbnail) {
      // The size-only and failed runs never set the colour mode, so the record's default remains.
      EXPECT_EQ(r->colorMode, 3);
      continue;
    }
    EXPECT_EQ(r->thumbnailRect, k.thumbnail);
    EXPECT_EQ(r->thumbnail->GetBitCount(), 24);
    EXPECT_EQ(r->thumbnail->GetWidth(), k.thumbnail.Width());
    EXPECT_EQ(r->thumbnail->GetHeight(), k.thumbnail.Height());
    EXPECT_EQ(r->image->GetWidth(), 64);
  }
}

TEST_F(Worker, ARunStoppedInThePlugInPostsNothingAndTheNextRunsWhole) {
  std::atomic<int> entered{0};
  CFPIThumbnailThread::BeforeRead() = [&](const UCFilePath &, IUCAbort *abort) {
    entered = 1;
    Await([&] { return abort->IsAbort() != 0; });
  };
  worker.Start(window, Path("a.png"), 0);
  // Without this wait Stop could come before the run has reached the hook, and the abort seen from
  // inside would go untested.
  ASSERT_TRUE(Await([&] { return entered.load() == 1; }));
  worker.Stop();
  EXPECT_TRUE(NothingPosted());
  EXPECT_EQ(worker.GetResult().valid, 0);
  // Nothing would abort the next run, so the old hook would hold it until its own wait ran out.
  CFPIThumbnailThread::BeforeRead() = nullptr;
  const FPITHUMBNAIL_RESULT *r = Posted(worker.Start(window, Path("a.png"), 1));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->valid, 1);
}

TEST_F(Worker, AResultStaysWholeUntilTheNextRunPosts) {
  worker.SetPreviewBox(UCRect(0, 0, 32, 32));
  const FPITHUMBNAIL_RESULT *first = Posted(worker.Start(window, Path("a.png"), 0));
  ASSERT_TRUE(first && first->thumbnail);
  UCVOffscreen *shown = first->thumbnail;
  std::atomic<int> entered{0}, release{0};
  CFPIThumbnailThread::BeforeRead() = [&](const UCFilePath &, IUCAbort *) {
    entered = 1;
    Await([&] { return release.load() == 1; });
  };
  worker.SetPreviewBox(UCRect(0, 0, 16, 16));
  const uint32_t run = worker.Start(window, Path("a.png"), 0);
  ASSERT_TRUE(Await([&] { return entered.load() == 1; }));
  // While the next run reads, the dialog still draws the picture it was given.
  EXPECT_EQ(worker.GetResult().thumbnail, shown);
  // Reading the width goes through the old pointer, which must still be a live object here.
  EXPECT_EQ(shown->GetWidth(), 32);
  release = 1;
  const FPITHUMBNAIL_RESULT *second = Posted(run);
  ASSERT_TRUE(second && second->thumbnail);
  // From this post on the old picture is freed and shown must not be used; 64 x 48 in a box of 16
  // gives a width of 16.
  EXPECT_EQ(second->thumbnail->GetWidth(), 16);
}

}  // namespace

}  // namespace fpithumbnailthread_test
