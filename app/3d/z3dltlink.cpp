#include "app/3d/z3dltlink.h"

#include <algorithm>
#include <cmath>

#include "app/3d/z3ddata.h"
#include "app/view/pageview.h"
#include "common/length/uclength.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvaliasid.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"

void Get3DPreviewAliasID(QVLayer *layer, QVAliasID &out) {
  if (QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(layer))
    out = f->Get3DLTLayerInfo().GetPreviewLayerID();
  else
    out.ClearID();
}

void Get3DRenderingAliasID(QVLayer *layer, QVAliasID &out) {
  if (QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(layer))
    out = f->Get3DLTLayerInfo().GetRenderingLayerID();
  else
    out.ClearID();
}

void Set3DPreviewAliasID(QVLayer *layer, const QVAliasID &id) {
  if (QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(layer)) f->Get3DLTLayerInfo().SetPreviewLayerID(id);
}

void Set3DRenderingAliasID(QVLayer *layer, const QVAliasID &id) {
  if (QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(layer)) f->Get3DLTLayerInfo().SetRenderingLayerID(id);
}

void Set3DLTModified(QVLayer *layer, int value) {
  if (QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(layer)) f->Get3DLTLayerInfo().SetModify(value);
}

int Store3DLTExpandData(QVLayer *layer, int destroy) {
  QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(layer);
  if (f == nullptr) return 1;
  const int result = f->Get3DLTLayerInfo().SetExpandData();
  if (destroy) f->Get3DLTLayerInfo().DestroyExpandData();
  return result;
}

void Refresh3DLTPreview(QVLayer *layer) {
  QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(layer);
  if (f == nullptr) return;
  if (QVFolderLayer *rendering = f->Find3DLTRenderingLayer()) rendering->RefreshPreview(1);
}

QVLayer *Create3DPreviewLayerInPage(QVFolderLayer *folder) {
  QVPageDocument *page = folder ? folder->GetPageDocument() : nullptr;
  QVLayer *made = page ? folder->Create3DPreviewLayer(0) : nullptr;
  if (made == nullptr) return nullptr;
  QVLayerArray *layers = page->GetLayerArray();
  UCString name(made->GetName());
  layers->GetUniqueLayerName(name, nullptr);
  made->SetName(name.GetStr());
  page->InsertLayer(made, layers->GetIndex(folder), 0);
  return made;
}

// ---- the link

void TZ3DLTLink::ClearAttach() {
  expandCount = 0;
  scene = nullptr;
  previewSettings = nullptr;
  extraData = nullptr;
}

void TZ3DLTLink::ClearCache() { ClearAttach(); }

int TZ3DLTLink::IsInsideCurrent(QVLayer *layer) {
  if (layer == nullptr || pageView == nullptr) return 1;
  QVLayer *target = pageView->GetTargetLayer();
  if (target == nullptr) return 1;
  QVLayerArray *layers = pageView->GetLayerArray();
  if (layers == nullptr) return 0;
  for (QVLayer *up = layers->GetUpperIndentLayer(layer); up != nullptr; up = layers->GetUpperIndentLayer(up))
    if (up == target) return 1;
  return 0;
}

int TZ3DLTLink::Validate() {
  if (pageView == nullptr) return 0;
  if (folder == nullptr && hasLayer) {
    QVLayerArray *layers = pageView->GetLayerArray();
    QVFolderLayer *found = layers ? QVFolderLayer::LayerTo3DLTLayer(layers->FindLayerID(layerID)) : nullptr;
    // A folder inside a closed folder is out of reach.
    if (found != nullptr && !layers->IsDisplayLayer(found)) found = nullptr;
    folder = found;
  }
  if (folder != nullptr) {
    QV3DLTLayerInfo &info = folder->Get3DLTLayerInfo();
    if (!info.HaveExpandData() || int32_t(info.GetExpandDataID()) != expandCount) ClearAttach();
    return 1;
  }
  if (hasLayer) Unlink();
  return 0;
}

QVFolderLayer *TZ3DLTLink::GetFolder() { return Validate() ? folder : nullptr; }

void TZ3DLTLink::GetPreviewAliasID(QVAliasID &out) {
  if (Validate())
    out = folder->Get3DLTLayerInfo().GetPreviewLayerID();
  else
    out.ClearID();
}

QVLayer *TZ3DLTLink::GetPreviewLayer() {
  if (previewLayer == nullptr && Validate()) previewLayer = folder->Find3DPreviewLayer();
  return previewLayer;
}

