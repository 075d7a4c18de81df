// The tie between a page view and the 3D layout folder layer being worked on: the folder and its preview
// and rendering layers cached, the folder's expanded 3D data attached, the camera fitted to the layout
// frame. Beside it the operations on 3D layout folders that the undo records and the page view use.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

class CPageView;
class QVAliasID;
class QVFolderLayer;
class QVLayer;
class TZ3DObject;
class TZ3DScene;
struct TZ3DPreviewExtra;
struct TZ3DPreviewSettings;

void Get3DPreviewAliasID(QVLayer *layer, QVAliasID &out);
void Get3DRenderingAliasID(QVLayer *layer, QVAliasID &out);
void Set3DPreviewAliasID(QVLayer *layer, const QVAliasID &id);
void Set3DRenderingAliasID(QVLayer *layer, const QVAliasID &id);
void Set3DLTModified(QVLayer *layer, int value);
// 1 for a layer that is no 3D layout folder; otherwise whether the expanded data were written back.
int Store3DLTExpandData(QVLayer *layer, int destroy);
void Refresh3DLTPreview(QVLayer *layer);
// The folder's preview layer made, named apart from every other layer of the page (each layout has
// one) and put at the top of the folder; null when none could be made.
QVLayer *Create3DPreviewLayerInPage(QVFolderLayer *folder);

struct TZ3DLTLink {
  CPageView *pageView = nullptr;  // set by the owner; none makes every operation fail
  int32_t hasLayer = 0;
  int32_t layerID = 0;
  QVFolderLayer *folder = nullptr;
  QVLayer *previewLayer = nullptr;
  QVFolderLayer *renderingLayer = nullptr;
  int32_t expandCount = 0;  // the folder's expand-data creation count when attached
  TZ3DScene *scene = nullptr;
  TZ3DPreviewSettings *previewSettings = nullptr;
  TZ3DPreviewExtra *extraData = nullptr;

  int IsInsideCurrent(QVLayer *layer);
  // 1 when a folder is linked and still reachable in the view's page.
  int Validate();
  QVFolderLayer *GetFolder();
  void GetPreviewAliasID(QVAliasID &out);
  QVLayer *GetPreviewLayer();
  QVFolderLayer *GetRenderingLayer();
  QVLayer *GetOrCreatePreviewLayer();
  void GetBaseSizeAt(int32_t &width, int32_t &height, double resolution);
  void GetBaseSize(int32_t &width, int32_t &height);
  void GetFrameRect(UCRect &out, QVLayer *layer);
  // Pixels of the preview layer in the scene's view-centre units.
  double GetUnitScale();
  void ApplyOffset(const UCPoint &offset, double resolution, double unitScale);
  void SyncOffset();
  void AttachScene();
  TZ3DScene *GetScene();
  TZ3DPreviewSettings *GetPreviewSettings();
  int SetModified(int value);
  int ReleaseExpandData(int destroy);
  void ClearCache();
  int SelectLayer(QVLayer *layer, int check);
  void SelectCurrentLayer(int enable);
  void FitCamera();
  // A flat object facing the camera from a ruler drawn in view pixels; null when none can be made.
  TZ3DObject *AddRulerObject(const UCTArray<UCPointD> &points, const char *label, int32_t rulerValue);

 private:
  void Link(QVFolderLayer *layer);
  // Writes back and frees the linked folder's data and forgets the folder.
  void Unlink();
  void ClearAttach();
};
