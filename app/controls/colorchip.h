// Colour chips: a windowless chip showing one colour word (red in the low byte, opacity in the high
// byte) over a checkerboard, with a red frame when it is the chosen one.
#pragma once

#include <cstdint>

#include "app/controls/basecontrol.h"
#include "common/bitmap/ucbitmap.h"

// Paper (blue, green, red, coverage) under ink (blue, green, red amounts, opacity).
void CompositeInk(uint8_t dest[4], const uint8_t source[4]);
// The two checker colours (COLORREF) a colour word shows through its transparency.
void ChipCheckerColors(uint32_t color, COLORREF *light, COLORREF *dark);
// Cells of `cell` pixels whose first (dark) cell starts at origin, clipped to rect.
void FillChecker(UCGdi *gdi, const RECT &rect, POINT origin, int cell, COLORREF light, COLORREF dark);
void DrawColorChip(UCGdi *gdi, const RECT &rect, uint32_t color, int enabled, int checked);

class CColorIcon : public CBaseControl {
 public:
  CColorIcon();
  ~CColorIcon() override;

  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void Update() override;
  virtual void DrawContent(UCGdi *gdi, const RECT &rect, int enabled);

  int GetCheck() const { return m_checked; }
  void SetCheck(int checked, int redraw);
  uint32_t GetColor() const { return m_color; }
  void SetColor(uint32_t color, int redraw);
  int32_t GetUserFlag() const { return m_userFlag; }
  void SetUserFlag(int32_t value) { m_userFlag = value; }
  void UpdateCache();

 protected:
  UCBitmap m_cache;
  int32_t m_checked = 0;
  uint32_t m_color = 0;
  int32_t m_userFlag = 1;
};

class CWGhostWindow;

// The tone slot's chip: shows only its background, and dragged out it sends a tone drag (kind 6) to the
// window under the cursor with a translucent ghost following.
class CToneIcon : public CColorIcon {
 public:
  enum : int { kDragTone = 6, kDragDistance = 20 };

  CToneIcon();
  ~CToneIcon() override;

  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void DrawContent(UCGdi *, const RECT &, int) override {}

  void SetTallGhost(int tall) { m_tallGhost = tall; }
  int IsDragging() const { return m_dragging; }

 protected:
  void MoveGhost(POINT pt);
  // 0 without a tone in the colour slots.
  int CreateGhost(UCRect *rect);

  CWGhostWindow *m_ghost;
  int32_t m_tallGhost = 1;
  UCPoint m_press;
  UCRect m_origin;
  int32_t m_dragging = 0;
};
