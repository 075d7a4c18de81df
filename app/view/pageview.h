// The window that shows one page, and the program's answer to the core's page-view interface: the view's
// scale, rotation and mirroring, the four coordinate spaces (page, layer, canvas, window) and every
// conversion between them, the layer questions that depend on how the page is shown, the two display
// lists it renders from, and where a new layer goes in the page.
//
// Sections of the implementation: pageview.cpp (data, layout, conversions, the core's slots),
// pageviewlayers.cpp (layer services), pageviewdisplay.cpp (display lists, target, new layers),
// pageviewlife.cpp (binding, window, activation, events, control layers), pageviewoptions.cpp (view
// options, captured controls, XOR feedback, small window handlers), pageviewrender.cpp (stale blocks,
// queueing, the render loops, paint, update, timers), pageviewimage.cpp (render cache, base image, block
// transfers, composition, blits), pageviewzoom.cpp (zoom, rotation, mirrors, scrolling,
// the side device), pageviewruler.cpp (ruler bars, guide dragging).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/canvas/keptlayer.h"
#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucmatrix2d.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerscope.h"
#include "core/render/qvrender.h"

class CBitmapControl;
class CBrowseItem;
class CGdiDrawMng;
class CPageDocHandler;
class CResourceID;
class CSelectArea;
class CTool;
class QVBitmap;
class QVPageInfo;
class QVPrintSettings;
class QVRender;
class UCGdi;
class UCVOffscreen;
struct PageViewTransferSources;

// The view's update codes.
enum : int {
  PAGEVIEW_OVERLAY = 0x10000,
  PAGEVIEW_RENDER = 0x20000,
  PAGEVIEW_RULERBARS = 0x40000,
  PAGEVIEW_NAVIGATOR_HOOK = 0x10000000,
  PAGEVIEW_IMMEDIATE = 0x20000000,
};

// The view's window timers.
enum : int {
  PAGEVIEW_TIMER_RENDER = 16000,
  PAGEVIEW_TIMER_SELECTION = 16001,
  PAGEVIEW_TIMER_DEFERRED = 16002,
  PAGEVIEW_TIMER_UNDO = 16003,
  PAGEVIEW_TIMER_PREVIEW = 16004,
  PAGEVIEW_TIMER_NAVIGATOR = 16005,
  PAGEVIEW_TIMER_TRACKING = 16009,
  PAGEVIEW_TIMER_PANNING = 16015,
  PAGEVIEW_TIMER_VIEWCHANGED = 16016,
};

// Posted to the view's window when the view let go of a target layer that left the page: the window
// closes or shows the whole page, once the message at hand is done.
inline constexpr UINT PAGEVIEW_TARGET_GONE = WM_USER + 160;

// Canvas outside the page.
inline constexpr uint32_t PAGEVIEW_DESK_COLOR = 0xC8C8C8;

// Display scales are integers in 1/4096.
inline constexpr int PAGEVIEW_SCALE_ONE = 4096;
inline constexpr int PAGEVIEW_ZOOM_STEPS = 30;

// The control layers in the order the view holds them.
enum : int {
  PAGEVIEW_CONTROL_FILTER,
  PAGEVIEW_CONTROL_PRINT,
  PAGEVIEW_CONTROL_RULER_MANIPULATOR,
  PAGEVIEW_CONTROL_TEXT_FRAME,
  PAGEVIEW_CONTROL_PAGE_RESIZE,
  PAGEVIEW_CONTROL_BITMAP,
  PAGEVIEW_CONTROL_RULER_MANAGER,
  PAGEVIEW_CONTROL_VANISH,
  PAGEVIEW_CONTROL_LAUNCHER,
  PAGEVIEW_CONTROL_LIGHTNING,
  PAGEVIEW_CONTROL_COUNT
};

// What CreateNewLayer makes; index receives the new layer's place in the page.
struct PAGEVIEW_NEWLAYER {
  int32_t index = 0;
  int32_t bitCount = 0;
  double resolution = 0;
  UCString name;
  uint32_t kind = 0;
  uint32_t extra = 0;
  uint32_t category = 1;
};

class CPageView : public CBaseWindow, public QVPageView {
 public:
  CPageView();
  ~CPageView() override;
  CPageView(const CPageView &) = delete;
  CPageView &operator=(const CPageView &) = delete;

  CPageDocHandler *GetDocHandler() const { return docHandler; }

