/*
 * Runs the control against a real page, view and undo history. ControlPage builds them; the tests
 * link a folder through SelectLayer, change the scene or the rulers, and then look at pixels, the
 * folder's stored bytes, the history count or the link. DirectRender supplies the expected picture
 * by drawing the same scene without the dirty-rectangle path, and Block supplies the bytes that
 * undo and redo must restore exactly. History counts are absolute, so steps made earlier in a test
 * are part of the later numbers.
 */
#include "app/3d/c3dltcontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/3d/c3dltimport.h"
#include "app/3d/lock3d.h"
#include "app/3d/testsupport/z3dscenefixture.h"
#include "app/3d/z3ddata.h"
#include "app/3d/z3dfilterdata.h"
#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3drender.h"
#include "app/3d/z3dscene.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvaliasid.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace c3dltcontrol_test {

namespace {

// A 300 x 200 page at 600 dpi in a page view with its controls: a raster layer and 3D layout folders,
// the first over a 32-bit preview layer.
struct ControlPage {
  // The order matters: the layout callbacks are set before a layout folder exists, the handler
  // gets its page before the view is attached to it, and the control is looked up last, once the
  // view has one.
  ControlPage() {
    // A static initialiser runs once per process, so each later ControlPage reuses the same
    // virtual memory; IsCreated covers the case that other tests of the program made it already.
    static const bool memory = [] {
      if (!ucGetVirtualMemory()->IsCreated())
        ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
      return true;
    }();
    (void)memory;
    QV3DLTLayerInfo::SetCallBack(Get3DLTExpandCallBack(), Get3DLTFreeCallBack(), Get3DLTThirdCallBack());
    Init3DPreviewLock();
    page = new QVPageDocument;
    qvTestGeometry(*page, 300, 200);
    handler.SetDocument(page);
    raster = qvAddLayer(*page, QVKIND_RASTER_V3, 8, "raster");
    preview = qvAddLayer(*page, QVKIND_RASTER_V3, 32, "preview", 1);
    // The id must exist before the folder below stores it, as the folder refers to its preview by
    // id and not by pointer.
    preview->CreateAliasID();
    folder = AddFolder("layout");
    folder->Get3DLTLayerInfo().SetPreviewLayerID(preview->GetAliasID());
    view.AttachDocHandler(&handler);
    control = Find3DLTControl(&view);
  }
  // The view is detached while handler and page are still alive. The callbacks are static state
  // shared by the whole process, so they are reset for whatever test runs next.
  ~ControlPage() {
    view.DetachDocHandler();
    QV3DLTLayerInfo::SetCallBack(nullptr, nullptr, nullptr);
  }
  QVFolderLayer *AddFolder(const char *name) {
    auto *f = static_cast<QVFolderLayer *>(qvAddLayer(*page, QVKIND_FOLDER, 8, name));
    f->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
    f->Set3DLTFrameRect(UCRect(0, 0, 300, 200));
    return f;
  }
  // A cube filling much of the view, added to the linked scene.
  TZ3DObject *AddCube() {
    // Needs a linked folder, as the scene is used without a check. The change is not marked with
    // SetModified; a test that wants the cube in the stored block does so itself.
    TZ3DScene *scene = control->link.GetScene();
    TZ3DObject *o = scene->AddObject();
    AddCubeMesh(*o, -6, 6);
    return o;
  }
  CDoManager &History() { return *handler.GetDoManager(); }
  // Copies the layout's stored bytes, so later changes cannot alter a saved state. A layout
  // without data gives an empty vector, which can be compared like the rest.
  std::vector<unsigned char> Block(QVFolderLayer *f) {
    UCHandle h;
    f->Get3DLTLayerInfo().GetHandle(h);
    if (!h.IsValid()) return {};
    const auto *p = static_cast<const unsigned char *>(h);
    return std::vector<unsigned char>(p, p + h.GetMemSize());
  }

