// A static text control as a link: underlined, red under the pointer, a hand cursor, and a click that
// opens the target through the shell.
#pragma once

#include "app/controls/tooltipctrl.h"
#include "app/controls/ucwstatic.h"
#include "common/string/ucstring.h"

class UCWHyperLink : public UCWStatic {
 public:
  UCWHyperLink() = default;
  ~UCWHyperLink() override;

  void OnAttach() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  // Empty: the window text is the target.
  void SetURL(const char *target) { m_target = target ? target : ""; }
  void GetURL(UCString &url) const;
  // Never made by the link; the link relays to it and destroys it when a user has made it.
  UCWToolTipCtrl &GetToolTip() { return m_toolTip; }

 private:
  void Draw(const DRAWITEMSTRUCT &item);
  void RelayToTip(UINT msg, WPARAM wParam, LPARAM lParam);

  UCWToolTipCtrl m_toolTip;
  UCString m_target;
  int32_t m_hover = 0;
  HFONT m_font = nullptr;
};
