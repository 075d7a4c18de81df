// The panel frame and layer move panes: the frame pane's lists and what their entries carry, and the
// layer move pane's enabling by the current layer.
#include "app/dialogs/framepanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/dialogs/testsupport/panecontrols.h"
#include "app/tools/frametool.h"
#include "app/tools/layermovetool.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

#if !defined(__SANITIZE_ADDRESS__)
// The blocks of the user-interface thread of the sizes the lists' entries carry, while counted. The
// allocator of the whole test program passes through here; only the counted thread is recorded.
extern "C" void *__libc_malloc(size_t);
extern "C" void __libc_free(void *);

namespace {
// A fixed array, because recording a block must not allocate: that would enter malloc again. Once
// the 16384 slots are full, further blocks are handed out unrecorded.
constexpr int kSlots = 1 << 14;
// The default id belongs to no running thread, so nothing is recorded until a test names its own.
std::atomic<std::thread::id> countedThread{};
void *liveBlocks[kSlots];
int liveCount = 0;
thread_local bool inside = false;

bool counted() { return !inside && countedThread.load() == std::this_thread::get_id(); }
}  // namespace

// Records requests of exactly 8 or 4 bytes, the sizes of the double behind a resolution and the
// uint32_t behind a depth. Other requests pass straight through.
extern "C" void *malloc(size_t size) {
  void *p = __libc_malloc(size);
  if (p && (size == sizeof(double) || size == sizeof(uint32_t)) && counted() && liveCount < kSlots)
    liveBlocks[liveCount++] = p;
  return p;
}

extern "C" void free(void *p) {
  if (p && counted()) {
    for (int i = liveCount - 1; i >= 0; --i)
      if (liveBlocks[i] == p) {
        // The last block moves into the freed slot, so the array stays without gaps: with p, q and
        // r recorded, freeing p puts r in slot 0 and leaves a count of 2.
        liveBlocks[i] = liveBlocks[--liveCount];
        break;
      }
  }
  __libc_free(p);
}
// Set only where malloc and free are replaced above; the block-counting test is compiled under it.
#define QV_COUNTS_BLOCKS 1
#endif

