// A windowless vertical slider: a gray gradient bar with a knob picture, a picture button above it that
// steps up and one below that steps down, both repeating while held. It can keep a numeric edit showing
// its value. Every change reaches the owner as a sent notification that names the slider.
#pragma once

#include <cstdint>

#include "app/controls/basecontrol.h"
#include "app/controls/resourceid.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"

class UCWEdit;

enum : int {
  IMAGESLIDER_CHANGED = 1,
  IMAGESLIDER_ENDED = 2,
  IMAGESLIDER_QUERYUP = 4,
  IMAGESLIDER_QUERYDOWN = 8,
  IMAGESLIDER_SYNCING = 16,
  IMAGESLIDER_DESTROYING = 32,
};

enum : int { IMAGESLIDER_UP = 0, IMAGESLIDER_DOWN = 1, IMAGESLIDER_KNOB = 2, IMAGESLIDER_BAR = 3 };

class CImageSlider : public CBaseControl {
 public:
  CImageSlider();
  ~CImageSlider() override;

  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  void OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;
  void OnHostDestroy() override;
  void Update() override;

  virtual void SyncFromEdit();
  // The owner forwards its WM_TIMER, WM_KEYDOWN and WM_KEYUP; a key answered with itself is not handled.
  virtual void OnTimer(UINT_PTR id);
  virtual int OnKeyDown(int key);
  virtual int OnKeyUp(int key);
  // Direction 0 up, 1 down; 0 for any other direction.
  virtual int Step(int direction, int redraw);

  void SetRange(int high, int low, int value);
  void SetImages(const CResourceID &up, const CResourceID &down);
  void AttachEdit(UCWEdit *edit, int decimals) {
    m_edit = edit;
    m_decimals = decimals;
  }
  void SetStep(int step) { m_step = step; }
  int GetValue() const { return m_value; }
  double GetDisplayValue() const;
  int SetValue(int value, int updateEdit);
  int SetDisplayValue(double value, int updateEdit);
  int SetValueFromY(int y, int code, int redraw);

  RECT GetBarRect() const;
  RECT GetKnobRect() const;
  RECT GetButtonRect(int part) const;
  int HitTest(POINT pt) const;
  int GetHotPart() const { return m_hotPart; }
  int GetPressedPart() const { return m_pressedPart; }
  int IsShownPressed() const { return m_shownPressed; }
  int GetRepeatState() const { return m_repeat; }
  const UCBitmap &GetCache() const { return m_cache; }

 protected:
  void Paint();
  void Notify(int code);
  // The owner's answer to a query: non-zero refuses.
  int32_t Query(int code);
  void RefreshTip();
  void StartTimer(int part, UINT ms);
  void StopTimer(int part);

  UCBitmap m_cache;
  int32_t m_high = 0;
  int32_t m_low = 0;
  int32_t m_value = 0;
  int32_t m_decimals = 0;
  int32_t m_step = 10;
  uint32_t m_shownPressed = 0;
  uint32_t m_knobMoved = 0;
  int32_t m_repeat = 0;
  int32_t m_hotPart = -1;
  int32_t m_pressedPart = -1;
  UCPoint m_pressPoint;
  CResourceID m_images[2];
  UCWEdit *m_edit = nullptr;
};
