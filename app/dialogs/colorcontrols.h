// The colour dialog's slider and area controls as the colour views use them: a channel slider with a
// gradient and a knob, and a two-channel field or one-channel strip. Each tells its parent by
// WM_COMMAND with its id: code 3 while dragged, code 2 when the button is released.
#pragma once

#include <cstdint>

#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/color/uccolor.h"

inline constexpr WORD COLORCTRL_DRAGGING = 3, COLORCTRL_RELEASED = 2;

// The shared part: three 16-bit channels, a drag that reports, an image painted from a buffer.
class CWColorCtrlBase : public CBaseWindow {
 public:
  void GetWndClassName(UCString &name) override { name = "CWColorCtrl"; }
  void GetChannels(uint16_t &c1, uint16_t &c2, uint16_t &c3) const {
    c1 = m_channels[0];
    c2 = m_channels[1];
    c3 = m_channels[2];
  }
  int IsDragging() const { return m_dragging; }
  const UCBitmap &GetImage() const { return m_image; }

 protected:
  void OnPaint() override;
  int OnEraseBkgnd(HDC) override { return 1; }
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  // The channels at a client point.
  virtual void TrackPoint(POINT pt) = 0;
  virtual void Paint(uint32_t *pixels, int width, int height, int stride) = 0;
  void Render();
  void Notify(WORD code);
  int MakeWindow(HWND parent, int id, int x, int y, int width, int height);

  uint16_t m_channels[3] = {0, 0, 0};
  int32_t m_dragging = 0;
  UCBitmap m_image;
};

class CWColorSliderCtrl : public CWColorCtrlBase {
 public:
  // Modes 0 and 7 gray (R = G = B, read as their mean), 1-3 R, G, B, 4-6 H, S, V.
  int32_t m_mode = 1;
  int32_t m_range = 255;
  int32_t m_orientation = 0;  // 0 horizontal, 1 vertical
  int32_t m_length = 100;
  int32_t m_thickness = 18;

  // (length + 10) x thickness when horizontal, turned when vertical. 1 when made.
  int Create(HWND parent, int id, int x, int y);
  void SetMode(int mode);
  // H, S, V in modes 4-6, else R, G, B.
  void SetChannels(uint16_t c1, uint16_t c2, uint16_t c3);
  void SetColorRgb(const UCRgbColor &rgb);
  void SetColorHsv(const UCHsvColor &hsv);
  // The mode's channel in the range, rounded.
  int GetChannelValue() const;
  void SetChannelValue(int position);
  void Redraw();

 protected:
  void TrackPoint(POINT pt) override;
  void Paint(uint32_t *pixels, int width, int height, int stride) override;
  int IsHsvMode() const { return m_mode >= 4 && m_mode <= 6; }
  // The channel index the mode moves (0-2), or -1 for gray.
  int Channel() const;
};

class CWColorDlgSquareCtrl : public CWColorCtrlBase {
 public:
  enum : int { KIND_FIELD = 210, KIND_STRIP = 211 };
  explicit CWColorDlgSquareCtrl(int kind) : m_kind(kind) {}

  int32_t m_size = 256;
  int32_t m_stripWidth = 16;

  // A field is size + 12 square; a strip (strip width + 1) x (size + 11). 1 when made.
  int Create(HWND parent, int id, int x, int y);
  // 200-202 R, G, B fixed, 203-205 H, S, V fixed; answers mode - 200.
  int SetMode(int mode);
  int GetMode() const { return m_mode; }
  int GetRange() const { return m_rangeMax; }
  // R, G, B in modes 200-202, H, S, V in 203-205.
  void SetChannels(uint16_t c1, uint16_t c2, uint16_t c3);
  UCRgbColor GetRgbColor() const;
  void Rebuild();
  int GetKind() const { return m_kind; }

 protected:
  void TrackPoint(POINT pt) override;
  void Paint(uint32_t *pixels, int width, int height, int stride) override;
  int IsHsv() const { return m_mode >= 203; }
  int Fixed() const { return m_mode - 200 - (IsHsv() ? 3 : 0); }
  // The 32-bit screen colour of three channels in the mode's space.
  uint32_t ScreenColor(uint16_t c1, uint16_t c2, uint16_t c3) const;

  int32_t m_kind;
  int32_t m_mode = 200;
  int32_t m_rangeMax = 255;
};
