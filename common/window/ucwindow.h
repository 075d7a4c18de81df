// A wrapper of a window handle: state, text, painting, timers, coordinates, deferred and animated
// moves, scrolling, destruction and activation that know about MDI children. The wrapper never
// creates its window, and its destruction leaves the window alone.
#pragma once

#include "common/string/ucstring.h"
#include "platform/ulw/ulmem.h"
#include "platform/win/windows.h"

class UCGdi;
class UCRgn;

// Move flags of MoveWindow, SmoothMoveWindow and UCControl::MoveControl.
enum : uint32_t { UCW_MOVE_KEEP_SIZE = 1, UCW_MOVE_KEEP_POS = 2 };

class UCWindow {
 public:
  UCWindow() = default;
  UCWindow(HWND hwnd) : m_hWnd(hwnd) {}
  UCWindow(const UCWindow &other) = default;
  UCWindow operator=(const UCWindow &other);
  bool operator==(const UCWindow &o) const { return m_hWnd == o.m_hWnd; }
  bool operator!=(const UCWindow &o) const { return m_hWnd != o.m_hWnd; }
  bool operator==(HWND h) const { return m_hWnd == h; }
  bool operator!=(HWND h) const { return m_hWnd != h; }
  virtual ~UCWindow();

  void Attach(HWND hwnd) { m_hWnd = hwnd; }
  void Detach() { m_hWnd = nullptr; }
  operator HWND() const { return m_hWnd; }
  int IsValid() const { return ::IsWindow(m_hWnd) ? 1 : 0; }
  void FlushBuffer() {}
  // Links the window to this object through its user data slot (a dialog's user slot for
  // RelativeDialog); only windows linked so answer FromHandle.
  void RelativeWindow();
  void RelativeDialog();
  // The object a window of the program keeps in its slot: the dialog's user slot for a dialog, else the
  // user data. Null for any window whose slot holds something this library did not put there.
  static UCWindow *FromHandle(HWND hwnd);

  int IsVisible() const { return ::IsWindowVisible(m_hWnd) ? 1 : 0; }
  int IsEnabled() const { return ::IsWindowEnabled(m_hWnd) ? 1 : 0; }
  int IsZoomed() const { return ::IsZoomed(m_hWnd) ? 1 : 0; }
  int IsIconic() const { return ::IsIconic(m_hWnd) ? 1 : 0; }
  int IsActive() const { return m_hWnd && ::GetActiveWindow() == m_hWnd ? 1 : 0; }
  void ShowWindow(int show);
  void EnableWindow(int enable);

  void GetClientRect(RECT *rect) const;
  void GetWindowRect(RECT *rect) const;
  void GetScreenClientRect(RECT *rect) const;
  int GetWidthMargin() const;
  int GetHeightMargin() const;

  void SetTitleText(const char *text);
  void GetTitleText(char *buffer, int size) const;
  void GetTitleText(UCString &text) const;  // at most 255 bytes

  void InvalidateRect(const RECT *rect);
  void ValidateRect(const RECT *rect);
  void Invalidate() { InvalidateRect(nullptr); }
  void Validate() { ValidateRect(nullptr); }
  void UpdateWindow();

  virtual int MoveWindow(int x, int y, int width, int height, uint32_t flags);
  virtual void OnTimer(unsigned int) {}
  virtual void Destroy();
  virtual void Activate();
  // Between these two, moves are gathered and applied once.
  virtual void LockMoveWindow();
  virtual int UnlockMoveWindow();
  // The window rectangle on screen as it will be once a gathered move is applied.
  RECT PendingWindowRect() const;
  // Ten steps toward the target, then exactly there; 0 when every difference is under ten pixels.
  virtual int SmoothMoveWindow(int x, int y, int width, int height, uint32_t flags);

  int ScrollWindow(int dx, int dy, RECT *rect, UCRgn *update, uint32_t flags);
  void ScreenToClient(POINT *pt) const;
  void ScreenToClient(RECT *rect) const;
  void ClientToScreen(POINT *pt) const;
  void ClientToScreen(RECT *rect) const;

  HWND FindControl(int id) const;
  void EnableControl(int id, int enable);
  void ShowControl(int id, int show);
  void EnableButton(int id, int enable);
  void ShowButton(int id, int show);

  // A new surface on the window's device context, or null; ReleaseGDI gives both back.
  UCGdi *GetGDI();
  void ReleaseGDI(UCGdi *gdi);

  void SetTimer(unsigned int id, unsigned int ms);
  void KillTimer(unsigned int id);
  void GetCursorPos(POINT *pt, int client) const;

  // An MDI child goes through its client window.
  static void DestroyWindow(HWND hwnd);

  void SetExtData(void *data) { m_pExtData = data; }
  void SetExtHandleData(ULHANDLE data) { m_hExtData = data; }
  void GetExtData(void *) {}
  void GetExtHandleData(ULHANDLE) {}

 protected:
  HWND m_hWnd = nullptr;
  void *m_pExtData = nullptr;
  ULHANDLE m_hExtData = nullptr;
  int32_t m_moveLock = 0;
  int m_pendingX = -1;
  int m_pendingY = -1;
  int m_pendingWidth = -1;
  int m_pendingHeight = -1;
  int32_t m_smoothMove = 0;
};
