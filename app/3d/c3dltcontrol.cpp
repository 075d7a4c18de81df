/*
 * Keeps a linked 3D layout folder, its preview layer, its rulers and its undo steps in agreement.
 * Changes gather in dirtyRect; UpdateRendering takes it, clips it, syncs the rulers, projects the
 * scene and draws that part of the preview image. BeginUndo comes before a change of the scene and
 * CommitUndo after it, while SelectLayer and the entry points close a pending edit through
 * FinishEdit before they move the link. The entry points link a folder for the length of a call,
 * then go back to the earlier one, with busyCount raised so that FollowCurrentLayer does not
 * relink.
 */
#include "app/3d/c3dltcontrol.h"

#include <algorithm>
#include <memory>

#include "app/3d/lock3d.h"
#include "app/3d/z3ddata.h"
#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3drender.h"
#include "app/3d/z3dscene.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/palettewindow.h"
#include "common/geometry/ucmatrix2d.h"
#include "common/image/ucvoffscreen.h"
#include "common/length/uclength.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvaliasid.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"

namespace {

constexpr uint32_t kLayerPalette = 0x4C594552u;  // 'LYER'
constexpr int kUndoNameCreatePreview = 13039;
constexpr int kUndoNameRulerObjects = 13030;
constexpr int kRulerObjectLabel = 13002;
// Ruler coordinates are kept at this resolution whatever the page's.
constexpr double kRulerResolution = 9600.0;

// A missing view or page, or a resolution of zero or less, falls back to the ruler resolution, so
// the scale factors built from the result become 1 and no caller divides by zero.
double RulerBaseResolution(CPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  const double r = page ? page->GetBaseResolution() : 0.0;
  return r > 0 ? r : kRulerResolution;
}

QVLayer *ContainedOrNull(QVLayerArray *layers, QVLayer *layer) {
  return layer && layers && layers->IsContainLayer(layer) ? layer : nullptr;
}

}  // namespace

void C3DLTEditRecord::Clear() {
  wholeScene = 0;
  objectIds.clear();
  changed.clear();
  further.clear();
}

C3DLTControl::C3DLTControl(QVPageDocument *page, CPageView *view) : CBitmapControl(page), pageView(view) {
  link.pageView = view;
  // A page opened with a layout folder current sends no layer change to link it by.
  FollowCurrentLayer();
}

C3DLTControl::~C3DLTControl() {
  DiscardPendingUndo();
  // The folder keeps the scene as its block; a page whose layers are already gone has nothing to keep.
  if (pageView && pageView->GetLayerArray()) {
    DropGoneLayers();
    link.ReleaseExpandData(1);
  }
}

// Returns 1 when a cached layer had left the page, 0 when nothing changed. Without a page view no
// layer counts as contained, so each cached pointer is treated as gone.
int C3DLTControl::DropGoneLayers() {
  QVLayerArray *layers = pageView ? pageView->GetLayerArray() : nullptr;
  const bool gone = (link.folder && !ContainedOrNull(layers, link.folder)) ||
                    (link.previewLayer && !ContainedOrNull(layers, link.previewLayer)) ||
                    (link.renderingLayer && !ContainedOrNull(layers, link.renderingLayer));
  if (!gone) return 0;
  const bool folderGone = link.folder && !ContainedOrNull(layers, link.folder);
  // Clearing the cached layers makes the link find them again by id, or let go of a folder that left.
  link.SelectCurrentLayer(0);
  if (folderGone) link.ClearCache();
  link.Validate();
  return 1;
}

int C3DLTControl::ReleaseGoneLayers(CPageView *) { return DropGoneLayers(); }

void C3DLTControl::RefreshLayerViews() {
  if (CPageDocHandler *h = pageView ? pageView->GetDocHandler() : nullptr) h->UpdateAllViews(0xFE, 0x10000, nullptr);
}

void C3DLTControl::RefreshPageViews() {
  if (CPageDocHandler *h = pageView ? pageView->GetDocHandler() : nullptr) h->UpdateAllViews(0x0C, 0x20000, nullptr);
}

