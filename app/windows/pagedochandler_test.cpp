#include "app/windows/pagedochandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/history/doitem.h"
#include "app/history/domanager.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/popupview.h"
#include "app/windows/pagewindow.h"
#include "common/image/ucvoffscreencache.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/testsupport/rendertestimage.h"
#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windriver.h"

namespace {

using rendertest::Raw;
using rendertest::SetRaw;

// Reports its own deletion through the caller's flag, which makes visible when the handler lets go
// of its page. The flag must outlive the page, since the destructor writes to it.
class TrackedPage : public QVPageDocument {
 public:
  explicit TrackedPage(bool *gone) : m_gone(gone) {}
  ~TrackedPage() override { *m_gone = true; }

 private:
  bool *m_gone;
};

// The sizes are counted at 600 dpi, the same resolution the tests pass with their millimetre
// lengths. Only the bits under the mask change in the page mode, so the other mode settings keep
// their defaults.
QVPageInfo pageInfo(int width, int height) {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
  info.ModifyPageMode(QVPAGEMODE_BITS_MASK, QVPAGEMODE_BITS_8);
  return info;
}

// Follows the count step by step: maker 1, window 2, back to 1 on the maker's release, then 3 with
// two views. Deleting the window leaves 2, and the two detaches bring it to 0.
TEST(PageDocHandler, AHandlerSharedByAWindowAndTwoViewsLivesToTheLastRelease) {
  QVTestMain main;
  bool gone = false;
  auto *handler = new CPageDocHandler;  // the maker's reference
  handler->SetDocument(new TrackedPage(&gone));
  auto *window = new CPageWindowObject;
  window->SetPageDocHandler(handler);
  EXPECT_EQ(handler->Release(), 1);  // the window keeps it
  CPageEditView first, second;
  first.AttachDocHandler(handler);
  second.AttachDocHandler(handler);
  first.AttachDocHandler(handler);  // bound already: no second reference
  EXPECT_EQ(handler->GetRefCount(), 3);
  EXPECT_EQ(handler->GetViewCount(), 2);

  delete window;
  EXPECT_FALSE(gone);
  // The answer tells whether something was bound: 1 for the real detach, 0 for the repeat, which
  // must not take a second reference away. The handler pointer is still usable afterwards only
  // because the second view holds on.
  EXPECT_EQ(first.DetachDocHandler(), 1);
  EXPECT_EQ(first.DetachDocHandler(), 0);
  EXPECT_EQ(handler->GetViewCount(), 1);
  EXPECT_FALSE(gone);
  second.DetachDocHandler();
  // The last reference took the handler and its page with it, so the handler pointer must not be
  // used from here on.
  EXPECT_TRUE(gone);
}

// Keeps the update calls in order, parameter included, so a test can compare the whole sequence
// and catch a call too many as well as a missing one.
class CountingView : public CBaseWindow {
 public:
  void Update(int hint, void *param) override { got.push_back({hint, param}); }
  struct Call {
    int hint;
    void *param;
    // Needed for comparing whole vectors of calls in EXPECT_EQ.
    bool operator==(const Call &o) const { return hint == o.hint && param == o.param; }
  };
  std::vector<Call> got;
};

TEST(PageDocHandler, OtherViewsAreAllButTheGivenOne) {
  CPageDocHandler handler;
  CountingView views[3];
  for (CountingView &v : views) handler.AddView(&v);
  handler.AddView(&views[0]);  // once only
  handler.UpdateOtherViews(&views[1], PAGEVIEW_UPDATE_OVERLAY);
  handler.UpdateOtherViews(nullptr, PAGEVIEW_UPDATE_IMAGE);
  using Calls = std::vector<CountingView::Call>;
  // Exactly one entry per broadcast: the first view was added twice, and a double registration
  // would show here as four entries.
  const Calls both{{PAGEVIEW_UPDATE_OVERLAY, nullptr}, {PAGEVIEW_UPDATE_IMAGE, nullptr}};
  EXPECT_EQ(views[0].got, both);
  EXPECT_EQ(views[1].got, (Calls{{PAGEVIEW_UPDATE_IMAGE, nullptr}}));
  EXPECT_EQ(views[2].got, both);
  handler.RemoveView(&views[0]);
  handler.RemoveView(&views[0]);  // unknown now: nothing
  EXPECT_EQ(handler.GetViewCount(), 2);
}

// The page's first layer is its grid and not the current layer, so asking for it must reach no
// view. A null layer must not count as a match either.
TEST(PageDocHandler, OnlyTheCurrentLayerRedrawsTheViews) {
  QVTestMain main;
  CPageDocHandler handler;
  auto *page = new QVPageDocument;
  handler.SetDocument(page);
  page->CreateNewPage(pageInfo(300, 300), 1);
  CountingView view;
  handler.AddView(&view);
  handler.RedrawViewsOfLayer(page->GetLayer(0), PAGEVIEW_UPDATE_IMAGE);
  handler.RedrawViewsOfLayer(nullptr, PAGEVIEW_UPDATE_IMAGE);
  EXPECT_TRUE(view.got.empty());
  handler.RedrawViewsOfLayer(page->GetCurrentLayer(), PAGEVIEW_UPDATE_IMAGE);
  EXPECT_EQ(view.got, (std::vector<CountingView::Call>{{PAGEVIEW_UPDATE_IMAGE, nullptr}}));
}

TEST(PageDocHandler, LayersCanBeAddedWhileThePageStaysBelowTenThousand) {
  QVTestMain main;
  HMODULE texts = qvResGetModule();
  // Loads the text table the alert takes its wording from; the check for the number in the message
  // depends on it.
  ucGetStringResource()->AddResource(texts, qvResFindEx(texts, QVRES_TYPE_TEXT, qvResIntResource(1), 1033));
  CPageDocHandler handler;
  auto *page = new QVPageDocument;
  handler.SetDocument(page);
  for (int i = 0; i < 9998; ++i) page->GetLayerArray()->Insert(new QVGuideLayer, -1);
  struct Case {
    int extraLayers;
    int count;
    int alert;
    int answer;
    size_t boxes;
  } cases[] = {{0, 1, 1, 1, 0}, {0, 2, 0, 0, 0}, {0, 2, 1, 0, 1}, {1, 1, 1, 0, 1}, {1, 1, 0, 0, 0}, {1, 0, 1, 1, 0}};
  // The page only grows inside the loop, so the cases must stay sorted by extraLayers. The sum
  // must stay below 10000: 9998 + 1 = 9999 passes, 9998 + 2 = 10000 is refused, and 9999 + 0
  // passes again.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.extraLayers * 10 + c.count);
    while (page->GetLayerCount() < 9998 + c.extraLayers) page->GetLayerArray()->Insert(new QVGuideLayer, -1);
    // Emptied for each case, so that the box count below belongs to this case alone.
    winDriverClearMessageBoxes();
    EXPECT_EQ(handler.CanAddLayers(c.count, c.alert), c.answer);
    ASSERT_EQ(winDriverMessageBoxes().size(), c.boxes);
    if (c.boxes) {
      EXPECT_NE(winDriverMessageBoxes()[0].text.find("9999"), std::string::npos);
    }
  }
}

