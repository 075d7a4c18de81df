/*
 * Exercises the life of a transform on small in-memory pages: begin, preview steps, its own undo
 * list, and the end that either applies or cancels. Most page tests follow the same path: Begin
 * takes the targets, MoveBy changes the frame, UpdatePreview completes the step, RenderFinalLayers
 * writes the result and End closes it. Results are judged by pixels and hashes read in page
 * coordinates and by the number of groups in the document's history. Fake clocks, a counting
 * message box and a watched filter make the timed and interactive parts repeatable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/filters/filterdlgdata.h"
#include "app/history/domanager.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/readimageinfo.h"
#include "common/base/ucmessagebox.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvlayerarray.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

// Reads one pixel at page coordinates, whatever the layer's offset. Points outside the image give
// 0, matching what a fully transparent 32-bit pixel gives.
uint32_t PagePixel(QVLayer *layer, int x, int y) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  const UCPoint p = layer->PageToLayer(UCPoint(x, y));
  if (p.x < 0 || p.y < 0 || p.x >= image->GetWidth() || p.y >= image->GetHeight()) return 0;
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(p.x, p.y);
  const unsigned char *q = image->GetCurrentAddress();
  if (!q) return 0;
  uint32_t v = 0;
  std::memcpy(&v, q, size_t(image->GetBitCount() / 8));
  // Transparent pixels read alike whatever their colour.
  return image->GetBitCount() == 32 && !(v >> 24) ? 0 : v;
}

// The layer's pixels over the page, as a fingerprint that survives the layer growing.
uint64_t PageHash(QVLayer *layer, int w, int h) {
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) hash = (hash ^ PagePixel(layer, x, y)) * 1099511628211ull;
  // Each pixel is mixed in before the multiplication, so the hash depends on the order of the
  // values and moved content gives a different result. Pixels off the layer count as 0, so an
  // image that merely grew by transparent margins keeps its hash.
  return hash;
}

// The page must stay declared before ink: members are initialised in declaration order and ink is
// created by page.Add.
struct LifePage {
  TestPage page;
  QVLayer *ink = page.Add(QVKIND_RASTER_V3, -1, 0, 32);
  uint32_t inkValue = 0;
  explicit LifePage(int size = 200) : page(size, size) {
    // The filled square covers x 20 to 60 and y 30 to 70; the pixel positions probed in the tests
    // are chosen from these bounds.
    ink->GetOffscreenImage()->RectFill(UCRect(20, 30, 60, 70), 0, 0xFF808080u);
    inkValue = PagePixel(ink, 40, 40);
  }
  // The mask layers have to exist before the rectangle is selected, hence the check first.
  CSelectArea *Select(const UCRect &r) {
    CSelectArea *area = page.handler->GetSelectArea();
    EXPECT_TRUE(area->CreateMaskLayers(1));
    area->SelectRect(&page.view, r, SELECT_NEW, 0, 0);
    return area;
  }
  UCTArray<QVLayer *> Targets() {
    UCTArray<QVLayer *> t;
    t.Add(ink);
    return t;
  }
};

// Runs without a view or handler, so only the frame, the property values and the two lists take
// part.
TEST(TransformLife, HistoryStepsUndoRedoAndReset) {
  CTransform t(nullptr);
  t.SetFrameFromRect(UCRect(600, 1200, 900, 1500));
  // Setting the frame already records an entry, the base that Undo and Reset go back to.
  ASSERT_EQ(1, t.GetHistory().GetSize());
  const CTransform::TRANSFORM_ITEM &first = t.GetHistory()[0];
  EXPECT_EQ(10, first.kind);
  EXPECT_DOUBLE_EQ(25.4, first.positionX);  // 600 pixels at 600 dpi
  // 1200 pixels at 600 dpi are 2 inches, or 50.8 mm.
  EXPECT_DOUBLE_EQ(50.8, first.positionY);
  EXPECT_DOUBLE_EQ(100, first.scaleX);

  t.Undo();  // nothing below the initial state
  EXPECT_EQ(1, t.GetHistory().GetSize());
  EXPECT_EQ(0, t.GetRedo().GetSize());

  t.MoveBy(10, 5);
  t.UpdatePreview(1, 1, 1, 0);
  ASSERT_EQ(2, t.GetHistory().GetSize());
  EXPECT_EQ(1, t.GetHistory()[1].kind);
  EXPECT_DOUBLE_EQ(610, t.GetHistory()[1].corners[0].x);
  // The next drag starts from the completed step.
  t.MoveBy(10, 0);
  EXPECT_DOUBLE_EQ(620, t.GetCorners()[0].x);
  t.MoveBy(0, 0);

  t.Undo();
  EXPECT_DOUBLE_EQ(600, t.GetCorners()[0].x);
  // The undone step moves from the history to redo, leaving one entry in each list.
  EXPECT_EQ(1, t.GetRedo().GetSize());
  t.Redo();
  EXPECT_DOUBLE_EQ(610, t.GetCorners()[0].x);
  EXPECT_DOUBLE_EQ(1205, t.GetCorners()[0].y);
  EXPECT_EQ(2, t.GetHistory().GetSize());

  t.Undo();
  // The undo left the base entry alone, so the rotation becomes entry 1 and the step waiting in
  // redo is dropped.
  t.RotateBy(90);
  t.UpdatePreview(1, 3, 1, 0);
  EXPECT_EQ(0, t.GetRedo().GetSize());  // a new step discards the redo list

  t.Reset();
  // Base, rotation and the reset itself make three entries.
  ASSERT_EQ(3, t.GetHistory().GetSize());
  EXPECT_EQ(10, t.GetHistory()[2].kind);
  // For a reset, param is the index of the entry it went back to.
  EXPECT_EQ(0, t.GetHistory()[2].param);
  EXPECT_DOUBLE_EQ(600, t.GetCorners()[0].x);
  t.Undo();
  // Undoing the reset removes entry 2 and leaves the rotation as the newest.
  EXPECT_EQ(3, t.GetHistory()[1].kind);

  // Two entries remain, so the base moves to index 1 and the Undo below finds nothing above it: 2
  // <= 1 + 1.
  t.CommitBase(0);
  EXPECT_EQ(1, t.GetHistoryBase());
  t.Undo();
  EXPECT_EQ(2, t.GetHistory().GetSize());
}

TEST(TransformLife, BeginWithoutSelectionFloatsTheWholeLayerAndCancelRestoresIt) {
  LifePage p;
  const uint64_t before = PageHash(p.ink, 200, 200);
  CTransform t(&p.page.view);
  ASSERT_EQ(1, t.Begin(p.Targets(), 1, 0, 0));
  ASSERT_TRUE(t.IsFloatingPreview());  // the preference's default
  EXPECT_TRUE(t.IsToolBegun());
  // With no selection the begin rect is the whole page, not the bounds of the painted square.
  EXPECT_EQ(UCRect(0, 0, 200, 200), t.GetBeginRect());
  // The target is empty until the end; its source copy holds all.
  EXPECT_EQ(0u, PagePixel(p.ink, 40, 40));
  EXPECT_EQ(p.inkValue, PagePixel(t.GetSourceCopies()[0], 40, 40));
  EXPECT_NE(nullptr, t.GetFloatingLayer());

  t.MoveBy(50, 0);
  t.UpdatePreview(1, 1, 1, 0);
  // A first argument of 0 cancels: the layer gets its pixels back and the document's history gains
  // no group, although the transform recorded a step of its own.
  t.End(0, 0);
  EXPECT_EQ(before, PageHash(p.ink, 200, 200));
  EXPECT_FALSE(t.IsToolBegun());
  EXPECT_EQ(0, p.page.handler->GetDoManager()->GetCount());
}

// The hashes before and after the transform are compared again after undo and redo, so a stray
// pixel anywhere on the page fails the test, not just one at the probed points.
TEST(TransformLife, ApplyWritesOneGroupThatUndoesAndRedoes) {
  LifePage p;
  p.Select(UCRect(10, 20, 70, 80));
  const uint64_t before = PageHash(p.ink, 200, 200);
  CTransform t(&p.page.view);
  ASSERT_EQ(1, t.Begin(p.Targets(), 1, 0, 0));
  // With a selection the begin rect follows it, here with a margin of 10 around the square.
  EXPECT_EQ(UCRect(10, 20, 70, 80), t.GetBeginRect());
  t.MoveBy(100, 50);
  t.UpdatePreview(1, 1, 1, 0);
  t.RenderFinalLayers();
  t.End(1, 0);
  // The square moves by (100, 50) to x 120 to 160 and y 80 to 120, which contains (140, 100).
  EXPECT_EQ(p.inkValue, PagePixel(p.ink, 140, 100));
  EXPECT_EQ(0u, PagePixel(p.ink, 40, 40));
  const uint64_t after = PageHash(p.ink, 200, 200);

  CDoManager *history = p.page.handler->GetDoManager();
  ASSERT_EQ(1, history->GetCount());
  history->Undo(&p.page.view, 0);
  EXPECT_EQ(before, PageHash(p.ink, 200, 200));
  history->Redo(&p.page.view, 0);
  EXPECT_EQ(after, PageHash(p.ink, 200, 200));
}

// Rendering and applying without any movement must leave both the pixels and the document's
// history as they were.
TEST(TransformLife, ATransformThatChangedNothingAddsNoGroup) {
  LifePage p;
  p.Select(UCRect(10, 20, 70, 80));
  CTransform t(&p.page.view);
  ASSERT_EQ(1, t.Begin(p.Targets(), 1, 0, 0));
  t.RenderFinalLayers();
  t.End(1, 0);
  EXPECT_EQ(p.inkValue, PagePixel(p.ink, 40, 40));
  EXPECT_EQ(0, p.page.handler->GetDoManager()->GetCount());
}

TEST(TransformLife, KeepInPlaceCancelLeavesTargetsAndApplyMergesOverTheOldContent) {
  for (int apply : {0, 1}) {
    SCOPED_TRACE(apply);
    LifePage p;
    p.Select(UCRect(10, 20, 70, 80));
    CTransform t(&p.page.view);
    // Set before Begin, because Begin is where the content would otherwise be lifted out of the
    // layer.
    t.SetKeepInPlace(1, 0);
    ASSERT_EQ(1, t.Begin(p.Targets(), 1, 0, 0));
    EXPECT_EQ(p.inkValue, PagePixel(p.ink, 40, 40));  // nothing erased at the old place
    t.MoveBy(30, 0);
    t.UpdatePreview(1, 1, 1, 0);
    if (apply) t.RenderFinalLayers();
    t.End(apply, 0);
    EXPECT_EQ(p.inkValue, PagePixel(p.ink, 40, 40));
    // The moved copy covers x 50 to 90, so x 85 is reached by the copy alone, while x 40 belongs
    // to the old square alone.
    EXPECT_EQ(apply ? p.inkValue : 0u, PagePixel(p.ink, 85, 50));
  }
}

// Begin answers 0 when such a layer is the sole candidate. In a mixed list it drops that layer and
// goes on with the rest.
TEST(TransformLife, ALayerFinerThanThePageIsLeftOut) {
  LifePage p;
  QVLayer *fine = p.page.page->CreateNewLayer(0, 0, 8, 1200, "fine", QVKIND_RASTER_V3, 0);
  p.page.page->InsertLayer(fine, -1, 0);
  fine->GetOffscreenImage()->RectFill(UCRect(0, 0, 100, 100), 0, 0xFF404040u);
  const uint32_t fineValue = PagePixel(fine, 25, 25);
  UCTArray<QVLayer *> only;
  only.Add(fine);
  CTransform t(&p.page.view);
  EXPECT_EQ(0, t.Begin(only, 1, 0, 0));
  EXPECT_EQ(0, t.GetTargets().GetSize());

  UCTArray<QVLayer *> both = p.Targets();
  both.Add(fine);
  CTransform u(&p.page.view);
  ASSERT_EQ(1, u.Begin(both, 1, 0, 0));
  ASSERT_EQ(1, u.GetTargets().GetSize());
  EXPECT_EQ(p.ink, u.GetTargets()[0]);
  u.End(0, 0);
  // The skipped layer must come through a begin and cancel unchanged.
  EXPECT_EQ(fineValue, PagePixel(fine, 25, 25));
}

TEST(TransformLife, MeshBeginsInactiveAndTheTimerRunsItsSlices) {
  LifePage p;
  CTransform t(&p.page.view);
  t.SetMode(TRANSFORM_MODE_MESH);
  ASSERT_EQ(1, t.Begin(p.Targets(), 1, 0, 0));
  CTransformMesh *mesh = t.GetMesh();
  ASSERT_NE(nullptr, mesh);
  EXPECT_EQ(0, mesh->IsActive());
  // The mesh records its steps itself, so the frame history stays empty for the whole session.
  EXPECT_EQ(0, t.GetHistory().GetSize());
  mesh->SetGrid(4, 4);
  mesh->MovePoint(5, 20, 0);
  t.UpdatePreview(1, 9, 1, 0);
  // One entry for the initial mesh and one pushed by UpdatePreview; CTransform::CanStep needs more
  // than one before it offers undo.
  EXPECT_EQ(2, mesh->GetUndoCount());
  // Ends when the timer reports no more work or the render is no longer busy, whichever comes
  // first.
  while (t.OnPreviewTimer() && mesh->GetRenderState().busy) {
  }
  EXPECT_EQ(0, t.OnPreviewTimer());
  t.RenderFinalLayers();
  t.End(1, 0);
  // Ending the transform also does away with its mesh.
  EXPECT_EQ(nullptr, t.GetMesh());
  EXPECT_EQ(1, p.page.handler->GetDoManager()->GetCount());
}

}  // namespace

namespace {

// A global, because the message box hook is a plain function with no place for context.
int alertsShown = 0;
// Answers OK at once, so no modal box opens and stops the test.
int CountAlert(HWND, const char *, const char *, UINT) {
  ++alertsShown;
  return IDOK;
}

// The hook is installed by the member's initialiser and the previous one is put back by the
// destructor, so a failed ASSERT that leaves the test early restores it too.
struct AlertCounter {
  UCMessageBoxProc previous = ucSetMessageBoxProc(CountAlert);
  AlertCounter() { alertsShown = 0; }
  ~AlertCounter() { ucSetMessageBoxProc(previous); }
};

// Never reset between tests; the code under test uses differences between readings, so the
// starting value does not matter.
uint32_t fakeNow = 0;
// Time moves by 10 ms per reading, which makes the length of a slice depend on the number of calls
// and not on the machine's speed.
uint32_t TenMsClock() { return fakeNow += 10; }

// Goes through the document handler, which owns the choice of target layer and the open transform,
// and follows a refused start, a cancelled transform and an applied one on the same page.
TEST(TransformLife, HandlerStartsAndEndsTheTransformAndCancelRestoresTheSelection) {
  LifePage p;
  AlertCounter alerts;
  CPageDocHandler *h = p.page.handler;
  EXPECT_EQ(0, h->StartTransform(&p.page.view, TRANSFORM_MODE_FREE, 1, 0, 0, nullptr, 1, nullptr, nullptr));
  EXPECT_EQ(1, alertsShown);  // no current layer: nothing to transform
  EXPECT_EQ(nullptr, h->GetTransform());

  p.page.Layers().SetCurrentLayer(p.ink, 0, 0);
  CSelectArea *area = p.Select(UCRect(10, 20, 70, 80));
  ASSERT_EQ(1, h->StartTransform(&p.page.view, TRANSFORM_MODE_FREE, 1, 0, 0, nullptr, 1, nullptr, nullptr));
  CTransform *t = h->GetTransform();
  ASSERT_NE(nullptr, t);
  // Starting again while a transform is open also answers 1, and the pointer check shows that the
  // open one is kept.
  EXPECT_EQ(1, h->StartTransform(&p.page.view, TRANSFORM_MODE_FREE, 1, 0, 0, nullptr, 1, nullptr, nullptr));
  EXPECT_EQ(t, h->GetTransform());
  t->MoveBy(60, 60);
  t->UpdatePreview(1, 1, 1, 0);
  h->EndTransform(0, 0);
  EXPECT_EQ(nullptr, h->GetTransform());
  UCRect bounds;
  area->GetRect(bounds, 0);
  // Cancelling puts the selection back although the completed step had moved it along.
  EXPECT_EQ(UCRect(10, 20, 70, 80), bounds);
  EXPECT_EQ(p.inkValue, PagePixel(p.ink, 40, 40));

  ASSERT_EQ(1, h->StartTransform(&p.page.view, TRANSFORM_MODE_FREE, 1, 0, 0, nullptr, 1, nullptr, nullptr));
  h->GetTransform()->MoveBy(60, 60);
  h->GetTransform()->UpdatePreview(1, 1, 1, 0);
  h->EndTransform(1, 0);
  area->GetRect(bounds, 0);
  // The selection 10 to 70 by 20 to 80 moves by 60 in both directions.
  EXPECT_EQ(UCRect(70, 80, 130, 140), bounds);  // the selection moved with the content
  EXPECT_EQ(p.inkValue, PagePixel(p.ink, 100, 100));
  EXPECT_EQ(0u, PagePixel(p.ink, 40, 40));
  // The applied transform accounts for the single group; the cancelled one before it added none.
  EXPECT_EQ(1, h->GetDoManager()->GetCount());
}

// A filter of ten counted steps, telling how its pass ended after the transform has deleted it.
struct WatchedFilter : CFilterSmartDraw {
  // These point at variables of the test, because the filter itself is already deleted when they
  // are read.
  int *ran, *endResult;
  int starts = 0, done = 0;
  WatchedFilter(int *r, int *e) : ran(r), endResult(e) {}
  // Resets done, so a restarted pass counts its steps from the beginning.
  int Start() override {
    ++starts;
    done = 0;
    return FILTER_DONE;
  }
  int Step(int) override {
    ++done;
    // The rect widens by 10 pixels a step, so there is something dirty to flush after any slice.
    AddDirtyRect(UCRect(0, 0, 10 * done, 10));
    return done < 10 ? FILTER_MORE : FILTER_DONE;
  }
  // Calls with commit 0 are ignored. Cancelling still reports its 8 steps, so the commit argument
  // here is not the same as the apply flag given to EndFilter.
  void End(int commit) override {
    if (!commit) return;
    *ran = done;
    *endResult = result;
  }
};

TEST(TransformLife, AFilterStepsWithinThirtyMillisecondsAndEndsEitherWay) {
  for (int apply : {0, 1}) {
    SCOPED_TRACE(apply);
    LifePage p;
    CTransform t(&p.page.view);
    // The clock has to be in place before UpdatePreview, which runs the first slice itself.
    t.SetClock(TenMsClock);
    int ran = 0, endResult = -1;
    auto *filter = new WatchedFilter(&ran, &endResult);
    t.SetFilter(filter);
    // SetFilter binds the transform's view because the new filter has none yet.
    EXPECT_EQ(&p.page.view, filter->pageView);
    t.SetFrameFromRect(UCRect(0, 0, 100, 100));
    t.MoveBy(5, 0);
    t.UpdatePreview(1, 1, 1, 0);
    EXPECT_EQ(1, filter->starts);
    // The slice reads the clock once at its start and once after each step, giving 10, 20, 30 and
    // 40 ms elapsed. 30 is still within the limit, so the loop stops after the fourth step.
    EXPECT_EQ(4, filter->done);  // steps until more than 30 ms have passed
    EXPECT_TRUE(filter->dirtyRect.IsRectEmpty());  // shown in the view
    // The next firing carries on with four more steps and answers 1 because two are left.
    EXPECT_EQ(1, t.OnPreviewTimer());
    EXPECT_EQ(8, filter->done);
    t.EndFilter(apply, 0);
    EXPECT_EQ(nullptr, t.GetFilter());
    // Applying finishes the pass; cancelling ends it unfinished.
    EXPECT_EQ(apply ? 10 : 8, ran);
    EXPECT_EQ(apply ? FILTER_DONE : FILTER_MORE, endResult);
  }
}

// The alert depends on both the render answer and the kind of import: a nonzero answer raises one
// alert, except for layout data.
TEST(TransformLife, ImportRenderFailuresShowTheirAlerts) {
  struct Case {
    int answer, kind, alerts;
  } cases[] = {{0, CReadImageInfo::KIND_IMAGE_FILE, 0},
               {1, CReadImageInfo::KIND_IMAGE_FILE, 1},
               {2, CReadImageInfo::KIND_LAYERED_FILE, 1},
               {2, CReadImageInfo::KIND_LAYOUT, 0}};  // layout data is not rendered here
  for (const Case &c : cases) {
    // Combines answer and kind into one number so that a failing case can be told apart.
    SCOPED_TRACE(c.answer * 10 + c.kind);
    LifePage p;
    AlertCounter alerts;
    auto *import = new CReadImageInfo;
    import->kind = c.kind;
    import->renderAnswer = c.answer;
    p.page.handler->SetReadImageInfo(import);
    CTransform t(&p.page.view);
    ASSERT_EQ(1, t.Begin(p.Targets(), 1, 0, 0));
    t.UpdatePreview(1, 1, 1, 0);
    // UpdatePreview updates the import in the branch that draws into the targets; with a floating
    // preview that branch is not taken and the count stays 0.
    EXPECT_EQ(t.IsFloatingPreview() ? 0 : 1, import->imageUpdates);
    t.End(1, 0);
    EXPECT_EQ(c.alerts, alertsShown);
    // The import does not outlive the transform: the handler has dropped it once End returns.
    EXPECT_EQ(nullptr, p.page.handler->GetReadImageInfo());
  }
}

TEST(TransformLife, MeshFloatingPreviewCompletesOverSeveralFirings) {
  // Large enough that the warp cannot finish in one slice under the fake clock.
  LifePage p(1200);
  p.ink->GetOffscreenImage()->RectFill(UCRect(0, 0, 1200, 1200), 0, 0xFF303030u);
  CTransform t(&p.page.view);
  t.SetClock(TenMsClock);
  t.SetMode(TRANSFORM_MODE_MESH);
  ASSERT_EQ(1, t.Begin(p.Targets(), 1, 0, 0));
  ASSERT_TRUE(t.IsFloatingPreview());
  t.GetMesh()->SetGrid(3, 3);
  t.GetMesh()->MovePoint(4, 10, 10);
  t.UpdatePreview(1, 9, 1, 0);
  int firings = 0;
  // The cap of 100 firings turns a render that never finishes into a failure below instead of an
  // endless loop.
  while (t.GetMesh()->GetRenderState().busy && firings < 100) {
    t.OnPreviewTimer();
    ++firings;
  }
  EXPECT_GT(firings, 1);
  EXPECT_EQ(0, t.GetMesh()->GetRenderState().busy);
  // The warped image is all there: the moved centre carries the content with it.
  EXPECT_EQ(0xFFu, PagePixel(t.GetFloatingLayer(), 610, 610) >> 24);
  t.End(0, 0);
}

}  // namespace

namespace {

// Fingerprints a displacement map by the two signed offsets of each pixel.
uint64_t MapHash(UCVOffscreen *map) {
  uint64_t hash = 1469598103934665603ull;
  UCVOffscreenAutoLock lock(map, 0);
  for (int y = 0; y < map->GetHeight(); ++y)
    for (int x = 0; x < map->GetWidth(); ++x) {
      map->MoveCursor(x, y);
      int16_t dx = 0, dy = 0;
      static_cast<QVDistortionOffscreen *>(map)->GetDistortPixel(dx, dy);
      // dx fills the lower 16 bits and dy the upper 16, so exchanged offsets hash differently: (3,
      // 4) gives 262147. The casts to uint16_t stop a negative offset from spreading its sign over
      // the other half.
      hash = (hash ^ uint16_t(dx) ^ (uint32_t(uint16_t(dy)) << 16)) * 1099511628211ull;
    }
  return hash;
}

// Follows the first stroke in the store, the single one the test adds; (-1, -1) stands for an
// empty store.
UCPoint VectorTail(QVVectorV4Layer *layer) {
  QVVStroke *s = layer->GetDataBase()->GetStroke().GetHead();
  return s ? s->GetTailPoint() : UCPoint(-1, -1);
}

// Covers what pixel layers do not have: stroke coordinates and a tone layer's displacement map.
// Both layers go through one transform, and undo must bring back strokes, pixels, map and
// selection together.
TEST(TransformLife, VectorAndToneLayersApplyUndoAndRedo) {
  TestPage page(200, 200);
  auto *vector = dynamic_cast<QVVectorV4Layer *>(page.Add(QVKIND_VECTOR_V4, -1, 0, 2));
  ASSERT_NE(nullptr, vector);
  {
    QVVec4DataBase *store = vector->GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 1;
    // Stroke coordinates are in sixteenths of a pixel, so this line runs from (30, 40) to (60,
    // 40).
    const UCPoint a(30 * 16, 40 * 16), b(60 * 16, 40 * 16);
    QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&ph), 16, 0xFF000000, nullptr);
    // The control point is the midpoint, which keeps the curve straight.
    s->AddCurve(a, (a + b) / 2);
    s->SetTailPoint(b);
    s->RecalcRect();
    // Added to the search after RecalcRect, so the stroke's bounds are already up to date.
    vector->GetSearch()->AddStrokeDirect(s);
  }
  auto *tone = dynamic_cast<QVToneLayer *>(page.Add(QVKIND_TONE, -1, 0, 8));
  ASSERT_NE(nullptr, tone);
  tone->GetOffscreenImage()->RectFill(UCRect(20, 20, 80, 80), 0, 0xFF404040u);
  // The map has the same size as the tone layer, so a pixel and its offset share coordinates.
  tone->SetDistortionOffscreen(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), tone->GetWidth(), tone->GetHeight(), 600));
  {
    UCVOffscreenAutoLock lock(tone->GetDistortionOffscreen(), 1);
    tone->GetDistortionOffscreen()->MoveCursor(50, 50);
    // A single nonzero offset inside the selection gives the map something that visibly moves; an
    // all-zero map would hash alike before and after.
    static_cast<QVDistortionOffscreen *>(tone->GetDistortionOffscreen())->SetDistortPixelRangeCheck(3, 4);
  }
  CSelectArea *area = page.handler->GetSelectArea();
  ASSERT_TRUE(area->CreateMaskLayers(1));
  area->SelectRect(&page.view, UCRect(10, 10, 90, 90), SELECT_NEW, 0, 0);
  UCRect selectedBefore;
  // Kept to show that undo restores the selection as well.
  area->GetRect(selectedBefore, 0);

  const UCPoint tailBefore = VectorTail(vector);
  const uint64_t toneBefore = PageHash(tone, 200, 200), mapBefore = MapHash(tone->GetDistortionOffscreen());
  UCTArray<QVLayer *> targets;
  targets.Add(vector);
  targets.Add(tone);
  CTransform t(&page.view);
  ASSERT_EQ(1, t.Begin(targets, 1, 0, 0));
  t.MoveBy(100, 50);
  t.UpdatePreview(1, 1, 1, 0);
  t.RenderFinalLayers();
  t.End(1, 0);
  const UCPoint tailAfter = VectorTail(vector);
  // A move of (100, 50) pixels is (1600, 800) in sixteenths.
  EXPECT_EQ(UCPoint(tailBefore.x + 1600, tailBefore.y + 800), tailAfter);
  const uint64_t toneAfter = PageHash(tone, 200, 200), mapAfter = MapHash(tone->GetDistortionOffscreen());
  EXPECT_NE(toneBefore, toneAfter);
  EXPECT_NE(mapBefore, mapAfter);

  CDoManager *history = page.handler->GetDoManager();
  // Both layers share one group, so a single undo takes the whole transform back.
  ASSERT_EQ(1, history->GetCount());
  history->Undo(&page.view, 0);
  EXPECT_EQ(tailBefore, VectorTail(vector));
  EXPECT_EQ(toneBefore, PageHash(tone, 200, 200));
  EXPECT_EQ(mapBefore, MapHash(tone->GetDistortionOffscreen()));
  UCRect selected;
  area->GetRect(selected, 0);
  EXPECT_EQ(selectedBefore, selected);
  history->Redo(&page.view, 0);
  EXPECT_EQ(tailAfter, VectorTail(vector));
  EXPECT_EQ(toneAfter, PageHash(tone, 200, 200));
  EXPECT_EQ(mapAfter, MapHash(tone->GetDistortionOffscreen()));
}

}  // namespace

namespace {

TEST(TransformLife, WaitingForTheTransformEndsOnQuit) {
  LifePage p;
  CPageDocHandler *h = p.page.handler;
  EXPECT_EQ(1, h->WaitTransform());  // nothing open
  p.page.Layers().SetCurrentLayer(p.ink, 0, 0);
  // The last arguments differ from the other starts in this file's handler test, yet the transform
  // stays open for the wait.
  ASSERT_EQ(1, h->StartTransform(&p.page.view, TRANSFORM_MODE_FREE, 1, 0, 1, nullptr, 0, nullptr, nullptr));
  // Posted in advance, because the wait runs on this same thread and nothing else here would end
  // it.
  PostQuitMessage(3);
  // 0 tells an interrupted wait from a finished one, which answers 1.
  EXPECT_EQ(0, h->WaitTransform());
  // The quit is passed on to the loop outside.
  MSG m;
  // Removing the message also keeps the quit from reaching later tests on this thread.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
  EXPECT_EQ(3, static_cast<int>(m.wParam));
  // The quit ended the wait and not the transform, so it is cancelled here.
  h->EndTransform(0, 1);
}

}  // namespace

TEST(TransformLife, AKeptFilterTransformRemembersItsDitherSwitchAndACancelledOneDoesNot) {
  UCTestFolder folder;
  const UCFilePath root = folder.PathOf();
  // Points the stored filter settings at the test's own folder, which starts without a saved
  // value.
  CFilterDlgData::SetDefaultRoot(&root);
  // Answers -1 when the key cannot be opened, which tells a setting never saved from one saved as
  // 0.
  const auto stored = [&root]() {
    UCRegKey reg;
    int32_t v = -1;
    if (reg.Open(root, "Data\\DistortionTransform", UCRegKey::kRead)) reg.GetValue(v, "DistortionDither");
    return v;
  };
  LifePage p;
  p.page.Layers().SetCurrentLayer(p.ink, 0, 0);
  CPageDocHandler *h = p.page.handler;
  int ran = 0, endResult = -1;
  // Cancel has to come first: once the applied round has stored 1, a cancelled round could no
  // longer show that nothing was written.
  for (int apply : {0, 1}) {
    SCOPED_TRACE(apply);
    ASSERT_EQ(1, h->StartTransform(&p.page.view, TRANSFORM_MODE_FREE, 1, 0, 1, nullptr, 1, nullptr, nullptr));
    auto *filter = new WatchedFilter(&ran, &endResult);
    // The switch is set on the filter directly, so a stored 1 can come from nowhere but the end of
    // the transform.
    filter->ditherSwitch = 1;
    h->GetTransform()->SetFilter(filter);
    h->EndTransform(apply, 1);
    EXPECT_EQ(apply ? 1 : -1, stored());
  }
  // Puts the default root back so that later tests do not read or write this folder.
  CFilterDlgData::SetDefaultRoot(nullptr);
}
