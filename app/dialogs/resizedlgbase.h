// A dialog whose border sizes it: the controls in the derived dialog's anchor table keep their distance
// to the edges they are anchored to as the client area changes.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "common/memory/uctarray.h"

enum : uint32_t { RESIZE_LEFT = 0x1, RESIZE_TOP = 0x2, RESIZE_RIGHT = 0x4, RESIZE_BOTTOM = 0x8 };

struct RESIZEANCHOR {
  int32_t id;
  uint32_t anchors;
};

// Where a control starting at rect goes when the client area grew by dx and dy. Per axis: anchored at
// both ends it grows; anchored only at the near end it stays; otherwise its far edge follows, and its near
// edge too when it is anchored at the far end.
RECT ucwAnchoredRect(const RECT &start, int dx, int dy, uint32_t anchors);

template <class TBase>
class UCWResizeDlgBaseT : public TBase {
 public:
  // The derived dialog's table; count entries.
  virtual const RESIZEANCHOR *GetResizeAnchors(int &count) const = 0;

  // After the controls exist: makes the border sizable and notes the starting sizes and rectangles.
  void InitResize() {
    HWND h = this->m_hWnd;
    SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) | static_cast<LONG>(WS_THICKFRAME));
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT w, c;
    GetWindowRect(h, &w);
    GetClientRect(h, &c);
    m_startWindow = SIZE{w.right - w.left, w.bottom - w.top};
    m_startClient = SIZE{c.right, c.bottom};
    m_starts.SetSize(0);
    int count = 0;
    const RESIZEANCHOR *table = GetResizeAnchors(count);
    for (int i = 0; i < count; ++i) {
      RECT r{};
      if (HWND child = GetDlgItem(h, table[i].id)) {
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT *>(&r), 2);
      }
      m_starts.Add(r);
    }
    m_ready = 1;
  }
  SIZE GetStartWindowSize() const { return m_startWindow; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override {
    if (msg == WM_SIZE && m_ready && wParam != SIZE_MINIMIZED) LayoutAnchored(LOWORD(lParam), HIWORD(lParam));
    return TBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  }

 protected:
  void LayoutAnchored(int width, int height) {
    int count = 0;
    const RESIZEANCHOR *table = GetResizeAnchors(count);
    const int dx = width - m_startClient.cx, dy = height - m_startClient.cy;
    for (int i = 0; i < count && i < m_starts.GetSize(); ++i) {
      HWND child = GetDlgItem(this->m_hWnd, table[i].id);
      if (!child) continue;
      const RECT r = ucwAnchoredRect(m_starts[i], dx, dy, table[i].anchors);
      SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(this->m_hWnd, nullptr, TRUE);
  }

  int32_t m_ready = 0;
  SIZE m_startWindow{};
  SIZE m_startClient{};
  UCTArray<RECT> m_starts;
};
