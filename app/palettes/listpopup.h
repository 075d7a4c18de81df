// The list popups: a small top-level window beside a button or at a point with one item list, most with
// a row of view buttons and a status bar. A click on an item closes it, and so does losing activation.
// The owner hears WM_COMMAND with code 0x1000 while the window is made and 0x4000 while it goes; then it
// reads the choice and the popup's size and modes from the object, which outlives its window.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/flatbutton.h"
#include "app/controls/popupkeys.h"
#include "app/controls/thumbnaillist.h"
#include "app/controls/ucwwindowimpl.h"

inline constexpr int LISTPOPUP_CREATED = 0x1000;
inline constexpr int LISTPOPUP_DESTROYED = 0x4000;
// Kept for the owners that read a choice when the popup goes.
inline constexpr int LISTPOPUP_CHOSEN = LISTPOPUP_DESTROYED;

// The view buttons of a popup: its command id, icon, tip and the list view mode it stands for.
struct LISTPOPUP_VIEWBUTTON {
  int command, icon, tip, mode;
};

class CWListPopupBase : public UCWWindowImplT<UCWindow> {
 public:
  static constexpr int kListId = 100;
  CWListPopupBase() = default;
  ~CWListPopupBase() override;
  CWListPopupBase(const CWListPopupBase &) = delete;
  CWListPopupBase &operator=(const CWListPopupBase &) = delete;

  // Top edge at y; placement 1 puts the right edge at x, 2 centres on x, others the left edge. Kept in
  // the nearest monitor's work area. 1 when the window exists.
  int Popup(HWND owner, int id, int x, int y, int placement, int closeOnButtonRelease);
  // The rectangle before it is fitted to a monitor.
  static RECT PlaceRect(int x, int y, int width, int height, int placement);
  // The frame a drag proposes, raised to the minimum with the edges that do not move kept.
  static void KeepMinimum(RECT &frame, int edge, SIZE minimum);

  virtual void GetDefaultSize(SIZE &size) = 0;
  virtual void GetMinSize(SIZE &size) = 0;
  virtual void OnCommand(int id) { (void)id; }

  // 0 or less: the default size at the next Popup.
  void SetSize(int width, int height) {
    m_width = width;
    m_height = height;
  }
  // The window's size while it exists, else the size it had when it went (or was given).
  SIZE GetSize() const;
  int IsShown() const { return m_hWnd && IsWindow(m_hWnd) && IsWindowVisible(m_hWnd) ? 1 : 0; }
  // The older way in: left edge at x.
  void ShowAt(HWND owner, int x, int y) { Popup(owner, 0, x, y, 0, 0); }
  void SetResizable(int resizable) { m_resizable = resizable ? 1 : 0; }
  void SetKeepOpen(int keep) { m_closeOnDeactivate = keep ? 0 : 1; }
  int IsClosingOnDeactivation() const { return m_closeOnDeactivate; }
  // Escape: the window goes without a choice and the main window has the keys again.
  void Dismiss();
  HWND GetStatusBar() const { return m_status; }
  UCString GetStatusText() const;
  HWND GetOwnerWindow() const { return m_owner; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  int32_t m_width = 0;
  int32_t m_height = 0;

 protected:
  // The popup's own controls, before the owner hears of the window.
  virtual void CreateChildren() {}
  virtual void LayoutChildren(int width, int height) {
    (void)width;
    (void)height;
  }
  // A list code 1 or 2 from one of the popup's lists: the choice is noted before the window goes.
  virtual void NoteChoice(int listId) { (void)listId; }
  virtual int IsListId(int id) const { return id == kListId; }
  virtual int ItemCount() { return 0; }
  virtual UINT CountTextId() const { return 4950; }
  virtual HWND ListWindow() { return nullptr; }
  // Whether the popup has a status bar; its id.
  virtual int StatusBarId() const { return 0; }
  void SetStatusText(const char *text);
  void MakeStatusBar();
  int StatusHeight() const;
  // A flat button child of the given style with its icon and tip.
  void MakeButton(UCWFlatButton &button, int id, int x, int y, int width, int height, uint32_t style, int icon,
                  UINT tip);

  HWND m_owner = nullptr;
  int32_t m_id = 0;
  int32_t m_closeOnRelease = 0;
  int32_t m_closeOnDeactivate = 1;
  int32_t m_resizable = 1;
  int32_t m_closing = 0;
  HWND m_status = nullptr;

 private:
  // Escape closes the popup wherever its focus is, in the list or on one of its buttons; its other keys
  // are its own rather than the page's shortcuts.
  class CKeys : public CPopupKeys {
   public:
    explicit CKeys(CWListPopupBase &popup) : m_popup(popup) {}
    BOOL PreTranslateMessage(MSG *msg) override;

   private:
    CWListPopupBase &m_popup;
  };
  CKeys m_keys{*this};
};

// A popup over one list window of the type.
template <class T>
class CWListPopupT : public CWListPopupBase {
 public:
  CWThumbnailListCtrl<T> &GetList() { return m_list; }
  // The item clicked or chosen by Enter, as the popup took it when it closed.
  void Choose(int index) {
    if (index < 0 || index >= m_list.GetCount()) return;
    m_list.SetSelected(index);
    TakeChoice(index);
    if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  }

