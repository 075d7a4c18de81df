/*
 * Runs CFilterSmartDraw through a scripted subclass that counts the calls it receives, and checks
 * the pixels, state values, undo items and view updates that result. Each Engine test starts from
 * one raster layer with a filled square, a separate duplicate of its pixels and a fresh handler
 * backup, so comparing the layer with the duplicate shows whether a pass's ink is still there. A
 * pass moves on by ExecuteStep, as from a timer, or is run through by ExecuteAll, while Cancel and
 * Restart cut it short. The last test needs no filter and checks MoveToBlock and
 * COffscreenBlockImage on bare images.
 */
#include "app/view/filtersmartdraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/history/domanager.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/windows/bitmaplayerbackup.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

// Fills row by row in the runs that GetSpan reports through n, since a row need not be contiguous
// in memory. The rectangle must lie inside the image, as nothing here clips it.
void fill8(UCVOffscreen *image, const UCRect &r, unsigned char v) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right;) {
      int n = 0;
      unsigned char *p = image->GetSpan(x, y, n);
      // A span may reach past the rectangle: with r.right at 290, a span of 64 pixels from x 280
      // is cut to 10.
      n = std::min(n, r.right - x);
      for (int i = 0; i < n; ++i) p[i] = v;
      x += n;
    }
}

// Deletes the image at the end of its scope, so a test that leaves early through an ASSERT frees
// it too.
struct OwnedImage {
  UCVOffscreen *image;
  explicit OwnedImage(UCVOffscreen *i) : image(i) {}
  ~OwnedImage() { UCVOffscreen::DeleteOffscreen(image); }
};

// Paints one band of 100 rows per step; answers and the first Start's answer come from the script.
struct InkSteps : CFilterSmartDraw {
  // Step reads one answer per call without a bound check, so a script must end in something other
  // than FILTER_MORE. The default takes three steps and covers rows 0 to 299.
  std::vector<int> answers{FILTER_MORE, FILTER_MORE, FILTER_DONE};
  int startAnswer = FILTER_DONE;
  // ends is indexed by End's flag: ends[1] counts calls with a nonzero commit, ends[0] those with
  // zero.
  int starts = 0, steps = 0, finishes = 0, ends[2] = {0, 0}, commits = 0, made = 0;
  size_t next = 0;

  // Rewinds the script, so a restarted pass paints from the first band again. A private copy is
  // made only if none is held, so a second Start keeps the one taken by the first.
  int Start() override {
    ++starts;
    next = 0;
    if (usePrivateCopy && !privateCopy) privateCopy = GetCurrentLayer()->GetOffscreenImage()->CreateAndCopyAll();
    return startAnswer;
  }
  int Step(int) override {
    // next picks the band and is advanced only at the return: the first step covers rows 0 to 99,
    // the third rows 200 to 299.
    const UCRect band(0, 100 * int(next), 300, 100 * int(next) + 100);
    fill8(GetCurrentLayer()->GetOffscreenImage(), band, 200);
    AddDirtyRect(band);
    ++steps;
    return answers[next++];
  }
  int Finish() override { return ++finishes; }
  void End(int commit) override { ++ends[commit ? 1 : 0]; }
  void BeforeCommit() override { ++commits; }
  // made counts the requests, while UndoItems counts what reached the history; the tests look at
  // both.
  void RecordUndo() override {
    ++made;
    RecordLayerUndo(5359);
  }
};

