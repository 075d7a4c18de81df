/*
 * Puts one windowless control into a child window of its own. Create makes the window, fits the
 * control to the client area and adds it to the host's list, which later deletes it. Notifications
 * that reach the window are sent on to its parent.
 */
#include "app/controls/basecontrolwnd.h"

#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/controls/sliderbutton.h"
#include "common/base/ucexception.h"

CBaseControlWnd::~CBaseControlWnd() = default;

int CBaseControlWnd::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  // WS_VISIBLE is left out, so the window stays hidden until Create is asked to show it.
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, "",
                                          given ? rect->left : CW_USEDEFAULT, given ? rect->top : CW_USEDEFAULT,
                                          given ? rect->right - rect->left : CW_USEDEFAULT,
                                          given ? rect->bottom - rect->top : CW_USEDEFAULT);
}

void CBaseControlWnd::Create(HWND parent, int id, CBaseControl *control, const RECT &rect, int show) {
  // Comes first because it may throw: m_control is then still unset, which tells
  // CreateSliderButton that the button was not handed over.
  CBaseWindow::Create(parent, &rect);
  m_parent = parent;
  SetWindowLongA(m_hWnd, GWL_ID, id);
  m_control = control;
  if (control) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    control->Create(this, id, RECT{0, 0, client.right, client.bottom});
    AddControl(control);
  }
  if (show) ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
  ::UpdateWindow(m_hWnd);
}

CSliderButton *CBaseControlWnd::NewSliderButton() { return new CSliderButton(0, BB_HORIZONTAL | BB_ARROW); }

CSliderButton *CBaseControlWnd::CreateSliderButton(HWND parent, int id, int x, int y, int width, int height,
                                                   UINT tipId) {
  CSliderButton *button = NewSliderButton();
  try {
    Create(parent, id, button, RECT{x, y, x + width, y + height}, 1);
  } catch (...) {
    // If the button was handed over, it has to leave the host's list before the delete, or the
    // host would delete it a second time.
    if (m_control == button) {
      RemoveControl(button);
      m_control = nullptr;
    }
    delete button;
    throw;
  }
  if (tipId) button->LoadToolTip(tipId, 0xFFFF, 0, 0);
  button->Update();
  return button;
}

void CBaseControlWnd::OnDestroy() {
  m_control = nullptr;  // the base deletes it with the list
  CBaseWindow::OnDestroy();
}

BOOL CBaseControlWnd::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  if (hwnd == m_hWnd && (msg == QV_CONTROL_POSTNOTIFY || msg == QV_CONTROL_SENDNOTIFY)) {
    // The parent is looked up at each message, and its answer goes back to the control as the
    // result of SendNotify.
    result = SendMessageA(::GetParent(hwnd), msg, wParam, lParam);
    return TRUE;
  }
  return CBaseWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