  // Declared first, so it is built before and destroyed after the handler and the view.
  QVTestMain main;
  CPageDocHandler handler;
  QVPageDocument *page = nullptr;
  QVLayer *raster = nullptr;
  QVLayer *preview = nullptr;
  QVFolderLayer *folder = nullptr;
  CPageView view;
  C3DLTControl *control = nullptr;
};

// The frame of the scene rendered straight into an image of the preview layer's size.
std::vector<uint32_t> DirectRender(ControlPage &p, const UCRect &work) {
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32),
                                                                 UCVOffscreen::DeleteOffscreen);
  // Same size and resolution as the preview layer, so the pixels of both can be compared index by
  // index.
  image->Create(ucGetVirtualMemory(), p.preview->GetWidth(), p.preview->GetHeight(), p.preview->GetResolution());
  image->Lock(-1, -1, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      // White with a zero top byte stands for pixels nothing has drawn; the preview layer's
      // undrawn pixels must hold the same value for the comparison to succeed.
      const uint32_t untouched = 0x00FFFFFF;
      std::memcpy(image->GetCurrentAddress(), &untouched, 4);
    }
  image->Unlock();
  p.control->UpdateProjection();
  RenderPreviewRect(*p.control->link.GetScene(), *p.control->link.GetPreviewSettings(), work,
                    p.control->GetOutlineWidth(), p.control->showGrids, *image);
  return Z3DImagePixels(image.get());
}

UCRect FrameOf(ControlPage &p) {
  UCRect frame;
  p.control->link.GetFrameRect(frame, p.preview);
  return frame & UCRect(0, 0, p.preview->GetWidth(), p.preview->GetHeight());
}

TEST(C3DLTControl, TheViewHoldsOneInItsLayoutSlot) {
  ControlPage p;
  ASSERT_NE(p.control, nullptr);
  EXPECT_EQ(p.control->pageView, &p.view);
  EXPECT_EQ(Find3DLTControl(nullptr), nullptr);
}

TEST(C3DLTControl, AnEmptyPreviewIsRenderedOverItsWholeFrameThenOnlyWhereDirty) {
  ControlPage p;
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  TZ3DObject *cube = p.AddCube();
  ASSERT_TRUE(p.preview->GetOffscreenImage()->IsExtentEmpty());
  // Far too small to reach the middle of the page. Because the image has no extent yet, the
  // control has to pass over it and draw the whole frame.
  p.control->dirtyRect = UCRect(0, 0, 4, 4);
  p.control->UpdateRendering(0, 0);
  EXPECT_TRUE(p.control->dirtyRect.IsRectEmpty());
  ASSERT_FALSE(p.preview->GetOffscreenImage()->IsExtentEmpty());
  const std::vector<uint32_t> first = Z3DImagePixels(p.preview->GetOffscreenImage());
  EXPECT_EQ(first, DirectRender(p, FrameOf(p)));
  // Row 100, column 150 of a 300-pixel-wide image, index 30150: the middle of the page.
  const uint32_t centre = first[size_t(100 * 300 + 150)];
  EXPECT_NE(centre, 0x00FFFFFFu);  // the cube is there

  // Once drawn, a change renders only the dirty part.
  cube->SetTranslation({4, 0, 0});
  // Only the left half is declared stale: columns 0 to 149 must show the moved cube, columns 150
  // to 299 the earlier picture.
  p.control->dirtyRect = UCRect(0, 0, 150, 200);
  p.control->UpdateRendering(0, 0);
  const std::vector<uint32_t> second = Z3DImagePixels(p.preview->GetOffscreenImage());
  const std::vector<uint32_t> moved = DirectRender(p, FrameOf(p));
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 300; x += 7) {
      const size_t i = size_t(y * 300 + x);
      ASSERT_EQ(second[i], x < 150 ? moved[i] : first[i]) << x << "," << y;
    }
  EXPECT_EQ(p.preview->IsVisibility(), 1);
}

