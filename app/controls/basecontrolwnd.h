// A real child window whose whole client area is one windowless control, so that a dialog or a pane can
// place the control like any child control; the control's notifications go on to the window's parent.
#pragma once

#include "app/windows/basewindow.h"

class CBaseControl;
class CSliderButton;

class CBaseControlWnd : public CBaseWindow {
 public:
  CBaseControlWnd() = default;
  ~CBaseControlWnd() override;

  // The window owns the control from then on; raises the window layer's error when no window is made,
  // the control then still the caller's.
  void Create(HWND parent, int id, CBaseControl *control, const RECT &rect, int show);
  // A horizontal arrow-only slider button filling a new host; its tip from the UI string table when
  // tipId is not 0. A failure deletes the button and passes the error on.
  CSliderButton *CreateSliderButton(HWND parent, int id, int x, int y, int width, int height, UINT tipId);

  CBaseControl *GetHostedControl() const { return m_control; }
  HWND GetParentWindow() const { return m_parent; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  using CBaseWindow::Create;

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void OnDestroy() override;
  virtual CSliderButton *NewSliderButton();

  CBaseControl *m_control = nullptr;
  HWND m_parent = nullptr;
};

class CBaseControlWndObject : public CBaseControlWnd {
 public:
  void GetWndClassName(UCString &name) override { name = "CBaseControlWnd"; }
};
