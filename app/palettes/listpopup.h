// A list in a popup that closes when the focus leaves it: a click on an entry hides it and tells the
// owner, which then reads the choice from the popup.
#pragma once

#include "app/controls/popupwindow.h"
#include "app/controls/thumbnaillist.h"
#include "app/palettes/paneviewdlg.h"

// The code a list popup reports its choice to its owner with, in WM_COMMAND.
inline constexpr int LISTPOPUP_CHOSEN = 0x4000;

template <class T>
class CListPopupT : public CPopupWindow {
 public:
  static constexpr int kListId = 100;
  static constexpr int kDefaultWidth = 200, kDefaultHeight = 240;

  ~CListPopupT() override {
    if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  }
  // 0 or less: the default.
  void SetSize(int width, int height) {
    m_size = SIZE{width > 0 ? width : kDefaultWidth, height > 0 ? height : kDefaultHeight};
  }
  SIZE GetSize() const {
    if (!m_hWnd || !IsWindow(m_hWnd)) return m_size;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // Raises the window layer's error when the window cannot be made.
  void ShowAt(HWND owner, int x, int y) {
    m_owner = owner;
    m_at = POINT{x, y};
    ForgetChoice();
    PopupFor(owner, SW_SHOWNOACTIVATE);
  }
  int IsShown() const { return m_hWnd && IsWindow(m_hWnd) && IsWindowVisible(m_hWnd) ? 1 : 0; }
  CWThumbnailListCtrl<T> &GetList() { return m_list; }
  // What a click on the entry does.
  void Choose(int index) {
    if (index < 0 || index >= m_list.GetCount() || !TakeChoice(index)) return;
    m_size = GetSize();
    if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
    if (m_owner) ::SendMessageA(m_owner, WM_COMMAND, MAKEWPARAM(0, LISTPOPUP_CHOSEN), reinterpret_cast<LPARAM>(m_hWnd));
  }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override {
    // The list taking the focus keeps the popup open.
    if (msg == WM_KILLFOCUS && hwnd == m_hWnd && IsDescendantWindow(hwnd, reinterpret_cast<HWND>(wParam))) {
      result = DefWindowProc(msg, wParam, lParam);
      return TRUE;
    }
    return CPopupWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  }

 protected:
  // 0 leaves the popup open.
  virtual int TakeChoice(int index) = 0;
  virtual void ForgetChoice() = 0;

  int CreateWindowHandle(HWND parent, const RECT *) override {
    const RECT r{m_at.x, m_at.y, m_at.x + m_size.cx, m_at.y + m_size.cy};
    return CPopupWindow::CreateWindowHandle(parent, &r);
  }
  void ResetControls() override {
    if (m_hWnd && !static_cast<HWND>(m_list)) {
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      m_list.owner = this;
      m_list.Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, kListId, "", 0, 0, client.right, client.bottom);
    }
    CPopupWindow::ResetControls();
  }
  void OnSize(int width, int height) override {
    if (static_cast<HWND>(m_list)) ::MoveWindow(static_cast<HWND>(m_list), 0, 0, width, height, TRUE);
    CPopupWindow::OnSize(width, height);
  }
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override {
    if (msg == WM_COMMAND && LOWORD(wParam) == kListId && HIWORD(wParam) == TLN_CLICK) {
      Choose(m_list.GetSelected());
      result = 0;
      return 1;
    }
    return CPopupWindow::DefProc(msg, wParam, lParam, result);
  }

  class List : public CWThumbnailListCtrl<T> {
   public:
    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD map) override {
      if (msg == WM_KILLFOCUS && hwnd == this->m_hWnd) {
        HWND popup = GetParent(hwnd);
        HWND next = reinterpret_cast<HWND>(wParam);
        const bool keep = owner && owner->m_keepOpen;
        if (popup && next != popup && !IsDescendantWindow(popup, next) && !keep) ::ShowWindow(popup, SW_HIDE);
      }
      return CWThumbnailListCtrl<T>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
    }
    CListPopupT *owner = nullptr;
  };
  List m_list;
  HWND m_owner = nullptr;
  POINT m_at{0, 0};
  SIZE m_size{kDefaultWidth, kDefaultHeight};
};
