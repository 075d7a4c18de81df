// The assistant panel's simple layer list: one kind of layer of the active page per list mode (sketch
// layers, frames, drawing layers, tone layers, text layers) in rows of 23 pixels drawn offscreen, with
// the queries and commands behind the panel's layer buttons.
#pragma once

#include <cstdint>

#include "app/shell/inlineedit.h"
#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/layers/qvlayer.h"

class CPageDocHandler;
class QVLayerArray;

class CEasyLayerView : public CBaseWindow {
 public:
  enum { kSketchMode = 0, kFrameMode = 1, kDrawingMode = 2, kToneMode = 3, kTextMode = 4, kModeCount = 5 };
  static constexpr int kRowHeight = 23, kEyeWidth = 20, kIconSide = 18, kNameGap = 28;
  static constexpr int kScrollBarId = 1000, kRenameId = 1001, kFirstViewId = 1018;
  // ScrollTo's flags.
  enum : int { kScrollBy = 2, kRowDown = 4, kRowUp = 8, kToStart = 0x10, kToEnd = 0x20, kRedraw = 0x10000 };
  // GetMoveFlags' bits.
  enum : uint16_t { kMoveTop = 1, kMoveUp = 2, kMoveDown = 4, kMoveBottom = 8 };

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

  int GetDropTarget() const { return m_dropTarget; }
  void SetDropTarget(int index) { m_dropTarget = index; }
  int IsDropHighlight() const { return m_dropHighlight; }
  void SetDropHighlight(int on) { m_dropHighlight = on; }

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void OnPaint() override;
  int OnEraseBkgnd(HDC dc) override;
  void OnSize(int width, int height) override;
  void OnScroll(int id, int delta, int kind) override;

 public:
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;

 protected:
  int HasEyeColumn() const { return m_mode != kFrameMode ? kEyeWidth : 0; }
  // The frame folder being edited: the view's target, else the one holding the current layer.
  static QVLayer *EditedFrame(QVLayer *target, QVLayer *current);
  bool IsHighlightedRow(QVLayer *layer, QVLayer *frame, QVLayer *current) const;
  void DrawRow(HDC dc, int index, QVLayer *current, QVLayer *frame, COLORREF selected);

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
  QVLayer *m_renameLayer = nullptr;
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
