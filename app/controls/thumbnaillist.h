// The engine of the scrolling item lists: a grid of equal cells per view mode, one scroll bar, hover and
// selection, two-pass double-buffered painting with a time budget for expensive pictures, and owner
// notifications. It owns no items; a derived list answers their count, texts and pictures.
// CWThumbnailListCtrl<T> is the window that carries a list, its scroll bar and its tool tip.
// CBehaviorListCtrl adds in-process drags out of and onto a list.
#pragma once

#include <cstdint>

#include "app/windows/dropserver.h"
#include "app/controls/ucwwindowimpl.h"
#include "common/geometry/ucrect.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class UCGdi;

// View mode bits.
enum : int { TLV_TEXT = 0x01, TLV_LARGE = 0x10, TLV_MEDIUM = 0x20, TLV_SMALL = 0x40 };
// Style bits.
enum : uint32_t { TLS_BORDER = 0x1, TLS_FRAMESELECTED = 0x2, TLS_BUTTONFACE = 0x8000 };
// Owner notifications: WM_COMMAND codes, and the help-text and tip-closed messages.
enum : int { TLN_CLICK = 1, TLN_SELCHANGE = 2, TLN_DBLCLK = 3, TLN_POSTED = 4 };
inline constexpr UINT QV_LIST_HELPTEXT = 2025;
inline constexpr UINT QV_LIST_TIPPOPPED = 2024;

class CThumbnailListCtrl {
 public:
  struct LAYOUTINFO {
    int flags = 0;
    UCRect listRect;
    UCRect contentRect;
    int columns = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    UCRect imageRect;
    UCRect textRect;
    int frameCell = 0;
    int frameImage = 0;
  };

  CThumbnailListCtrl();
  CThumbnailListCtrl(const CThumbnailListCtrl &) = delete;
  CThumbnailListCtrl &operator=(const CThumbnailListCtrl &) = delete;
  virtual ~CThumbnailListCtrl() = default;

  virtual void OnWindowCreated();
  virtual void OnWindowDestroyed() {}
  virtual void OnLButtonDown(int x, int y, int doubleClick);
  virtual void OnLButtonUp(int x, int y);
  virtual void OnRButtonDown(int, int, int) {}
  virtual void OnRButtonUp(int x, int y);
  virtual void OnMouseMove(int x, int y);
  virtual void OnMouseLeave();
  virtual void OnTimer(unsigned int id);
  virtual void Invalidate() = 0;
  virtual void UpdateScrollBar();
  virtual void OnContextMenu(int, int, int) {}
  virtual int GetCount() = 0;
  virtual bool GetItemText(UCString &, int) { return false; }
  virtual bool GetItemHelp(UCString &, int) { return false; }
  virtual bool GetToolTipText(UCString &) { return false; }
  virtual void GetLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect);
  virtual COLORREF GetGridColor();
  virtual void Sort() {}
  virtual void OnEraseBkgnd(HDC hdc);
  virtual void Draw(UCGdi *gdi, const RECT *rect);
  virtual HWND GetHandle() = 0;
  virtual void GetListRect(RECT *rect) = 0;
  virtual void UpdateToolTip() {}
  virtual void NotifyClick() = 0;
  virtual void NotifySelChange() = 0;
  virtual void NotifyDoubleClick() = 0;
  virtual void NotifyHelpText(const char *text) = 0;
  virtual void PostNotify() = 0;
  virtual void DrawItemImage(UCGdi *gdi, const RECT &rect, int index) = 0;
  virtual void DrawItemText(UCGdi *gdi, const RECT &rect, int index);
  virtual void DrawFrames(UCGdi *gdi, const RECT &selectedCell, const RECT &hoverCell);
  virtual void Refresh();
  virtual COLORREF GetTextColor() { return RGB(0, 0, 0); }
  virtual int GetGridWidth() { return 1; }
  virtual void SetTimer(unsigned int id, unsigned int ms) = 0;
  virtual void KillTimer(unsigned int id) = 0;
  virtual unsigned int GetTimerID() { return 10000; }

  void SetViewMode(int mode, int redraw);
  void SetSortMode(int kind, int redraw);
  int HitTest(int x, int y);
  int HitTestInsert(UCPoint *p1, UCPoint *p2, int x, int y);
  bool ScrollBy(int delta, int byItem, int scrollBarId);
  void CalcSize(SIZE &size, int columns, int rows, int withScrollBar);
  bool FindFirstVisible(const LAYOUTINFO &layout, int &index, int &dx, int &dy) const;
  int GetScrollPosFor(int index);
  void FinishLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect);

  int GetViewMode() const { return m_viewMode; }
  int GetSortKind() const { return m_sortKind; }
  int GetSelected() const { return m_selected; }
  void SetSelected(int index) { m_selected = index; }
  int GetHover() const { return m_hover; }
  int GetScrollPos() const { return m_scrollPos; }
  int IsHorizontal() const { return m_horizontal; }

  uint32_t m_style = TLS_BORDER | TLS_FRAMESELECTED;
  int32_t m_scrollBarId = 10;
  int32_t m_toolTipId = 0;
  int32_t m_viewMode = TLV_TEXT;
  int32_t m_sortKind = 0;
  int32_t m_selected = -1;
  int32_t m_hover = -1;
  int32_t m_scrollPos = 0;
  int32_t m_horizontal = 0;
  int32_t m_autoHideScrollBar = 1;
  int32_t m_imagePending = 0;
  uint32_t m_paintBudget = 100;
  int32_t m_layoutValid = 0;
  int32_t m_pressed = 0;
  // Return acts on its release only when its press came here: a press a menu took is not the list's.
  int32_t m_returnDown = 0;
  int32_t m_contextMenu = 1;
  COLORREF m_imageBackColor = RGB(255, 255, 255);
  COLORREF m_backColor;
  COLORREF m_gridColor;

 protected:
  // The grid of the area for the current count, mode and direction.
  void GridFor(LAYOUTINFO &layout, const RECT &area);
  // The scroll bar child when it exists.
  HWND ScrollBarWindow();
  // The extent along the scrolling direction of the content and of the list area.
  int ContentExtent(const LAYOUTINFO &layout) const;
  int VisibleExtent(const LAYOUTINFO &layout) const;
  // The window's own drawing context, for a draw given none; null when it cannot be had.
  UCGdi *GetWindowGdi();
  void ReleaseWindowGdi(UCGdi *gdi);
};

