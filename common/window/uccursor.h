// The cursor of a window's class, the process's show and hide of the mouse cursor, and the wait cursor.
#pragma once

#include "platform/win/windows.h"

class UCCursor {
 public:
  explicit UCCursor(HWND hwnd) : m_hWnd(hwnd) {}
  UCCursor(const UCCursor &) = default;
  virtual ~UCCursor() {
    m_hWnd = nullptr;
    m_hCursor = nullptr;
  }
  void LoadCursorA(HINSTANCE instance, int id);
  void LoadCursorA(char *name);  // a system cursor
  int IsValid() const { return m_hCursor != nullptr; }
  HICON GetCursor() const { return m_hCursor; }
  // Makes the cursor (null: the loaded one) the class cursor of the window and shows it now.
  void SetCursor(HICON cursor);
  // 0 the arrow, 1 the text beam, anything else no cursor.
  void SetStandardCursor(int kind);

  // Each changes the system's display count once, however often it is called.
  static void Show();
  static void Hide();
  static int IsShow();
  static int IsHide();

 private:
  HWND m_hWnd;
  HICON m_hCursor = nullptr;
};

class UCWaitCursor {
 public:
  explicit UCWaitCursor(int show = 1) {
    if (show) Show();
  }
  virtual ~UCWaitCursor() { Hide(); }
  void Show();
  void Hide();

 private:
  HCURSOR m_saved = nullptr;
  int32_t m_shown = 0;
};
