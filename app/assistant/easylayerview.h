// The assistant panel's simple layer list: one kind of layer of the active page per list mode (sketch
// layers, frames, drawing layers, tone layers, text layers) in rows of 23 pixels drawn offscreen, with
// the queries and commands behind the panel's layer buttons. Under the pointer a row is made current,
// shown or hidden in its eye column, renamed in place or dragged to another place; tone and text
// materials dropped on the tone and text lists become layers.
#pragma once

#include <cstdint>

#include "app/canvas/keptlayer.h"
#include "app/shell/inlineedit.h"
#include "app/windows/basewindow.h"
#include "app/windows/dropserver.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "core/layers/qvlayer.h"

class CBrowseItem;
class CPageDocHandler;
class QVLayerArray;

class CEasyLayerView : public CBaseWindow, public CDropServer {
 public:
  enum { kSketchMode = 0, kFrameMode = 1, kDrawingMode = 2, kToneMode = 3, kTextMode = 4, kModeCount = 5 };
  static constexpr int kRowHeight = 23, kEyeWidth = 20, kIconSide = 18, kNameGap = 28;
  static constexpr int kScrollBarId = 1000, kRenameId = 1001, kFirstViewId = 1018;
  // ScrollTo's flags.
  enum : int { kScrollBy = 2, kRowDown = 4, kRowUp = 8, kToStart = 0x10, kToEnd = 0x20, kRedraw = 0x10000 };
  // GetMoveFlags' bits, also MoveLayers' codes; 0 puts a block just above its target.
  enum : uint16_t { kMoveTop = 1, kMoveUp = 2, kMoveDown = 4, kMoveBottom = 8 };
  enum { kIdle = 0, kPressed = 1, kDragging = 2 };
  // A drag becomes one once the pointer leaves this distance around the press.
  static constexpr int kDragDistance = 10;

  CEasyLayerView();
  ~CEasyLayerView() override;

  void SetListMode(int mode) { m_mode = mode; }
  int GetListMode() const { return m_mode; }

  void ResetControls() override;
  void Update(int hint, void *param) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;

  void Refresh();
  void BuildList(QVLayer *frame);
  // Whether the mode lists the layer; skip is how many entries of the array the layer covers.
  bool IsListedLayer(QVLayerArray &array, QVLayer *layer, int &skip) const;
  // The listed layers in page order, the lowest first.
  const QVLayerPtrArray &GetList() const { return m_list; }
  int IndexOf(const QVLayer *layer) const;

  bool IsCurrentLayerListed() const;
  bool CanAddLayer() const;
  bool CanDeleteLayer() const;
  uint16_t GetMoveFlags() const;
  void DeleteCurrentLayer();
  void SelectLayer(QVLayer *layer, int refresh, int keepHidden);
  bool SelectDefaultLayer(int refresh);

  UCRect GetListRect() const;
  UCRect GetRowRect(int index) const;
  // -1 when no row holds the point.
  int HitTestRow(UCPoint pt) const;
  bool ScrollTo(int value, int flags);
  int GetScrollPos() const { return m_scrollPos; }

  void UpdateScrollBar();
  void RenderRows();
  void BlitRows(HDC dc, const RECT *rect);
  const UCBitmap &GetImage() const { return m_offscreen; }

  void BeginRename(CPageDocHandler *handler, int row);
  void CommitRename(const char *text);
  CWInlineEdit &GetRenameEdit() { return m_renameEdit; }
  void MoveCurrentLayer(int code);
  void MoveLayers(QVLayerPtrArray &block, QVLayer *target, int code);

  // Materials dragged from a material view (kind 1).
  int DragOver(int kind, int phase, UCPoint point, void *data, void *source) override;
  int Drop(int kind, UCPoint point, void *data, void *source) override;
  // Whether this list takes the item: tone files on the tone list, text materials on the text list.
  bool AcceptsItem(CBrowseItem *item) const;

  int GetDragState() const { return m_dragState; }
  int GetPressIndex() const { return m_pressIndex; }
  // The target a drag of the pressed row onto the point aims at: -2 none, -1 below the lowest row.
  int DragTargetAt(UCPoint pt) const;
  int GetDropTarget() const { return m_dropTarget; }
  void SetDropTarget(int index) { m_dropTarget = index; }
  int IsDropHighlight() const { return m_dropHighlight; }
  void SetDropHighlight(int on) { m_dropHighlight = on; }

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void OnPaint() override;
  int OnEraseBkgnd(HDC dc) override;
  void OnSize(int width, int height) override;
  void OnShowWindow(int show) override;
  void OnScroll(int id, int delta, int kind) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

 public:
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;

 protected:
  int HasEyeColumn() const { return m_mode != kFrameMode ? kEyeWidth : 0; }
  // The frame folder being edited: the view's target, else the one holding the current layer.
  static QVLayer *EditedFrame(QVLayer *target, QVLayer *current);
  bool IsHighlightedRow(QVLayer *layer, QVLayer *frame, QVLayer *current) const;
  void DrawRow(HDC dc, int index, QVLayer *current, QVLayer *frame, COLORREF selected);
  void PressRow(int row, POINT pt);
  void DoubleClickRow(int row, POINT pt);
  // The layer settings of the current layer (a modal dialog).
  virtual int OpenLayerSettings();
  void ReleaseClick(POINT pt);
  // The inverting outline of the pressed row moved to the pointer; without a point only the old one goes.
  void DrawOutline(const POINT *pt);
  void AutoScroll();
  void SetDropHighlightShown(int on);
  // The dragged material of a material view.
  static CBrowseItem *DraggedItem(int kind, void *data, void *source);

  int32_t m_mode = kSketchMode;
  UCBitmap m_offscreen;
  int32_t m_scrollPos = 0;
  QVLayerPtrArray m_list;
  int32_t m_dropHighlight = 0;
  int32_t m_dragState = 0;
  int32_t m_pressIndex = -1;
  int32_t m_dropTarget = -2;
  UCRect m_pressRow;
  UCRect m_outline;
  UCPoint m_pressPoint;
  // The layer may leave its page while its name is edited.
  CKeptLayer m_renameLayer;
  CPageDocHandler *m_renameHandler = nullptr;
  CWInlineEdit m_renameEdit;
  HWND m_bar = nullptr;
};

// The view bound to its window class.
class CEasyLayerViewObject : public CEasyLayerView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyLayerView"; }
  void GetWndClassInfo(WNDCLASSEXA &wc) override;
};
