// The base of the dialogs that a pane container stacks: modeless children of the host, told when their
// tab is left or chosen, and fitted in height to their visible controls.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "app/shell/appcommand.h"

class CWPaneViewDlg : public UCWDialogImplT<UCWindow>, public CEventHandler {
 public:
  // The panes' templates are the program's.
  CWPaneViewDlg();
  ~CWPaneViewDlg() override = default;

  // A pane never asks for the default focus: the palette around it keeps it.
  int DataToControls() override { return 0; }
  void OnEvent(int, intptr_t, void *) override {}
  // Asked before another tab of a popup is chosen; 0 keeps this one.
  virtual int CanLeave() { return 1; }
  // After this pane's tab became the chosen one in a popup.
  virtual int OnActivated() { return 1; }
  // Shows its parameters' values again.
  virtual void UpdatePane() {
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  // Shown without taking the activation.
  virtual void ShowPane(int show);
  // Every window inside the pane, at any depth.
  virtual void EnableChildren(int enable);
  // The flat buttons made on a pane are owner-drawn: without their drawing sent back they never show.
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  int32_t GetBottomMargin() const { return m_bottomMargin; }
  void SetBottomMargin(int32_t margin) { m_bottomMargin = margin; }

 protected:
  int32_t m_bottomMargin = 7;
};

// Resizes the pane to its visible direct children plus its bottom margin; 1 pixel high without any.
void FitPaneHeight(CWPaneViewDlg &pane);
// 1 when handle is a child of window at any depth.
int IsDescendantWindow(HWND window, HWND handle);
// Moves without sizing or changing the z-order.
void SetPanePosition(HWND window, int x, int y);
// The window's rectangle in the host's client coordinates.
RECT WindowRectIn(HWND window, HWND host);
int WindowHeight(HWND window);
