// The free transform of a page's target layers: a four-corner frame over the selected content, the
// drags and numeric entries that reshape it, its reference point, its drawing in the page view, and the
// resampling that carries layers, the selection mask and tone distortion maps through it.
//
// Sections of the implementation: transform.cpp (frame and its operations), transformdraw.cpp (the
// frame in the view), transformrender.cpp (layers and masks through the frame).
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "core/vector/qvresolvetransform.h"

class CDoItem;
class CFilterSmartDraw;
class CDoItemMulti;
class CDoItemSelectArea;
class CPageDocHandler;
class CPageView;
class CTransformMesh;
class QVBitmap;
class QVLayer;
class UCVOffscreen;
struct CPropertyTransformData;

// Modes, fixed for the life of a transform.
enum : int32_t {
  TRANSFORM_MODE_SCALE = 2,
  TRANSFORM_MODE_ROTATE = 3,
  TRANSFORM_MODE_SHEAR = 4,
  TRANSFORM_MODE_FREE = 5,
  TRANSFORM_MODE_PERSPECTIVE = 6,
  TRANSFORM_MODE_MESH = 9,
};

// Handles the tool passes to the drags.
enum : int32_t {
  TRANSFORM_HANDLE_NONE = 0,
  TRANSFORM_HANDLE_INSIDE = 1,
  TRANSFORM_HANDLE_CENTRE = 2,
  TRANSFORM_HANDLE_CORNER0 = 3,  // 3 to 6: corners 0 to 3
  TRANSFORM_HANDLE_EDGE01 = 7,   // 7 to 10: edges 0-1, 1-2, 2-3, 3-0
  TRANSFORM_HANDLE_MESH = 11,
};

// One raster render through the frame; kept whole while a render runs in slices.
struct TRANSFORM_RENDER_REQUEST {
  UCVOffscreen *source = nullptr;
  UCVOffscreen *destination = nullptr;
  UCPointD dstCorners[4];
  UCPointD srcCorners[4];
  // Page pixels.
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  // Page pixels per destination pixel.
  int32_t scale = 1;
  int32_t srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
  // The destination's place: destination pixel = page pixel / scale - offset.
  UCPoint offset;
  // The source's place in the same way.
  UCPoint srcOffset;
  // Skips pixels whose mask value is 0; the mask is in page pixels, mask pixel = page pixel - maskOffset.
  UCVOffscreen *mask = nullptr;
  UCPoint maskOffset;
  _RESOLVETRANSFORMINFO solver{};
  int32_t perspective = 1;
  int32_t merge = 0;
  int32_t antiAlias = 0;
  UCRect *changed = nullptr;
  // -1 renders at once; else the block to go on from.
  int32_t *blockIndex = nullptr;
  // 1 while a coarse pass is still to run.
  int32_t *passFlag = nullptr;
  int32_t distortion = 0;
  // A reduced copy at this resolution (0 none), handed back in reduced.
  double reducedResolution = 0;
  UCVOffscreen *reduced = nullptr;
};

class CTransform {
 public:
  struct TRANSFORM_ITEM {
    int32_t kind = 0;
    int32_t param = 0;
    UCPointD corners[4];
    double scaleX = 100, scaleY = 100;
    double positionX = 0, positionY = 0;  // millimetres
    double angle = 0;
    UCPointD centre;
    int32_t centreMode = 2;
  };

  // A time-sliced render in progress: its request and the progress words the request points at.
  struct PROGRESSIVE_STATE {
    TRANSFORM_RENDER_REQUEST request;
    int32_t blockIndex = 0;
    int32_t passFlag = 0;
    UCRect changed;
    int32_t pending = 0;
  };

  explicit CTransform(CPageView *view);
  virtual ~CTransform();
  CTransform(const CTransform &) = delete;
  CTransform &operator=(const CTransform &) = delete;

  // ---- the frame
  void MoveBy(double dx, double dy);
  void SetCentre(double x, double y);
  void SetCentreMode(int mode);
  void UpdateCentre();
  void RotateBy(double angle);
  void SetScaleAndAngle(double scaleX, double scaleY, double angle);
  void ScaleByPercent(int doH, int doV, double h, double v, int type);
  void DragScale(const UCPoint &cursor, int keepRatio, int handle, int aboutCentre, UCPointD &pressCentre);
  void DragFree(const UCPointD &cursor, const UCPointD &press, int handle);
  void DragShear(const UCPoint &cursor, int handle);
  void DragPerspective(const UCPoint &cursor, int handle);
  void FlipHorizontal();
  void FlipVertical();
  void SetCorners(const UCPointD corners[4]);
  void SaveStartState();
  void ToggleHandles();
  void DrawFrame(QVBitmap *displayBitmap, QVBitmap &bitmap);
  void SetFrameFromRect(const UCRect &rect);
  // The reference-point mode a dialog button (1396 to 1404) selects; 0 for any other id.
  static int CentreModeForButton(int id);