QVFolderLayer *TZ3DLTLink::GetRenderingLayer() {
  if (renderingLayer == nullptr && Validate()) renderingLayer = folder->Find3DLTRenderingLayer();
  return renderingLayer;
}

QVLayer *TZ3DLTLink::GetOrCreatePreviewLayer() {
  if (GetPreviewLayer() != nullptr || !Validate()) return previewLayer;
  previewLayer = Create3DPreviewLayerInPage(folder);
  if (previewLayer != nullptr) SyncOffset();
  return previewLayer;
}

void TZ3DLTLink::GetBaseSizeAt(int32_t &width, int32_t &height, double resolution) {
  width = height = 2;
  if (!Validate()) return;
  UCLength w, h;
  folder->Get3DLTBaseSize(w, h);
  width = w.GetAsPixel(resolution);
  height = h.GetAsPixel(resolution);
}

void TZ3DLTLink::GetBaseSize(int32_t &width, int32_t &height) {
  QVLayer *preview = GetPreviewLayer();
  if (preview == nullptr) {
    width = height = 2;
    return;
  }
  GetBaseSizeAt(width, height, preview->GetResolution());
}

void TZ3DLTLink::GetFrameRect(UCRect &out, QVLayer *layer) {
  out = UCRect();
  if (layer != nullptr && Validate()) folder->Get3DLTFrameRect(out, layer);
}

double TZ3DLTLink::GetUnitScale() {
  int32_t w = 0, h = 0;
  GetBaseSize(w, h);
  const int32_t m = std::min(w / 2, h / 2);
  return m > 0 ? 1.0 / m : 1.0;
}

void TZ3DLTLink::ApplyOffset(const UCPoint &offset, double resolution, double unitScale) {
  if (!Validate()) return;
  if (scene == nullptr) AttachScene();
  if (scene == nullptr) return;
  UCPoint at;
  folder->Get3DLTAdjustOffset(at, offset, resolution);
  const UCPointD shift(at.x * unitScale, at.y * unitScale);
  if (shift.x != scene->shift.x || shift.y != scene->shift.y) {
    scene->shift = shift;
    scene->cameraDirty = 1;
  }
}

void TZ3DLTLink::SyncOffset() {
  QVLayer *preview = GetPreviewLayer();
  if (preview == nullptr) return;
  ApplyOffset(preview->GetOffset(), preview->GetResolution(), GetUnitScale());
}

void TZ3DLTLink::AttachScene() {
  if (!Validate()) return;
  QV3DLTLayerInfo &info = folder->Get3DLTLayerInfo();
  auto *data = static_cast<TZ3DData *>(info.GetExpandData());
  if (data == nullptr) return;
  expandCount = int32_t(info.GetExpandDataID());
  scene = &data->scene;
  previewSettings = &data->settings;
  extraData = &data->previewExtra;
  if (data->valid) return;
  // A new, empty layout gets its defaults.
  int32_t w = 0, h = 0;
  GetBaseSize(w, h);
  scene->SetViewport(w, h);
  scene->grids[2].visible = 1;
  SyncOffset();
  FitCamera();
  previewSettings->SetDefaults();
  extraData->SetDefaults();
  data->valid = 1;
  info.SetModify(1);
}

TZ3DScene *TZ3DLTLink::GetScene() {
  if (!Validate()) return nullptr;
  if (scene == nullptr) AttachScene();
  return scene;
}

TZ3DPreviewSettings *TZ3DLTLink::GetPreviewSettings() {
  if (!Validate()) return nullptr;
  if (previewSettings == nullptr) AttachScene();
  return previewSettings;
}

int TZ3DLTLink::SetModified(int value) {
  if (!Validate()) return 0;
  folder->Get3DLTLayerInfo().SetModify(value);
  if (value != 0) folder->PushModify();
  return 1;
}

int TZ3DLTLink::ReleaseExpandData(int destroy) {
  if (pageView == nullptr) return 1;
  QVFolderLayer *f = folder;
  if (f == nullptr && hasLayer) {
    QVLayerArray *layers = pageView->GetLayerArray();
    f = layers ? QVFolderLayer::LayerTo3DLTLayer(layers->FindLayerID(layerID)) : nullptr;
  }
  if (f == nullptr) return 1;
  const int result = Store3DLTExpandData(f, destroy);
  if (destroy) ClearAttach();
  return result;
}

void TZ3DLTLink::Unlink() {
  ReleaseExpandData(1);
  hasLayer = 0;
  layerID = 0;
  folder = nullptr;
  previewLayer = nullptr;
  renderingLayer = nullptr;
  ClearAttach();
}

