// Registration of the standard control classes.
#pragma once

#include "platform/win/windows.h"

namespace qvw {

// One standard control class: global to the process, with the given number of pointer-sized extra
// bytes for its state; a null cursor leaves the cursor to the control.
void registerControlClass(const char *name, WNDPROC proc, UINT style, int extraPointers, LPCSTR cursor);

// A control's state in its first extra pointer: made at WM_NCCREATE, freed at WM_NCDESTROY (null then).
template <class State>
State *controlState(HWND h, UINT msg) {
  auto *state = reinterpret_cast<State *>(GetWindowLongPtrA(h, 0));
  if (msg == WM_NCCREATE && !state) {
    state = new State;
    SetWindowLongPtrA(h, 0, reinterpret_cast<LONG_PTR>(state));
  } else if (msg == WM_NCDESTROY) {
    delete state;
    SetWindowLongPtrA(h, 0, 0);
    return nullptr;
  }
  return state;
}

// WM_SETFONT and WM_GETFONT on a control's font.
inline LRESULT fontMessage(HWND h, HFONT &font, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETFONT) return reinterpret_cast<LRESULT>(font);
  font = reinterpret_cast<HFONT>(wParam);
  if (lParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// The dotted frame that shows which control has the keyboard focus, in the text colour, one pixel
// inside the rectangle's edges.
inline void paintFocusFrame(HDC dc, const RECT &r) {
  const COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
  for (int x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, c);
    SetPixel(dc, x, r.bottom - 1, c);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, c);
    SetPixel(dc, r.right - 1, y, c);
  }
}

// The header of a 32-bit top-down device-independent bitmap.
inline BITMAPINFO topDown32(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

// The grip corner of scroll and status bars (SBS_SIZEGRIP, SBARS_SIZEGRIP).
inline constexpr int kSizeGrip = 14;
void paintSizeGrip(HDC dc, const RECT &client);
// From a press at the screen point: sizes the control's top-level window until the button is let go.
void trackSizeGrip(HWND control, POINT start);

void registerScrollBar();
void registerButton();
void registerMdiClient();
void registerEdit();
void registerStatic();
void registerListBox();
void registerComboBox();
void registerToolTip();
void registerStatusBar();
void registerProgress();
void registerTab();
void registerTreeView();
void registerListView();
void registerComboBoxEx();

}  // namespace qvw
