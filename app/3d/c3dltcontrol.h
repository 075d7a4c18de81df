// The 3D layout control of a page view: it stands for the view's current 3D layout folder, renders the
// part of its preview that went stale into the folder's preview layer, keeps the folder's rulers in step
// with the scene and records the scene's changes for undo. Beside it the entry points through which the
// rest of the program reaches the 3D layout of a view.
#pragma once

#include <cstdint>
#include <vector>

#include "app/3d/z3dltlink.h"
#include "app/3d/z3dmath.h"
#include "app/canvas/bitmapcontrol.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CDoItem;
class CPageView;
class QVFolderLayer;
class QVLayer;
class QVPageDocument;
class QVRulerObject;
class TZ3DObject;
class TZ3DScene;
class UCMatrix2D;

// What a pending edit of the scene touched.
struct C3DLTEditRecord {
  int32_t wholeScene = 0;
  std::vector<uint32_t> objectIds;
  std::vector<int32_t> changed;  // one per scene object, in scene order
  std::vector<int32_t> further;

  void Clear();
};

class C3DLTControl : public CBitmapControl {
 public:
  C3DLTControl(QVPageDocument *page, CPageView *view);
  ~C3DLTControl() override;

  int ReleaseGoneLayers(CPageView *view) override;

  // The pointer on the linked layout while its folder is the current layer: a press on an object drags
  // the object across the view, a press elsewhere in the frame turns the camera round its target. Each
  // drag is one undoable step.
  int IsActive(CPageView *view) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  // The scene object under a point in preview-layer pixels, the nearest first; null for none.
  TZ3DObject *ObjectAt(const UCPointD &at);

  // The view's updates of its document handler: layers and overlay of every page window; the stale
  // rectangle of every page window and the navigator; the layer palette; the palettes.
  void RefreshLayerViews();
  void RefreshPageViews();
  void RefreshLayerPalette();
  void RefreshPalettes();

  void UpdateProjection();
  // Outline thickness in preview-layer pixels, 0 when outlines are off.
  int GetOutlineWidth();
  void GetPageToPreviewMatrix(UCMatrix2D &matrix);
  void ShowPreview(int show);

  void InvalidatePreviewFrame();
  void InvalidateObject(TZ3DObject *object, int recursive, int skipAuxiliary);
  void InvalidateObjectAt(int index, int recursive, int skipAuxiliary);
  void InvalidateAll();
  void InvalidateChangedObjects();

  void UpdateRendering(int refresh, int createPreview);
  QVLayer *CreatePreviewLayer();
  int SyncRulers();
  static UCPointD ProjectedToRuler(const TZ3DVector &vertex, const TZ3DScene &scene, const UCMatrix2D &matrix);

  void FinishEdit(int apply);
  void SelectLayer(QVLayer *layer, int makeCurrent, QVFolderLayer *folderHint, int refresh, int checkLayer);
  void BeginUndo(int nameId);
  int CommitUndo();
  void DiscardPendingUndo();

  void Render(int refresh);
  void OnViewActivate(int active);
  // Links the 3D layout folder of the view's current layer (or of the folder holding it), unless the
  // control itself is switching layers.
  void FollowCurrentLayer();
  // After the folder's stored 3D data were put back by undo or redo: the scene is attached again from
  // them and the preview drawn anew.
  void RestoreFromUndo(QVFolderLayer *folder);

  CPageView *pageView = nullptr;
  TZ3DLTLink link;
  int32_t editPending = 0;
  C3DLTEditRecord editRecord;
  std::vector<UCPointD> editPoints;
  UCRect dirtyRect;
  int32_t busyCount = 0;
  int32_t showGrids = 1;
  CDoItem *pendingUndo = nullptr;

 private:
  enum Gesture { GESTURE_NONE, GESTURE_MOVE_OBJECT, GESTURE_TURN_CAMERA };
  UCPointD ToPreview(const UCPoint &page);
  void DragTo(const UCPointD &at);

  Gesture m_gesture = GESTURE_NONE;
  TZ3DObject *m_dragged = nullptr;
  UCPointD m_dragFrom;
  TZ3DVector m_startTranslation;
  TZ3DVector m_startAngles;
  // Scene units per preview pixel across the view at the dragged object's depth.
  double m_unitsPerPixel = 0;

  void AddDirty(const UCRect &r);
  // Forgets every cached layer of the link that is no longer in the view's page.
  int DropGoneLayers();
};

// Keeps a prepared 3D data undo item from outliving an exception between its preparation and commit.
class C3DLTControlRegisterUndo {
 public:
  explicit C3DLTControlRegisterUndo(C3DLTControl *c) : control(c) {}
  C3DLTControlRegisterUndo(const C3DLTControlRegisterUndo &) = delete;
  C3DLTControlRegisterUndo &operator=(const C3DLTControlRegisterUndo &) = delete;
  virtual ~C3DLTControlRegisterUndo();

  C3DLTControl *control;
  int32_t armed = 0;
  int32_t committed = 0;
};

// The view's 3D layout control; none when its slot holds another kind of control.
C3DLTControl *Find3DLTControl(CPageView *view);
void Refresh3DLTControl(CPageView *view, QVLayer *layer, int createPreview);
QVLayer *Refresh3DLTLayer(CPageView *view, QVLayer *layer);
void Add3DLTRulerObjects(CPageView *view, QVLayer *layer, const std::vector<QVRulerObject *> &rulers);