// The tip text of a tool-tip answer: the part after the first "\n" (all of it without one), at most
// limit bytes and never ending inside a double-byte character.
UCString ThumbnailTipText(const char *text, int limit = 79);

class CBehaviorListCtrl : public CThumbnailListCtrl, public CDropServer {
 public:
  enum : int { kDragOut = 0x04, kAcceptDrops = 0x10, kInsertDrops = 0x20 };
  enum : int { kDragItems = 4 };
  // The current target is the tracker's.
  struct DROPINFO {
    int index = -1;
    UCPoint markerStart;
    UCPoint markerEnd;
  };

  CBehaviorListCtrl() = default;

  void OnLButtonUp(int x, int y) override;
  void OnMouseMove(int x, int y) override;
  void DrawFrames(UCGdi *gdi, const RECT &selectedCell, const RECT &hoverCell) override;

  virtual int Hook1(int) { return 0; }
  virtual int Hook2(int) { return 0; }
  virtual int Hook3(int) { return 0; }
  virtual int SendDragEvent(int kind, UCPoint screen, int drop, void *data, void *source);
  virtual int HitTestDrop(UCPoint point, void *source, int leaving);
  virtual int DropItems(int, int, void *, void *) { return 0; }

  int DragOver(int kind, int phase, UCPoint point, void *data, void *source) override;
  int Drop(int kind, UCPoint point, void *data, void *source) override;

  int32_t m_behavior = 1;
  const DROPINFO &GetDropInfo() const { return m_drop; }

 protected:
  DROPINFO m_drop;
  CDragTracker m_tracker;
};

// The window of a list: translates its messages into the list's operations and supplies the list's
// window-dependent ones.
template <class T>
class CWThumbnailListCtrl : public UCWWindowImplT<UCWindow>, public T {
 public:
  using T::T;
  ~CWThumbnailListCtrl() override {
    if (m_tip && IsWindow(m_tip)) ::DestroyWindow(m_tip);
  }

  void Invalidate() override {
    if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
  }
  HWND GetHandle() override { return m_hWnd; }
  void GetWndClassName(UCString &name) override { name = T::kClassName; }
  void GetListRect(RECT *rect) override;
  void UpdateToolTip() override;
  void NotifyClick() override { Command(TLN_CLICK, false); }
  void NotifySelChange() override { Command(TLN_SELCHANGE, false); }
  void NotifyDoubleClick() override { Command(TLN_DBLCLK, false); }
  void PostNotify() override { Command(TLN_POSTED, true); }
  void NotifyHelpText(const char *text) override {
    if (HWND parent = m_hWnd ? GetParent(m_hWnd) : nullptr)
      SendMessageA(parent, QV_LIST_HELPTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  void SetTimer(unsigned int id, unsigned int ms) override { UCWindow::SetTimer(id, ms); }
  void KillTimer(unsigned int id) override { UCWindow::KillTimer(id); }
  void OnTimer(unsigned int id) override { T::OnTimer(id); }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void Command(int code, bool post) {
    HWND parent = m_hWnd ? GetParent(m_hWnd) : nullptr;
    if (!parent) return;
    const WPARAM w = MAKEWPARAM(GetDlgCtrlID(m_hWnd), code);
    if (post)
      PostMessageA(parent, WM_COMMAND, w, reinterpret_cast<LPARAM>(m_hWnd));
    else
      SendMessageA(parent, WM_COMMAND, w, reinterpret_cast<LPARAM>(m_hWnd));
  }
  void OnScroll(HWND bar, int code, int track);

  HWND m_tip = nullptr;
};

// The message handling, shared by every list window.
BOOL ThumbnailListMessage(CThumbnailListCtrl &list, HWND hwnd, HWND &tip, UINT msg, WPARAM wParam, LPARAM lParam,
                          LRESULT &result);

template <class T>
void CWThumbnailListCtrl<T>::GetListRect(RECT *rect) {
  if (!::GetClientRect(m_hWnd, rect)) {
    *rect = RECT{0, 0, 0, 0};  // no window yet: no area
    return;
  }
  HWND bar = this->m_scrollBarId ? GetDlgItem(m_hWnd, this->m_scrollBarId) : nullptr;
  if (!bar || !IsWindowVisible(bar)) return;
  RECT b;
  ::GetWindowRect(bar, &b);
  if (this->m_horizontal)
    rect->bottom -= b.bottom - b.top;
  else
    rect->right -= b.right - b.left;
}

template <class T>
void CWThumbnailListCtrl<T>::UpdateToolTip() {
  if (!m_tip) return;
  SendMessageA(m_tip, TTM_ACTIVATE, 0, 0);
  SendMessageA(m_tip, TTM_ACTIVATE, 1, 0);
}

template <class T>
BOOL CWThumbnailListCtrl<T>::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD) {
  return ThumbnailListMessage(*this, hwnd, m_tip, msg, wParam, lParam, result);
}
