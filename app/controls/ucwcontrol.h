// A wrapper that takes over an existing child control: its window procedure is replaced by the wrapper's
// message map until the control's window dies or the wrapper does, whichever comes first.
#pragma once

#include "app/controls/ucwwindowimpl.h"

class UCWControl : public UCWWindowImplRootT<UCWindow> {
 public:
  explicit UCWControl(HWND control = nullptr);
  UCWControl(const UCWControl &) = delete;
  UCWControl &operator=(const UCWControl &) = delete;
  ~UCWControl() override;

  virtual void GetWndClassName(UCString &name) { name.Empty(); }
  virtual void OnAttach() {}
  // 1 when a window was made (and attached).
  virtual int Create(HWND parent, const RECT &rect, DWORD style, DWORD exStyle, UINT id, const char *text = "");
  virtual int Create(HWND parent, int x, int y, int width, int height, DWORD style, DWORD exStyle, UINT id,
                     const char *text = "");
  // Whether the control holds a value the dialog may accept.
  virtual int Validate() { return 1; }

  // Gives back a window still held first; answers the new window's own procedure (null for none).
  WNDPROC Attach(HWND control);
  WNDPROC GetPreviousProc() const { return m_previousProc; }

 protected:
  // The control's own answer to a message the map did not handle.
  LRESULT CallPreviousProc(UINT msg, WPARAM wParam, LPARAM lParam);

  WNDPROC m_previousProc = nullptr;

 private:
  static LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Release();
};