  // ---- the core's page-view interface
  QVPageDocument *GetPageDocument() override;
  QVLayerArray *GetLayerArray() override;
  QVLayer *GetCurrentLayer() override;
  void GetViewRect(UCRect &out, int excludeScrollBars) override;
  void WindowToPageRect(UCRect &out, const UCRect &r) override;
  void WindowToPagePointD(UCPointD &out, double x, double y) override;
  void WindowToPagePoint(UCPoint &out, int x, int y) override;
  void WindowToPageBounds(UCRect &out, const UCRect &r) override;
  int PageToWindowDistance(int n) override { return PageToWindowLength(n); }
  void PageToWindowRect(UCRect &out, const UCRect &r) override;
  void PageToWindowPointD(UCPointD &out, double x, double y) override;
  void PageToWindowPoint(UCPoint &out, int x, int y) override;
  void PageToWindowBounds(UCRect &out, const UCRect &r) override;
  void MultiplyPageToWindow(UCMatrix2D &m) override;
  int WindowToPageLength(int n) override;
  int PageToWindowLength(int n) override;
  void LayerWindowToPageRectD(UCRectD &out, const UCRectD &r, int flag, QVLayer *layer) override;
  void LayerWindowToPageRect(UCRect &out, const UCRect &r, QVLayer *layer) override;
  void LayerWindowToPagePointD(UCPointD &out, double x, double y, QVLayer *layer) override;
  void LayerWindowToPagePoint(UCPoint &out, int x, int y, QVLayer *layer) override;
  void LayerPageToWindowRectD(UCRectD &out, const UCRectD &r, int flag, QVLayer *layer) override;
  void LayerPageToWindowRect(UCRect &out, const UCRect &r, QVLayer *layer) override;
  void LayerPageToWindowPointD(UCPointD &out, double x, double y, QVLayer *layer) override;
  void LayerPageToWindowPoint(UCPoint &out, int x, int y, QVLayer *layer) override;
  void GetLayerMatrix(UCMatrix2D &out, QVLayer *layer) override;
  int IsRotate() override { return isTransformed != 0; }
  int HasFrameTarget() override { return Target() != nullptr; }
  int GetFrameTargetState() override { return showOutside; }
  int IsShowFrameArea() override { return showFrameArea; }
  int IsRulerVisible() override { return rulerControlEnabled; }
  // No option stands behind the folder outline.
  int IsShowLayerFrameArea() override { return 0; }
  int IsShowTextFrame() override { return showTextArea; }
  int IsShowRulerFrame() override { return frameLineOption; }
  int IsHideScrollBar() override { return isNavigator; }
  int GetHostViewState() override { return progressiveRender; }
  double GetScale() override { return scale / 4096.0; }
  int GetRotate() override { return rotation; }
  int GetViewMode() override { return static_cast<int>(toolDisplayFlags); }
  int GetReverseH() override { return reverseH; }
  int GetReverseV() override { return reverseV; }
  QVLayer *GetTargetLayer() override { return Target(); }
  void GetPageOrigin(UCPoint &out) override;
  void GetPageOriginAt(UCPoint &out, double resolution, int ignoreOutside) override;
  void GetPageSize(UCSize &out) override;
  void GetPageSizeAt(UCSize &out, double resolution, int ignoreOutside) override;
  void GetPageRect(UCRect &out) override;
  void GetPageRectAt(UCRect &out, double resolution, int ignoreOutside) override;
  // The handler, whether a transform runs, the material property word and the floating layer, in the
  // core's slots of those four words.
  void *GetHandler() override { return docHandler; }
  int GetHandlerMode() override { return IsTransforming(); }
  int GetHandlerState() override { return GetMaterialPropertyWord(); }
  QVLayer *GetPropertyLayer() override { return GetFloatingLayer(); }
  QVSelectArea *GetSelectArea() override;
  int GetHostFlag0() override { return TestFlag(0); }
  int GetHostFlag2() override { return TestFlag(2); }
  int GetHostFlag1() override { return TestFlag(1); }
  int GetHostFlag3() override { return TestFlag(3); }
  int GetHostFlag4() override { return TestFlag(4); }
  void SetSnapRuler(uint32_t, int, int, int) override {}