TEST(C3DLTControl, InvalidatingAnObject) {
  ControlPage p;
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  TZ3DObject *cube = p.AddCube();
  p.control->UpdateProjection();
  ASSERT_TRUE(cube->allCornersVisible);
  // With outlines off the width is 0 and the margin 1, so the ASSERT_GT below could not hold.
  p.control->link.GetPreviewSettings()->renderFlags |= Z3D_RENDER_OUTLINES;
  const int grow = p.control->GetOutlineWidth() + 1;
  ASSERT_GT(grow, 1);
  p.control->InvalidateObject(cube, 0, 1);
  UCRect want = cube->screenRect;
  want.InflateRect(grow, grow);
  EXPECT_EQ(p.control->dirtyRect, want);

  // Corners out of sight: the whole frame.
  p.control->dirtyRect.SetRectEmpty();
  // Set by hand after the projection. InvalidateObject does not project again, so the flag stays
  // as it is; InvalidateObjectAt would project first.
  cube->allCornersVisible = 0;
  p.control->InvalidateObject(cube, 0, 1);
  UCRect frame;
  p.control->link.GetFrameRect(frame, p.preview);
  EXPECT_EQ(p.control->dirtyRect, frame);

  // An auxiliary object is skipped when asked.
  p.control->dirtyRect.SetRectEmpty();
  cube->auxiliary = 1;
  p.control->InvalidateObject(cube, 0, 1);
  EXPECT_TRUE(p.control->dirtyRect.IsRectEmpty());
}

TEST(C3DLTControl, FinishingAnEdit) {
  ControlPage p;
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  p.AddCube();
  p.control->UpdateRendering(0, 0);
  const std::vector<unsigned char> before = p.Block(p.folder);

  // Applied with the whole scene: the whole scene is drawn and the step recorded.
  p.control->BeginUndo(13030);
  p.control->link.GetScene()->objects[0]->SetTranslation({-3, 0, 0});
  // Set by hand, since BeginUndo does not set it and FinishEdit returns at once without it.
  p.control->editPending = 1;
  p.control->editRecord.wholeScene = 1;
  p.control->editRecord.objectIds = {1, 2};  // not the scene's count: the changed flags are not read
  p.control->editRecord.changed = {1, 1};
  p.control->editPoints.push_back(UCPointD(1, 1));
  p.control->FinishEdit(1);
  EXPECT_EQ(p.control->editPending, 0);
  EXPECT_EQ(p.control->editRecord.wholeScene, 0);
  EXPECT_TRUE(p.control->editRecord.objectIds.empty());
  EXPECT_TRUE(p.control->editPoints.empty());
  EXPECT_EQ(p.control->pendingUndo, nullptr);
  // One step and not two: the preview layer already existed, so drawing recorded no creation.
  EXPECT_EQ(p.History().GetCount(), 1);
  EXPECT_EQ(Z3DImagePixels(p.preview->GetOffscreenImage()), DirectRender(p, FrameOf(p)));

  // Dropped: nothing recorded. Not pending: nothing happens at all.
  p.control->BeginUndo(13030);
  p.control->editPending = 1;
  p.control->FinishEdit(0);
  EXPECT_EQ(p.control->pendingUndo, nullptr);
  EXPECT_EQ(p.History().GetCount(), 1);
  p.control->BeginUndo(13030);
  // Without editPending this call leaves the item alone, which is why the test discards it itself
  // afterwards.
  p.control->FinishEdit(1);
  EXPECT_NE(p.control->pendingUndo, nullptr);
  p.control->DiscardPendingUndo();

  // The recorded step brings the block back byte for byte.
  p.History().Undo(&p.view, 1);
  EXPECT_EQ(p.Block(p.folder), before);
}

