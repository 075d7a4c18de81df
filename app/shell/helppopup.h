// The small window of the main frame that explains the menu command under the pointer: its menu path,
// its tip and, while it cannot run, why. It draws its own caption with a close button, scrolls its text
// and keeps its rectangle in the settings.
#pragma once

#include <cstdint>

#include "app/controls/ucwwindowimpl.h"
#include "app/shell/ucwmessageloop.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

inline constexpr int HELPPOPUP_MIN_SIZE = 150;
inline constexpr int HELPPOPUP_SCROLLBAR = 1000;

// The hit code of a point on the popup's frame; 0 when the default answer holds.
int HelpPopupHitTest(const RECT &window, POINT pt);

class CWHelpPopup : public UCWWindowImplT<UCWindow>, public UCWIdleHandler {
 public:
  CWHelpPopup();
  ~CWHelpPopup() override;

  void GetWndClassName(UCString &name) override { name = "CWHelpPopup"; }
  void GetWndClassInfo(WNDCLASSEXA &wc) override;
  int Create(HWND owner);
  void ShowPopup(bool show);
  void ShowCommandHelp(int commandId);
  void LoadPlacement();
  void SavePlacement();
  void ScrollBy(int delta);

  const UCString &GetTitle() const { return m_title; }
  const UCString &GetTip() const { return m_tip; }
  const UCString &GetReason() const { return m_reason; }
  const RECT &GetPlacement() const { return m_placement; }
  int GetScrollPos() const { return m_scrollPos; }
  int GetPageHeight() const { return m_pageHeight; }
  HWND GetScrollBar() const { return m_scrollBar; }
  int GetCloseState() const { return m_closeState; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  BOOL OnIdle() override;

 private:
  void Layout();
  void UpdateScrollBar();
  void Paint();
  void PaintFrame();
  // The block of a text below the previous block, or the previous block itself when the text is empty.
  RECT Block(const RECT &previous, const char *text, HFONT font, int width, bool first);
  RECT CloseButton() const;
  void SetCloseState(int state);
  void ReleaseFonts();

  RECT m_placement{};
  UCString m_title, m_tip, m_reason, m_link, m_caption;
  HFONT m_titleFont = nullptr, m_tipFont = nullptr, m_reasonFont = nullptr, m_linkFont = nullptr;
  bool m_ownFonts = false;
  RECT m_dragStartRect{};
  POINT m_dragStart{}, m_dragLast{};
  bool m_dragging = false;
  bool m_closeTracking = false;
  RECT m_pageRect{}, m_titleRect{}, m_tipRect{}, m_reasonRect{}, m_linkRect{};
  int32_t m_pageHeight = 0;
  int32_t m_scrollPos = 0;
  HWND m_scrollBar = nullptr;
  int32_t m_closeState = 0;  // 0 normal, 1 pressed, 2 hot
};