void C3DLTControl::RefreshLayerPalette() {
  if (CPageDocHandler *h = pageView ? pageView->GetDocHandler() : nullptr) h->UpdateAllViews(0x0A, 0, nullptr);
}

void C3DLTControl::RefreshPalettes() {
  if (CPageDocHandler *h = pageView ? pageView->GetDocHandler() : nullptr) h->UpdateAllViews(0, 0, nullptr);
}

// Screen rectangles, corner flags and vanishing points are as fresh as the last call, so code that
// changed the scene must call this before reading them. Does nothing without a preview layer.
void C3DLTControl::UpdateProjection() {
  TZ3DScene *scene = link.GetPreviewLayer() ? link.GetScene() : nullptr;
  if (!scene) return;
  int32_t w = 0, h = 0;
  link.GetBaseSize(w, h);
  scene->Update(w, h, 1, 1);
}

// A length of p pixels at the preview's resolution gives a width of 2p + 1: 3 pixels give 7, and 0
// still gives 1, so outlines switched on do not report the 0 that means off.
int C3DLTControl::GetOutlineWidth() {
  QVLayer *preview = link.GetPreviewLayer();
  TZ3DPreviewSettings *settings = preview ? link.GetPreviewSettings() : nullptr;
  if (!settings || !(settings->renderFlags & Z3D_RENDER_OUTLINES)) return 0;
  const int p = UCLength(settings->outlineWidth / 10.0, 2).GetAsPixel(preview->GetResolution());
  return 2 * p + 1;
}

void C3DLTControl::GetPageToPreviewMatrix(UCMatrix2D &matrix) {
  if (QVLayer *preview = link.GetPreviewLayer())
    pageView->GetPageToLayerMatrix(matrix, preview);
  else
    matrix.Init();
}

// Showing the preview hides the rendering layer and the other way round. A layer already in the
// wanted state is not marked modified, and the palette is refreshed at most once, after both
// changes.
void C3DLTControl::ShowPreview(int show) {
  QVLayer *preview = link.GetPreviewLayer();
  QVFolderLayer *rendering = link.GetRenderingLayer();
  int previewChanged = 0;
  if (preview && (preview->IsVisibility() != 0) != (show != 0)) {
    preview->SetVisibility(show ? 1 : 0);
    preview->PushModify();
    previewChanged = 1;
  }
  if (rendering && (rendering->IsVisibility() != 0) != (show == 0)) {
    rendering->SetVisibility(show ? 0 : 1);
    rendering->PushModify();
    RefreshLayerPalette();
    return;
  }
  if (previewChanged) RefreshLayerPalette();
}

void C3DLTControl::AddDirty(const UCRect &r) {
  if (r.IsRectEmpty()) return;
  dirtyRect |= r;
}

void C3DLTControl::InvalidatePreviewFrame() {
  QVLayer *preview = link.GetPreviewLayer();
  if (!preview) return;
  UCRect frame;
  link.GetFrameRect(frame, preview);
  AddDirty(frame);
}

// Reads the screen rectangle and corner flag of the last projection, so UpdateProjection must have
// run first. The rectangle grows by the outline width plus one pixel: by 1 with outlines off, by 8
// with a width of 7.
void C3DLTControl::InvalidateObject(TZ3DObject *object, int recursive, int skipAuxiliary) {
  if (!object) return;
  const int grow = GetOutlineWidth() + 1;
  object->ForSubtree([&](TZ3DObject &o) {
    if (!(skipAuxiliary && o.auxiliary)) {
      // With a corner out of view the screen rectangle may not cover the object. The whole frame
      // goes stale instead, so the walk need not go deeper.
      if (!o.allCornersVisible) {
        InvalidatePreviewFrame();
        return false;
      }
      UCRect r = o.screenRect;
      r.InflateRect(grow, grow);
      AddDirty(r);
    }
    return recursive != 0;
  });
}

void C3DLTControl::InvalidateObjectAt(int index, int recursive, int skipAuxiliary) {
  UpdateProjection();
  TZ3DScene *scene = link.GetScene();
  if (!scene || index < 0 || size_t(index) >= scene->objects.size()) return;
  InvalidateObject(scene->objects[size_t(index)], recursive, skipAuxiliary);
}