  // The same slots under this program's names.
  QVPageDocument *GetDocument() { return GetPageDocument(); }
  int ScaleLength(int n) { return PageToViewLength(n); }
  void GetPageToWindowMatrix(UCMatrix2D &m) { MultiplyPageToWindow(m); }
  int ViewToPageLength(int n) { return WindowToPageLength(n); }
  int PageToViewLength(int n) { return PageToWindowLength(n); }
  void PageToLayerRectD(UCRectD &out, const UCRectD &r, QVLayer *l) { LayerWindowToPageRectD(out, r, 0, l); }
  void PageToLayerRect(UCRect &out, const UCRect &r, QVLayer *l) { LayerWindowToPageRect(out, r, l); }
  void PageToLayerPointD(UCPointD &out, double x, double y, QVLayer *l) { LayerWindowToPagePointD(out, x, y, l); }
  void PageToLayerPoint(UCPoint &out, int x, int y, QVLayer *l) { LayerWindowToPagePoint(out, x, y, l); }
  void LayerToPageRectD(UCRectD &out, const UCRectD &r, QVLayer *l) { LayerPageToWindowRectD(out, r, 0, l); }
  void LayerToPageRect(UCRect &out, const UCRect &r, QVLayer *l) { LayerPageToWindowRect(out, r, l); }
  void LayerToPagePointD(UCPointD &out, double x, double y, QVLayer *l) { LayerPageToWindowPointD(out, x, y, l); }
  void LayerToPagePoint(UCPoint &out, int x, int y, QVLayer *l) { LayerPageToWindowPoint(out, x, y, l); }
  void GetLayerToPageMatrix(UCMatrix2D &out, QVLayer *l) { GetLayerMatrix(out, l); }
  int IsTransformed() const { return isTransformed != 0; }
  int IsTargetLayer() { return Target() != nullptr; }
  // The target layer's frame area while it stands for the page (with ignoreOutside 1 also while the
  // outside shows): its corner, never below 0, and its size cut to the page; else the whole page.
  UCPoint GetTargetOrigin(double resolution, int ignoreOutside) {
    UCPoint p;
    GetPageOriginAt(p, resolution, ignoreOutside);
    return p;
  }
  UCSize GetTargetSize(double resolution, int ignoreOutside) {
    UCSize s;
    GetPageSizeAt(s, resolution, ignoreOutside);
    return s;
  }
  int IsShowOutside() const { return showOutside; }
  int IsShowFolderArea() { return IsShowLayerFrameArea(); }
  int IsShowTextArea() const { return showTextArea; }
  int GetFrameLineOption() const { return frameLineOption; }
  int IsNavigator() const { return isNavigator; }
  int IsProgressiveRender() const { return progressiveRender; }
  int GetRotation() const { return rotation; }
  uint32_t GetToolDisplayFlags() const { return toolDisplayFlags; }
  int IsTransforming();
  QVLayer *GetFloatingLayer();
  // The material property view's value word; no property palette shows one yet.
  int GetMaterialPropertyWord() { return 0; }
  int IsShowFilterControl() const { return TestFlag(0); }
  int IsShowRulerManipulator() const { return TestFlag(2); }
  int IsShowPrintControl() const { return TestFlag(1); }
  int IsShowTextFrameControl() const { return TestFlag(3); }
  int IsShowFrameControl() const { return TestFlag(4); }
  // Set while the view does long work of its own; the controls are then left alone.
  int IsBusy() const { return busy; }
  void SetBusy(int on) { busy = on; }
  // The handler's block word holds the running free transform.
  int IsHandlerBlocked() { return IsTransforming(); }
  // Non-zero while an output dialog previews its result in the view (bit 0: the print settings apply).
  // Drawing follows at the next redraw, which the caller asks for.
  void SetOutputPreviewMode(int mode);
  int GetOutputPreviewMode() override { return outputPreview; }
  // While the preview is on, the layers draw as the export or the print would.
  uint32_t GetRenderFlags() override;

  // ---- the view's own operations
  virtual CTool *GetActiveTool(int *temporary);
  virtual int HasSelection();
  virtual double ViewToPageLengthD(double x) const { return x * 4096.0 / scale; }
  virtual double PageToViewLengthD(double x) const { return scale * x / 4096.0; }
  virtual int PageToLayerLength(int n, QVLayer *layer);
  virtual void GetPageToLayerMatrix(UCMatrix2D &out, QVLayer *layer);
  virtual int IsSelectAreaShown() const { return showSelectArea; }
  virtual double GetRenderScale() const { return renderScale / 4096.0; }
  virtual void SetToolDisplayFlags(uint32_t flags) { toolDisplayFlags = flags; }
  virtual void AddToolDisplayFlags(uint32_t flags) { toolDisplayFlags |= flags; }
  virtual void SetTargetLayer(QVLayer *layer);
  virtual void SetShowOutside(int value, int forcing);
  virtual void SetShowOtherLayer(int value);
  virtual int IsShowRulerControl() const { return TestFlag(6); }
  // 0 while a dialog that edits the frames over the page is open: the ruler controls then stay away.
  int IsRulerControlEnabled() const { return rulerControlEnabled; }
  void SetRulerControlEnabled(int on);
  virtual int IsShow3DLayout() const { return TestFlag(5); }
  virtual int IsShowSelectLauncher() const { return TestFlag(8); }
  virtual int IsShowVanishControl() const { return TestFlag(7); }
  virtual int IsViewFlag9() const { return TestFlag(9); }
  virtual int IsFitOnResize() const { return fitOnResize; }
  virtual int IsFreeForTool() { return 1; }
  virtual uint32_t TestViewFlags(uint32_t mask) const { return viewFlags & mask; }
  virtual int RenderAndPresent(UCGdi *gdi = nullptr, const UCRect *windowRect = nullptr);
  virtual void Repaint() {}

  // ---- refresh entry points
  void Update(int code, void *rect) override;
  void InvalidateDocRect(const UCRect *pageRect);
  void InvalidateAll();
  int UpdateBaseImage(int force);
  void RenderOverlay(int all, const UCRect *windowRect = nullptr);
  void ApplyLayout();

