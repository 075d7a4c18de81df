// The tool palette: a palette window whose client is the tool view, sized to what the view lays out.
#pragma once

#include <cstdint>

#include "app/palettes/toolview.h"
#include "app/windows/palettewindow.h"

class CToolPalette : public CPaletteWindow {
 public:
  CToolPalette();
  CToolPalette(const CToolPalette &) = delete;
  CToolPalette &operator=(const CToolPalette &) = delete;

  CToolView *GetToolView() const { return m_view; }
  // The view's preferred size; 0 x 0 without a view.
  SIZE GetPreferredSize() const override;
  // The saved rectangle is refitted when the tool layout preference changed since it was saved.
  int LoadPlacement(_PLACEMENT &placement) override;
  void SavePlacement() override;
  int32_t GetToolAlign() const { return m_toolAlign; }
  // The client size a drag of the frame gets: the view's fitted size, or the current one when that would
  // not fit on the palette's monitor.
  SIZE SizingClient(SIZE proposed);

  void ResetControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  void OnSizing(SIZE &client, int edge) override;
  void OnSize(int width, int height) override;
  void OnScroll(int, int, int) override {}
  int OnEraseBkgnd(HDC) override { return 1; }
  // The view goes with the window.
  void OnDestroy() override;

  int32_t m_toolAlign = 0;
  CToolView *m_view;
};
