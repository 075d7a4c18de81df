/*
 * Keeps the palette window and the tool view inside it at matching sizes. A drag of the frame
 * passes through SizingClient, which asks the view for a fitted size, and a finished resize moves
 * the view to the size it fits. ResetControls makes the view and its window on demand, since
 * OnDestroy drops the pointer. LoadPlacement and SavePlacement keep the layout preference beside
 * the window rectangle, so a rectangle saved under another preference can be recomputed.
 */
#include "app/palettes/toolpalette.h"

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"

namespace {

int32_t toolAlignPreference() {
  CBaseApp *app = GetApp();
  return app && app->GetPreferences() ? app->GetPreferences()->m_toolAlign : 0;
}

// The client rectangle starts at 0, 0, so its right and bottom are already its width and height:
// an outer width of 60 with a client of 52 gives a frame of 8.
SIZE frameOf(HWND window) {
  RECT outer{}, inner{};
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &inner);
  return SIZE{outer.right - outer.left - inner.right, outer.bottom - outer.top - inner.bottom};
}

}  // namespace

CToolPalette::CToolPalette() : CPaletteWindow(PALETTE_TOOL, "ToolPalette"), m_view(new CToolView) {
  AddChildWindow(m_view);
}

SIZE CToolPalette::GetPreferredSize() const { return m_view ? m_view->GetPreferredSize() : SIZE{0, 0}; }

void CToolPalette::OnDestroy() {
  CPaletteWindow::OnDestroy();
  m_view = nullptr;
}

void CToolPalette::ResetControls() {
  if (!m_view) {
    m_view = new CToolView;
    AddChildWindow(m_view);
  }
  if (!m_view->IsValid()) {
    m_view->CreateView(m_hWnd);
    ::ShowWindow(*m_view, SW_SHOW);
  }
  CPaletteWindow::ResetControls();
}

SIZE CToolPalette::SizingClient(SIZE proposed) {
  if (!m_view) return proposed;
  SIZE fitted = m_view->FitSize(proposed);
  const SIZE frame = frameOf(m_hWnd);
  MONITORINFO info{};
  // GetMonitorInfoA fails unless cbSize is set first, and the fitted size would then go unchecked.
  info.cbSize = sizeof info;
  HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY);
  if (monitor && ::GetMonitorInfoA(monitor, &info)) {
    const RECT &m = info.rcMonitor;
    if (fitted.cx + frame.cx > m.right - m.left || fitted.cy + frame.cy > m.bottom - m.top) {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      fitted = m_view->FitSize(SIZE{client.right, client.bottom});
    }
  }
  return fitted;
}

void CToolPalette::OnSizing(SIZE &client, int edge) {
  client = SizingClient(client);
  CPaletteWindow::OnSizing(client, edge);
}

void CToolPalette::OnSize(int width, int height) {
  CPaletteWindow::OnSize(width, height);
  if (!m_view || !m_view->IsValid()) return;
  const SIZE fitted = m_view->FitSize(SIZE{width, height});
  ::MoveWindow(*m_view, 0, 0, fitted.cx, fitted.cy, TRUE);
}

BOOL CToolPalette::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                        DWORD map) {
  // A one-column palette keeps a right border to widen it by.
  if (msg == WM_NCHITTEST && !m_shaded) {
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    // Screen coordinates are signed: left of the primary monitor LOWORD may give 0xFFF6, which the
    // cast turns into -10 and not 65526.
    const int x = static_cast<int16_t>(LOWORD(lParam));
    if (window.right - window.left < 48 && x >= window.right - GetSystemMetrics(SM_CXFRAME) && x <= window.right) {
      result = HTRIGHT;
      return TRUE;
    }
  }
  return CPaletteWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

int CToolPalette::LoadPlacement(_PLACEMENT &p) {
  if (!CPaletteWindow::LoadPlacement(p)) return 0;
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, MakeRegKeyPath("WindowPlacement", GetName()), UCRegKey::kRead)) return 0;
  int32_t align = 0;
  const int32_t wanted = toolAlignPreference();
  if (reg.GetValue(align, "ToolAlign") && align != wanted) {
    const SIZE size = GetPreferredSize();
    // Before the window exists there is no frame to measure, so the rectangle gets the bare client
    // size.
    const SIZE frame = m_hWnd ? frameOf(m_hWnd) : SIZE{0, 0};
    p.right = p.left + size.cx + frame.cx;
    p.bottom = p.top + size.cy + frame.cy;
    // SavePlacement writes this value, so it must name the preference the new size was made for;
    // otherwise the next load would refit again.
    m_toolAlign = wanted;
  } else if (reg.GetValue(align, "ToolAlign")) {
    m_toolAlign = align;
  }
  return 1;
}

void CToolPalette::SavePlacement() {
  CPaletteWindow::SavePlacement();
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (root && reg.Open(*root, MakeRegKeyPath("WindowPlacement", GetName()), UCRegKey::kWrite))
    reg.SetValue(m_toolAlign, "ToolAlign");
}
