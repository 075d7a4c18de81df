// The core library's view of a window that shows a page. The host's page views implement the pure
// operations; the core keeps the snapping state and the tool word its own drawing depends on.
#pragma once

#include <cstdint>

#include "common/geometry/ucmatrix2d.h"
#include "common/geometry/ucrect.h"

class QVPageDocument;
class QVLayerArray;
class QVLayer;
class QVSelectArea;

// Snapping targets in the snap mode word.
enum : uint32_t {
  QVSNAP_TOMBOW = 0x1,
  QVSNAP_GUIDE = 0x2,
  QVSNAP_GRID = 0x4,
  QVSNAP_RULER_LAYER = 0x10,
  QVSNAP_RULER_VANISH = 0x20,
  QVSNAP_RULER_CONCENTRATE = 0x40,
  QVSNAP_RULER_PARALLEL = 0x80,
  QVSNAP_RULER_FREEEMIT = 0x100,
  QVSNAP_RULER_CIRCLES = 0x200,
  QVSNAP_RULER_SYMMETRY = 0x400,
  QVSNAP_PIXEL_EDGE = 0x1000,
};

// Tools whose state the core's drawing depends on.
inline constexpr uint32_t QVTOOL_SELECT_OBJECT = 0x534C4F42u;  // 'SLOB'
inline constexpr uint32_t QVTOOL_MOVE_LAYER = 0x564D594Cu;     // 'VMYL'

class QVPageView {
 public:
  QVPageView() = default;
  QVPageView(const QVPageView &) = default;
  QVPageView &operator=(const QVPageView &) = default;
  virtual ~QVPageView();

  virtual QVPageDocument *GetPageDocument() = 0;
  virtual QVLayerArray *GetLayerArray() = 0;
  virtual QVLayer *GetCurrentLayer() = 0;
  virtual void GetViewRect(UCRect &out, int lessScrollBars) = 0;
  virtual void WindowToPageRect(UCRect &out, const UCRect &r) = 0;
  virtual void WindowToPagePointD(UCPointD &out, double x, double y) = 0;
  virtual void WindowToPagePoint(UCPoint &out, int x, int y) = 0;
  virtual void WindowToPageBounds(UCRect &out, const UCRect &r) = 0;
  virtual int PageToWindowDistance(int length) = 0;
  virtual void PageToWindowRect(UCRect &out, const UCRect &r) = 0;
  virtual void PageToWindowPointD(UCPointD &out, double x, double y) = 0;
  virtual void PageToWindowPoint(UCPoint &out, int x, int y) = 0;
  virtual void PageToWindowBounds(UCRect &out, const UCRect &r) = 0;
  virtual void MultiplyPageToWindow(UCMatrix2D &m) = 0;
  virtual int WindowToPageLength(int length) = 0;
  virtual int PageToWindowLength(int length) = 0;
  // Coordinates relative to a layer, whose offset counts at the page's offset resolution.
  virtual void LayerWindowToPageRectD(UCRectD &out, const UCRectD &r, int flag, QVLayer *layer) = 0;
  virtual void LayerWindowToPageRect(UCRect &out, const UCRect &r, QVLayer *layer) = 0;
  virtual void LayerWindowToPagePointD(UCPointD &out, double x, double y, QVLayer *layer) = 0;
  virtual void LayerWindowToPagePoint(UCPoint &out, int x, int y, QVLayer *layer) = 0;
  virtual void LayerPageToWindowRectD(UCRectD &out, const UCRectD &r, int flag, QVLayer *layer) = 0;
  virtual void LayerPageToWindowRect(UCRect &out, const UCRect &r, QVLayer *layer) = 0;
  virtual void LayerPageToWindowPointD(UCPointD &out, double x, double y, QVLayer *layer) = 0;
  virtual void LayerPageToWindowPoint(UCPoint &out, int x, int y, QVLayer *layer) = 0;
  virtual void GetLayerMatrix(UCMatrix2D &out, QVLayer *layer) = 0;
  virtual int IsRotate() = 0;
  virtual int HasFrameTarget() = 0;
  virtual int GetFrameTargetState() = 0;
  virtual int IsShowFrameArea() = 0;
  // 0 while a dialog that edits panel lines hides the current frame folder's panels.
  virtual int IsShowFrameLine() { return 1; }
  // 0 while a dialog that previews panel-line changes hides the rulers and frame lines over the page.
  virtual int IsRulerVisible() { return 1; }
  // Non-zero while no ruler of any kind may be drawn over the page.
  virtual int IsRulerSuppressed() { return 0; }
  virtual int IsShowLayerFrameArea() = 0;
  virtual int IsShowTextFrame() = 0;
  virtual int IsShowRulerFrame() = 0;
  virtual int IsHideScrollBar() = 0;
  virtual int GetHostViewState() = 0;
  virtual double GetScale() = 0;
  // Non-zero while an output dialog previews its result in the view.
  virtual int GetOutputPreviewMode() { return 0; }
  virtual int GetRotate() = 0;
  // Bit 0x100: overlays such as tone handles and frame marks are not drawn.
  virtual int GetViewMode() = 0;
  virtual int GetReverseH();
  virtual int GetReverseV();
  virtual QVLayer *GetTargetLayer() = 0;
  virtual void GetPageOrigin(UCPoint &out) = 0;
  virtual void GetPageOriginAt(UCPoint &out, double resolution, int flag) = 0;
  virtual void GetPageSize(UCSize &out) = 0;
  virtual void GetPageSizeAt(UCSize &out, double resolution, int flag) = 0;
  virtual void GetPageRect(UCRect &out) = 0;
  virtual void GetPageRectAt(UCRect &out, double resolution, int flag) = 0;
  // State of the host's page-document handler; the core does not use it.
  virtual void *GetHandler() = 0;
  virtual int GetHandlerMode() = 0;
  virtual int GetHandlerState() = 0;
  virtual QVLayer *GetPropertyLayer() = 0;
  // What the page renderer asks of a view: its render flags, and its selection with the mask to show.
  virtual uint32_t GetRenderFlags() { return 0; }
  virtual QVSelectArea *GetSelectArea() { return nullptr; }
  virtual int GetSelectMaskIndex() { return 0; }
  // Bits 0, 2, 1, 3 and 4 of a host flag word; the core does not use them.
  virtual int GetHostFlag0() = 0;
  virtual int GetHostFlag2() = 0;
  virtual int GetHostFlag1() = 0;
  virtual int GetHostFlag3() = 0;
  virtual int GetHostFlag4() = 0;
  virtual void SetSnapTombow(int on);
  virtual void SetSnapGuide(int on);
  virtual void SetSnapGrid(int on);
  virtual void SetSnapRulerLayer(int on);
  virtual void SetSnapPixelEdge(int on);
  virtual void SetSnapRuler(uint32_t bit, int rulerKind, int a, int b) = 0;

