/*
 * Runs the link between a page's 3D layout folder and its expanded scene against a real page
 * document held in memory. Each test builds a fresh LayoutPage, selects the folder through the
 * link, which expands the folder's data on demand, and then checks the link, the scene and the
 * folder's layer info side by side. Several tests depend on order: the folder's block stays empty
 * until the scene is released or stored, so IsEmpty tells whether a write-back has taken place.
 * The remaining tests cover camera fitting, ruler objects and a link without a view.
 */
#include "app/3d/z3dltlink.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/3d/lock3d.h"
#include "app/3d/z3ddata.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvaliasid.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

// A 300 x 200 page at 600 dpi shown in a page view, with a raster layer and a 3D layout folder over its
// preview layer; the layer model expands 3D data through the program's callbacks.
struct LayoutPage {
  LayoutPage() {
    // The initializer of a function-level static runs once per process, so the virtual memory is
    // created by the first LayoutPage and shared by the later ones.
    static const bool memory = [] {
      ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
      return true;
    }();
    (void)memory;
    // The callbacks are in place before any layer exists, because selecting the folder later
    // expands its data through them.
    QV3DLTLayerInfo::SetCallBack(Get3DLTExpandCallBack(), Get3DLTFreeCallBack(), Get3DLTThirdCallBack());
    page = new QVPageDocument;
    qvTestGeometry(*page, 300, 200);
    handler.SetDocument(page);
    raster = qvAddLayer(*page, QVKIND_RASTER_V3, 8, "raster");
    preview = qvAddLayer(*page, QVKIND_RASTER_V3, 32, "preview", 1);
    // The preview needs its alias ID before the folder can refer to it by that ID three lines
    // below.
    preview->CreateAliasID();
    folder = static_cast<QVFolderLayer *>(qvAddLayer(*page, QVKIND_FOLDER, 8, "layout"));
    folder->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
    folder->Get3DLTLayerInfo().SetPreviewLayerID(preview->GetAliasID());
    view.AttachDocHandler(&handler);
    link.pageView = &view;
  }
  // The order matters: the link gives up its expanded data while the view is still attached and
  // the callbacks are still set. Clearing the callbacks first would leave the release without the
  // program's functions.
  ~LayoutPage() {
    link.ReleaseExpandData(1);
    view.DetachDocHandler();
    QV3DLTLayerInfo::SetCallBack(nullptr, nullptr, nullptr);
  }

  QVTestMain main;
  CPageDocHandler handler;
  QVPageDocument *page = nullptr;
  QVLayer *raster = nullptr;
  QVLayer *preview = nullptr;
  QVFolderLayer *folder = nullptr;
  CPageView view;
  TZ3DLTLink link;
};

TEST(Z3DLTLink, FolderOperations) {
  LayoutPage p;
  QVAliasID id;
  id.CreateID();
  // The ID was created just before, so the check shows that a null layer clears the caller's ID
  // and does not merely leave it untouched.
  Get3DPreviewAliasID(nullptr, id);
  EXPECT_FALSE(id.IsCreatedID());
  Get3DPreviewAliasID(p.folder, id);
  EXPECT_TRUE(id == p.preview->GetAliasID());
  Set3DRenderingAliasID(p.folder, id);
  QVAliasID back;
  Get3DRenderingAliasID(p.folder, back);
  EXPECT_TRUE(back == id);
  // Here too the variable still holds the folder's valid ID, so a raster layer must actively reset
  // it.
  Get3DRenderingAliasID(p.raster, back);
  EXPECT_FALSE(back.IsCreatedID());

  // A plain raster layer: nothing to store.
  EXPECT_EQ(Store3DLTExpandData(p.raster, 1), 1);
  // The folder's expanded scene, marked modified, is written into its block and freed.
  QV3DLTLayerInfo &info = p.folder->Get3DLTLayerInfo();
  ASSERT_EQ(p.link.SelectLayer(p.folder, 0), 1);
  ASSERT_NE(p.link.GetScene(), nullptr);
  EXPECT_EQ(info.IsModify(), 1);  // a new layout gets its defaults
  EXPECT_TRUE(info.IsEmpty());
  EXPECT_EQ(Store3DLTExpandData(p.folder, 1), 1);
  EXPECT_FALSE(info.IsEmpty());
  EXPECT_EQ(info.HaveExpandData(), 0);
  Set3DLTModified(p.folder, 1);
  EXPECT_EQ(info.IsModify(), 1);

  // The link's own mark reaches the folder, whose layer file then holds the changed layout.
  const int before = p.folder->GetModifyCount();
  ASSERT_EQ(p.link.SetModified(1), 1);
  EXPECT_GT(p.folder->GetModifyCount(), before);
  EXPECT_EQ(p.folder->IsModified(), 1);
}

