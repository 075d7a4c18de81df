// The translucent image that follows the pointer while the user drags something: a copy of the screen
// where the drag started, or a picture the caller draws with per-pixel transparency. It never takes the
// focus or mouse input.
#pragma once

#include <cstdint>

#include "app/controls/ucwwindowimpl.h"

class CWGhostWindow : public UCWWindowImplT<UCWindow> {
 public:
  CWGhostWindow();
  ~CWGhostWindow() override;

  void GetWndClassName(UCString &name) override { name = "CWGhostWindow"; }
  void GetWndClassInfo(WNDCLASSEXA &wc) override;

  // captureScreen: show a copy of the screen under the rectangle (keyed on magenta), else a picture
  // drawn through the memory DC. alpha: the window's constant opacity.
  BOOL Create(const RECT &screenRect, int captureScreen, BYTE alpha);
  void Show(BOOL show);
  // A memory DC with the picture selected; in drawing mode every pixel is first the untouched marker.
  HDC GetMemoryDC();
  // Puts what was drawn on the screen; 0 when no memory DC was handed out.
  int ReleaseMemoryDC();

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

 private:
  LRESULT OnCreate();
  void OnPaint();
  void DeleteSnapshot();

  HDC m_windowDC = nullptr;
  HDC m_memDC = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  HBITMAP m_snapshot = nullptr;
  BYTE m_alpha = 128;
  int32_t m_captureScreen = 1;
  // The drawing surface: the pixels of the 32-bit bottom-up picture of drawing mode.
  int m_surfaceWidth = 0;
  int m_surfaceHeight = 0;
  uint32_t *m_surfaceBits = nullptr;
};