TEST(PageDocHandler, ARasterBackupTakesOnlyTheUpdatedRectangle) {
  QVTestMain main;
  rendertest::EnsureMemory();
  CPageDocHandler handler;
  auto *page = new QVPageDocument;
  handler.SetDocument(page);
  page->CreateNewPage(pageInfo(300, 300), 0);
  QVLayer *layer = page->CreateNewLayer(300, 300, 8, 600, "ink", QVKIND_RASTER_V3, 1);
  ASSERT_TRUE(layer);
  page->InsertLayer(layer, -1, 1);
  UCVOffscreen *image = layer->GetOffscreenImage();
  ASSERT_TRUE(image);
  // Two marks far apart, one inside and one outside the rectangle updated later.
  SetRaw(image, 5, 5, 0x11);
  SetRaw(image, 280, 280, 0x22);

  handler.BackupLayer(layer, 1);
  ASSERT_TRUE(handler.GetLayerBackup()->GetImage());
  EXPECT_EQ(handler.GetLayerBackup()->GetLayer(), layer);
  // The later partial updates write into this same image, so the pointer stays good for them. It
  // must not be used after the vector backup below, when the backup has no image any more.
  UCVOffscreen *saved = handler.GetLayerBackup()->GetImage()->GetThisOffscreen();
  EXPECT_EQ(saved->GetWidth(), 300);
  EXPECT_EQ(saved->GetBitCount(), 8);
  EXPECT_EQ(Raw(saved, 5, 5), 0x11u);

  SetRaw(image, 5, 5, 0x33);
  SetRaw(image, 280, 280, 0x44);
  // Left equals right, so the rectangle has no width: the answer is 0 and the backup keeps the old
  // 0x22.
  EXPECT_EQ(handler.GetLayerBackup()->UpdateRect(layer, RECT{270, 270, 270, 300}), 0);  // empty
  EXPECT_EQ(Raw(saved, 280, 280), 0x22u);
  // Covers 256 up to 300 in both directions, which takes in the mark at 280 but not the one at 5.
  // That one keeps 0x11 in the backup although the layer already holds 0x33.
  EXPECT_EQ(handler.GetLayerBackup()->UpdateRect(layer, RECT{256, 256, 300, 300}), 1);
  EXPECT_EQ(Raw(saved, 280, 280), 0x44u);
  EXPECT_EQ(Raw(saved, 5, 5), 0x11u);  // outside the rectangle

  // A vector layer goes into its own copy, and the raster backup no longer stands for the layer.
  QVLayer *vector = page->CreateNewLayer(300, 300, 8, 600, "lines", QVKIND_VECTOR_V4, 1);
  ASSERT_TRUE(vector);
  page->InsertLayer(vector, -1, 1);
  handler.BackupLayer(vector, 1);
  ASSERT_TRUE(handler.GetBackupVectorLayer());
  EXPECT_NE(handler.GetBackupVectorLayer(), vector);
  EXPECT_EQ(handler.GetBackupVectorLayer()->GetLayerType(), QVKIND_VECTOR_V4);
  EXPECT_EQ(handler.GetLayerBackup()->GetImage(), nullptr);
}

