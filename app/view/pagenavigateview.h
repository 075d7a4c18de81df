// The navigator's small page view: the whole page of the active page window with a frame around what
// that window shows; pressing and dragging moves the frame, and the active window's view with it.
#pragma once

#include "app/view/pageview.h"

class CPageNavigateView : public CPageView {
 public:
  CPageNavigateView();

  void Update(int hint, void *param) override;
  int RenderAndPresent(UCGdi *gdi = nullptr, const UCRect *windowRect = nullptr) override;
  void Repaint() override { Repaint(nullptr); }
  void Repaint(UCGdi *gdi);
  // Window points of the navigator, top-left, top-right, bottom-right, bottom-left; 0 without a frame.
  int GetViewFrame(UCPoint out[4]);
  int GetCanvasOutline(UCPoint out[4]);
  int IsInViewFrame(int x, int y);
  void DrawFrame(UCGdi *gdi);
  void UpdateCursor(int x, int y);
  // A line between two window points of the active page view, drawn over the page at once; the next
  // line, or a redraw of its part, removes it.
  void ShowLine(const UCPoint &from, const UCPoint &to);
  void FitPage();
  int GetCommandState(int) override { return APPCMD_DISABLED; }
  int DoCommand(int) override { return 0; }
  int OnMouseWheel(POINT, int, int, int, int, int) override { return 1; }

  // The active page window's view the frame stands for; null without one or while it is iconic.
  virtual CPageView *ActiveView();
  // 1 when the active page window shows its page view.
  virtual int IsActiveViewShown();

 protected:
  void OnSizing(SIZE &, int) override {}
  void OnSize(int width, int height) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  int OnRButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void OnShowWindow(int show) override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  UCPoint dragPoint;
  UCRect lineBounds;  // window pixels of the line shown, empty when none
};