  int IsSnap() const { return m_snap; }
  void SetSnap(int snap) { m_snap = snap; }
  uint32_t GetSnapMode() const { return m_snapMode; }
  void SetSnapMode(uint32_t mode) { m_snapMode = mode; }
  void ModifySnapMode(uint32_t mask, uint32_t bits) { m_snapMode = bits | (m_snapMode & ~mask); }

  int IsSnapTombow() const { return (m_snapMode & QVSNAP_TOMBOW) != 0; }
  int IsSnapGuide() const { return (m_snapMode & QVSNAP_GUIDE) != 0; }
  int IsSnapGrid() const { return (m_snapMode & QVSNAP_GRID) != 0; }
  int IsSnapRulerLayer() const { return (m_snapMode & QVSNAP_RULER_LAYER) != 0; }
  int IsSnapPixelEdge() const { return (m_snapMode & QVSNAP_PIXEL_EDGE) != 0; }
  // 0 while the bit is clear, else whether the page holds such a ruler.
  int IsSnapRulerVanish();
  int IsSnapRulerConcentrate();
  int IsSnapRulerParallel();
  int IsSnapRulerFreeEmit();
  int IsSnapRulerCircles();
  int IsSnapRulerSymmetry();

  void SetSnapRulerVanish(int a, int b);
  void SetSnapRulerConcentrate(int a, int b);
  void SetSnapRulerParallel(int a, int b);
  void SetSnapRulerFreeEmit(int a, int b);
  void SetSnapRulerCircles(int a, int b);
  void SetSnapRulerSymmetry(int a, int b);

  uint32_t GetCurrentTool() const { return m_currentTool; }
  // 1 (and the tool is kept) only on entering or leaving 'SLOB' or 'VMYL': the view must be redrawn.
  int SetCurrentTool(uint32_t tool);
  uint32_t GetTrueCurrentTool() const { return m_trueCurrentTool; }
  void SetTrueCurrentTool(uint32_t tool) { m_trueCurrentTool = tool; }
  int IsTopView() const { return m_topView; }
  void SetTopView(int top) { m_topView = top; }

 protected:
  // Whether the page holds a snapping ruler object of that kind.
  int IsTargetRuler(int kind);

 private:
  void SwitchSnap(uint32_t bit, int on);
  int IsSnapRulerKind(uint32_t bit, int kind);

  int32_t m_snap = 0;
  uint32_t m_snapMode = 0;
  uint32_t m_currentTool = 0;
  uint32_t m_trueCurrentTool = 0;
  int32_t m_topView = 0;
};