TEST(Z3DLTLink, UnitScaleFromTheBaseSize) {
  LayoutPage p;
  EXPECT_EQ(p.link.GetUnitScale(), 1.0);  // nothing linked: 2 x 2
  ASSERT_EQ(p.link.SelectLayer(p.folder, 0), 1);
  // The page is 300 x 200 and the expected scale is 2 / 200 = 1/100. With the base size set to 2 x
  // 2 below, the same rule gives 2 / 2 = 1.
  EXPECT_DOUBLE_EQ(p.link.GetUnitScale(), 1.0 / 100);
  p.folder->Set3DLTBaseSize(UCLength(2, 0, 600), UCLength(2, 0, 600));
  EXPECT_EQ(p.link.GetUnitScale(), 1.0);
}

TEST(Z3DLTLink, SelectingLinksOnceAndAttachesDefaults) {
  LayoutPage p;
  EXPECT_EQ(p.link.SelectLayer(p.folder, 0), 1);
  TZ3DScene *scene = p.link.GetScene();
  ASSERT_NE(scene, nullptr);
  // SelectLayer returns 1 when the link changes and 0 when it stays as it was; the repeated call
  // must also keep the scene already attached.
  EXPECT_EQ(p.link.SelectLayer(p.folder, 0), 0);
  // The field is read directly, because GetScene attaches a scene when none is there and would
  // hide a dropped one.
  EXPECT_EQ(p.link.scene, scene);

  // The empty block became a scene with the fitted camera and the floor grid.
  auto *data = static_cast<TZ3DData *>(p.folder->Get3DLTLayerInfo().GetExpandData());
  EXPECT_EQ(data->valid, 1);
  EXPECT_EQ(scene->grids[2].visible, 1);
  EXPECT_EQ(scene->fieldOfView, 45);
  EXPECT_DOUBLE_EQ(scene->zoom, 0.5);
  EXPECT_EQ(scene->viewWidth, 300);
  EXPECT_EQ(p.folder->Get3DLTLayerInfo().IsModify(), 1);
  EXPECT_EQ(p.link.GetPreviewLayer(), p.preview);

  // Another kind of layer unlinks and writes the scene back.
  EXPECT_EQ(p.link.SelectLayer(p.raster, 0), 1);
  EXPECT_EQ(p.link.hasLayer, 0);
  EXPECT_FALSE(p.folder->Get3DLTLayerInfo().IsEmpty());
  // The first raster selection already ended the link, so the second has nothing to change and
  // returns 0.
  EXPECT_EQ(p.link.SelectLayer(p.raster, 0), 0);
  EXPECT_EQ(p.link.GetScene(), nullptr);
}

TEST(Z3DLTLink, FitCameraZoomsToTheFrame) {
  // The second frame runs from 75 to 225 and from 50 to 150, so it is 150 x 100 around the page
  // centre. Half the width and half the height raise the zoom by the square root of 2, not by 2,
  // and the offset stays 0 because the centre did not move.
  const struct {
    UCRect frame;
    double zoom;
  } cases[] = {{UCRect(0, 0, 300, 200), 0.5}, {UCRect(75, 50, 225, 150), 0.5 * std::sqrt(2.0)}};
  for (const auto &c : cases) {
    LayoutPage p;
    p.folder->Set3DLTFrameRect(c.frame);
    ASSERT_EQ(p.link.SelectLayer(p.folder, 0), 1);
    TZ3DScene *scene = p.link.GetScene();
    ASSERT_NE(scene, nullptr);
    // Zoom and angles are moved off their defaults first, so that the values checked below must
    // come from FitCamera and not from the initial attach.
    scene->zoom = 3;
    scene->cameraAngles = {40, 50, 60};
    p.link.FitCamera();
    EXPECT_NEAR(scene->zoom, c.zoom, 1e-12);
    EXPECT_EQ(scene->cameraAngles.y, 15);
    EXPECT_EQ(scene->frameOffset.x, 0);
  }
}

TEST(Z3DLTLink, ANewCreationCountDropsTheAttachedScene) {
  LayoutPage p;
  ASSERT_EQ(p.link.SelectLayer(p.folder, 0), 1);
  ASSERT_NE(p.link.GetScene(), nullptr);
  QV3DLTLayerInfo &info = p.folder->Get3DLTLayerInfo();
  const int32_t count = p.link.expandCount;
  // The expanded data is destroyed and made anew without the link taking part. The folder is still
  // the same layer, so Validate returns 1, but the raised count tells the link that its scene
  // pointer is out of date. The next GetScene attaches the new scene and takes over the new count.
  info.SetExpandData();
  info.DestroyExpandData();
  info.GetExpandData();
  EXPECT_EQ(p.link.Validate(), 1);
  EXPECT_EQ(p.link.scene, nullptr);
  EXPECT_NE(p.link.GetScene(), nullptr);
  EXPECT_EQ(p.link.expandCount, count + 1);
}