  // ---- geometry
  // Recomputes margins, sizes, the rotation matrix, the extent and the offsets from the view rectangle.
  void RecalcLayout();
  void GetViewCenter(UCPoint &out, int excludeScrollBars);
  void GetViewOrigin(UCPoint &out);
  int GetHScrollPos();
  int GetVScrollPos();
  void SetHScrollPos(int pos);
  void SetVScrollPos(int pos);
  int GetCanvasWidth() const { return extentSize.cx + 2 * scrollMargin.cx; }
  int GetCanvasHeight() const { return extentSize.cy + 2 * scrollMargin.cy; }
  double GetMaxScale() const { return maxScale; }
  double GetMinScale() const { return minScale; }
  int GetOtherLayerAlpha() const { return otherLayerAlpha; }
  void WindowToCanvas(UCPoint &out, int x, int y);
  void WindowToCanvasD(UCPointD &out, double x, double y);
  void WindowToCanvasRect(UCRect &out, const UCRect &r);
  void CanvasToWindowD(UCPointD &out, double x, double y);
  void AppendCanvasToWindow(UCMatrix2D &m);
  void CanvasToPage(UCPoint &out, int x, int y);
  void CanvasToPageD(UCPointD &out, double x, double y);
  void PageToCanvas(UCPoint &out, int x, int y);
  void PageToCanvasD(UCPointD &out, double x, double y);
  void PageToCanvasRect(UCRect &out, const UCRect &r);
  void PageToCanvasBounds(UCRect &out, const UCRect &r);
  void AppendPageToCanvas(UCMatrix2D &m);
  double LengthToPagePixels(double length);
  double PagePixelsToLength(int pixels);
  int GetRulerPosition(const UCLength &length, int axis);
  static int QuantiseRenderScale(int s);
  // On the preference zoom list when one is set (30 entries, largest first, 0 ends it), else on the
  // built-in ladder.
  static int NextZoomScale(int s, int zoomIn, const int32_t *zoomList);
  static int NextZoomScale(int s, int zoomIn);
  void StoreCenterPagePoint();

  // ---- layer services
  int IsRenderLayer(QVLayer *layer);
  int IsOverlayLayer(QVLayer *layer);
  UCRect &GetLayerDisplayRect(UCRect &out, QVLayer *layer);
  QVLayer *PickFrameAt(const UCPoint &page, CBrowseItem *item, int noHighlight);
  static int FindSelectedRunEnd(QVLayerArray *array, QVLayer *reference, int start);
  int GetUniqueLayerName(UCString &name);
  int KeepLayerStatus(QVLayer *layer);
  void UpdateToolState(QVLayer *layer);
  // Tells the core the tool's id; 0 while a tool is forced, else 1 when the core took a change.
  int SyncCoreTool(CTool *tool);
  QVLayer *GetPreviewLayer();
  // The text or balloon the handler shows in place of the layer being edited; none without one.
  QVLayer *GetEditTextLayer();
  int GetPrintSettings(QVPrintSettings &out);
  QVPageDocument *SetPrintSettings(const QVPrintSettings &settings);

  // ---- display lists and new layers
  void BuildDisplayLayerArray(QVLayerArray &dst, QVLayerArray &page, int flag);
  void RebuildLayerArray();
  // The shown layers put in the order the export or the print draws them.
  void ArrangeOutputPreview(QVLayerArray &layers) const;
  void RebuildCurrentLayerArray();
  QVLayerArray *GetDisplayLayers() const { return displayLayers; }
  QVLayerArray *GetCurrentDisplayLayers() const { return currentDisplayLayers; }
  void SetPreviewLayer(QVLayer *layer);
  CPageDocHandler *DeletePreviewLayer();
  void SetOtherLayerAlpha(int value);
  static int CalcNewLayerIndex(CPageView *view, QVPageDocument *page, QVLayer *layer, int flag,
                               QVLayerArray *array);
  int GetNewLayerIndex(QVLayer *layer, int flag, QVLayerArray *array);
  int CalcInsertIndexIn(QVLayer *layer, QVLayer *folder, int flag);
  QVLayer *CreateNewLayer(PAGEVIEW_NEWLAYER &record);
  // The frame folder whose panel holds the page point, topmost first, for an object made there without
  // a target layer; none (the page) when no shown, unlocked panel holds it.
  QVLayer *GetLayerForNewObject(const UCPoint &page);

  // ---- the view state: scale, rotation, mirroring, the page geometry and the render switches
  int GetScaleValue() const { return scale; }
  int GetRenderScaleValue() const { return renderScale; }
  void SetScaleValue(int s) { scale = s; }
  void SetRenderScaleValue(int s) { renderScale = s; }
  void SetRotationValue(int degrees) { rotation = ((degrees % 360) + 360) % 360; }
  void SetReverse(int h, int v) {
    reverseH = h;
    reverseV = v;
  }
  const UCSize &GetScrollMargin() const { return scrollMargin; }
  const UCSize &GetExtentSize() const { return extentSize; }
  const UCSize &GetScaledPageSize() const { return scaledPageSize; }
  const UCSize &GetRenderPageSize() const { return renderPageSize; }
  const UCPoint &GetPageOffset() const { return pageOffset; }
  const int32_t *GetToViewMatrix() const { return toViewMatrix; }
  const UCPoint &GetToViewOffset() const { return toViewOffset; }
  const UCPoint &GetToPageOffset() const { return toPageOffset; }
  const UCPoint &GetCenterPagePoint() const { return centerPagePoint; }
  uint32_t GetViewFlags() const { return viewFlags; }
  void SetViewFlags(uint32_t flags) { viewFlags = flags; }
  // The control of the slot, having let go of the layers that left the page.
  CBitmapControl *GetControlLayer(int i);
  int GetRenderNow() const { return renderNow; }
  void SetRenderNow(int v) { renderNow = v; }
  void SetProgressiveRender(int v) { progressiveRender = v; }
  QVStatusKeeper &GetStatusKeeper() { return statusKeeper; }

