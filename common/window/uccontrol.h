// Wrappers of child controls through a table of operations that derived control classes replace: any
// control, buttons, and scroll bars with the library's own scroll record.
#pragma once

#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class UCControl {
 public:
  UCControl() = default;
  UCControl(HWND hwnd) : m_hWnd(hwnd) {}
  UCControl(const UCControl &other) = default;
  UCControl &operator=(HWND hwnd) {
    m_hWnd = hwnd;
    return *this;
  }
  UCControl operator=(const UCControl &other) {
    m_hWnd = other.m_hWnd;
    return *this;
  }
  virtual ~UCControl() { m_hWnd = nullptr; }
  void Detach() { m_hWnd = nullptr; }
  int IsValid() const { return m_hWnd != nullptr; }
  operator HWND() const { return m_hWnd; }
  // Positions the control in place in the Z order, keeping size or position by the move flags.
  void MoveControl(int x, int y, int width, int height, uint32_t flags);

  virtual int IsVisible();
  virtual int IsEnabled();
  virtual int IsChecked();
  virtual void SetChecked(int checked);
  virtual void ShowControl(int show);
  virtual void EnableControl(int enable);
  virtual void GetControlRect(RECT *rect);
  virtual void SetText(const char *text);
  virtual void GetText(UCString &text);
  virtual void GetText(char *buffer, int size);
  virtual void SetTextSelection(int from, int to);
  virtual void Draw();

 protected:
  HWND m_hWnd = nullptr;
};

// A button's caption is its own: SetText and GetText into a buffer leave it and the buffer alone.
class UCButton : public UCControl {
 public:
  UCButton() = default;
  UCButton(HWND hwnd) : UCControl(hwnd) {}
  UCButton(const UCButton &other) = default;
  UCButton operator=(const UCButton &other) {
    m_hWnd = other.m_hWnd;
    return *this;
  }
  int IsChecked() override;
  void SetChecked(int checked) override;
  void EnableControl(int enable) override;
  void SetText(const char *) override {}
  using UCControl::GetText;
  void GetText(char *, int) override {}
};

class UCScrollBar : public UCControl {
 public:
  // end is one past the largest value.
  struct _UCSCROLLINFO {
    uint16_t mask;  // bit 0: position; bit 1: range and page
    int position;
    int end;
    int start;
    int page;
  };
  UCScrollBar() = default;
  UCScrollBar(HWND hwnd) : UCControl(hwnd) {}
  UCScrollBar(const UCScrollBar &other) = default;
  UCScrollBar operator=(const UCScrollBar &other) {
    m_hWnd = other.m_hWnd;
    return *this;
  }
  // Disabling also empties the range, the page and the position, and keeps the bar shown.
  void EnableControl(int enable) override;
  void GetScrollInfo(_UCSCROLLINFO &info, int);
  void SetScrollInfo(_UCSCROLLINFO info);
  int GetScrollPos();
  void SetScrollPos(int pos);
};