class Engine : public ::testing::Test {
 protected:
  // The order matters: the square is painted before the duplicate and the backup are taken, so all
  // three start equal. The update count is cleared last, so that tests see only the updates a
  // filter causes.
  void SetUp() override {
    layer = page.Add(QVKIND_RASTER_V3, -1, 0, 8);
    page.Layers().SetCurrentLayer(layer, 0, 1);
    fill8(Image(), UCRect(10, 10, 290, 290), 60);
    original = std::make_unique<OwnedImage>(Image()->CreateAndCopyAll());
    page.handler->BackupLayer(layer, 1);
    filter.Bind(&page.view);
    page.view.updates = 0;
  }
  UCVOffscreen *Image() { return layer->GetOffscreenImage(); }
  UCVOffscreen *Backup() { return page.handler->GetLayerBackup()->GetImage()->GetThisOffscreen(); }
  bool Untouched() { return UCVOffscreen::IsEqual(Image(), original->image) != 0; }
  bool BackupUntouched() { return UCVOffscreen::IsEqual(Backup(), original->image) != 0; }
  int UndoItems() { return page.handler->GetDoManager()->GetCount(); }
  // Runs the preview as a timer would until it ends.
  int Preview() {
    int answer;
    while ((answer = filter.ExecuteStep()) == FILTER_MORE) {
    }
    return answer;
  }

  TestPage page{300, 300};
  QVLayer *layer = nullptr;
  std::unique_ptr<OwnedImage> original;
  InkSteps filter;
};

TEST_F(Engine, ExecuteAllOnAnIdleFilterWhoseStartFailsRestoresAndRecordsNothing) {
  // The refusing answer must come back unchanged, and the pass must still go through Finish and
  // End(1) once although no Step ran.
  filter.startAnswer = 9;
  EXPECT_EQ(filter.ExecuteAll(), 9);
  EXPECT_EQ(filter.state, 2);
  EXPECT_EQ(filter.finishes, 1);
  EXPECT_EQ(filter.steps, 0);
  EXPECT_EQ(filter.ends[1], 1);
  EXPECT_EQ(filter.made, 0);
  EXPECT_EQ(UndoItems(), 0);
  EXPECT_TRUE(Untouched());
  EXPECT_GT(page.view.updates, 0);
}

TEST_F(Engine, APreviewThatFinishedIsKeptByExecuteAllAsOneUndoStep) {
  // The first timer call only starts the pass.
  EXPECT_EQ(filter.ExecuteStep(), FILTER_MORE);
  EXPECT_EQ(filter.steps, 0);
  EXPECT_EQ(filter.state, 1);
  EXPECT_EQ(filter.ExecuteStep(), FILTER_MORE);
  // The engine shows a step's band only when flushed, and once.
  EXPECT_EQ(filter.dirtyRect, UCRect(0, 0, 300, 100));
  const int before = page.view.updates;
  EXPECT_EQ(filter.FlushDirtyRect(), 0);
  EXPECT_EQ(page.view.updates, before + 1);
  EXPECT_NE(filter.FlushDirtyRect(), 0);
  EXPECT_EQ(page.view.updates, before + 1);

  // Two bands remain: the second step answers FILTER_MORE and the third FILTER_DONE, which ends
  // the loop.
  EXPECT_EQ(Preview(), FILTER_DONE);
  EXPECT_EQ(filter.state, 2);
  EXPECT_EQ(filter.ends[1], 1);
  EXPECT_FALSE(Untouched());
  // A finished preview has changed the layer only; the history and the backup wait for the commit
  // in ExecuteAll.
  EXPECT_EQ(UndoItems(), 0);
  EXPECT_TRUE(BackupUntouched());

  // ExecuteAll finds the pass finished and only commits it: steps stays at 3 and starts at 1,
  // while End(1) is counted a second time.
  EXPECT_EQ(filter.ExecuteAll(), FILTER_DONE);
  EXPECT_EQ(filter.steps, 3);
  EXPECT_EQ(filter.starts, 1);
  EXPECT_EQ(filter.commits, 1);
  EXPECT_EQ(filter.ends[1], 2);
  EXPECT_EQ(UndoItems(), 1);
  // The next filter starts from the kept result.
  EXPECT_TRUE(UCVOffscreen::IsEqual(Backup(), Image()));
  OwnedImage kept(Image()->CreateAndCopyAll());
  page.handler->GetDoManager()->Undo(&page.view, 1);
  EXPECT_TRUE(Untouched());
  page.handler->GetDoManager()->Redo(&page.view, 1);
  EXPECT_TRUE(UCVOffscreen::IsEqual(Image(), kept.image));
}

