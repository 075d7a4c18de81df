// Rulers edited where they lie. A ruler control shows a move handle at the rotation centre, a centre
// ring that moves only that centre, and a knob that turns the rulers and, pulled far out, scales them.
// Expand handles are eight arrowheads around a panel border that push it outwards. The manager keeps
// one ruler control for the selected rulers and one for each other ruler of the layers the current
// layer targets, and the expand handles of the panel borders; it lives in the view's control slot 6.
// Every gesture is one undo step.
#pragma once

#include <cstdint>

#include "app/canvas/bitmapcontrol.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"

class CDoItemMulti;
class QVPixelBlender;
class QVRulerFunction;

// One ruler of a control and the layer that holds it; neither is owned.
struct RULERCONTROL_ITEM {
  QVRulerObject *ruler = nullptr;
  QVLayer *layer = nullptr;
};

class CRulerControl : public CBitmapControl {
 public:
  using _ARRAYITEM = RULERCONTROL_ITEM;
  enum { HANDLE_MOVE = 0, HANDLE_KNOB = 1, HANDLE_RING = 2 };
  enum { STATE_IDLE = 0, STATE_PRESSED = 1, STATE_DRAGGED = 2, STATE_HOVER = 4 };
  struct Handle {
    UCPointD pos;  // page pixels
    int state = 0;
    int size = 0;  // half the hit square, screen pixels
  };

  explicit CRulerControl(QVPageDocument *page = nullptr);
  ~CRulerControl() override;
  void Destroy() override;
  int BitmapBlendRenderImpl(QVBitmap &overlay, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  int IsActive(CPageView *view) override;
  virtual void SetRulers(CPageView *view, const UCTArray<_ARRAYITEM> &items);

  void UpdateHandles(CPageView *view);
  int IsSameRulers(const CRulerControl &other) const;
  void CopyHandles(const CRulerControl &from);
  const Handle &GetHandle(int i) const { return m_handles[i]; }
  double GetAngle() const { return m_angle; }
  double GetZoomPercent() const { return m_zoomPercent; }
  int GetLockedLine() const { return m_lockedLine; }
  int IsAxisLocked() const { return m_axisLock; }
  int IsRotationSnapping() const { return m_snapping; }
  int IsZooming() const { return m_zooming; }
  const UCTArray<_ARRAYITEM> &GetItems() const { return m_items; }
  // The text shown beside a dragged move handle or knob; empty while none is dragged.
  UCString GetReadout(CPageView *view) const;

  // The grab offset, the inverting blender and the handle pictures all ruler controls share.
  static const UCPointD &GetGrabOffset();
  static QVPixelBlender *GetInvertBlender();
  static void ResetShared();

 private:
  int HitHandle(int i, const UCPoint &pt, CPageView *view, int atLeastHalf) const;
  // The rulers whose layers are shown and free.
  int Qualifies(const _ARRAYITEM &item) const;
  void DragKnob(const UCPointD &pt, CPageView *view);
  void DragRing(const UCPointD &delta, CPageView *view);
  void DragMove(CPageView *view);
  void FileUndo(CPageView *view);
  UCPointD KnobAt(double degrees, CPageView *view) const;
  void DrawGuides(QVBitmap &overlay, CPageView *view) const;
  void DrawTicks(QVBitmap &overlay, CPageView *view) const;

  Handle m_handles[3];
  UCPointD m_current;
  UCPointD m_previous;
  UCPointD m_press;
  UCPointD m_start;
  double m_angle = 0;
  double m_startAngle = 0;
  double m_zoomPercent = 100;
  int m_startInitHandle = 0;
  int m_axisLock = 0;
  int m_lockedLine = -1;
  int m_snapping = 0;
  int m_zooming = 0;
  double m_zoomFactor = 1.0;
  CDoItemMulti *m_pending = nullptr;
  UCTArray<_ARRAYITEM> m_items;
};

class CRulerExpand : public CBitmapControl {
 public:
  using _ARRAYITEM = RULERCONTROL_ITEM;
  enum { STATE_IDLE = 0, STATE_ON = 1, STATE_OFF = 2, STATE_HOVER = 4 };
  struct Handle {
    UCPoint pos;  // page pixels
    int state = 0;
    int size = 0;  // screen pixels
  };

  explicit CRulerExpand(QVPageDocument *page = nullptr);
  ~CRulerExpand() override;
  int BitmapBlendRenderImpl(QVBitmap &overlay, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  int IsActive(CPageView *view) override;
  virtual void SetRulers(CPageView *view, const UCTArray<_ARRAYITEM> &items);

  void UpdateHandles(CPageView *view);
  int IsSameRulers(const CRulerExpand &other) const;
  void CopyHandles(const CRulerExpand &from);
  int HitHandle(CPageView *view, const UCPoint &pt, int i) const;
  const Handle &GetHandle(int i) const { return m_handles[i]; }
  const UCTArray<_ARRAYITEM> &GetItems() const { return m_items; }
  // The drawn arrowhead of handle i in window pixels: tip, two base corners, tip.
  void GetArrowhead(CPageView *view, int i, UCPoint out[4]) const;

 private:
  Handle m_handles[8];
  UCTArray<_ARRAYITEM> m_items;
};

class CRulerControlMng : public CBitmapControl {
 public:
  explicit CRulerControlMng(QVPageDocument *page = nullptr);
  ~CRulerControlMng() override;
  void Destroy() override;
  void BitmapRender(QVBitmap *overlay, QVPageView *view, const UCRect &rect) override;
  int BitmapBlendRenderImpl(QVBitmap &overlay, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  // Rebuilds the controls from the layers the view's current layer targets; -1.
  virtual int Sync(CPageView *view);
  int ReleaseGoneLayers(CPageView *view) override;
  virtual void DeleteControls();
  virtual void DeleteExpands();

  void UpdateAllHandles(CPageView *view);
  // Syncs when the targeted layers, their rulers or the selection changed since the last Sync: an undo
  // or another tool may have replaced the ruler objects the controls point to.
  void Refresh(CPageView *view);
  int GetControlCount() const { return m_controls.GetSize(); }
  CRulerControl *GetControl(int i) const { return m_controls.GetAt(i); }
  int GetExpandCount() const { return m_expands.GetSize(); }
  CRulerExpand *GetExpand(int i) const { return m_expands.GetAt(i); }

 private:
  UCTArray<CRulerControl *> m_controls;
  UCTArray<CRulerExpand *> m_expands;
  int m_capturedControl = -1;
  int m_capturedExpand = -1;
  uint64_t m_signature = 0;
};

// Ruler units (1/9600 inch) against page pixels at the base resolution of the layer's page.
double RulerControlResolution(const QVLayer *layer);
QVRulerFunction *RulerControlFunction(QVLayer *layer);
// Shown, not locked, and, when its rulers belong to a folder, that folder chosen.
int RulerControlLayerFree(CPageView *view, QVLayer *layer);
