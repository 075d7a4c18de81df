/*
 * Puts a wrapper object in front of a child window by swapping its window procedure. Attach keeps
 * the control's own procedure and installs ControlProc, which finds the wrapper in the user slot,
 * offers it the message and forwards what it leaves unhandled. Release undoes the swap while the
 * window lives; WM_NCDESTROY does so when the window goes first.
 */
#include "app/controls/ucwcontrol.h"

#include "common/dialog/ucwdialog.h"

UCWControl::UCWControl(HWND control) { Attach(control); }

UCWControl::~UCWControl() { Release(); }

void UCWControl::Release() {
  if (m_hWnd && m_previousProc && IsWindow(m_hWnd) &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)) == ControlProc) {
    SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
  }
  // Cleared even when nothing was put back, so a second call, or the destructor after
  // WM_NCDESTROY, does nothing.
  m_previousProc = nullptr;
  m_hWnd = nullptr;
}

WNDPROC UCWControl::Attach(HWND control) {
  Release();
  m_hWnd = control;
  if (!control || !IsWindow(control)) return nullptr;
  // Runs before the swap, so messages an override sends to the control go straight to its own
  // procedure.
  OnAttach();
  RelativeWindow();
  m_previousProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
  return m_previousProc;
}

int UCWControl::Create(HWND parent, const RECT &rect, DWORD style, DWORD exStyle, UINT id, const char *text) {
  return Create(parent, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, style, exStyle, id, text);
}

int UCWControl::Create(HWND parent, int x, int y, int width, int height, DWORD style, DWORD exStyle, UINT id,
                       const char *text) {
  UCString name;
  GetWndClassName(name);
  HWND made = CreateWindowExA(exStyle, name, text, style, x, y, width, height, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ResolveModule(), nullptr);
  if (!made) return 0;
  Attach(made);
  if (ucwGetHiDpiHelper()->IsHiDpiIgnoreUI())
    if (HFONT font = ucwQueryHDDialogUIFont()) SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return 1;
}

LRESULT UCWControl::CallPreviousProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return m_previousProc ? CallWindowProcA(m_previousProc, m_hWnd, msg, wParam, lParam) : 0;
}

LRESULT UCWControl::ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto *held = reinterpret_cast<UCWindow *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  auto *self = static_cast<UCWControl *>(held);
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // Copied first: a handler may release the wrapper and clear m_previousProc while this message
  // still has to reach the control's procedure. After the map call, self is not touched.
  const WNDPROC own = self->m_previousProc;
  if (msg == WM_NCDESTROY) {
    if (self->m_hWnd == hwnd) {
      // Unhooked before the last message is forwarded, so the destructor later finds no dead
      // handle.
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->m_previousProc = nullptr;
      self->Detach();
    }
    return own ? CallWindowProcA(own, hwnd, msg, wParam, lParam) : 0;
  }
  LRESULT result = 0;
  if (self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0)) return result;
  return own ? CallWindowProcA(own, hwnd, msg, wParam, lParam) : 0;
}
