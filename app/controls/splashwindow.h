// The picture shown while the program starts: a top-most window centred on the screen, shaped to the
// picture's non-magenta pixels or thinly bordered, closed by the program after a minimum time or by a
// click of the user.
#pragma once

#include <cstdint>

#include "app/controls/ucwwindowimpl.h"
#include "common/window/ucpict.h"

// Style bits.
enum : DWORD {
  UCW_SPLASH_MINTIME = 1,   // Destroy waits out the minimum display time
  UCW_SPLASH_CLICKOFF = 2,  // a click or losing activation closes the window
  UCW_SPLASH_DRAWOVER = 4,  // DrawOver draws into the picture before it is shown
  UCW_SPLASH_SHAPED = 8,    // the window is the picture without its magenta pixels, without border
};

class UCWSplashWindow : public UCWWindowImplT<UCWindow> {
 public:
  UCWSplashWindow(int bitmapId, DWORD style, DWORD minTime);
  ~UCWSplashWindow() override;

  void Destroy() override;
  void GetWndClassName(UCString &name) override { name = "UCWSplashWindow"; }
  virtual int Create();
  // A memory DC holding the picture, for a subclass to draw over it.
  virtual void DrawOver(HDC) {}

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

 protected:
  void OnCreate();

  UCPict m_pict;
  int32_t m_bitmapId;
  DWORD m_showTime = 0;
  DWORD m_minTime;
  DWORD m_style;

 private:
  bool m_shown = false;  // a show time was taken (the clock may read 0)
};

// The region of the bitmap's pixels that differ from the mask colour (0x00BBGGRR, compared with the
// pixels' 32-bit values), one rectangle per run of a row; null when there are none or it cannot be made.
HRGN ucwCreateRegionFromBitmap(HBITMAP bitmap, COLORREF mask);
