// A row of command buttons centred under the selection in the active page view: deselect, grow, shrink,
// clear, clear outside, cut and paste, copy and paste, scale, fill and a new tone layer.
#pragma once

#include "app/canvas/bitmapcontrol.h"
#include "app/controls/resourceid.h"
#include "common/bitmap/ucbitmap.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"

class CLauncherControl : public CBitmapControl {
 public:
  struct _ITEMDATA {
    unsigned command1 = 0;
    unsigned command2 = 0;
    unsigned command3 = 0;
    CResourceID image;
    UCString label;
  };
  enum { BUTTON_COUNT = 16, BUTTON_SIZE = 30 };
  enum { STATE_NORMAL = 0, STATE_PRESSED = 1, STATE_PRESSED_OFF = 2, STATE_HOT = 4 };
  struct Button {
    int x = 0, y = 0;  // window pixels of the view that laid them out
    int state = STATE_NORMAL;
    int inUse = 0;
    UCBitmap image;  // four faces side by side: normal, unused, pressed, hovered
    unsigned command[3] = {0, 0, 0};
    CResourceID imageId;
    UCString label;
  };

  explicit CLauncherControl(QVPageDocument *page = nullptr) : CBitmapControl(page) {}

  void BitmapRender(QVBitmap *overlay, QVPageView *view, const UCRect &rect) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  int IsActive(CPageView *view) override;
  // Takes over up to sixteen button descriptions and lays them out for the view.
  virtual void SetItems(CPageView *view, const UCTArray<_ITEMDATA> &items);
  // The fixed set of buttons.
  virtual void BuildItems(CPageView *view);

  int GetCount() const { return m_count; }
  const Button &GetButton(int i) const { return m_buttons[i]; }
  // The selection's bounds in the view's window, inside the view; empty without a selection.
  static UCRect SelectionWindowRect(CPageView *view);

 protected:
  // The application's answers; tests stand in for them.
  virtual int IsActiveWindow(CPageView *view);
  virtual int IsModal();
  virtual int GetCommandState(unsigned command);
  virtual void DispatchCommand(unsigned command);
  virtual void GetCursorPoint(CPageView *view, UCPoint &window);

 private:
  void Layout(CPageView *view);
  int IsUnder(const Button &b, CPageView *view, const UCPoint &pt) const;

  Button m_buttons[BUTTON_COUNT];
  int m_count = 0;
};
