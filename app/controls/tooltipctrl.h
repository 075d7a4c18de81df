// The wrapper of the system's tool-tip control.
#pragma once

#include "app/controls/ucwcontrol.h"

class UCWToolTipCtrl : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = TOOLTIPS_CLASSA; }
  // A popup owned by the window, at the default place. 1 when made.
  int Create(HWND owner, DWORD style);
  void DestroyTip();

  // With an id the tool is that area of the window; with id 0 it is the window itself, owned by its
  // parent. Text LPSTR_TEXTCALLBACKA asks the owner for it when needed.
  BOOL AddTool(HWND window, const char *text, const RECT *rect, UINT id);
  void DelTool(HWND window, UINT id);
  void NewToolRect(HWND window, UINT id, const RECT &rect);
  void Activate(BOOL active);
  void RelayEvent(MSG *msg);
  // Relays the window's mouse move being handled, with its time and screen position.
  void RelayMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
  // Relays a mouse move at the pointer's position now, as a window does when the mouse leaves it.
  void RelayPointer(HWND window);
  int SetMaxTipWidth(int width);
  void UpdateTip();
  int GetToolCount() const;
  // The width of a text in the tip's font.
  int GetTextWidth(const char *text) const;

 private:
  TOOLINFOA ToolOf(HWND window, UINT id) const;
};