void C3DLTControl::InvalidateAll() {
  UpdateProjection();
  TZ3DScene *scene = link.GetScene();
  if (!scene) return;
  for (TZ3DObject *o : scene->objects) InvalidateObject(o, 0, 1);
  for (const TZ3DGrid &grid : scene->grids) {
    if (!grid.visible) continue;
    UCRect r = grid.screenRect;
    r.InflateRect(1, 1);
    AddDirty(r);
  }
}

// The changed flags are matched to objects by position, so they count only while the record lists
// as many objects as the scene has. A record of two ids against a scene of one object marks
// nothing.
void C3DLTControl::InvalidateChangedObjects() {
  TZ3DScene *scene = link.GetScene();
  if (!scene || scene->objects.size() != editRecord.objectIds.size()) return;
  for (size_t i = 0; i < scene->objects.size(); ++i)
    if (i < editRecord.changed.size() && editRecord.changed[i]) InvalidateObjectAt(int(i), 0, 1);
}

// Redraws the stale part and clears it. An image with no extent, or a layer just made, is drawn
// over the whole frame, so a dirty rectangle of 4 x 4 then grows to all of it. With createPreview
// 0 and no preview layer the dirty rectangle is dropped and nothing is drawn.
void C3DLTControl::UpdateRendering(int refresh, int createPreview) {
  TZ3DScene *scene = link.GetScene();
  TZ3DPreviewSettings *settings = link.GetPreviewSettings();
  if (!scene || !settings) return;
  UCRect work = dirtyRect;
  dirtyRect.SetRectEmpty();
  QVLayer *preview = link.GetPreviewLayer();
  if (preview) {
    UCRect frame;
    link.GetFrameRect(frame, preview);
    UCVOffscreen *image = preview->GetOffscreenImage();
    if (!image || image->IsExtentEmpty())
      work = frame;
    else
      work &= frame;
  } else {
    preview = createPreview ? CreatePreviewLayer() : nullptr;
    if (!preview) {
      if (refresh) RefreshLayerViews();
      return;
    }
    link.GetFrameRect(work, preview);
  }
  work &= UCRect(0, 0, preview->GetWidth(), preview->GetHeight());
  // Comes before the early return, so the rulers follow the scene even when no pixel needs
  // drawing.
  SyncRulers();
  UCVOffscreen *image = preview->GetOffscreenImage();
  if (work.IsRectEmpty() || !image) {
    if (refresh) RefreshLayerViews();
    return;
  }
  UpdateProjection();
  // A run that could not make even a small target copies nothing further; what it drew stays.
  RenderPreviewRect(*scene, *settings, work, GetOutlineWidth(), showGrids, *image);
  ShowPreview(1);
  preview->PushModify();
  if (refresh) RefreshPageViews();
}

QVLayer *C3DLTControl::CreatePreviewLayer() {
  if (QVLayer *existing = link.GetPreviewLayer()) return existing;
  QVAliasID before;
  // The id has to be read before GetOrCreatePreviewLayer, which gives the folder a new preview;
  // the undo item takes it as the earlier value.
  link.GetPreviewAliasID(before);
  QVFolderLayer *folder = link.GetFolder();
  QVLayer *made = link.GetOrCreatePreviewLayer();
  if (!made) return nullptr;
  CPageDocHandler *handler = pageView->GetDocHandler();
  if (CDoManager *history = handler ? handler->GetDoManager() : nullptr) {
    CDoItem3DLTCreateLayer *item = nullptr;
    try {
      item = new CDoItem3DLTCreateLayer(handler, made, folder, 1, before);
      item->SetNameById(kUndoNameCreatePreview);
      // Ownership passes to the history at the call. With item already null, an exception out of
      // AddItem makes the delete below a no-op instead of freeing an object the history may hold.
      CDoItem *handed = item;
      item = nullptr;
      history->AddItem(handed);
    } catch (...) {
      delete item;
    }
  }
  RefreshLayerPalette();
  return made;
}

// Scene y runs upward and layer y downward, hence the subtraction: with the centre at (150, 100),
// a vertex (10, 20) becomes (160, 80) before the matrix is applied.
UCPointD C3DLTControl::ProjectedToRuler(const TZ3DVector &vertex, const TZ3DScene &scene, const UCMatrix2D &matrix) {
  return matrix.MultiplyPoint(UCPointD(scene.centerX + vertex.x, scene.centerY - vertex.y));
}