  // ---- rendering through the frame
  int TransformLayer(QVLayer *layer, QVLayer *source, QVLayer *remain, RECT *extent, int floating, UCPoint *offset);
  void RenderRaster(TRANSFORM_RENDER_REQUEST &request);
  static int SamplePixel(UCVOffscreen *source, UCVOffscreen *destination, double x, double y, int dx, int dy,
                         int left, int top, int right, int bottom, int antiAlias, int merge, int step, int distortion);
  // Per destination row of the area, the columns [left, right) that meet the destination quadrilateral.
  static void RowSpans(const TRANSFORM_RENDER_REQUEST &r, const UCRect &area, std::vector<int> &left,
                       std::vector<int> &right);
  int ContinuePreview(PROGRESSIVE_STATE &state);
  int CreateFloatingImage(const UCRect &rect);
  void TransformSelection();
  // Renders mask0 through the frame into mask1; rectangular takes the fill path for an upright frame.
  // Answers the bounds of what was set (mask pixels); shift gets how far both masks' pixels moved when
  // they had to grow.
  UCRect TransformMask(QVLayer *mask0, QVLayer *mask1, int rectangular, UCPoint *shift);
  void RestoreLayerFromCopy(QVLayer *copy, QVLayer *layer, int keepOffset);
  // Whether the current corners are an upright rectangle in the order 0 top-left, 1 bottom-left, 2
  // bottom-right, 3 top-right.
  int IsAxisAlignedFrame() const;

  // ---- state
  int GetMode() const { return mode; }
  void SetMode(int m) { mode = m; }
  const UCPointD *GetCorners() const { return corners; }
  const UCPointD *GetStartCorners() const { return startCorners; }
  const UCPointD *GetBeginCorners() const { return beginCorners; }
  const UCPointD &GetCentre() const { return centre; }
  int GetCentreMode() const { return centreMode; }
  const UCRect &GetBeginRect() const { return beginRect; }
  int IsHandlesEnabled() const { return handlesEnabled; }
  CPageView *GetView() const { return view; }
  int GetRedrawCount() const { return redraws; }
  const UCTArray<TRANSFORM_ITEM> &GetHistory() const { return history; }
  CPropertyTransformData *GetProperty() const { return property; }
  void SetProperty(CPropertyTransformData *p) { property = p; }
  PROGRESSIVE_STATE &GetProgressiveState() { return progressiveState; }
  QVLayer *GetFloatingLayer() const { return floatingLayer; }
  QVLayer *GetFloatingCopy() const { return floatingCopy; }
  void SetSelectionRectangular(int on) { selectionRectangular = on; }
  void AddTarget(QVLayer *layer) {
    targets.Add(layer);
    offsets.Add(UCPoint(0, 0));
  }
  void SetAntiAlias(int on) { antiAlias = on; }
  int IsAntiAlias() const { return antiAlias; }
  // 0 while a placement may not be confirmed yet.
  int IsConfirmable() const { return confirmable; }
  void SetConfirmable(int on) { confirmable = on; }
  void SetFloatingPreview(int on) { floatingPreview = on; }
  void SetPerspectiveMode(int m) { perspectiveMode = m; }
  // The clock of the time slices; tests set their own.
  void SetClock(uint32_t (*clock)()) { clockProc = clock; }
  uint32_t (*GetClock() const)() { return clockProc; }

  // ---- begin and end
  // Answers 0 when no target can be transformed; nothing is then changed.
  int Begin(const UCTArray<QVLayer *> &targets, int recordUndo, int wholeLayer, int noUI);
  void SetKeepInPlace(int keep, int applyNow);
  void RenderFinalLayers();
  void End(int apply, int quiet);
  // For a transform driven by an incremental distortion filter: runs it to its end or cancels it.
  void EndFilter(int apply, int quiet);
  // The filter driving this transform; owned from here on.
  void SetFilter(CFilterSmartDraw *f);
  CFilterSmartDraw *GetFilter() const { return filter; }
  const UCTArray<QVLayer *> &GetTargets() const { return targets; }
  const UCTArray<QVLayer *> &GetSourceCopies() const { return sourceCopies; }
  const UCTArray<QVLayer *> &GetRemainCopies() const { return remainCopies; }
  int IsFloatingPreview() const { return floatingPreview; }
  int IsLiveFloating() const { return liveFloating; }
  // 1 while the temporary transform tool stands in the tool manager.
  int IsToolBegun() const { return toolBegun; }