TEST(C3DLTControl, RulersFollowTheScene) {
  ControlPage p;
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  UCTArray<UCPointD> points;
  points.Add(UCPointD(100, 50));
  points.Add(UCPointD(200, 60));
  points.Add(UCPointD(150, 150));
  ASSERT_NE(p.control->link.AddRulerObject(points, "ruler", 1), nullptr);
  QV3DLTRulerInfo &rulers = p.folder->Get3DLTLayerInfo().GetRulerInfo();
  // Two rulers that belong to no object of the scene; SyncRulers must remove them, leaving 1.
  rulers.GetNewLineRuler();
  rulers.GetNewLineRuler();

  // The line rulers are made anew from the scene's ruler objects.
  ASSERT_EQ(p.control->SyncRulers(), 1);
  ASSERT_EQ(rulers.GetLineRulerCount(), 1);
  QVRulerObject *line = rulers.GetLineRuler(0);
  EXPECT_EQ(line->GetValue(), 1);
  ASSERT_EQ(line->GetVertexCount(), 3);
  // Ruler space is 9600 per inch; the page is at 600 dpi and the preview layer at its origin.
  EXPECT_NEAR(line->GetVertex(0).point.x, 100 * 16.0, 16.0);
  EXPECT_NEAR(line->GetVertex(0).point.y, 50 * 16.0, 16.0);

  // The scene's vanishing points land in the layout's perspective ruler, in use, in ruler space.
  auto *vanish = dynamic_cast<QVRulerVanishV3 *>(rulers.GetVanisihRulerDirect());
  ASSERT_NE(vanish, nullptr);
  TZ3DScene *scene = p.control->link.GetScene();
  // Counts visible points only, because SyncRulers packs them from slot 0 and leaves no gaps for
  // hidden ones.
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    if (!scene->vanishingVisible[i]) continue;
    QVRulerVanishV3::_POINT info;
    vanish->GetVanishPointInfo(info, n++);
    EXPECT_EQ(info.inUse, 1);
    EXPECT_NEAR(info.position.x, scene->vanishingPoints[i].x * 16.0, 1e-6);
    EXPECT_NEAR(info.position.y, scene->vanishingPoints[i].y * 16.0, 1e-6);
  }
  EXPECT_GT(n, 0);
}

TEST(C3DLTControl, MakingThePreviewLayerIsOneStepWhoseUndoRemovesIt) {
  ControlPage p;
  QVFolderLayer *bare = p.AddFolder("bare");
  p.control->SelectLayer(bare, 0, nullptr, 0, 0);
  ASSERT_EQ(p.control->link.GetPreviewLayer(), nullptr);
  p.control->UpdateRendering(0, 0);  // not asked to make one
  EXPECT_EQ(p.control->link.GetPreviewLayer(), nullptr);
  // Nothing is dirty at this point. A layer just made takes its whole frame as the area to draw,
  // so the image has an extent afterwards.
  p.control->UpdateRendering(0, 1);
  QVLayer *made = p.control->link.GetPreviewLayer();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetBitCount(), 32);
  EXPECT_FALSE(made->GetOffscreenImage()->IsExtentEmpty());
  ASSERT_EQ(p.History().GetCount(), 1);
  p.History().Undo(&p.view, 1);
  EXPECT_FALSE(p.page->GetLayerArray()->IsContainLayer(made));
  // Besides the layer, the id stored in the folder has to go back to none, or the folder would
  // refer to a layer no longer in the page.
  EXPECT_FALSE(bare->Get3DLTLayerInfo().GetPreviewLayerID().IsCreatedID());
  EXPECT_EQ(p.control->link.GetPreviewLayer(), nullptr);
}

TEST(C3DLTControl, RefreshingAFolderRendersItAndKeepsTheLink) {
  ControlPage p;
  QVLayer *otherPreview = qvAddLayer(*p.page, QVKIND_RASTER_V3, 32, "other preview", 1);
  otherPreview->CreateAliasID();
  QVFolderLayer *other = p.AddFolder("other");
  other->Get3DLTLayerInfo().SetPreviewLayerID(otherPreview->GetAliasID());
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);

  // The control is linked to p.folder while another folder is refreshed: only the other's preview
  // may get pixels, and the link must come back.
  Refresh3DLTControl(&p.view, other, 0);
  EXPECT_FALSE(otherPreview->GetOffscreenImage()->IsExtentEmpty());
  EXPECT_TRUE(p.preview->GetOffscreenImage()->IsExtentEmpty());
  EXPECT_EQ(p.control->link.GetFolder(), p.folder);
  EXPECT_EQ(p.control->busyCount, 0);

  Refresh3DLTControl(&p.view, p.folder, 0);
  EXPECT_FALSE(p.preview->GetOffscreenImage()->IsExtentEmpty());
  EXPECT_EQ(p.control->link.GetFolder(), p.folder);
  Refresh3DLTControl(&p.view, nullptr, 0);
  EXPECT_EQ(p.control->link.GetFolder(), p.folder);

  // A frame-area undo of the layout draws its new frame.
  CDoItemLayerFrameArea record(&p.handler, p.folder);
  // The record was taken with the 300 x 200 frame. Shrinking after that gives Undo something to
  // restore, and the redraw has to come from Undo, as the test makes no other call for it.
  p.folder->SetFrameArea(UCRect(0, 0, 10, 10));
  UNDO_REPORT report;
  report.view = &p.view;
  record.Undo(report);
  EXPECT_EQ(Z3DImagePixels(p.preview->GetOffscreenImage()), DirectRender(p, FrameOf(p)));
}