  // ---- rendering: stale blocks, queueing, the render loops, presenting, paint and timers
  void QueueRedraw(const UCRect *windowRect, int mark, int *count = nullptr, int wholeBlocks = 0,
                   int staleOnly = 0);
  void QueueRedrawDocRect(int left, int top, int right, int bottom, int mark, int *count = nullptr,
                          int wholeBlocks = 0, int staleOnly = 0);
  int CollectDirtyBlocks(const UCRect &cacheRect, UCTArray<RECT> &list, int mark, int *count, int wholeBlocks,
                         int staleOnly);
  // Appends the processing order of count list positions.
  void OrderDirtyBlocks(UCTArray<int32_t> &order, const UCRect &cacheRect, int count);
  // 1 when nothing remains pending. A layer whose stored blocks turn out damaged while drawing is drawn
  // empty from then on, and the person told once.
  int RenderBlocks(UCGdi *gdi, const UCRect *windowRect);
  // Decodes every layer's stored blocks that are still undecoded; 1 when some were damaged, which
  // leaves those layers empty and tells their names.
  int MarkUnreadableLayers();
  int RenderPendingBlocks(UCGdi *gdi);
  int RenderBlocksOnce(UCGdi *gdi);
  int RenderPendingBlocksTransformed(UCGdi *gdi);
  int RenderPendingNavigator(UCGdi *gdi);
  // gdi null: the window's own.
  void PresentRect(const UCRect *windowRect, UCGdi *gdi = nullptr);
  void DrawImageRect(UCGdi *gdi, int x, int y, int width, int height, QVBitmap *bitmap, int sx, int sy);
  void OnPaint(UCGdi *gdi, const UCRect *updateRect);
  void SetTransmitView(int on);
  void EndDeferredRedraw();
  // A scroll's deferred redraw, when one is pending, done now.
  void FinishScroll() { EndDeferredRedraw(); }
  void OnTimer(int id);
  // Once the scale or the scroll settled: the current tool hears of it.
  virtual void TellToolViewChanged() {}
  const UCTArray<RECT> &GetPendingBlocks() const { return pendingBlocks; }

  // ---- the screen image: render cache, base image, block transfers, composition and blits
  int ResizeRenderCache(int force);
  void LockRenderArea();
  // The transfers copy one cache rectangle (inside one block) into the bitmap, whose top-left lies at
  // bitmapCanvas's top-left on the canvas. The plain and right-angle forms leave in canvas the bitmap
  // rectangle they wrote. With sources (which hold the block) a transfer moves no cursor and draws no
  // background, so that transfers into separate parts of the bitmap may run side by side.
  int TransferBlock(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                    const UCRect &bitmapCanvas, const PageViewTransferSources *sources = nullptr);
  int TransferBlock90(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                      const UCRect &bitmapCanvas, const PageViewTransferSources *sources = nullptr);
  int TransferBlock180(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                       const UCRect &bitmapCanvas, const PageViewTransferSources *sources = nullptr);
  int TransferBlock270(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                       const UCRect &bitmapCanvas, const PageViewTransferSources *sources = nullptr);
  // Leaves in canvas the bitmap rectangle it may have written.
  int TransferBlockScaled(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, int blockIndex, UCRect &canvas,
                          const UCRect &bitmapCanvas, int smooth, const PageViewTransferSources *sources = nullptr);
  // The area (window coordinates) of the screen image into the 32-bit destination's top-left; 0 when
  // nothing could be composed (no image, or an overlay of another size).
  int ComposeOverlay(QVBitmap &dst, const UCRect &area);
  // No overlay, or one that covers nothing of the area (which lies inside the base image).
  bool OverlayClearIn(const UCRect &area) const;
  void BlitBitmap(UCGdi *gdi, int x, int y, int w, int h, QVBitmap *bitmap);
  void BlitBitmapPart(UCGdi *gdi, int x, int y, int w, int h, QVBitmap *bitmap, int sx, int sy, int sw, int sh);
  // Whether blocks are filtered when scaled: asked, or the quality preference, within the scale limit.
  int IsSmoothing(int asked) const;
  // Whether the screen image is shown in grey for an output that is not in colour.
  int IsGreyMode() const;
  // The two colours of the transparent-area pattern.
  void GetTransmitColors(uint32_t &colour1, uint32_t &colour2) const;
  CGdiDrawMng *GetGdiDrawMng() const { return gdiDrawMng; }
  QVBitmap *GetBaseImage() const { return baseImage; }
  QVBitmap *GetOverlayImage() const { return overlayImage; }
  int GetPendingRedraws() const { return pendingRedraws; }
  void SetSmoothRequest(int on) { smoothRequest = on; }
  int IsSelectionMaskValid() const { return selectionMaskValid; }
  void InvalidateSelectionMask() { selectionMaskValid = 0; }
  void SetPendingRedraws(int n) { pendingRedraws = n; }