TEST(Z3DLTLink, RulerObjectsMapBackOntoTheirPoints) {
  // The quarter turns are the hard cases: the cosine of 90 degrees comes out near 6e-17, which
  // leaves almost nothing on parts of a rotation's diagonal.
  for (const TZ3DVector angles : {TZ3DVector{0, 15, 0}, TZ3DVector{90, 0, 0}, TZ3DVector{0, 90, 0}}) {
    // The trace number identifies the angles: 150 for {0, 15, 0}, 90 for {90, 0, 0} and 900 for
    // {0, 90, 0}.
    SCOPED_TRACE(angles.x + 10 * angles.y);
    LayoutPage p;
    ASSERT_EQ(p.link.SelectLayer(p.folder, 0), 1);
    TZ3DScene *scene = p.link.GetScene();
    ASSERT_NE(scene, nullptr);
    scene->cameraAngles = angles;
    // The angles were written straight into the field, so the scene is updated before screen
    // points are mapped through it.
    scene->Update(300, 200, 1, 1);
    UCTArray<UCPointD> points;
    points.Add(UCPointD(100, 50));
    points.Add(UCPointD(200, 60));
    points.Add(UCPointD(150, 150));
    TZ3DObject *o = p.link.AddRulerObject(points, "ruler", 1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->fromRuler, 1);
    ASSERT_EQ(o->localVertices.size(), 3u);
    const TZ3DMatrix &world = o->GetWorldMatrix();
    for (int i = 0; i < 3; ++i) {
      // Each local vertex, taken through the object's world matrix, must land where its screen
      // point lies at depth 0.99.
      const TZ3DVector want = scene->ScreenToWorld(points[i].x, points[i].y, 0.99);
      const TZ3DVector got = world.TransformPoint(o->localVertices[size_t(i)]);
      EXPECT_NEAR(got.x, want.x, 1e-9);
      EXPECT_NEAR(got.y, want.y, 1e-9);
      EXPECT_NEAR(got.z, want.z, 1e-9);
    }
  }
  // A view of no height makes a singular object: none is added.
  LayoutPage p;
  ASSERT_EQ(p.link.SelectLayer(p.folder, 0), 1);
  TZ3DScene *scene = p.link.GetScene();
  scene->fieldOfView = 0;
  UCTArray<UCPointD> points;
  points.Add(UCPointD(10, 10));
  // The size is noted beforehand to show that a refused object leaves no entry behind in the
  // scene's list.
  const size_t before = scene->objects.size();
  EXPECT_EQ(p.link.AddRulerObject(points, "ruler", 1), nullptr);
  EXPECT_EQ(scene->objects.size(), before);
}

TEST(Z3DLTLink, AFolderOutOfReachIsReleased) {
  // The layout inside an outer folder, which is the view's target.
  LayoutPage p;
  // The indents make the nesting: the preview lies one level below the layout, and the layout one
  // level below the outer folder added next.
  p.preview->SetPaletteIndent(2);
  p.folder->SetPaletteIndent(1);
  QVFolderLayer *outer = static_cast<QVFolderLayer *>(qvAddLayer(*p.page, QVKIND_FOLDER, 8, "outer"));
  p.view.SetTargetLayer(p.raster);
  // With 1 as second argument the view's target decides: the raster as target refuses the folder,
  // the outer folder as target admits it.
  EXPECT_EQ(p.link.SelectLayer(p.folder, 1), 0);
  p.view.SetTargetLayer(outer);
  ASSERT_EQ(p.link.SelectLayer(p.folder, 1), 1);
  ASSERT_NE(p.link.GetScene(), nullptr);
  QV3DLTLayerInfo &info = p.folder->Get3DLTLayerInfo();
  // The block must still be empty here, or the final check could not prove that the release wrote
  // the scene.
  ASSERT_TRUE(info.IsEmpty());

  // Closed, the outer folder hides the layout: the link lets it go and writes its scene back first.
  outer->FolderClose(0);
  p.link.SelectCurrentLayer(0);
  EXPECT_EQ(p.link.Validate(), 0);
  EXPECT_EQ(p.link.hasLayer, 0);
  EXPECT_EQ(p.link.scene, nullptr);
  EXPECT_FALSE(info.IsEmpty());
  EXPECT_EQ(info.HaveExpandData(), 0);
}

TEST(Z3DLTLink, NoViewNoLink) {
  LayoutPage p;
  TZ3DLTLink loose;
  EXPECT_EQ(loose.SelectLayer(p.folder, 0), 0);
  EXPECT_EQ(loose.Validate(), 0);
  EXPECT_EQ(loose.GetScene(), nullptr);
  EXPECT_EQ(loose.ReleaseExpandData(1), 1);
  // Starting from 0 shows that GetBaseSize fills in the 2 x 2 fallback itself when there is no
  // view.
  int32_t w = 0, h = 0;
  loose.GetBaseSize(w, h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
}

}  // namespace