void TZ3DLTLink::Link(QVFolderLayer *layer) {
  ReleaseExpandData(1);
  pageView->SetViewFlag(5, 1, 1);
  hasLayer = 1;
  layerID = layer->GetLayerID();
  folder = layer;
  previewLayer = nullptr;
  renderingLayer = nullptr;
  ClearAttach();
  SyncOffset();
}

int TZ3DLTLink::SelectLayer(QVLayer *layer, int check) {
  if (check && !IsInsideCurrent(layer)) return 0;
  QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(layer);
  if (f != nullptr) {
    if (hasLayer && layerID == f->GetLayerID()) return 0;
    if (pageView == nullptr) return 0;
    Link(f);
    return 1;
  }
  if (hasLayer) {
    Unlink();
    return 1;
  }
  return 0;
}

void TZ3DLTLink::SelectCurrentLayer(int enable) {
  folder = nullptr;
  previewLayer = nullptr;
  renderingLayer = nullptr;
  if (!enable || pageView == nullptr) return;
  QVLayerArray *layers = pageView->GetLayerArray();
  QVFolderLayer *current = layers ? QVFolderLayer::LayerTo3DLTLayer(layers->GetCurrentLayer()) : nullptr;
  if (current == nullptr || !IsInsideCurrent(current)) return;
  if (hasLayer && layerID == current->GetLayerID()) return;
  Link(current);
}

void TZ3DLTLink::FitCamera() {
  if (!Validate() || scene == nullptr) return;
  QVLayer *preview = GetPreviewLayer();
  if (preview == nullptr) return;
  int32_t w = 0, h = 0;
  GetBaseSize(w, h);
  UCRect frame;
  GetFrameRect(frame, preview);
  TZ3DScene &s = *scene;
  s.fieldOfView = 45;
  s.cameraAngles.FromAngles(0, 15, 0, 0);
  s.cameraAngles.WrapAngles();
  s.SetEyeOffset({0, 0, 50});
  s.zoom = 0.5;
  s.target = {s.eyeOffset.x, s.eyeOffset.y, 0};
  s.cameraDirty = 1;
  const int32_t dx = (frame.left + frame.right) / 2 - w / 2;
  const int32_t dy = (frame.top + frame.bottom) / 2 - h / 2;
  const double u = GetUnitScale();
  s.frameOffset = UCPointD(dx * u, dy * u);
  const int32_t m = std::min(w, h);
  const int32_t r = std::min(frame.Width(), frame.Height());
  if (r > 0) {
    s.zoom = std::sqrt(double(m) / double(r)) * 0.5;
    s.SetZoomLevel(std::clamp(s.GetZoomLevel(), -200.0, 50.0));
    s.FitDistanceToZoom();
  }
  for (TZ3DObject *o : s.objects) {
    o->SetContrast(0);
    o->SetBrightness(0);
    o->textureMirrorV = 0;
    o->textureMirrorU = 0;
    o->textureRotate = 0;
    if (o->parent == nullptr) o->ResetPose();
  }
}

TZ3DObject *TZ3DLTLink::AddRulerObject(const UCTArray<UCPointD> &points, const char *label, int32_t rulerValue) {
  if (pageView == nullptr || !Validate()) return nullptr;
  if (scene == nullptr) AttachScene();
  if (scene == nullptr || points.GetSize() == 0) return nullptr;
  TZ3DScene &s = *scene;
  TZ3DObject *o = s.AddObject();
  if (o == nullptr) return nullptr;
  o->SetLabel(label);
  o->fromRuler = 1;
  o->rulerValue = rulerValue;
  double sx = 0, sy = 0;
  for (int i = 0; i < points.GetSize(); ++i) {
    sx += points[i].x;
    sy += points[i].y;
  }
  const TZ3DVector centre = s.ScreenToWorld(sx / points.GetSize(), sy / points.GetSize(), 0.99);
  o->initialTranslation = centre;
  const TZ3DVector angles = s.cameraAngles;
  const double scale = s.GetViewHalfHeight() / 2.1;
  o->SetTransform({scale, scale, scale}, {-angles.x, -angles.y, -angles.z}, centre);
  // The vertices live in the object's own space: the true inverse of its world matrix takes them there.
  TZ3DMatrix inverse = o->GetWorldMatrix();
  if (!inverse.InvertPivot()) {
    delete s.objects.back();
    s.objects.pop_back();
    return nullptr;
  }
  for (int i = 0; i < points.GetSize(); ++i)
    o->AddVertex(inverse.TransformPoint(s.ScreenToWorld(points[i].x, points[i].y, 0.99)));
  o->ComputeLocalBox();
  return o;
}