 protected:
  // ---- rendering
  void OnPaint() override;
  // Renders one pending cache rectangle into the render cache.
  virtual int RenderCacheBlock(const UCRect &rect, const UCPoint &origin, const QVRender::RENDER_INFO &info,
                               uint32_t flags);
  // Renders several pending cache rectangles (one per block) together; done[i] 1 where rect i rendered.
  // blockDone is told of blocks as the renderer's threads finish them.
  virtual int RenderCacheBlocks(const UCRect *rects, int count, int *done, const UCPoint &origin,
                                const QVRender::RENDER_INFO &info, uint32_t flags,
                                const QVRender::BlockDone &blockDone = {});
  void FillRenderInfo(QVRender::RENDER_INFO &info, uint32_t &flags) const;
  void AppendPendingBlocks(const UCRect &cacheRect);
  // The plain and the transformed loop: 1 when nothing remains pending.
  int RenderPendingLoop(UCGdi *gdi, int transformed);
  int TransferBlockTurned(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                          const UCRect &bitmapCanvas, const PageViewTransferSources *sources);
  // The batch's transfers from the cache into the base image, side by side on the renderer's threads,
  // after render(blockDone) has rendered the blocks; transfers that cannot meet are made in blockDone.
  void TransferBlocks(UCVOffscreen *cache, const std::vector<UCRect> &blocks, std::vector<UCRect> &canvases,
                      const UCRect &covered, int transformed, UCRect &united,
                      const std::function<void(const QVRender::BlockDone &)> &render = {});

  int TestFlag(int bit) const { return (viewFlags >> bit) & 1; }
  // The view bar of the page window that holds this view.
  void UpdateViewControls();
  QVPageInfo *PageInfo();
  double BaseResolution();
  double OffsetResolution();
  // Whether the target frame's area stands for the page.
  int IsFrameView(int ignoreOutside) { return Target() && (ignoreOutside == 1 || !showOutside); }
  // The target layer while the page holds it. A target that left the page (deleted, undone away, its
  // page reverted) is let go of at the first question about it, before anything reads it, and the
  // view's window is told.
  QVLayer *Target();

  QVLayerArray *displayLayers = nullptr;
  QVLayerArray *currentDisplayLayers = nullptr;
  CPageDocHandler *docHandler = nullptr;
  int32_t scale = 4096;
  int32_t renderScale = 4096;
  UCPoint centerPagePoint;
  UCSize scaledPageSize;
  UCSize extentSize;
  UCSize renderPageSize;
  UCPoint pageOffset;
  int32_t isTransformed = 0;
  int32_t rotation = 0;
  int32_t reverseH = 0;
  int32_t reverseV = 0;
  UCSize scrollMargin{100, 100};
  int32_t toViewMatrix[4] = {0, 0, 0, 0};
  int32_t cosSin[2] = {0, 0};
  UCPoint toViewOffset;
  UCPoint toPageOffset;
  int32_t fitOnResize = 0;
  CBitmapControl *controlLayers[PAGEVIEW_CONTROL_COUNT] = {};
  int32_t renderOrder = 0;
  int32_t progressiveRender = 1;
  // The most pending blocks rendered together; 0 as many as the renderer's threads share well.
  int32_t renderBatch = 0;
  int32_t renderNow = 0;
  int32_t transmitView = 0;
  int32_t selectionMaskValid = 0;
  int32_t selectionPhase = 0;
  UCTArray<RECT> pendingBlocks;
  double minScale = 0.0078125;
  double maxScale = 8.0;
  int32_t showRuler = 0;
  uint16_t rulerRedraw = 4096;
  int32_t showFrameArea = 1;
  int32_t showTextArea = 1;
  int32_t showSelectArea = 1;
  int32_t frameLineOption = 1;
  int32_t rulerControlEnabled = 1;
  int32_t showStoryName = 1;
  int32_t showPageNumber = 1;
  int32_t showNombre = 1;
  uint32_t viewFlags = 0x100;
  int32_t capturedControl = -1;
  int32_t busy = 0;
  int32_t outputPreview = 0;
  int32_t isNavigator = 0;
  int32_t hideSelectArea = 0;
  CKeptLayer targetLayer;
  int32_t showOutside = 0;
  int32_t showOtherLayer = 0;
  int32_t otherLayerAlpha = 128;
  uint32_t toolDisplayFlags = 0;
  int32_t quantiseRenderScale = 1;
  int32_t baseImageKey[6] = {-1, -1, -1, -1, -1, -1};
  int32_t overlayImageKey[6] = {-1, -1, -1, -1, -1, -1};
  int32_t pendingRedraws = 0;
  QVStatusKeeper statusKeeper;
  UCRect eraseRect;
  int32_t linkSyncEnabled = 1;
  UCTArray<RECT> blockList;
  UCTArray<int32_t> blockOrder;
  int32_t lastAxisValue = 0x7FFF7FFF;
  int32_t lastButtonValue = 0;
  int32_t panStartTime = 0;
  UCPoint panDelta;