  // ---- the mesh of mode 9 and the preview
  void CreateMesh();
  CTransformMesh *GetMesh() const { return mesh; }
  int IsKeepInPlace() const { return keepInPlace; }
  // Re-renders the preview for the current frame or mesh, optionally recording a step.
  void UpdatePreview(int fromCanvas, int kind, int record, int param);
  // Tells the property values that the frame changed; recorded when the change became a history step.
  void RefreshProperty(int recorded = 0, int kind = 0);
  int GetPreviewCount() const { return previews; }
  int GetPropertyRefreshCount() const { return propertyRefreshes; }
  void RecordHistory(int kind, int param);
  void RestoreState(const TRANSFORM_ITEM &item);
  // One step of the transform's own history; the application asks only while there is one.
  void Undo();
  void Redo();
  // 1 when Undo (back) or Redo would take a step.
  int CanStep(int back) const;
  void Reset();
  void CommitBase(int refresh);
  int GetHistoryBase() const { return historyBase; }
  const UCTArray<TRANSFORM_ITEM> &GetRedo() const { return redo; }
  void LiveUpdate();
  // One slice of a time-sliced preview; 1 while rendering.
  int OnPreviewTimer();

 protected:
  void Redraw();
  double PageResolution() const;
  // Sets up the solver for the current frame; 0 when the frame cannot be solved.
  void InitSolver(_RESOLVETRANSFORMINFO &info) const;
  void FillRequest(TRANSFORM_RENDER_REQUEST &r, UCVOffscreen *source, UCVOffscreen *destination, int scale,
                   const UCPoint &offset, const UCRect &box) const;
  int RenderFast(TRANSFORM_RENDER_REQUEST &r);
  void RenderGeneral(TRANSFORM_RENDER_REQUEST &r);
  void RenderReducedCopy(TRANSFORM_RENDER_REQUEST &r, const UCRect &area, _PERSINFO *pers, const tagRECTD &bounds);
  void DeleteFloating();
  // Whether the frame is an upright rectangle, either way round, in the mask's pixels.
  int IsUprightInMask(QVLayer *mask) const;
  UCRect PreviewRect();
  // What End leaves behind in every case: copies, the floating image, the tool, the mesh.
  void Clear(int quiet);
  // Binds the tool manager's transform tool to this transform, or lets it go.
  void BindTool(int on);

  CPageDocHandler *handler = nullptr;
  CPageView *view = nullptr;
  CPropertyTransformData *property = nullptr;
  CTransformMesh *mesh = nullptr;
  CFilterSmartDraw *filter = nullptr;
  int32_t active = 1;
  int32_t mode = TRANSFORM_MODE_FREE;
  UCPointD beginCorners[4];
  UCPointD startCorners[4];
  UCPointD corners[4];
  UCPointD startCentre;
  UCPointD centre;
  UCRect beginRect;
  int32_t centreMode = 2;
  int32_t perspectiveMode = 1;
  int32_t selectionRectangular = 0;
  int32_t wholeLayer = 0;
  int32_t handlesEnabled = 1;
  int32_t antiAlias = 0;
  int32_t confirmable = 1;
  int32_t keepInPlace = 0;
  int32_t floatingPreview = 0;
  int32_t liveFloating = 0;
  QVLayer *floatingLayer = nullptr;
  QVLayer *floatingCopy = nullptr;
  int32_t noUI = 0;
  PROGRESSIVE_STATE progressiveState;
  UCTArray<QVLayer *> targets;
  UCTArray<QVLayer *> savedCopies;
  UCTArray<QVLayer *> sourceCopies;
  UCTArray<QVLayer *> remainCopies;
  UCTArray<UCPoint> offsets;
  UCTArray<CDoItem *> layerUndo;
  UCTArray<RECT> layerExtents;
  CDoItemSelectArea *selectionUndo = nullptr;
  CDoItemMulti *groupUndo = nullptr;
  QVLayer *selectionCopy = nullptr;
  UCTArray<TRANSFORM_ITEM> history;
  UCTArray<TRANSFORM_ITEM> redo;
  int32_t historyBase = 0;

  int32_t redraws = 0;
  int32_t previews = 0;
  int32_t propertyRefreshes = 0;
  int32_t toolBegun = 0;
  uint32_t (*clockProc)() = nullptr;
};