TEST_F(Engine, AFailedPassGivesThePixelsBackAndExecuteAllThenKeepsNothing) {
  struct Case {
    const char *name;
    bool throughPreview;
  };
  for (const Case c : {Case{"preview", true}, Case{"all at once", false}}) {
    SCOPED_TRACE(c.name);
    // Each case has its own filter but shares the fixture's layer and history, so the second case
    // also relies on the first having left both as they were.
    InkSteps failing;
    failing.Bind(&page.view);
    // Step paints before it answers, so two bands are inked when 7 ends the pass, and Untouched
    // can hold only if they were taken back.
    failing.answers = {FILTER_MORE, 7};
    if (c.throughPreview) {
      while (failing.ExecuteStep() == FILTER_MORE) {
      }
      EXPECT_EQ(failing.result, 7);
      EXPECT_EQ(failing.state, 2);
      EXPECT_TRUE(Untouched());
    }
    // After the preview this returns the stored answer without a further step; in the other case
    // it plays both steps itself. The counts below are the same either way.
    EXPECT_EQ(failing.ExecuteAll(), 7);
    EXPECT_EQ(failing.steps, 2);
    EXPECT_EQ(failing.finishes, 1);
    EXPECT_EQ(failing.commits, 0);
    EXPECT_EQ(UndoItems(), 0);
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(BackupUntouched());
  }
}

TEST_F(Engine, ASecondRestartFinishesTheFirstPassAndStartsFromTheUntouchedPixels) {
  // Restart starts the pass at once, so the ExecuteStep that follows already paints, unlike the
  // first one on an idle filter.
  EXPECT_EQ(filter.Restart(), FILTER_DONE);
  EXPECT_EQ(filter.ExecuteStep(), FILTER_MORE);
  EXPECT_FALSE(Untouched());
  const int before = page.view.updates;
  EXPECT_EQ(filter.Restart(), FILTER_DONE);
  // Two restarts but one Finish: only the second restart found a pass to finish.
  EXPECT_EQ(filter.finishes, 1);
  EXPECT_EQ(filter.ends[0], 2);
  EXPECT_EQ(filter.ends[1], 0);
  EXPECT_EQ(filter.starts, 2);
  EXPECT_EQ(filter.state, 1);
  EXPECT_TRUE(Untouched());
  EXPECT_GT(page.view.updates, before);
  // A Start that refuses leaves the pass finished with its answer.
  filter.startAnswer = 4;
  EXPECT_EQ(filter.Restart(), 4);
  EXPECT_EQ(filter.state, 2);
  // Two more than before: one for the pass this restart cut short and one for the Start that
  // refused.
  EXPECT_EQ(filter.finishes, 3);
}

TEST_F(Engine, CancelEndsAnyPassWithThePixelsBack) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running);
    InkSteps f;
    f.Bind(&page.view);
    if (running) {
      f.Restart();
      f.ExecuteStep();
    }
    EXPECT_EQ(f.Cancel(0), 1);
    EXPECT_EQ(f.state, 0);
    EXPECT_EQ(f.result, FILTER_ABORTED);
    EXPECT_EQ(f.ends[1], 1);
    // An idle filter is cancelled with the same answer and the same End(1), but Finish belongs
    // only to a pass that was started.
    EXPECT_EQ(f.finishes, running ? 1 : 0);
    EXPECT_EQ(f.layerModified, 0);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(UndoItems(), 0);
  }
}

TEST_F(Engine, WithoutRecordingTheResultStaysAndNoUndoStepIsMade) {
  filter.recordUndo = 0;
  EXPECT_EQ(filter.ExecuteAll(), FILTER_DONE);
  // BeforeCommit still runs; only RecordUndo is left out.
  EXPECT_EQ(filter.commits, 1);
  EXPECT_EQ(filter.made, 0);
  EXPECT_EQ(UndoItems(), 0);
  EXPECT_FALSE(Untouched());
}