// A ruler kind whose line form cannot be made.
struct FailingRuler : QVRulerObject {
  // Kind 1 is one that Add3DLTRulerObjects turns into a line, so the exception is reached; kind 0
  // would be used directly.
  FailingRuler() : QVRulerObject(RulerObjectType(1)) {}
  QVRulerObject *RulerFreeToLine() const override { throw std::runtime_error("no line"); }
};

TEST(C3DLTControl, RulerObjectsAreOneUndoStep) {
  ControlPage p;
  // Linked once, the layout holds its defaults in its block.
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  p.control->UpdateRendering(0, 0);
  // Linked to the raster layer, the control holds no folder, so the link restored by the calls
  // below must be null.
  p.control->SelectLayer(p.raster, 0, nullptr, 0, 0);
  const std::vector<unsigned char> before = p.Block(p.folder);
  const std::vector<uint32_t> shown = Z3DImagePixels(p.preview->GetOffscreenImage());

  // Kinds other than 0, 1 and 10 add nothing, but the step is still recorded.
  QVRulerObject *kind2 = QVRuler::CreateRulerObject(RulerObjectType(2));
  ASSERT_NE(kind2, nullptr);
  std::unique_ptr<QVRulerObject> own2(kind2);
  Add3DLTRulerObjects(&p.view, p.folder, {kind2});
  EXPECT_EQ(p.History().GetCount(), 1);
  EXPECT_EQ(p.control->link.GetFolder(), nullptr);  // linked as before: nothing
  // The state the first undo below must return to; the bytes in before are reached only by the
  // second.
  const std::vector<unsigned char> afterNothing = p.Block(p.folder);

  std::unique_ptr<QVRulerObject> line(QVRuler::CreateRulerObject(RulerObjectType(0)));
  // Ruler space at 600 dpi has 16 units per page pixel, so this is page point (100, 50).
  line->AddVertex(UCPointD(100 * 16.0, 50 * 16.0));
  line->AddVertex(UCPointD(200 * 16.0, 150 * 16.0));
  line->SetValue(1);
  // The kind 2 ruler adds nothing, so the scene ends with one object while the history gains one
  // step.
  Add3DLTRulerObjects(&p.view, p.folder, {line.get(), kind2});
  EXPECT_EQ(p.History().GetCount(), 2);
  EXPECT_EQ(p.control->busyCount, 0);
  const std::vector<unsigned char> after = p.Block(p.folder);
  EXPECT_NE(after, before);
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  TZ3DScene *scene = p.control->link.GetScene();
  ASSERT_EQ(scene->objects.size(), 1u);
  EXPECT_EQ(scene->objects[0]->rulerValue, 1);
  EXPECT_EQ(p.folder->Get3DLTLayerInfo().GetRulerInfo().GetLineRulerCount(), 1);
  // Ruler objects are guides, not drawn: the preview stays as it was.
  EXPECT_EQ(Z3DImagePixels(p.preview->GetOffscreenImage()), shown);

  p.History().Undo(&p.view, 1);
  EXPECT_EQ(p.Block(p.folder), afterNothing);
  p.History().Undo(&p.view, 1);
  EXPECT_EQ(p.Block(p.folder), before);
  p.History().Redo(&p.view, 1);
  p.History().Redo(&p.view, 1);
  EXPECT_EQ(p.Block(p.folder), after);

  // A failure after the step was prepared leaves nothing pending and records nothing.
  FailingRuler failing;
  // RulerFreeToLine runs after BeginUndo and with busyCount raised, so this exercises both
  // destructors: the guard drops the item, BusyDown lowers the count.
  EXPECT_THROW(Add3DLTRulerObjects(&p.view, p.folder, {&failing}), std::runtime_error);
  EXPECT_EQ(p.control->pendingUndo, nullptr);
  EXPECT_EQ(p.control->busyCount, 0);
  EXPECT_EQ(p.History().GetCount(), 2);
}

