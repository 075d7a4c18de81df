// A small widget drawn at a fixed size on the screen that moves, turns and scales the rulers of the
// layers the current layer targets: a body to drag it by, four arrows in page directions and four in
// screen directions, two rotate and two zoom buttons, and a rotation centre of its own. A click steps,
// a drag follows the pointer; when some of the rulers are selected only those move. The same moves
// serve the arrow keys and the ruler shortcuts. Each gesture and each key run is one undo step.
#pragma once

#include "app/canvas/bitmapcontrol.h"

class CDoItemMulti;

class CRulerManipulator : public CBitmapControl {
 public:
  enum {
    HANDLE_BODY = 0,
    HANDLE_PAGE_LEFT = 1,
    HANDLE_SCREEN_LEFT = 5,
    HANDLE_CENTRE = 9,
    HANDLE_ROTATE_UP = 10,
    HANDLE_ROTATE_DOWN = 11,
    HANDLE_ZOOM_IN = 12,
    HANDLE_ZOOM_OUT = 13,
    HANDLE_COUNT = 14
  };
  struct Handle {
    UCPoint pos;  // page pixels
    int state = 0;  // 0 idle, 1 pressed, 2 dragged
  };

  explicit CRulerManipulator(QVPageDocument *page = nullptr);
  ~CRulerManipulator() override;
  void Destroy() override;
  void BitmapRender(QVBitmap *overlay, QVPageView *view, const UCRect &rect) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDoublePress(const UCPoint &pt, CPageView *view) override { return OnPress(pt, view); }
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  // The rotation centre and the body together.
  virtual void SetPosition(const UCLength &x, const UCLength &y);

  void SetCentreFromWindowPoint(CPageView *view, const UCPoint &window);
  // Offset pixels.
  const UCPoint &GetBody() const { return m_body; }
  void SetBody(const UCPoint &body) { m_body = body; }
  virtual void LayoutHandles(CPageView *view);
  const Handle &GetHandle(int i) const { return m_handles[i]; }
  // The manipulator is switched on and the current layer targets ruler layers.
  int IsShown(CPageView *view);
  // The targeted ruler layers hold rulers that are shown: the gate of every control of the view.
  virtual int HasShownRulers(CPageView *view);

  // Phase 1 applies a step, phase 0 ends the operation; 1 when rulers were there to move.
  int MoveRulers(int phase, const UCPoint &delta, CPageView *view, int *update);
  int RotateRulers(int phase, double degrees, CPageView *view, int *update);
  int ZoomRulers(int phase, double amount, int enlarge, CPageView *view, int *update);
  // Directions 1-4 page left, up, right, down; 5-8 the same on the screen.
  int NudgeRulers(int phase, int direction, CPageView *view, int *update);
  // 10 turns counter-clockwise, 11 clockwise.
  int RotateRulersByStep(int phase, int code, CPageView *view, int *update);
  // 12 enlarges, 13 reduces.
  int ZoomRulersByStep(int phase, int code, CPageView *view, int *update);

 private:
  enum Op { OP_MOVE, OP_ROTATE, OP_ZOOM };
  int RunOperation(Op op, int phase, const UCPointD &value, int enlarge, CPageView *view, int *update);
  // The targeted ruler layers that are shown, free and not balloons.
  int Targets(CPageView *view, QVLayerPtrArray &out, int &selected, int &total);
  int AnySelectedShown(CPageView *view);
  // The rotation centre shows, and takes the pointer, only with the widget: a mark of its own on every
  // page with rulers would stand in the way of the tools.
  int CentreShown(CPageView *view);
  void FilePending(CPageView *view, int dropUnchanged);
  int ClickAction(int handle, int phase, CPageView *view, int *update);
  UCPoint OffsetToPage(const UCPoint &p) const;
  UCPoint PageToOffset(const UCPoint &p) const;
  UCPoint CentreInPage() const;

  Handle m_handles[HANDLE_COUNT];
  UCPoint m_body;
  UCPoint m_last;
  UCPoint m_press;
  CDoItemMulti *m_pending = nullptr;
};