TEST(PageDocHandler, GuidesSnapToTheOnlyGridAndGoToAnUnlockedGuideLayer) {
  QVTestMain main;
  CPageDocHandler handler;
  auto *page = new QVPageDocument;
  handler.SetDocument(page);
  page->CreateNewPage(pageInfo(1200, 1200), 1);  // grid at 0 every 10 mm
  auto *grid = dynamic_cast<QVGridLayer *>(page->GetLayer(0));
  ASSERT_TRUE(grid);
  const int before = page->GetLayerCount();

  // The guide goes to the nearest interval counted from the origin. With origin 3, 26 lies 23
  // beyond it, which rounds to 20 and gives 3 + 20 = 23; with origin 0, 26 becomes 30.
  struct Case {
    double at;  // mm
    int vertical;
    int snap;
    double originX, originY;
    double want;
  } cases[] = {
      {23, 1, 1, 0, 0, 20}, {26, 0, 1, 0, 0, 30}, {26, 1, 0, 0, 0, 26},
      {26, 1, 1, 3, 0, 23},  // from the grid's own origin
      {26, 0, 1, 3, 0, 30},  // a horizontal guide follows the origin's y
  };
  QVGuideLayer *first = nullptr;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.at * 10 + c.vertical);
    QVGridLayer::_GRIDINFO g;
    grid->GetGridInfo(g);
    g.originX = UCLength(c.originX, 2, 600);
    g.originY = UCLength(c.originY, 2, 600);
    grid->SetGridInfo(g);
    QVGuideLayer::_tagGUIDEDATA guide;
    guide.position = UCLength(c.at, 2, 600);
    guide.orientation = c.vertical;
    int index = -1;
    QVGuideLayer *layer = handler.AddGuide(guide, c.snap, UCLength(10, 2, 600), &index);
    ASSERT_TRUE(layer);
    if (!first) first = layer;
    EXPECT_EQ(layer, first);  // the new guide layer became current and takes the next guides
    QVGuideLayer::_tagGUIDEDATA got;
    layer->GetGuideData(got, index);
    EXPECT_NEAR(got.position.GetAs(2), c.want, 1e-9);
    EXPECT_EQ(got.orientation, c.vertical);
  }
  // Five guides cost the page one layer: the first call made it, the other four joined it.
  EXPECT_EQ(page->GetLayerCount(), before + 1);
  EXPECT_EQ(first->GetGuideCount(), 5);

  // A second grid: no snapping; a locked guide layer: a new one.
  page->InsertLayer(page->CreateNewLayer(0, 0, 0, 0, "grid 2", QVKIND_GRID, 0), -1, 0);
  first->Lock(1);
  QVGuideLayer::_tagGUIDEDATA guide;
  guide.position = UCLength(26, 2, 600);
  int index = -1;
  // Snapping is asked for, yet 26 stays 26 because the page now has two grids. Index 0 shows that
  // the guide opened a new layer.
  QVGuideLayer *other = handler.AddGuide(guide, 1, UCLength(10, 2, 600), &index);
  ASSERT_TRUE(other);
  EXPECT_NE(other, first);
  EXPECT_EQ(index, 0);
  QVGuideLayer::_tagGUIDEDATA got;
  other->GetGuideData(got, 0);
  EXPECT_NEAR(got.position.GetAs(2), 26, 1e-9);

  // Moving snaps the same way; a locked layer keeps its guide.
  grid->SetVisibility(1);
  // Hidden on purpose, so that the move has to make the layer visible again.
  other->SetVisibility(0);
  guide.position = UCLength(31, 2, 600);
  handler.MoveGuide(other, 0, guide, 0, UCLength(10, 2, 600));
  other->GetGuideData(got, 0);
  EXPECT_NEAR(got.position.GetAs(2), 31, 1e-9);
  EXPECT_EQ(other->IsVisibility(), 1);
  // This layer is still locked, so its first guide stays at the 20 of the first case.
  handler.MoveGuide(first, 0, guide, 0, UCLength(10, 2, 600));
  first->GetGuideData(got, 0);
  EXPECT_NEAR(got.position.GetAs(2), 20, 1e-9);
}

