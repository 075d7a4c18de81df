// The frame area of a panel frame folder, a 3D layout folder or another layer with a frame area, drawn
// as a rectangle with eight square handles that resize it; a release writes it into the layer as one
// undoable change. Shift keeps the proportions, Alt the centre.
#pragma once

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/keptlayer.h"

class QVBitmapLayer;

class CPageResizeControl : public CBitmapControl {
 public:
  struct Handle {
    UCPointD pos;
    UCPointD saved;
    int inUse = 0;
    int shown = 0;
    int selected = 0;
    int pressState = 0;  // 0 idle, 1 pressed, 2 moved
  };

  explicit CPageResizeControl(QVPageDocument *page = nullptr);

  int BitmapBlendRenderImpl(QVBitmap &overlay, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  int OnKey(unsigned key, int down, CPageView *view) override;
  int IsActive(CPageView *view) override;
  int ReleaseGoneLayers(CPageView *view) override;
  // The layer whose frame area the handles move.
  virtual void SetTarget(QVPageDocument *document, QVLayer *layer);
  virtual void RefreshView(CPageView *view);
  virtual int HitHandle(CPageView *view, double x, double y);
  // The Shift key keeps the proportions.
  virtual int IsKeepAspect();
  virtual void SetRect(double left, double top, double right, double bottom);
  virtual void ClampSize(int handle);
  virtual void ApplyHandle(int handle);

  void GetRect(UCRectD &out) const { out = m_rect; }
  // Handles 0 top-left counter-clockwise to 7 top middle; reset 1 also shows them unselected and idle.
  void PlaceHandles(int reset);
  const Handle &GetHandle(int i) const { return m_handles[i]; }
  QVPageDocument *GetDocument() const { return m_document; }
  QVLayer *GetTarget() const;
  int GetMinWidth() const { return m_minWidth; }
  int GetMinHeight() const { return m_minHeight; }

 private:
  // A frame folder's frame area holds its panels whole.
  void KeepPanelsInside();

  Handle m_handles[8];
  UCRectD m_rect;
  int m_rectSet = 0;
  int m_refWidth = 0, m_refHeight = 0;
  int m_maxWidth = 10000, m_minWidth = 160, m_maxHeight = 10000, m_minHeight = 160;
  QVPageDocument *m_document = nullptr;
  // The typed address for the drawing, the kept form that tells whether the page still holds it.
  QVBitmapLayer *m_target = nullptr;
  CKeptLayer m_kept;
};
