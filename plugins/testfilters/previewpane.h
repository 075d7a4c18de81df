// The preview pane as a plug-in's window holds it: a window of its own painted on WM_PAINT, the mouse
// handed to the pane, captured while a button is held, repainted after a left drag (a scroll or a new
// position).
#pragma once

#include "core/plugins/qvfpfilterpreview.h"

// The window's user data points back at the object, which is how Proc finds the pane; a copy would
// share the handle and destroy it twice, so copying is deleted.
class QvPreviewPane : public QVFPFilterPreview {
 public:
  QvPreviewPane(QVFPFiltering &filtering, HWND parent, DWORD style, int x, int y, int width, int height)
      : QVFPFilterPreview(filtering) {
    // The first pane registers the class and later ones reuse it. The name is a literal, so it
    // outlives wc.
    static const char *const kClass = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "QvFilterPreviewPane";
      RegisterClassA(&wc);
      return wc.lpszClassName;
    }();
    SetFrameSize(width, height);
    hwnd = CreateWindowExA(0, kClass, "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
    // Messages sent while the window is being created arrive before this pointer is set; Proc
    // leaves those to the default procedure.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~QvPreviewPane() override {
    if (hwnd) DestroyWindow(hwnd);
  }
  QvPreviewPane(const QvPreviewPane &) = delete;
  QvPreviewPane &operator=(const QvPreviewPane &) = delete;

  void Redraw() override { InvalidateRect(hwnd, nullptr, FALSE); }
  void CaptureChanged() override {
    if (GetButtonDown())
      SetCapture(hwnd);
    else if (GetCapture() == hwnd)
      ReleaseCapture();
  }

  HWND hwnd = nullptr;
  int painted = 0;

 private:
  void Mouse(int x, int y, int event) {
    const int32_t result = MouseAction(x, y, event);
    if (result >= QVFP_DRAG_LEFT_START && result <= QVFP_DRAG_LEFT_END) Redraw();
  }
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto *self = reinterpret_cast<QvPreviewPane *>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (!self) return DefWindowProcA(h, m, w, l);
    // With the mouse captured, positions left of or above the pane are negative: the low word
    // 0xFFFB has to become -5, not 65531.
    const int x = static_cast<int16_t>(LOWORD(l)), y = static_cast<int16_t>(HIWORD(l));
    switch (m) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        self->Draw(dc, 0, 0, ps.rcPaint);
        EndPaint(h, &ps);
        self->painted = 1;
        return 0;
      }
      // Reports the background as erased, so nothing is cleared before Draw paints over it.
      case WM_ERASEBKGND: return 1;
      case WM_LBUTTONDOWN: self->Mouse(x, y, QVFP_MOUSE_LEFT_DOWN); return 0;
      case WM_LBUTTONUP: self->Mouse(x, y, QVFP_MOUSE_LEFT_UP); return 0;
      case WM_MOUSEMOVE: self->Mouse(x, y, QVFP_MOUSE_MOVE); return 0;
      default: return DefWindowProcA(h, m, w, l);
    }
  }
};