// A guide pulled onto a saved page: one history step, kept by the next save, undone and redone; the
// first guide of a page brings its guide layer with it and takes it away again.
TEST(PageDocHandler, AGuideIsOneHistoryStepAndIsSavedWithItsLayer) {
  QVTestMain main;
  ShellHome home;
  HMODULE texts = qvResGetModule();
  ucGetStringResource()->AddResource(texts, qvResFindEx(texts, QVRES_TYPE_TEXT, qvResIntResource(1), 1033));
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  const std::string file = home.Tmp() + "/guides/guides.qpg";
  std::filesystem::create_directories(home.Tmp() + "/guides");
  UCFilePath path(file.c_str());
  // The page lives only inside this lambda and is gone before the file is opened again. Its layer
  // count is the baseline for the checks after adding and undoing.
  const int bare = [&] {
    QVPageDocument made;
    made.CreateNewPage(pageInfo(1200, 1200), 1);
    EXPECT_TRUE(made.OnSaveDocument(&path));
    return made.GetLayerCount();
  }();
  const auto guideAt = [](double mm) {
    QVGuideLayer::_tagGUIDEDATA g;
    g.position = UCLength(mm, 2, 600);
    g.orientation = 1;
    g.selected = 0;
    return g;
  };
  const auto reopened = [&] {
    auto *page = new QVPageDocument;
    UCFilePath p = path;
    EXPECT_TRUE(page->OnOpenDocument(p));
    return page;
  };
  // Also makes the found layer current, and the tests rely on that: a guide joins an existing
  // layer only when that layer is the current one.
  const auto guideLayerOf = [](QVPageDocument *page) -> QVGuideLayer * {
    for (int i = 0; i < page->GetLayerCount(); ++i)
      if (auto *g = dynamic_cast<QVGuideLayer *>(page->GetLayer(i))) {
        page->GetLayerArray()->SetCurrentLayer(g, 0, 1);
        return g;
      }
    return nullptr;
  };

  CPageDocHandler handler;
  handler.SetDocument(reopened());
  QVPageDocument *page = handler.GetPageDocument();
  CDoManager *history = handler.GetDoManager();
  int index = -1;
  QVGuideLayer *layer = handler.AddGuide(guideAt(20), 0, UCLength(), &index);
  ASSERT_TRUE(layer);
  EXPECT_EQ(page->GetLayerCount(), bare + 1);
  // The new layer and its guide together count as one step, so a single undo removes both.
  ASSERT_EQ(history->GetPosition(), 1);
  EXPECT_STREQ(history->GetItem(0)->GetName().GetStr(), "Add Guide");
  history->Undo(nullptr, 0);
  EXPECT_EQ(page->GetLayerCount(), bare);
  history->Redo(nullptr, 0);
  ASSERT_EQ(page->GetLayerCount(), bare + 1);
  // Without a path the page goes back into the file it was opened from, which is where the next
  // reopening looks.
  ASSERT_TRUE(page->OnSaveDocument(nullptr));

  // With its guide layer current, the next guide joins it.
  history->Clear();
  // Replacing the document deletes the old page, so page and layer have to be fetched anew. The
  // history belongs to the handler and was emptied first, so a position of 1 below counts only
  // this page's step.
  handler.SetDocument(reopened());
  page = handler.GetPageDocument();
  layer = guideLayerOf(page);
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->GetGuideCount(), 1);
  EXPECT_EQ(page->IsModified(), 0);
  EXPECT_EQ(handler.AddGuide(guideAt(40), 0, UCLength(), &index), layer);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(page->IsModified(), 1);  // the save question comes, and the save writes the layer
  ASSERT_EQ(history->GetPosition(), 1);
  // Dragged on before it is let go: the step takes the guide from where it was let go.
  handler.MoveGuide(layer, index, guideAt(45), 0, UCLength());
  history->Undo(nullptr, 0);
  EXPECT_EQ(layer->GetGuideCount(), 1);
  history->Redo(nullptr, 0);
  ASSERT_EQ(layer->GetGuideCount(), 2);
  ASSERT_TRUE(page->OnSaveDocument(nullptr));

  history->Clear();
  handler.SetDocument(reopened());
  layer = guideLayerOf(handler.GetPageDocument());
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->GetGuideCount(), 2);
  QVGuideLayer::_tagGUIDEDATA got;
  layer->GetGuideData(got, 1);
  // 45 and not 40: the redo brought the guide back where the drag had left it, and the save kept
  // that place.
  EXPECT_NEAR(got.position.GetAs(2), 45, 1e-9);
}

}  // namespace