  // ---- rendering
  QVRender *render = nullptr;
  CGdiDrawMng *gdiDrawMng = nullptr;
  // What the render loops ask of the scaled transfer; 0 leaves smoothing to the preference.
  int32_t smoothRequest = 0;
  QVBitmap *selectionMask = nullptr;
  QVBitmap *baseImage = nullptr;
  QVBitmap *overlayImage = nullptr;
  // Pixels of the composed present, kept between presents: a new 8 MB buffer each time costs more
  // in clearing and page faults than the composition itself.
  std::unique_ptr<uint32_t[]> presentPixels;
  size_t presentCapacity = 0;

  // ---- life cycle: binding, window, activation, events, control layers, view options and feedback
 public:
  // A counted reference on the handler; binding the bound one again changes nothing.
  void AttachDocHandler(CPageDocHandler *handler);
  // 0 when nothing was bound. The last reference deletes the handler and its page.
  virtual int DetachDocHandler();
  // Binds (when given) and makes the window as a child of parent.
  void SetDocHandler(CPageDocHandler *handler, HWND parent);
  void ResetControls() override;
  void OnActivate(int active) override;
  void OnEvent(int type, intptr_t value, void *sender) override;

  // The offers to the control layers take window points and hand the controls page points. None is made
  // while the view is busy, and press, hover, key and render only while an option bit is on or the ruler
  // manipulator shows rulers.
  // OfferPress: the first active control that takes the press captures the pointer; 1 then.
  int ControlsPress(const UCPoint &pt);
  // OfferDoublePress, as the press.
  int ControlsSecondPress(const UCPoint &pt);
  // OfferHover: the captured control alone, else (unless the window holds the capture) each in order until
  // one wants the pointer; gesture is the busy flag and cursor receives the control's cursor.
  int ControlsMove(const UCPoint &pt, int gesture, CResourceID &cursor);
  // OfferKey: arrow keys, flags 1 down and 0 up; each control in order until one takes it.
  int ControlsKey(int key, int flags);
  // The controls' pass over the overlay, blended when the view holds a page image of the overlay's size.
  int RenderControls(QVBitmap *overlay, const UCRect &rect);
  // OfferDrag: to the captured control; a handled drag shows the cursor the control asks for.
  int OnCapturedControlMove(const UCPoint &pt);
  // OfferRelease: to the captured control, which lets the pointer go; the control's answer.
  int OnCapturedControlRelease(const UCPoint &pt);
  int GetCapturedControl() const { return capturedControl; }
  // The window point in page pixels, as the controls take it.
  UCPoint ControlPoint(const UCPoint &window);
  // The view owns the control from now on; the slot's old one is deleted.
  void SetControlLayer(int slot, CBitmapControl *control);
  // Every control lets go of the layers that left the page; 1 when one did, and with refresh the overlay
  // is redrawn then. Each offer begins with it.
  int ReleaseGoneControlLayers(int refresh);

  int IsShowRuler() const { return showRuler; }
  int IsTransmitView() const { return transmitView; }
  int IsShowOtherLayer() const { return showOtherLayer; }
  int IsShowStoryName() const { return showStoryName; }
  int IsShowPageNumber() const { return showPageNumber; }
  int IsShowNombre() const { return showNombre; }
  // Each answers the value; a change refreshes the view.
  int SetShowStoryName(int on);
  int SetShowPageNumber(int on);
  int SetShowNombre(int on);
  int SetShowFrameArea(int on);
  // The ruler and frame-line layers' controls and overlays on the page; off while a dialog reshapes their
  // frames.
  int SetShowRulerLayers(int on);
  int IsShowRulerLayers() const { return rulerControlEnabled; }
  int SetShowTextArea(int on);
  int SetFrameLineOption(int on);
  int SetFitOnResize(int on);
  void SetViewFlag(unsigned bit, int on, int refresh);
  void SetShowRulerControl(int on, int refresh);
  void SetShowSelectLauncher(int on, int refresh);
  void SetShowRulerManipulator(int on, int refresh);
  // Binds the text-frame and resize controls to the current layer; 0 without a page.
  int UpdateLayerControls(int refresh);
  void NotifyRulerControls();
  // The page offset of one arrow-key move (keys 37-40) with the modifier states; (0, 0) for another
  // key or without a page.
  static UCPoint GetArrowKeyMoveOffset(CPageView *view, int key, int shift, int control, int alt);
  // Rubber bands: clipped to the view rectangle and drawn in XOR; every begin has its end on that GDI.
  void BeginXorDraw(UCGdi *gdi);
  void EndXorDraw(UCGdi *gdi);
  // vertical 1 the bar along the left edge, 0 the one along the top.
  int IsInRulerBar(int x, int y, int vertical);

  // store 1 keeps the centre's page point for later layouts.
  void UpdateScrollBars(int store);

