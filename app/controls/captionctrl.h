// The title bar of a pane: the title, an optional fold box at the left and close box at the right. It
// posts 1 when the fold state flipped, 2 when the user starts dragging the bar and 3 for the close box.
#pragma once

#include "app/controls/basecontrol.h"
#include "common/bitmap/ucbitmap.h"

enum : uint32_t { CAPTION_FOLDBOX = 0x1, CAPTION_CLOSEBOX = 0x2 };

class CCaptionCtrl : public CBaseControl {
 public:
  explicit CCaptionCtrl(uint32_t boxes);

  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  void Update() override;

  void SetTitle(const char *text, int redraw);
  void LoadTitle(UINT id, int redraw);
  const UCString &GetTitle() const { return m_title; }
  int IsFolded() const { return m_folded; }
  void SetFolded(int folded, int redraw) {
    m_folded = folded ? 1 : 0;
    if (redraw) Update();
  }
  int GetActiveBox() const { return m_active; }
  // In the owner's client coordinates; empty for a box the caption does not have.
  RECT GetFoldBoxRect() const;
  RECT GetCloseBoxRect() const;

  void Render();
  void Present(UCGdi *gdi, const RECT *clip);
  // Into the cached image when gdi is null.
  void DrawFoldBox(UCGdi *gdi, int pressed, int hot, int invalidate);
  void DrawCloseBox(UCGdi *gdi, int pressed, int hot, int invalidate);

 private:
  void DrawBox(UCGdi *gdi, const RECT &box, int close, int pressed, int hot, int invalidate);
  void DrawActive(int box, int pressed, int hot);

  uint32_t m_boxes;
  UCString m_title;
  int32_t m_folded = 0;
  UCBitmap m_composition;
  int32_t m_active = 0;  // 1 fold box, 2 close box
};