int C3DLTControl::SyncRulers() {
  TZ3DScene *scene = link.GetScene();
  QVFolderLayer *folder = link.GetFolder();
  QVLayer *preview = link.GetPreviewLayer();
  if (!scene || !folder || !preview) return 0;
  UpdateProjection();
  UCMatrix2D m;
  pageView->GetLayerToPageMatrix(m, preview);
  // Page pixels to ruler units: at 600 dpi the factor is 9600 / 600 = 16, so page x 100 becomes
  // ruler x 1600.
  const double k = kRulerResolution / RulerBaseResolution(pageView);
  m.Scale(k, k);

  QV3DLTRulerInfo &rulers = folder->Get3DLTLayerInfo().GetRulerInfo();
  rulers.DestroyAllLineRuler();

  UCPointD points[QVRulerVanishV3::kMaxPoints];
  for (UCPointD &p : points) p = UCPointD(0, 0);
  // Visible vanishing points are packed from slot 0: if only 1 and 4 are visible, they go to slots
  // 0 and 1. Further slots the ruler already has are switched off in the loop.
  int n = 0;
  for (int i = 0; i < 6; ++i)
    if (scene->vanishingVisible[i]) points[n++] = m.MultiplyPoint(scene->vanishingPoints[i]);
  if (n > 0) {
    if (auto *vanish = dynamic_cast<QVRulerVanishV3 *>(rulers.GetVanisihRuler())) {
      // A count beyond the ten points the ruler has is not read past.
      const int count = std::min(std::max(n, vanish->GetVanishCount()), int(QVRulerVanishV3::kMaxPoints));
      for (int j = 0; j < count; ++j) {
        QVRulerVanishV3::_POINT info;
        vanish->GetVanishPointInfo(info, j);
        if (points[j].x == 0 && points[j].y == 0) {
          info.inUse = 0;
        } else if (j < n) {
          info.position = points[j];
          info.inUse = 1;
        } else {
          info.inUse = 0;
        }
        vanish->SetVanishPointInfo(info, j);
      }
    }
  }

  for (TZ3DObject *o : scene->objects) {
    if (!o->fromRuler || o->auxiliary || o->AllVerticesVisible() != 1) continue;
    if (std::find(o->vertexVisible.begin(), o->vertexVisible.end(), 0) != o->vertexVisible.end()) continue;
    QVRulerObject *ruler = rulers.GetNewLineRuler();
    if (!ruler) continue;
    ruler->SetValue(o->rulerValue);
    for (const TZ3DVector &v : o->projectedVertices) ruler->AddVertex(ProjectedToRuler(v, *scene, m));
  }
  return 1;
}

// Does nothing unless an edit is pending, so callers need not ask first, and an undo item prepared
// outside an edit stays pending. Dropping an edit throws the undo item away but leaves the scene
// as it stands.
void C3DLTControl::FinishEdit(int apply) {
  if (!editPending) return;
  editPending = 0;
  if (apply) {
    if (editRecord.wholeScene) InvalidateAll();
    InvalidateChangedObjects();
  }
  editRecord.Clear();
  editPoints.clear();
  if (apply) {
    link.SetModified(1);
    // Drawing comes before the commit, so a preview layer that has to be made here enters the
    // history ahead of the edit's own step.
    UpdateRendering(1, 1);
    CommitUndo();
  } else {
    RefreshLayerViews();
    DiscardPendingUndo();
  }
}