  // Commands reach the page through the page window and the command table, never through the view.
  int GetCommandState(int) override { return APPCMD_DISABLED; }
  int DoCommand(int) override { return 0; }

  QVRender *GetRender() const { return render; }
  QVBitmap *GetSelectionMask() const { return selectionMask; }

 protected:
  void OnSize(int width, int height) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnDestroy() override;
  int OnEraseBkgnd(HDC dc) override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
  // The objects the window and the binding made.
  void DeleteLifeObjects();

  // The clip regions of the XOR brackets open now, innermost last.
  UCTArray<HRGN> xorRegions;

  // ---- overlay and selection outline
 public:
  // 0 when nothing of the selection can be shown; changed receives the window rectangle drawn.
  int DrawSelectionOutline(UCRect *changed);
  int DrawSelectionOutlineTransformed(UCRect *changed);
  // mapping: the view's geometry words from scale on (divisor, origin, four coefficients, offset).
  int BuildSelectionMaskTransformed(QVBitmap *mask, UCVOffscreen *image, const int32_t *mapping,
                                    const UCRect &area);
  // One step of the outline's animation; gdi null: the window's own.
  int AnimateSelection(UCGdi *gdi);
  void DrawFeedbackSegment(UCPoint from, UCPoint to, int eraseOnly);
  void UpdateSelectionTimer();
  void SetSelectionMaskValid(int valid) { selectionMaskValid = valid; }
  int GetSelectionPhase() const { return selectionPhase; }
  void SetHideSelectArea(int hide) { hideSelectArea = hide; }
  void SetShowSelectArea(int show) { showSelectArea = show; }
  // Whether this is the view of the active page window, which alone shows the outline.
  virtual int IsInActiveWindow();

 private:
  // The geometry words BuildSelectionMaskTransformed takes.
  void GetSelectionMapping(int32_t *mapping) const;
  void DrawOutlineIfShown();
  // ---- zoom, rotation, mirroring, scrolling and the side device
 public:
  // fixed: a window point that keeps its page point, or null.
  void SetScale(double s, int keepCursor, const POINT *fixed, int force);
  void SetScaleAt(double s, const POINT *fixed, int force) { SetScale(s, 0, fixed, force); }
  void ZoomStep(int zoomIn, const POINT *fixed);
  void ZoomStepAtCursor(int zoomIn);
  void Zoom(int zoomIn);
  void ZoomPixelSize();
  // exact 0 lowers the fit to a power of two.
  void FitToWindow(int exact);
  void ZoomPrintSize();
  void ZoomToRect(const UCRect &windowRect);
  // mask -1 resets; bit 1 sets the angle, bit 2 the horizontal mirror, bit 4 the vertical one.
  void SetViewTransform(int mask, int angle, int reverseHorizontal, int reverseVertical);
  void RotateRight();
  void RotateLeft();
  // 1 when a scroll position changed.
  int ScrollBy(int dx, int dy, int immediate, int endDeferred);
  void OnScroll(int id, int delta, int kind) override;
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;
  void OnWheel(POINT pt, int notches, int control, int shift, int alt, int vertical);
  void SyncLinkedViews();
  // kind 1 a direction word, 0 a panning word.
  void OnPadmoteStick(int stick, int32_t a, int32_t b, int kind);
  void OnPadmoteButtons(int kind, int32_t a, int32_t b);
  void PadmoteStickAction(int mode, int stick, int32_t a, int32_t b);
  int PadmoteButtonAction(int kind, int32_t a, int32_t b);
  int GetLastAxisValue() const { return lastAxisValue; }
  int GetLastButtonValue() const { return lastButtonValue; }
  const UCPoint &GetPanDelta() const { return panDelta; }
  int GetRulerRedraw() const { return rulerRedraw; }

 protected:
  // Messages 1177-1180 carry stick 0 or 1 of either kind, 1181-1182 the two button kinds.
  void OnPadmoteStick(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnPadmoteButtons(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The cursor in client coordinates.
  POINT ClientCursor();
  int HoldsCapture();
  void FireViewEvent(int type);
  // ---- ruler bars and guide dragging
 public:
  // Answers show when nothing changed, else 0 (the navigator: 1).
  int SetShowRuler(int show);
  void UpdateRulerBars();
  // gdi null: the window's own.
  void DrawRulerBars(UCGdi *gdi);
  // type 0 top bar rightwards, 1 leftwards, 2 left bar downwards, 3 upwards.
  void DrawRulerScale(UCGdi *gdi, int left, int top, int right, int bottom, int type);
  void OnRulerBarPress(POINT pt);
  // Strips of the left and the top bar and the corner square, in window coordinates.
  void GetRulerStrips(UCRect &left, UCRect &top, UCRect &corner);
  UCBitmap &GetRulerBarImage(int vertical) { return vertical ? rulerBarImageV : rulerBarImageH; }

 protected:
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  // Window position of a ruler value along the bar's axis.
  int RulerPosition(int n, int vertical, int unit, double originInUnit, double resolution);

  UCBitmap rulerBarImageH;
  UCBitmap rulerBarImageV;
};