// A view with a window of its own, because timers and their messages need a window handle.
class OutlineView : public QvPopupView<CPageEditView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestOutlineView"; }
};

TEST(PageDocHandler, EveryViewRebuildsItsOutlineAndItsOutlineClockFollowsTheSelection) {
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  // Timers now run only when the test advances the clock, so the result does not depend on the
  // machine's speed.
  winDriverUseTestClock(true);
  auto *handler = new CPageDocHandler;
  auto *page = new QVPageDocument;
  page->CreateNewPage(pageInfo(300, 300), 0);
  handler->SetDocument(page);
  OutlineView views[2];
  const RECT r{0, 0, 200, 200};
  for (OutlineView &v : views) {
    v.Create(nullptr, &r);
    v.AttachDocHandler(handler);
  }
  CSelectArea *area = handler->GetSelectArea();
  ASSERT_TRUE(area->CreateMaskLayers(1));
  area->SelectRect(&views[0], UCRect(10, 10, 50, 50), SELECT_NEW, 0, 0);
  // Which views the outline clock ticked for since the last look.
  const auto ticked = [&] {
    // Each look moves the clock on by 400 and then removes the waiting timer messages of each
    // view, so the next look starts from an empty queue.
    winDriverAdvanceClock(400);
    std::vector<bool> seen;
    for (OutlineView &v : views) {
      MSG m;
      bool tick = false;
      while (PeekMessageA(&m, v, WM_TIMER, WM_TIMER, PM_REMOVE)) tick |= m.wParam == PAGEVIEW_TIMER_SELECTION;
      seen.push_back(tick);
    }
    return seen;
  };
  for (OutlineView &v : views) {
    // Stopped by hand, so that ticks seen later can only come from the handler's call. The mask is
    // marked valid for the same reason: the reset to 0 has to be visible.
    KillTimer(v, PAGEVIEW_TIMER_SELECTION);
    v.SetSelectionMaskValid(1);
  }
  // Stopping a timer does not take back messages already queued, so this first look throws them
  // away and only the second one counts.
  ticked();
  EXPECT_EQ(ticked(), (std::vector<bool>{false, false}));
  handler->UpdateViewsSelectionTimer();
  EXPECT_EQ(ticked(), (std::vector<bool>{true, true}));
  handler->SetViewsSelectionState(0);
  for (OutlineView &v : views) EXPECT_EQ(v.IsSelectionMaskValid(), 0);

  // With the selection gone, the same handler call that started the timers must now stop them.
  area->Clear(1, 0, 0);
  handler->UpdateViewsSelectionTimer();
  ticked();
  EXPECT_EQ(ticked(), (std::vector<bool>{false, false}));

  for (OutlineView &v : views) {
    v.DetachDocHandler();
    v.Close();
  }
  // Both views have let go, so this is the last reference and the handler goes here.
  handler->Release();
  winDriverUseTestClock(false);
}
