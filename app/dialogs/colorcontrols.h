// The colour field (a square of two channels, a bar of one, or a hue circle) and the channel slider.
// Both work on 16-bit channels and tell their parent by WM_COMMAND with their id: code 3 on a press and
// each move while pressed, code 2 on the release.
#pragma once

#include <cstdint>

#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/color/uccolor.h"

inline constexpr WORD COLORCTRL_DRAGGING = 3, COLORCTRL_RELEASED = 2;

// One registered class for both; the window face is composed into a bitmap and copied on each paint.
class CWColorCtrlBase : public CBaseWindow {
 public:
  void GetWndClassName(UCString &name) override { name = "CWColorSliderCtrl"; }
  int IsPressed() const { return m_pressed; }
  // The window's face as the next paint shows it (32-bit screen pixels).
  const UCBitmap &GetImage();
  void Redraw();

 protected:
  void OnPaint() override;
  int OnEraseBkgnd(HDC) override { return 1; }
  virtual void ComposeFace() = 0;
  void Notify(WORD code);
  int MakeWindow(HWND parent, int id, int x, int y, int width, int height);

  int32_t m_pressed = 0;
  UCBitmap m_face;
};

enum : int { COLORFIELD_SQUARE = 210, COLORFIELD_BAR = 211, COLORFIELD_CIRCLE = 212 };

class CWColorDlgSquareCtrl : public CWColorCtrlBase {
 public:
  explicit CWColorDlgSquareCtrl(int style = COLORFIELD_SQUARE) : m_style(style) {}

  // Square and circle (size + 12) square, bar (bar width + 1) x (size + 11); 1 when made.
  int Create(HWND parent, int id, int x, int y);
  // 200-202 red, green, blue fixed (shown by the bar), 203-205 hue, saturation, value.
  void SetMode(int mode);
  int GetMode() const { return m_mode; }
  int GetRange() const { return m_displayMax; }
  int GetStyle() const { return m_style; }
  // Hue, saturation, value in modes 203-205, else red, green, blue; places the knob.
  void SetChannels(uint16_t a, uint16_t b, uint16_t c);
  void GetChannels(uint16_t &a, uint16_t &b, uint16_t &c) const;
  UCHsvColor GetHsvColor() const;
  UCRgbColor GetRgbColor() const;
  POINT GetKnob() const { return m_knob; }
  int IsMoved() const { return m_moved; }
  // The gradient into the back buffer; callers render after each change of colour or mode, then redraw.
  void RenderField();
  const UCBitmap &GetBackBuffer() const { return m_back; }

  int32_t m_barWidth = 20;
  int32_t m_size = 200;

 protected:
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void ComposeFace() override;

 private:
  int IsHsv() const { return m_mode >= 203; }
  // Channel indexes (0-2 of the mode's colour) on the x and y axes.
  int AxisX() const;
  int AxisY() const;
  uint16_t Channel(int index) const;
  void SetChannel(int index, uint16_t value);
  void PlaceKnob();
  void ColorFromKnob();
  // The knob for a pointer position; 0 when a press there is not taken.
  int KnobFromPoint(POINT pt, int press);

  UCBitmap m_back;
  UCRgbColor m_rgb{0, 0, 0, 0};
  UCHsvColor m_hsv{UCRgbColor(0, 0, 0, 0)};
  int32_t m_moved = 0;
  int32_t m_mode = 203;
  int32_t m_style;
  int32_t m_displayMax = 360;
  POINT m_knob{5, 5};
  POINT m_pointer{5, 5};
};

class CWColorSliderCtrl : public CWColorCtrlBase {
 public:
  // (length + 10) x thickness; a vertical slider is turned, its zero at the bottom. 1 when made.
  int Create(HWND parent, int id, int x, int y);
  // 0 grey, 1-3 red, green, blue, 4-6 hue, saturation, value, 7 grey without the transparent form.
  void SetMode(int mode);
  // Hue, saturation, value in modes 4-6, else red, green, blue.
  void SetColor(uint16_t a, uint16_t b, uint16_t c);
  void SetRgbColor(const UCRgbColor &rgb);
  void SetHsvColor(const UCHsvColor &hsv);
  const UCRgbColor &GetRgbColor() const { return m_rgb; }
  const UCHsvColor &GetHsvColor() const { return m_hsv; }
  // The mode's channel in the value range, rounded.
  int GetChannelValue() const;
  void SetChannelValue(int value);
  int GetKnob() const { return m_knob; }
  void SetEnabled(int enabled) { m_enabled = enabled; }
  int IsEnabled() const { return m_enabled; }

  int32_t m_length = 100;
  int32_t m_thickness = 18;
  int32_t m_mode = 1;
  int32_t m_orientation = 0;
  int32_t m_range = 255;

 protected:
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void ComposeFace() override;

 private:
  int IsHsvMode() const { return m_mode >= 4 && m_mode <= 6; }
  int IsGrey() const { return m_mode == 0 || m_mode == 7; }
  void SetChannel16(uint16_t c);
  void Track(POINT pt);

  int32_t m_knob = 0;
  UCRgbColor m_rgb{0, 0, 0, 0};
  UCHsvColor m_hsv{UCRgbColor(0, 0, 0, 0)};
  int32_t m_enabled = 1;
};