namespace framepanes_test {

using namespace panetest;
using Frame = CWFrameToolDlg;
using Move = CWLayerMoveToolDlg;

// The text has to fit 64 bytes with its end. An index the list does not have copies nothing, so
// the result is empty.
std::string entry(HWND pane, int id, int index) {
  char buffer[64] = {};
  SendMessageA(item(pane, id), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

int entries(HWND pane, int id) { return static_cast<int>(SendMessageA(item(pane, id), CB_GETCOUNT, 0, 0)); }

TEST(FramePane, WithoutAPageTheListsAreThoseOfTheDefaultResolutions) {
  runIn([](PaneApp &run) {
    CFrameToolParam frame;
    // The list runs 150, 300 and 600 dpi, so this resolution should be selected at index 2.
    frame.m_resolution = 600;
    frame.m_bitCount = 2;
    HWND pane = *run.Make(frame, 0);
    ASSERT_EQ(entries(pane, Frame::kResolution), 3);
    EXPECT_EQ(entry(pane, Frame::kResolution, 0), "150.0dpi");
    EXPECT_EQ(entry(pane, Frame::kResolution, 2), "600.0dpi");
    EXPECT_EQ(chosen(pane, Frame::kResolution), 2);
    ASSERT_GT(entries(pane, Frame::kBitCount), 0);
    EXPECT_GE(chosen(pane, Frame::kBitCount), 0);

    choose(pane, Frame::kResolution, 1);
    EXPECT_DOUBLE_EQ(frame.m_resolution, 300.0);
    // A new depth reads the resolution shown beside it too.
    frame.m_resolution = 999;
    // The last depth is chosen, whatever the number of depths, and its value is then read from the
    // entry itself.
    const int depths = entries(pane, Frame::kBitCount);
    choose(pane, Frame::kBitCount, depths - 1);
    EXPECT_DOUBLE_EQ(frame.m_resolution, 300.0);
    const auto *bits = reinterpret_cast<const uint32_t *>(SendMessageA(item(pane, Frame::kBitCount), CB_GETITEMDATA,
                                                                       static_cast<WPARAM>(depths - 1), 0));
    ASSERT_TRUE(bits);
    EXPECT_EQ(frame.m_bitCount, static_cast<int32_t>(*bits));

    // Noted before the toggles, to show that switching the lists off disables them without
    // touching what the block holds.
    const double resolution = frame.m_resolution;
    const int32_t bitCount = frame.m_bitCount;
    toggle(pane, Frame::kNonOptimize);
    EXPECT_EQ(frame.m_nonOptimize, 0);
    EXPECT_FALSE(enabled(pane, Frame::kResolution));
    EXPECT_FALSE(enabled(pane, Frame::kBitCount));
    EXPECT_DOUBLE_EQ(frame.m_resolution, resolution);
    EXPECT_EQ(frame.m_bitCount, bitCount);
    toggle(pane, Frame::kNonOptimize);
    EXPECT_TRUE(enabled(pane, Frame::kResolution));
    // An empty recorder shows that the changes above went into the block without anyone being
    // told.
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

TEST(FramePane, ThePagesResolutionsReplaceTheDefaults) {
  runIn([](PaneApp &run) {
    CPageWindowObject *w = NewTestPageWindow(200, 100, 1200);
    CFrameToolParam frame;
    HWND pane = *run.Make(frame, 0);
    const int withPage = entries(pane, Frame::kResolution);
    EXPECT_GT(withPage, 0);
    EXPECT_EQ(entry(pane, Frame::kResolution, 0).find("dpi") != std::string::npos, true);
    // With the only page window gone, the refresh below has to fall back to the three default
    // resolutions.
    w->DeleteWindow();
    // The pane follows the active document.
    run.app.FireEvent(1, 0, nullptr, nullptr);
    EXPECT_EQ(entries(pane, Frame::kResolution), 3);
  });
}

#ifdef QV_COUNTS_BLOCKS
TEST(FramePane, NoEntryDataOutlivesRefreshesAndTheWindow) {
  runIn([](PaneApp &) {
    CFrameToolParam frame;
    // Made by hand and not through run.Make, so that the test itself decides when the window and
    // then the object go.
    auto *pane = new Frame;
    pane->SetParam(&frame);
    // A set, because an address freed with one list may be handed out again for a later one.
    std::set<void *> carried;
    liveCount = 0;
    // Counting starts before Create, so that blocks allocated while the window is made are
    // recorded too.
    countedThread = std::this_thread::get_id();
    ASSERT_TRUE(pane->Create(GetApp()->GetMainWindow()));
    // If a refresh kept the old entries' data, fifty rounds would leave far more live blocks than
    // entries.
    for (int i = 0; i < 50; ++i) {
      pane->UpdatePane();
      for (int id : {Frame::kResolution, Frame::kBitCount})
        for (int k = 0; k < entries(*pane, id); ++k)
          carried.insert(reinterpret_cast<void *>(SendMessageA(item(*pane, id), CB_GETITEMDATA, k, 0)));
    }
    auto carriedAndLive = [&] {
      int n = 0;
      // Only live blocks whose address was once seen in an entry count, so other small allocations
      // made meanwhile do not disturb the result.
      for (int i = 0; i < liveCount; ++i) n += carried.count(liveBlocks[i]) ? 1 : 0;
      return n;
    };
    // Only the entries shown now hold blocks; the earlier lists' are gone.
    EXPECT_EQ(carriedAndLive(), entries(*pane, Frame::kResolution) + entries(*pane, Frame::kBitCount));
    // The object is deleted only at the end, so the data must go with the window and not with the
    // destructor.
    DestroyWindow(*pane);
    // Counting stops before the remaining checks, so their own allocations cannot change the list
    // being examined.
    countedThread = std::thread::id();
    // Without any data seen, the count of 0 below would prove nothing.
    EXPECT_FALSE(carried.empty());
    EXPECT_EQ(carriedAndLive(), 0);
    delete pane;
  });
}
#endif

TEST(LayerMovePane, TheToneListIsForToneLayersAndFollowsTheCurrentLayer) {
  runIn([](PaneApp &run) {
    CPageWindowObject *w = NewTestPageWindow(200, 100, 600);
    QVPageDocument *page = w->GetPageDocument();
    CLayerMoveToolParam move;
    move.toneMoveMode = 2;
    HWND pane = *run.Make(move, 0);
    EXPECT_FALSE(shown(pane, Move::kUnusedList));
    EXPECT_FALSE(shown(pane, Move::kUnusedItem));
    EXPECT_EQ(chosen(pane, Move::kToneMove), 2);
    // The disabled state checked next means something only if the new page's current layer is no
    // tone layer.
    ASSERT_NE(page->GetCurrentLayer()->GetLayerType(), static_cast<uint32_t>(QVKIND_TONE));
    EXPECT_FALSE(enabled(pane, Move::kToneMove));
    EXPECT_FALSE(enabled(pane, Move::kToneLabel));

    QVLayer *tone = QVLayer::CreateLayer(QVKIND_TONE, 0, page, 0);
    ASSERT_TRUE(tone);
    ASSERT_TRUE(page->InsertLayer(tone, 0, 1));
    ASSERT_EQ(page->GetCurrentLayer(), tone);
    // The pane looks at the current layer again only when told; until this event the controls stay
    // disabled.
    run.app.FireEvent(7, 0, nullptr, nullptr);
    EXPECT_TRUE(enabled(pane, Move::kToneMove));
    EXPECT_TRUE(enabled(pane, Move::kToneLabel));
    choose(pane, Move::kToneMove, 3);
    EXPECT_EQ(move.toneMoveMode, 3) << "the angle point is offered";
    choose(pane, Move::kToneMove, 0);
    EXPECT_EQ(move.toneMoveMode, 0);
    // Both boxes end at 1, which shows that setting one does not clear the other.
    toggle(pane, Move::kLayerMode);
    toggle(pane, Move::kAutoMode);
    EXPECT_EQ(move.selectLayerMode, 1);
    EXPECT_EQ(move.selectAutoMode, 1);
    // A mode the list does not have leaves its choice alone.
    move.toneMoveMode = 7;
    dynamic_cast<CWToolOptionDlg *>(run.made.back())->UpdatePane();
    // 0 was chosen before the refresh, so it is what has to remain shown.
    EXPECT_EQ(chosen(pane, Move::kToneMove), 0);
    w->DeleteWindow();
  });
}

}  // namespace framepanes_test