 protected:
  // 0 when the item is not to be taken.
  virtual int TakeChoice(int index) = 0;
  virtual void ForgetChoice() = 0;
  void NoteChoice(int listId) override {
    if (listId == kListId && m_list.GetSelected() >= 0) TakeChoice(m_list.GetSelected());
  }
  int ItemCount() override { return m_list.GetCount(); }
  HWND ListWindow() override { return m_list; }
  void MakeList(int x, int y, int width, int height) {
    ForgetChoice();
    m_list.Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kListId, "", x, y, width,
                  height);
  }

  CWThumbnailListCtrl<T> m_list;
};

// The font, layer and tool popups: the list over a row of view buttons, a separator and the menu
// button, and the status bar at the bottom.
template <class T>
class CWViewListPopupT : public CWListPopupT<T> {
 public:
  static constexpr int kMenuButton = 102;
  // The view buttons' check states follow the list's view mode.
  void UpdateViewButtons() {
    for (size_t i = 0; i < m_views.size(); ++i)
      if (m_viewButtons[i].IsValid()) m_viewButtons[i].SetCheck(this->m_list.GetViewMode() == m_views[i].mode, 1);
  }
  int GetViewButtonCount() const { return static_cast<int>(m_views.size()); }
  UCWFlatButton &GetViewButton(int i) { return m_viewButtons[static_cast<size_t>(i)]; }
  HWND GetSeparator() const { return m_separator; }
  UCWFlatButton &GetMenuButton() { return m_menu; }

 protected:
  void SetViewButtons(std::vector<LISTPOPUP_VIEWBUTTON> views, int separatorId) {
    m_views = std::move(views);
    m_viewButtons = std::vector<UCWFlatButton>(m_views.size());
    m_separatorId = separatorId;
  }
  int StatusBarId() const override { return 101; }
  void CreateChildren() override {
    this->MakeStatusBar();
    RECT client;
    ::GetClientRect(this->m_hWnd, &client);
    const int top = client.bottom - this->StatusHeight() - 26;
    int x = 3;
    for (size_t i = 0; i < m_views.size(); ++i, x += 24)
      this->MakeButton(m_viewButtons[i], m_views[i].command, x, top, 24, 24, UCWFB_TOGGLE, m_views[i].icon,
                       static_cast<UINT>(m_views[i].tip));
    m_separator = ::CreateWindowExA(0, "STATIC", "", 0x50001008u, x + 2, top, 2, 24, this->m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<intptr_t>(m_separatorId)), nullptr, nullptr);
    this->MakeButton(m_menu, kMenuButton, x + 2 + 2 + 6, top, 24, 24, 0, 20060, 4100);
    this->MakeList(3, 3, std::max(0, int(client.right) - 6), std::max(0, int(client.bottom) - this->StatusHeight() - 31));
    UpdateViewButtons();
  }
  void LayoutChildren(int width, int height) override {
    const int status = this->StatusHeight();
    if (HWND list = this->m_list) ::MoveWindow(list, 3, 3, std::max(0, width - 6), std::max(0, height - status - 31), TRUE);
    const int top = height - status - 26;
    std::vector<HWND> row;
    for (UCWFlatButton &b : m_viewButtons) row.push_back(b);
    row.push_back(m_separator);
    row.push_back(m_menu);
    for (HWND w : row) {
      if (!w) continue;
      RECT r;
      ::GetWindowRect(w, &r);
      ::MapWindowPoints(nullptr, this->m_hWnd, reinterpret_cast<POINT *>(&r), 2);
      ::MoveWindow(w, r.left, top, r.right - r.left, r.bottom - r.top, TRUE);
    }
  }
  void OnCommand(int id) override {
    if (id == kMenuButton) {
      POINT at;
      ::GetCursorPos(&at);
      this->m_list.OnContextMenu(at.x, at.y, 0);
      return;
    }
    for (const LISTPOPUP_VIEWBUTTON &v : m_views)
      if (v.command == id) {
        if (m_focusFirst && this->m_hWnd) ::SetFocus(this->m_hWnd);
        this->m_list.OnCommand(id);
        if (!m_focusFirst && this->m_hWnd) ::SetFocus(this->m_hWnd);
        UpdateViewButtons();
        return;
      }
  }

  std::vector<LISTPOPUP_VIEWBUTTON> m_views;
  std::vector<UCWFlatButton> m_viewButtons;
  UCWFlatButton m_menu;
  HWND m_separator = nullptr;
  int m_separatorId = 103;
  // The font and layer popups take the focus before a view command, the tool popup after it.
  int m_focusFirst = 1;
};

// The view buttons of the layer popup; the tool popup's first five.
const std::vector<LISTPOPUP_VIEWBUTTON> &LayerPopupViewButtons();