TEST(C3DLTControl, RenderAndActivation) {
  ControlPage p;
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  TZ3DScene *scene = p.control->link.GetScene();
  QV3DLTRulerInfo &rulers = p.folder->Get3DLTLayerInfo().GetRulerInfo();
  rulers.GetNewLineRuler();
  // Moves the layer only; the scene's shift does not change until Render syncs it.
  p.preview->SetOffset(UCPoint(30, 0));
  const UCPointD shift = scene->shift;
  p.control->Render(0);
  EXPECT_NE(scene->shift.x, shift.x);  // the offset follows the layer
  EXPECT_EQ(rulers.GetLineRulerCount(), 1);  // but nothing else is done
  p.control->Render(1);
  EXPECT_EQ(rulers.GetLineRulerCount(), 0);

  // Activation links the folder of the current layer; deactivation changes nothing.
  p.control->SelectLayer(p.raster, 0, nullptr, 0, 0);
  // The current layer is the preview, not the folder, so activation has to find the layout through
  // the layer above it in the indentation. Switching through the layer array alone does not relink
  // the control, hence the null folder until then.
  p.page->GetLayerArray()->SetCurrentLayer(p.preview, 0, 0);
  p.control->OnViewActivate(0);
  EXPECT_EQ(p.control->link.GetFolder(), nullptr);
  p.control->OnViewActivate(1);
  EXPECT_EQ(p.control->link.GetFolder(), p.folder);
  // Its own switches are not followed.
  p.page->GetLayerArray()->SetCurrentLayer(p.raster, 0, 0);
  ++p.control->busyCount;
  p.control->FollowCurrentLayer();
  EXPECT_EQ(p.control->link.GetFolder(), p.folder);
  --p.control->busyCount;
  p.control->FollowCurrentLayer();
  EXPECT_EQ(p.control->link.GetFolder(), nullptr);
}

TEST(C3DLTControl, AGoneFolderIsLetGo) {
  ControlPage p;
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  ASSERT_NE(p.control->link.GetScene(), nullptr);
  p.page->GetLayerArray()->ForceDelete(p.folder, 0);
  // Taken out, not freed: the test frees it, while its data's free routine is still set.
  const std::unique_ptr<QVLayer> gone(p.folder);
  // The unique_ptr owns the folder now. Declared after p, it is destroyed before the fixture
  // resets the callbacks.
  p.folder = nullptr;
  EXPECT_EQ(p.control->ReleaseGoneLayers(&p.view), 1);
  EXPECT_EQ(p.control->link.GetFolder(), nullptr);
  // A layer outside a layout gives a null target: there is no scene to draw, and the call must
  // still run to its end with the folder gone.
  Refresh3DLTControl(&p.view, p.raster, 0);
}

TEST(C3DLTControl, AnotherControlInTheSlotMakesTheEntryPointsDoNothing) {
  ControlPage p;
  // p.control still points at the control that was in the slot, so the test does not use it from
  // here on.
  p.view.SetControlLayer(PAGEVIEW_CONTROL_BITMAP, new CBitmapControl(p.page));
  EXPECT_EQ(Find3DLTControl(&p.view), nullptr);
  std::unique_ptr<QVRulerObject> line(QVRuler::CreateRulerObject(RulerObjectType(0)));
  line->AddVertex(UCPointD(0, 0));
  Refresh3DLTControl(&p.view, p.folder, 1);
  Refresh3DLTLayer(&p.view, p.folder);
  Add3DLTRulerObjects(&p.view, p.folder, {line.get()});
  EXPECT_TRUE(p.preview->GetOffscreenImage()->IsExtentEmpty());
  EXPECT_EQ(p.History().GetCount(), 0);
  EXPECT_TRUE(p.folder->Get3DLTLayerInfo().IsEmpty());
}

