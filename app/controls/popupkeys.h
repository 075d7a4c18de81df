// The keys of an open popup are its own: a popup that steps by Page Up or closes on Escape takes them
// before the program's shortcuts, which would otherwise turn the page or zoom instead.
#pragma once

#include "app/shell/ucwmessageloop.h"

class CPopupKeys : public UCWMessageFilter {
 public:
  CPopupKeys() = default;
  CPopupKeys(const CPopupKeys &) = delete;
  CPopupKeys &operator=(const CPopupKeys &) = delete;
  ~CPopupKeys() { Stop(); }

  // From now on the window's key messages go straight to it.
  void Start(HWND window);
  void Stop();
  BOOL PreTranslateMessage(MSG *msg) override;

 private:
  HWND m_window = nullptr;
  UCWMessageLoop *m_loop = nullptr;
};