// With makeCurrent set, and either a layout already current or a folderHint given, the layer must
// resolve to a layout folder, which is linked and made the page's current layer; otherwise the
// call ends there with a pending edit still open. In the other case only the link changes, and a
// layer outside a layout may be passed.
void C3DLTControl::SelectLayer(QVLayer *layer, int makeCurrent, QVFolderLayer *folderHint, int refresh,
                               int checkLayer) {
  QVLayerArray *layers = pageView ? pageView->GetLayerArray() : nullptr;
  QVFolderLayer *current = layers ? QVFolderLayer::LayerTo3DLTLayer(layers->GetCurrentLayer()) : nullptr;
  QVFolderLayer *target = QVFolderLayer::LayerTo3DLTLayer(layer);
  if (makeCurrent && target && layers && layers->IsDisplayLayer(target)) {
    CBaseApp *app = GetApp();
    if (CPaletteWindow *palette = app ? app->FindPalette(kLayerPalette) : nullptr) palette->Update(0, nullptr);
  }
  if (makeCurrent && (current || folderHint)) {
    if (!target) return;
    FinishEdit(1);
    int changed = link.SelectLayer(target, checkLayer);
    int currentChanged = 0;
    if (layers && (!layers->GetCurrentLayer() || layers->GetCurrentLayer()->GetLayerID() != target->GetLayerID())) {
      // Keeps FollowCurrentLayer from answering the switch made here.
      ++busyCount;
      layers->SetCurrentLayer(target, 0, 0);
      if (CPageDocHandler *h = pageView->GetDocHandler()) h->BackupLayer(target, 1);
      RefreshPalettes();
      --busyCount;
      changed = currentChanged = 1;
    }
    if (refresh && changed) RefreshLayerViews();
    if (currentChanged) RefreshPageViews();
    return;
  }
  FinishEdit(1);
  if (link.SelectLayer(layer, checkLayer) && refresh) RefreshLayerViews();
}

// Prepares the undo item before the scene is touched, replacing one still pending. Without a
// linked folder nothing is pending and CommitUndo returns 0.
void C3DLTControl::BeginUndo(int nameId) {
  DiscardPendingUndo();
  QVFolderLayer *folder = link.GetFolder();
  if (!folder) return;
  CDoItem *item = nullptr;
  try {
    item = new CDoItem3DLTHandle(pageView->GetDocHandler(), folder);
    item->SetNameById(nameId);
    pendingUndo = item;
  } catch (...) {
    delete item;
    pendingUndo = nullptr;
    throw;
  }
}

int C3DLTControl::CommitUndo() {
  if (!pendingUndo) return 0;
  QVFolderLayer *folder = link.GetFolder();
  CPageDocHandler *handler = pageView ? pageView->GetDocHandler() : nullptr;
  CDoManager *history = handler ? handler->GetDoManager() : nullptr;
  if (!folder || !history) {
    DiscardPendingUndo();
    return 0;
  }
  // Let go of first, so that no later DiscardPendingUndo can delete an item handed to the history.
  CDoItem *item = pendingUndo;
  pendingUndo = nullptr;
  history->AddItem(item);
  folder->PushModify();
  return 1;
}

void C3DLTControl::DiscardPendingUndo() {
  delete pendingUndo;
  pendingUndo = nullptr;
}

void C3DLTControl::Render(int refresh) {
  link.SyncOffset();
  if (refresh && link.GetFolder()) {
    RefreshLayerViews();
    SyncRulers();
  }
}

void C3DLTControl::OnViewActivate(int active) {
  if (!active) return;
  FollowCurrentLayer();
  TZ3DScene *scene = link.GetScene();
  if (scene && scene->viewCode >= 0) RefreshLayerViews();
}

void C3DLTControl::FollowCurrentLayer() {
  if (busyCount > 0 || !pageView) return;
  DropGoneLayers();
  QVLayerArray *layers = pageView->GetLayerArray();
  QVLayer *current = layers ? layers->GetCurrentLayer() : nullptr;
  if (!current) return;
  QVLayer *folder = QVFolderLayer::LayerTo3DLTLayer(current);
  if (!folder) folder = QVFolderLayer::LayerTo3DLTLayer(layers->GetUpperIndentLayer(current));
  link.SelectLayer(folder ? folder : current, 0);
}

void C3DLTControl::RestoreFromUndo(QVFolderLayer *folder) {
  ++busyCount;
  DropGoneLayers();
  QVFolderLayer *previous = link.GetFolder();
  SelectLayer(folder, 0, nullptr, 0, 0);
  // The link may still hold the scene read from the old data; clearing its cache makes the drawing
  // below work from the restored data.
  link.ClearCache();
  Render(0);
  InvalidatePreviewFrame();
  // No preview layer may be made here: CreatePreviewLayer would add a step to the history in the
  // middle of an undo or redo.
  UpdateRendering(0, 0);
  SelectLayer(previous, 0, nullptr, 0, 0);
  --busyCount;
  RefreshPageViews();
}