TEST(C3DLTControl, TheUndoGuard) {
  ControlPage p;
  p.control->SelectLayer(p.folder, 0, nullptr, 0, 0);
  {
    // The inner block makes the guard's destructor run before the check. Armed and not committed,
    // it drops the item.
    C3DLTControlRegisterUndo guard(p.control);
    p.control->BeginUndo(13030);
    guard.armed = 1;
  }
  EXPECT_EQ(p.control->pendingUndo, nullptr);
  {
    C3DLTControlRegisterUndo guard(p.control);
    p.control->BeginUndo(13030);
    guard.armed = 1;
    p.control->CommitUndo();
    guard.committed = 1;
  }
  EXPECT_EQ(p.History().GetCount(), 1);
}

}  // namespace

TEST(C3DLTControl, AnImportedLayoutIsOneStepOverItsRenderedPreview) {
  ControlPage p;
  TZ3DScene scene;
  AddCubeMesh(*scene.AddObject(), -6, 6);
  TZ3DPreviewSettings settings;
  TZ3DPreviewExtra extra;
  settings.SetDefaults();
  extra.SetDefaults();
  UCHandle block;
  // The block is written from a scene of its own, with no control involved, so the import starts
  // from stored data alone.
  ASSERT_EQ(Write3DSceneToHandle(block, scene, settings, extra), 1);
  QVLayerArray *layers = p.page->GetLayerArray();
  const int before = layers->GetCount();

  QVFolderLayer *made = Import3DLayout(&p.view, block, "box");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(QVFolderLayer::LayerTo3DLTLayer(made), made);
  EXPECT_EQ(layers->GetCurrentLayer(), made);
  EXPECT_EQ(layers->GetCount(), before + 2);
  QVLayer *preview = made->Find3DPreviewLayer();
  ASSERT_NE(preview, nullptr);
  const std::vector<uint32_t> rendered = Z3DImagePixels(preview->GetOffscreenImage());
  ASSERT_FALSE(rendered.empty());
  // The cube shows: not every pixel is the untouched white.
  EXPECT_NE(std::count(rendered.begin(), rendered.end(), rendered.front()), std::ptrdiff_t(rendered.size()));
  EXPECT_EQ(p.control->link.GetFolder(), made);
  ASSERT_EQ(p.History().GetCount(), 1);

  p.History().Undo(&p.view, 1);
  EXPECT_EQ(layers->GetCount(), before);
  EXPECT_FALSE(layers->IsContainLayer(made));
  p.History().Redo(&p.view, 1);
  // Redo puts back the same preview layer with its pixels, not a fresh copy, as the pointer
  // comparison below shows.
  EXPECT_EQ(layers->GetCount(), before + 2);
  EXPECT_EQ(made->Find3DPreviewLayer(), preview);
  EXPECT_EQ(Z3DImagePixels(preview->GetOffscreenImage()), rendered);

  // An empty block is no layout.
  EXPECT_EQ(Import3DLayout(&p.view, UCHandle(), "none"), nullptr);
  EXPECT_EQ(layers->GetCount(), before + 2);

  // Each layout's preview is named apart from every other layer of the page.
  std::set<std::string> names;
  // The same name three times; with the first import, put back by redo, four previews are on the
  // page. A set drops repeated names, so a size of 4 proves them distinct.
  for (int i = 0; i < 3; ++i) {
    QVFolderLayer *next = Import3DLayout(&p.view, block, "box");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->Find3DPreviewLayer(), nullptr);
    names.insert(static_cast<const char *>(next->Find3DPreviewLayer()->GetName()));
  }
  names.insert(static_cast<const char *>(preview->GetName()));
  EXPECT_EQ(names.size(), 4u);
}