TEST_F(Engine, APrivateCopyServesRestoreInsteadOfTheBackup) {
  // A backup that no longer matches the layer must not be what comes back.
  fill8(Backup(), UCRect(0, 0, 300, 300), 1);
  filter.usePrivateCopy = 1;
  EXPECT_EQ(filter.Restart(), FILTER_DONE);
  // Start took this copy from the layer and not from the overwritten backup, so it holds the
  // original pixels.
  ASSERT_NE(filter.privateCopy, nullptr);
  filter.ExecuteStep();
  EXPECT_FALSE(Untouched());
  filter.Cancel(1);
  EXPECT_TRUE(Untouched());
  // Without a copy there is nothing to put back; the layer is no longer marked changed.
  InkSteps bare;
  bare.Bind(&page.view);
  bare.usePrivateCopy = 1;
  bare.layerModified = 1;
  bare.Restore();
  EXPECT_EQ(bare.layerModified, 0);
  EXPECT_TRUE(Untouched());
}

TEST_F(Engine, ADetachedFilterTouchesNoViewAndNoHistory) {
  InkSteps detached;
  detached.layerModified = 1;
  detached.Restore();
  // Without a bound view Restore leaves the flag alone, in contrast to the bound filter without a
  // copy in the test above.
  EXPECT_EQ(detached.layerModified, 1);
  detached.AddDirtyRect(UCRect(0, 0, 5, 5));
  // The rectangle is collected even without a view, so the flush finds one and answers 0, yet no
  // view is updated.
  EXPECT_EQ(detached.FlushDirtyRect(), 0);
  detached.RecordLayerUndo(5359);
  EXPECT_EQ(page.view.updates, 0);
  EXPECT_EQ(UndoItems(), 0);
}

TEST(MoveToBlock, SkipsWhereTheSourceOrTheMaskHoldsNoBlock) {
  QVTestMain main;
  auto make = [](int bits) {
    UCVOffscreen *i = UCVOffscreen::CreateOffscreen(bits);
    i->Create(ucGetVirtualMemory(), 600, 600, 600);
    return i;
  };
  OwnedImage source(make(8)), destination(make(8)), mask(make(1));
  // These writes give the source a block at its top left corner and the destination one at (300,
  // 300); the mask is left without any.
  fill8(source.image, UCRect(0, 0, 10, 10), 5);
  fill8(destination.image, UCRect(300, 300, 310, 310), 5);
  // Declared after the images, the locks are released before the images are deleted.
  UCVOffscreenAutoLock a(source.image, 0), b(destination.image, 1), m(mask.image, 0);
  struct Case {
    UCPoint at;
    UCVOffscreen *mask;
    int answer;
  };
  // The first case finds its source block, the second asks for a place where the source has none,
  // and the third is stopped by the empty mask.
  for (const Case c : {Case{{3, 3}, nullptr, 1}, Case{{300, 300}, nullptr, 0}, Case{{3, 3}, mask.image, 0}}) {
    SCOPED_TRACE(c.at.x);
    // Parks the cursor at a known place, so that a refused move shows as an X still at 305.
    destination.image->MoveCursor(305, 305);
    EXPECT_EQ(MoveToBlock(destination.image, source.image, c.mask, c.at), c.answer);
    EXPECT_EQ(destination.image->GetCursorPosX(), c.answer ? c.at.x : 305);
  }
  COffscreenBlockImage none(nullptr);
  EXPECT_EQ(none.base, nullptr);
  EXPECT_EQ(none.rowBytes, 0);
  source.image->MoveCursor(0, 0);
  COffscreenBlockImage block(source.image);
  EXPECT_EQ(block.bytesPerPixel, 1);
  // The last pixel the fill reached in both directions, so the row stride is checked along with
  // the column.
  EXPECT_EQ(*block.PixelAt(9, 9), 5);
}

}  // namespace