// Acts only between armed and committed. Before armed is set BeginUndo cleans up after itself, and
// after the commit the item belongs to the history.
C3DLTControlRegisterUndo::~C3DLTControlRegisterUndo() {
  if (armed && !committed && control) control->DiscardPendingUndo();
}

// ---- entry points

C3DLTControl *Find3DLTControl(CPageView *view) {
  return view ? dynamic_cast<C3DLTControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_BITMAP)) : nullptr;
}

void Refresh3DLTControl(CPageView *view, QVLayer *layer, int createPreview) {
  C3DLTControl *c = Find3DLTControl(view);
  if (!c || !layer) return;
  QVFolderLayer *target = QVFolderLayer::LayerTo3DLTLayer(layer);
  ++c->busyCount;
  c->ReleaseGoneLayers(view);
  QVFolderLayer *previous = c->link.GetFolder();
  // Closes the pending edit while its own folder is still linked; after the switch it would be
  // drawn and recorded against the target.
  c->FinishEdit(1);
  c->link.SelectLayer(target, 0);
  c->InvalidatePreviewFrame();
  c->UpdateRendering(0, createPreview);
  c->FinishEdit(1);
  c->link.SelectLayer(previous, 0);
  --c->busyCount;
  c->RefreshPageViews();
}

QVLayer *Refresh3DLTLayer(CPageView *view, QVLayer *layer) {
  if (QVFolderLayer::LayerTo3DLTLayer(layer)) {
    Refresh3DLTPreview(layer);
    Refresh3DLTControl(view, layer, 0);
  }
  return nullptr;
}

void Add3DLTRulerObjects(CPageView *view, QVLayer *layer, const std::vector<QVRulerObject *> &rulers) {
  C3DLTControl *c = Find3DLTControl(view);
  if (!c || !layer) return;
  QVFolderLayer *target = QVFolderLayer::LayerTo3DLTLayer(layer);
  ++c->busyCount;
  // Lowers the count on every way out, including an exception from RulerFreeToLine.
  struct BusyDown {
    C3DLTControl *c;
    ~BusyDown() { --c->busyCount; }
  } busy{c};
  c->ReleaseGoneLayers(view);
  QVFolderLayer *previous = c->link.GetFolder();
  c->FinishEdit(1);
  c->link.SelectLayer(target, 0);
  if (c->link.GetPreviewLayer()) {
    C3DLTControlRegisterUndo guard(c);
    c->BeginUndo(kUndoNameRulerObjects);
    guard.armed = 1;
    c->UpdateProjection();
    UCString label;
    ucGetStringResource()->LoadStringA(label, kRulerObjectLabel);
    UCMatrix2D m;
    const double k = RulerBaseResolution(view) / kRulerResolution;
    m.Scale(k, k);
    c->GetPageToPreviewMatrix(m);
    for (QVRulerObject *ruler : rulers) {
      if (!ruler) continue;
      const int kind = ruler->GetType();
      std::unique_ptr<QVRulerObject> line;
      const QVRulerObject *source = ruler;
      // Kind 0 is used as it is, kinds 1 and 10 through a line copy that lives for one pass of the
      // loop. The value still comes from the original ruler.
      if (kind == 1 || kind == 10) {
        line.reset(ruler->RulerFreeToLine());
        source = line.get();
      } else if (kind != 0) {
        continue;
      }
      if (!source) continue;
      UCTArray<UCPointD> points;
      for (int i = 0; i < source->GetVertexCount(); ++i) points.Add(m.MultiplyPoint(source->GetVertex(i).point));
      c->link.AddRulerObject(points, label.GetStr(), ruler->GetValue());
    }
    c->SyncRulers();
    c->link.SetModified(1);
    c->CommitUndo();
    guard.committed = 1;
  }
  c->FinishEdit(1);
  c->link.SelectLayer(previous, 0);
  c->RefreshPageViews();
}