TEST(C3DLTControl, DraggingMovesTheObjectUnderThePointerOrTurnsTheCameraEachOneUndoableStep) {
  ControlPage p;
  // The folder is passed as its own hint so that it becomes current whatever layer was current
  // before; the pointer methods need it to be the current layer.
  p.control->SelectLayer(p.folder, 1, p.folder, 0, 0);
  ASSERT_EQ(p.page->GetLayerArray()->GetCurrentLayer(), p.folder);
  p.AddCube();
  // Marked as changed so that blockBefore holds the cube: undoing the move must bring back a scene
  // that still has it.
  p.control->link.SetModified(1);
  p.control->UpdateRendering(0, 0);
  ASSERT_EQ(p.control->IsActive(&p.view), 1);
  TZ3DScene *scene = p.control->link.GetScene();
  p.control->UpdateProjection();
  const UCRect r = scene->objects[0]->screenRect;
  ASSERT_FALSE(r.IsRectEmpty());
  // The preview lies at the page's origin and shares its size, so screen rectangles serve as page
  // points.
  const UCPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const std::vector<uint32_t> before = Z3DImagePixels(p.preview->GetOffscreenImage());
  const std::vector<unsigned char> blockBefore = p.Block(p.folder);

  // A click records nothing.
  ASSERT_EQ(p.control->OnPress(centre, &p.view), 1);
  EXPECT_EQ(p.control->OnRelease(centre, &p.view), 0);
  EXPECT_EQ(p.History().GetCount(), 0);
  EXPECT_EQ(p.control->pendingUndo, nullptr);

  // The cube follows the pointer to the right, across the view.
  ASSERT_EQ(p.control->OnPress(centre, &p.view), 1);
  EXPECT_EQ(p.control->OnDrag(UCPoint(centre.x + 20, centre.y), &p.view), 1);
  EXPECT_EQ(p.control->OnRelease(UCPoint(centre.x + 40, centre.y), &p.view), 1);
  EXPECT_GT(scene->objects[0]->translation.x, 0.5);
  EXPECT_NEAR(scene->objects[0]->translation.y, 0, 1e-9);
  EXPECT_EQ(p.History().GetCount(), 1);
  EXPECT_NE(Z3DImagePixels(p.preview->GetOffscreenImage()), before);
  EXPECT_EQ(Z3DImagePixels(p.preview->GetOffscreenImage()), DirectRender(p, FrameOf(p)));
  p.History().Undo(&p.view, 1);
  EXPECT_EQ(p.Block(p.folder), blockBefore);
  // Undo attaches the scene anew from the stored data, so the old pointer must not be used any
  // more.
  scene = p.control->link.GetScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->objects[0]->translation.x, 0);
  EXPECT_EQ(Z3DImagePixels(p.preview->GetOffscreenImage()), before);

  // Outside the cube the camera turns round; outside the frame the pointer is not taken.
  const UCPoint corner(3, 3);
  ASSERT_EQ(p.control->ObjectAt(UCPointD(corner.x, corner.y)), nullptr);
  const TZ3DVector angles = scene->cameraAngles;
  ASSERT_EQ(p.control->OnPress(corner, &p.view), 1);
  // No OnDrag in between: the release alone must apply the movement.
  EXPECT_EQ(p.control->OnRelease(UCPoint(corner.x + 30, corner.y + 10), &p.view), 1);
  // Half a unit per pixel: 30 pixels across give 15, 10 down give 5.
  EXPECT_NEAR(scene->cameraAngles.x, angles.x + 15, 1e-9);
  EXPECT_NEAR(scene->cameraAngles.y, angles.y + 5, 1e-9);
  EXPECT_EQ(p.History().GetCount(), 1) << "the undone move gave way to the turn";
  p.History().Undo(&p.view, 1);
  scene = p.control->link.GetScene();
  EXPECT_EQ(scene->cameraAngles.x, angles.x);
  EXPECT_EQ(scene->cameraAngles.y, angles.y);
  EXPECT_EQ(p.control->OnPress(UCPoint(400, 300), &p.view), 0);

  // Not on a layer of the page other than the layout folder.
  p.page->GetLayerArray()->SetCurrentLayer(p.raster, 0, 0);
  EXPECT_EQ(p.control->OnPress(centre, &p.view), 0);
}

}  // namespace c3dltcontrol_test
