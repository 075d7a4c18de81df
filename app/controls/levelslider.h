// The levels slider: a black point, a white point and optionally a mid (gamma) handle on a track, all
// dragged as pixel positions that the owner maps to levels. CWLevelSliderCtrl is the child window,
// CLevelSliderCtrl the logic it owns.
#pragma once

#include <cstdint>

#include "app/controls/ucwwindowimpl.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucrect.h"

class CLevelSliderCtrl {
 public:
  explicit CLevelSliderCtrl(int showMid);
  CLevelSliderCtrl(const CLevelSliderCtrl &) = delete;
  CLevelSliderCtrl &operator=(const CLevelSliderCtrl &) = delete;
  virtual ~CLevelSliderCtrl();

  int Init(HWND window, const RECT &rect, int id);
  void Paint();
  int CopyToWindow(HDC dc, const RECT *clip);
  void Refresh();
  void Notify(int code);
  void OnLButtonDown(POINT pt);
  // 0 none, 1 black, 2 mid, 3 white.
  int PickHandle(int x) const;
  int GetMidX() const;

  int m_blackX = 6;
  double m_midRatio = 1.0;
  int m_whiteX = 0;

 private:
  UCBitmap m_cache;
  UCRect m_rect;
  HWND m_window = nullptr;
  int32_t m_id = 0;
  int32_t m_showMid;
  int32_t m_drag = 0;
};

class CWLevelSliderCtrl : public UCWWindowImplT<UCWindow> {
 public:
  CWLevelSliderCtrl() = default;
  ~CWLevelSliderCtrl() override;
  // 1 when the window was made.
  int Create(HWND parent, int id, const RECT &rect, int showMid);
  CLevelSliderCtrl *GetSlider() const { return m_slider; }

  void GetWndClassName(UCString &name) override { name = "QVLevelSliderCtrl"; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  CLevelSliderCtrl *m_slider = nullptr;
  int32_t m_showMid = 0;
};
