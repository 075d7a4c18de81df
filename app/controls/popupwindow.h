// Small framed windows that a windowless button opens next to the pointer: a list of its image sets, a
// vertical value slider and the zoom slider of the page views. Each closes itself when it loses the
// focus and reports to the control that opened it through that control's notification.
#pragma once

#include <cstdint>

#include "app/controls/controlnotifyfrom.h"
#include "app/controls/popupkeys.h"
#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CBaseControl;
class CPageViewScale;
class UCGdi;
class UCWEdit;

class CPopupWindow : public CBaseWindow {
 public:
  CPopupWindow() = default;
  ~CPopupWindow() override;

  // Raises the window layer's error when the window cannot be made.
  virtual void Popup(CBaseControl *owner, int show);
  virtual void PopupFor(HWND parent, int show);
  virtual int CloseOnFocusLoss() { return 1; }

  CBaseControl *GetOwnerControl() const { return m_ownerControl; }
  void SetKeepOpen(int keep) { m_keepOpen = keep; }
  int IsOpen() const { return m_hWnd && IsWindow(m_hWnd) ? 1 : 0; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void Open(HWND parent, int show);
  // Code and the popup to the opener; nothing without one.
  void NotifyOwner(int code);

  CBaseControl *m_ownerControl = nullptr;
  int32_t m_keepOpen = 0;
};

class CPopupList : public CPopupWindow {
 public:
  void ResetControls() override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;
  // Escape closes the list without a choice, as any open list of a desktop.
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
};

enum : uint16_t {
  POPUPSLIDER_VALUETEXT = 0x1,
  POPUPSLIDER_BUTTONS = 0x2,
  POPUPSLIDER_COMPACT = 0x4,
  POPUPSLIDER_DRAG = 0x8,
};

enum : int {
  POPUPSLIDER_PAGEUP = 0,
  POPUPSLIDER_LINEUP = 1,
  POPUPSLIDER_LINEDOWN = 2,
  POPUPSLIDER_PAGEDOWN = 3,
  POPUPSLIDER_THUMB = 4,
  POPUPSLIDER_TRACK = 5,
};

enum : int {
  POPUPNOTIFY_CHANGED = 1,
  POPUPNOTIFY_ENDED = 2,
  POPUPNOTIFY_OPENING = 16,
  POPUPNOTIFY_DESTROYING = 32,
};

class CPopupSlider : public CPopupWindow {
 public:
  CPopupSlider() = default;
  ~CPopupSlider() override;

  void SetRange(int high, int low, int position);
  void SetZoomRange();
  double GetZoom() const;
  int GetPos() const { return m_position; }
  double GetValue() const;
  int SetPos(int value, int updateEdit);
  int SetValue(double value, int updateEdit);
  void LinkEdit(UCWEdit *edit, int digits);
  uint16_t GetStyle() const { return m_style; }
  uint16_t SetStyle(uint16_t style, int redraw);
  uint16_t ModifyStyle(uint16_t clear, uint16_t set, int redraw) {
    return SetStyle(static_cast<uint16_t>((m_style & ~clear) | set), redraw);
  }
  virtual void Step(int kind, int code, int redraw);

  int GetHigh() const { return m_high; }
  int GetLow() const { return m_low; }
  int GetDigits() const { return m_digits; }
  int GetHotPart() const { return m_hotPart; }
  int IsPressed() const { return m_pressed; }
  int GetRepeat() const { return m_repeat; }
  SIZE GetClientSize() const;
  UCRect GetThumbRect() const;
  const UCRect &GetButtonRect(int part) const { return m_buttonRects[part]; }
  int HitTest(POINT pt) const;
  const UCBitmap &GetImage() const { return m_image; }

  void ResetControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  int32_t m_pageStep = 10;
  int32_t m_lineStep = 1;

 protected:
  void OnDestroy() override;
  void OnPaint() override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
 public:
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;

 protected:
  int ButtonsShown() const;
  double Scale() const;
  void LayoutButtons();
  void SetFromY(int y);
  void Repaint();
  void DrawButton(UCGdi *gdi, int part);
  void StartRepeat(int part, UINT ms);
  void StopRepeat();

  UCBitmap m_image;
  CPopupKeys m_keys;
  int32_t m_high = 0, m_low = 0, m_position = 0;
  int32_t m_digits = 0;
  int32_t m_pressed = 0;
  int32_t m_moved = 0;
  int32_t m_repeat = 0;
  int32_t m_hotPart = -1;
  int32_t m_activePart = -1;
  UCPoint m_pressPoint;
  uint16_t m_style = 0;
  UCRect m_buttonRects[4];
  UCWEdit *m_linkedEdit = nullptr;
};

// The zoom slider of a page view: its steps follow the view's zoom percentages.
class CPopupSliderScale : public CPopupSlider {
 public:
  void SetPageView(CPageViewScale *view) { m_pageView = view; }
  CPageViewScale *GetPageView() const { return m_pageView; }
  void Step(int kind, int code, int redraw) override;
  // The new zoom in percent of a step from a zoom; 0 for an unknown kind.
  static double StepZoom(double zoom, int kind, int *pageStep);

 protected:
  CPageViewScale *m_pageView = nullptr;
};

// The window objects: each registers its own class.
class CPopupSliderObject : public CPopupSlider {
 public:
  void GetWndClassName(UCString &name) override { name = "CPopupSlider"; }
};
class CPopupListObject : public CPopupList {
 public:
  void GetWndClassName(UCString &name) override { name = "CPopupList"; }
};
class CPopupSliderScaleObject : public CPopupSliderScale {
 public:
  void GetWndClassName(UCString &name) override { name = "CPopupSliderScale"; }
};
